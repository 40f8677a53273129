/*
 * Lays out a dialog with two lists, allergies above and postings below, and fills them for the
 * current patient. The constructor only builds the widgets; FormCreate has to run afterwards to
 * fetch the rows. A click on a row fetches that entry's text and hands it to a modal report.
 * Loading and both click handlers share the work list m_work, so its content is whatever the
 * latest call put there. The header labels are placed by hand, through an event filter that
 * watches the allergy list and the header panel.
 */
#include "components/JOVCWAD/TfrmCWAD.h"

#include "common/dates/DateFunctions.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/session/zvPrinter.h"
#include "common/utility/Utility.h"
#include "components/zvActiveForms/FormGuard.h"
#include "controls/lists/FontPixels.h"
#include "controls/lists/TzvListBox.h"

#include <QEvent>
#include <QLabel>
#include <QVBoxLayout>

#include <algorithm>

namespace JOVCWAD {

namespace {

const QString kPatientHeader = QStringLiteral("@PATIENT");
// The allergy list's tab stops, in character widths.
constexpr int kAllergyTabs[] = {30, 45};

QLabel *headerLabel(const QString &text, QWidget *parent)
{
    auto *label = new QLabel(text, parent);
    QFont bold = label->font();
    bold.setBold(true);
    label->setFont(bold);
    return label;
}

} // namespace

TfrmCWAD::TfrmCWAD(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCWAD"));
    setWindowTitle(QStringLiteral("Patient Postings"));

    pnlAllergyHdr = new QWidget(this);
    pnlAllergyHdr->setObjectName(QStringLiteral("pnlAllergyHdr"));
    pnlAllergyHdr->setFixedHeight(20);
    // Placed over the list's columns by placeHeaders, as the list's tab stops move with its font.
    m_headers = {headerLabel(QStringLiteral("Allergies"), pnlAllergyHdr), headerLabel(QStringLiteral("Severity"), pnlAllergyHdr),
                 headerLabel(QStringLiteral("Signs / Symptoms"), pnlAllergyHdr)};

    lstAllergies = new zv::TzvListBox(this);
    lstAllergies->setObjectName(QStringLiteral("lstAllergies"));
    lstAllergies->SetLongList(false);
    lstAllergies->SetPieces(QStringLiteral("2,3,4"));
    lstAllergies->SetTabPositions(QStringLiteral("%1,%2").arg(kAllergyTabs[0]).arg(kAllergyTabs[1]));
    // Both widgets are watched because the label positions depend on the offset between them, the
    // list's font and the panel's width.
    lstAllergies->installEventFilter(this);
    pnlAllergyHdr->installEventFilter(this);
    lblNotes = new QLabel(QStringLiteral("Crisis Notes, Warning Notes, Directives, Record Flags"), this);
    lblNotes->setObjectName(QStringLiteral("lblNotes"));
    lstNotes = new zv::TzvListBox(this);
    lstNotes->setObjectName(QStringLiteral("lstNotes"));
    lstNotes->SetLongList(false);
    lstNotes->SetPieces(QStringLiteral("2,3,5"));
    lstNotes->SetTabPositions(QStringLiteral("5,40"));
    lstNotes->setFixedHeight(97);
    lblNotes->setBuddy(lstNotes);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(pnlAllergyHdr);
    layout->addWidget(lstAllergies, 1);
    layout->addWidget(lblNotes);
    layout->addWidget(lstNotes);
    resize(443, 302);

    // The handlers call the server, which can raise, so they run inside ShowErrors instead of
    // straight from the list's callback.
    lstAllergies->SetOnClick([this](zv::TzvListBox *) { zvActiveForms::ShowErrors([this] { lstAllergiesClick(); }); });
    lstNotes->SetOnClick([this](zv::TzvListBox *) { zvActiveForms::ShowErrors([this] { lstNotesClick(); }); });
}

TfrmCWAD::~TfrmCWAD() = default;

bool TfrmCWAD::eventFilter(QObject *watched, QEvent *event)
{
    // Each of these events can change an input of placeHeaders: position, size or font. The event
    // is only observed and still goes on to the base class.
    if ((watched == lstAllergies || watched == pnlAllergyHdr)
        && (event->type() == QEvent::Resize || event->type() == QEvent::Show || event->type() == QEvent::FontChange
            || event->type() == QEvent::Move))
        placeHeaders();
    return QDialog::eventFilter(watched, event);
}

void TfrmCWAD::placeHeaders()
{
    // The list draws its first piece two pixels into an item and each further one at its tab
    // stop, counted from the item's left edge less one.
    const int left = lstAllergies->viewport()->mapTo(this, QPoint(0, 0)).x() - pnlAllergyHdr->mapTo(this, QPoint(0, 0)).x();
    // At least 1, so that a font reporting no width cannot put all the labels on one spot. With
    // left 1 and a width of 6 pixels the labels start at 3, 180 (1 - 1 + 30 * 6) and 270 (1 - 1 +
    // 45 * 6).
    const int charWidth = std::max(zv::FontWidthPixel(lstAllergies->font()), 1);
    const int starts[] = {left + 2, left - 1 + kAllergyTabs[0] * charWidth, left - 1 + kAllergyTabs[1] * charWidth};
    for (int i = 0; i < 3; ++i) {
        // A label ends where the next one starts, and the last runs to the panel's right edge. In
        // a panel narrower than a label's start the width would turn negative, hence the floor of
        // 0.
        const int end = i < 2 ? starts[i + 1] : pnlAllergyHdr->width();
        m_headers[i]->setGeometry(starts[i], 0, std::max(end - starts[i], 0), pnlAllergyHdr->height());
    }
}

QString TfrmCWAD::PostingTitle(const QString &Letter)
{
    if (Letter == QLatin1String("A"))
        return QStringLiteral("Adverse Reaction");
    if (Letter == QLatin1String("C"))
        return QStringLiteral("Crisis Note");
    if (Letter == QLatin1String("D"))
        return QStringLiteral("Directive");
    if (Letter == QLatin1String("F"))
        return QStringLiteral("Record Flag");
    if (Letter == QLatin1String("W"))
        return QStringLiteral("Warning");
    // lstNotesClick still opens the report for such a letter, then with an empty title, because it
    // fetches every type other than A and F as a note.
    return {};
}

void TfrmCWAD::FormCreate()
{
    const int dfn = zv::zvPatient()->DFN();
    // Clears the status text on every way out of FormCreate, including when a server call raises
    // halfway.
    struct StatusClear
    {
        ~StatusClear()
        {
            // An exception leaving a destructor would end the program, so a failure to clear the
            // status is swallowed here.
            try {
                zv::StatusText(QString());
            } catch (...) {
            }
        }
    } clearStatus;
    zv::StatusText(QStringLiteral("Searching for adverse reactions..."));
    zv::CallRPCList(QStringLiteral("JOVOARCV LIST"), {dfn}, &m_work);
    zv::MixedCaseList(m_work);
    // The allergies go to their list before the next call, which reuses m_work for the postings.
    lstAllergies->SetItems(m_work);
    zv::StatusText(QStringLiteral("Searching for postings..."));
    zv::CallRPCList(QStringLiteral("JOVOCACV LIST"), {dfn}, &m_work);
    // Runs from the end so that removing a line does not shift those still to be visited. A line
    // with an empty first piece has no id to fetch its text by and is dropped.
    for (qsizetype i = m_work.size() - 1; i >= 0; --i) {
        QString &line = m_work[i];
        if (zv::Piece(line, u'^', 1).isEmpty()) {
            m_work.removeAt(i);
            continue;
        }
        // Rewrites the date in piece 5 in place; SetPieces named 2, 3 and 5 as the pieces shown.
        // Piece 1 stays in the line for lstNotesClick to read.
        zv::SetPiece(line, u"^", zv::DefaultDateFormat(QStringView(zv::Piece(line, u'^', 5))), 5);
    }
    lstNotes->SetItems(m_work);
}

void TfrmCWAD::lstAllergiesClick()
{
    // Without an entry number there is nothing to show: the work list still holds the
    // postings, which must not open under the allergy's name.
    const qint64 ien = lstAllergies->GetItemIEN();
    if (ien <= 0)
        return;
    zv::CallRPCList(QStringLiteral("JOVOARCV DETAIL"), {zv::zvPatient()->DFN(), ien}, &m_work);
    // The row's text holds its columns apart with tabs, which a window title cannot show.
    const QStringList columns = lstAllergies->GetDisplayText(lstAllergies->ItemIndex()).split(u'\t', Qt::SkipEmptyParts);
    // Blank columns are left out so that no dangling dash appears: "Penicillin", an empty severity
    // and "Rash" give "Penicillin - Rash".
    QStringList title;
    for (const QString &column : columns) {
        if (!column.trimmed().isEmpty())
            title << column.trimmed();
    }
    zv::zvPrinter::ModalReportBox(m_work, title.join(QStringLiteral(" - ")), AllowPrint, kPatientHeader, kPatientHeader);
}

void TfrmCWAD::lstNotesClick()
{
    const int index = lstNotes->ItemIndex();
    if (index < 0)
        return;
    // Emptied first, so that the test before the report speaks only of this click's reply and not
    // of an earlier text.
    m_work.clear();
    const QString line = lstNotes->Strings(index);
    const QString id = zv::Piece(line, u'^', 1);
    const QString letter = zv::Piece(line, u'^', 2).left(1);
    const int dfn = zv::zvPatient()->DFN();
    // The type letter decides both the call and its key: A goes by patient alone, F by patient and
    // id, the rest by id alone. A line starting "123^C" therefore fetches record 123 and is titled
    // "Crisis Note".
    if (letter == QLatin1String("A"))
        zv::CallRPCList(QStringLiteral("JOVOCACV DETAIL"), {dfn}, &m_work);
    else if (letter == QLatin1String("F"))
        zv::CallRPCList(QStringLiteral("JOVOCACV PRF"), {dfn, id}, &m_work);
    else
        zv::CallRPCList(QStringLiteral("TIU GET RECORD TEXT"), {id}, &m_work);
    if (!m_work.isEmpty())
        zv::zvPrinter::ModalReportBox(m_work, PostingTitle(letter), AllowPrint, kPatientHeader, kPatientHeader);
}

} // namespace JOVCWAD
