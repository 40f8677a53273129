#include "components/JOVCWAD/TfrmCWAD.h"

#include "common/dates/DateFunctions.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/session/zvPrinter.h"
#include "common/utility/Utility.h"
#include "components/zvActiveForms/FormGuard.h"
#include "controls/lists/TzvListBox.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

namespace JOVCWAD {

namespace {

const QString kPatientHeader = QStringLiteral("@PATIENT");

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
    auto *header = new QHBoxLayout(pnlAllergyHdr);
    header->setContentsMargins(4, 0, 4, 0);
    header->addWidget(headerLabel(QStringLiteral("Allergies"), pnlAllergyHdr), 30);
    header->addWidget(headerLabel(QStringLiteral("Severity"), pnlAllergyHdr), 15);
    header->addWidget(headerLabel(QStringLiteral("Signs / Symptoms"), pnlAllergyHdr), 40);

    lstAllergies = new zv::TzvListBox(this);
    lstAllergies->setObjectName(QStringLiteral("lstAllergies"));
    lstAllergies->SetLongList(false);
    lstAllergies->SetPieces(QStringLiteral("2,3,4"));
    lstAllergies->SetTabPositions(QStringLiteral("30,45"));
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

    lstAllergies->SetOnClick([this](zv::TzvListBox *) { zvActiveForms::ShowErrors([this] { lstAllergiesClick(); }); });
    lstNotes->SetOnClick([this](zv::TzvListBox *) { zvActiveForms::ShowErrors([this] { lstNotesClick(); }); });
}

TfrmCWAD::~TfrmCWAD() = default;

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
    return {};
}

void TfrmCWAD::FormCreate()
{
    const int dfn = zv::zvPatient()->DFN();
    struct StatusClear
    {
        ~StatusClear()
        {
            try {
                zv::StatusText(QString());
            } catch (...) {
            }
        }
    } clearStatus;
    zv::StatusText(QStringLiteral("Searching for adverse reactions..."));
    zv::CallRPCList(QStringLiteral("JOVOARCV LIST"), {dfn}, &m_work);
    zv::MixedCaseList(m_work);
    lstAllergies->SetItems(m_work);
    zv::StatusText(QStringLiteral("Searching for postings..."));
    zv::CallRPCList(QStringLiteral("JOVOCACV LIST"), {dfn}, &m_work);
    for (qsizetype i = m_work.size() - 1; i >= 0; --i) {
        QString &line = m_work[i];
        if (zv::Piece(line, u'^', 1).isEmpty()) {
            m_work.removeAt(i);
            continue;
        }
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
    m_work.clear();
    const QString line = lstNotes->Strings(index);
    const QString id = zv::Piece(line, u'^', 1);
    const QString letter = zv::Piece(line, u'^', 2).left(1);
    const int dfn = zv::zvPatient()->DFN();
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
