#include "imaging/forms/TfrmSubspecialtyList.h"

#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "controls/lists/TzvListBox.h"
#include "imaging/server/ImageReadBack.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QRegularExpressionValidator>

#include <cmath>

namespace zvImaging70 {

using zv::Piece;

namespace {

// "T" stands for today only as the relative token ("T", "T+3", "T-1@10:00"); the server's
// date-time check wants "N" there. A T inside a word ("OCT 5,2024") stays.
QString withNowToken(const QString &upper)
{
    if (upper.startsWith(QLatin1Char('T'))
        && (upper.size() == 1 || QStringLiteral("+-@").contains(upper.at(1))))
        return QLatin1Char('N') + upper.mid(1);
    return upper;
}

} // namespace

TfrmSubspecialtyList::TfrmSubspecialtyList(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSubspecialtyList"));
    setWindowTitle(QStringLiteral("Medicine Procedure/Subspecialty List"));

    lblProc = new QLabel(QStringLiteral("Procedure / Subspecialty"), this);
    lblProc->setObjectName(QStringLiteral("lblProc"));
    lbProc = new zv::TzvListBox(this);
    lbProc->setObjectName(QStringLiteral("lbProc"));
    lbProc->SetPieces(QStringLiteral("1"));
    lblProc->setBuddy(lbProc);

    rbUseExisting = new QRadioButton(QStringLiteral("Use Existing Procedure/Subspecialty Date/Time"), this);
    rbUseExisting->setObjectName(QStringLiteral("rbUseExisting"));
    rbUseExisting->setChecked(true);
    lbExisting = new zv::TzvListBox(this);
    lbExisting->setObjectName(QStringLiteral("lbExisting"));
    lbExisting->SetPieces(QStringLiteral("1,2,3"));
    lbExisting->SetTabPositions(QStringLiteral("24,37"));
    lbExisting->installEventFilter(this);

    rbCreateNew = new QRadioButton(QStringLiteral("Create New Procedure for Selected Subspecialty"), this);
    rbCreateNew->setObjectName(QStringLiteral("rbCreateNew"));
    edtDateTime = new QLineEdit(this);
    edtDateTime->setObjectName(QStringLiteral("edtDateTime"));
    // The text goes into a "^"-joined argument of the new procedure.
    edtDateTime->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[^\\^\\r\\n]*")), edtDateTime));
    edtDateTime->setEnabled(false);
    edtDateTime->installEventFilter(this);
    lbProc->installEventFilter(this);
    cbCreateNow = new QCheckBox(QStringLiteral("Create NEW procedure now.\nDon't wait until image is saved."), this);
    cbCreateNow->setObjectName(QStringLiteral("cbCreateNow"));
    cbCreateNow->setEnabled(false);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblProc, 0, 0);
    layout->addWidget(lbProc, 1, 0, 4, 1);
    layout->addWidget(rbUseExisting, 0, 1);
    layout->addWidget(lbExisting, 1, 1);
    layout->addWidget(rbCreateNew, 2, 1);
    auto *custom = new QHBoxLayout;
    custom->addWidget(edtDateTime);
    custom->addWidget(cbCreateNow, 0, Qt::AlignTop);
    layout->addLayout(custom, 3, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons, 5, 0, 1, 2);
    lbProc->setMinimumSize(200, 220);
    lbExisting->setMinimumSize(360, 150);
    edtDateTime->setMinimumWidth(160);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    setTabOrder(lbProc, rbUseExisting);
    setTabOrder(rbUseExisting, lbExisting);
    setTabOrder(lbExisting, rbCreateNew);
    setTabOrder(rbCreateNew, edtDateTime);
    setTabOrder(edtDateTime, cbCreateNow);
    setTabOrder(cbCreateNow, btnOK);
    setTabOrder(btnOK, btnCancel);

    lbProc->SetOnChange(zv::ui::guarded([this](zv::TzvListBox *) { lbProcChange(); }));
    lbExisting->SetOnChange([this](zv::TzvListBox *) { updateOK(); });
    lbExisting->SetOnDblClick(zv::ui::guarded([this](zv::TzvListBox *) {
        if (btnOK->isEnabled())
            btnOKClick();
    }));
    connect(rbCreateNew, &QRadioButton::clicked, this, zv::ui::guarded([this](bool) { rbCreateNewClick(true); }));
    connect(rbUseExisting, &QRadioButton::clicked, this, zv::ui::guarded([this](bool) { rbUseExistingClick(); }));
    connect(btnOK, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrmSubspecialtyList::btnOKClick));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmSubspecialtyList::Execute(QString &Data)
{
    Data.clear();
    TfrmSubspecialtyList dialog;
    dialog.Load();
    if (zv::ui::runModal(dialog) != QDialog::Accepted)
        return false;
    Data = dialog.GetDataString();
    return true;
}

void TfrmSubspecialtyList::Load()
{
    m_kept.emplace(this);
    QStringList types;
    ListProcedureTypes(types);
    lbProc->SetItems(types);
    // The caret moves with the choice, so the arrow keys go on from it.
    if (lbProc->Count() > 0)
        lbProc->SetFocusIndex(0);
    updateOK();
}

QString TfrmSubspecialtyList::typeLine() const
{
    const int index = lbProc->ItemIndex();
    return index < 0 ? QString() : lbProc->Strings(index);
}

void TfrmSubspecialtyList::lbProcChange()
{
    const QString type = typeLine();
    if (type.isEmpty()) {
        lbExisting->Clear();
        updateOK();
        return;
    }
    QStringList lines;
    ListProcedures(lines, Piece(type, u'^', 4), patient());
    lbExisting->SetItems(lines);
    if (lbExisting->Count() > 0) {
        rbUseExisting->setEnabled(true);
        lbExisting->SetFocusIndex(0);
    } else {
        rbCreateNew->setChecked(true);
        rbCreateNewClick(false);
        rbUseExisting->setEnabled(false);
    }
    updateOK();
}

void TfrmSubspecialtyList::rbCreateNewClick(bool Clicked)
{
    lbExisting->setEnabled(false);
    edtDateTime->setEnabled(true);
    if (edtDateTime->text().isEmpty())
        edtDateTime->setText(QStringLiteral("N"));
    cbCreateNow->setEnabled(true);
    if (Clicked)
        edtDateTime->setFocus();
    updateOK();
}

void TfrmSubspecialtyList::rbUseExistingClick()
{
    lbExisting->setEnabled(true);
    edtDateTime->setEnabled(false);
    cbCreateNow->setEnabled(false);
    updateOK();
}

// OK needs a subspecialty, and a procedure of it unless a new one is made.
void TfrmSubspecialtyList::updateOK()
{
    const bool typed = lbProc->ItemIndex() >= 0;
    btnOK->setEnabled(typed && (rbCreateNew->isChecked() || lbExisting->ItemIndex() >= 0));
}

bool TfrmSubspecialtyList::eventFilter(QObject *watched, QEvent *event)
{
    // The lists keep Enter for themselves; here it is the dialog's OK, as in any dialog.
    if ((watched == lbProc || watched == lbExisting) && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter) {
            zv::ui::guard([this] { btnOKClick(); });
            return true;
        }
    }
    if (watched == edtDateTime && event->type() == QEvent::FocusOut) {
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        QWidget *next = QApplication::focusWidget();
        // OK checks the box itself and Cancel needs no check: one question per click. A box
        // of this dialog or another window taking the focus is no leaving.
        const bool leaves = reason == Qt::TabFocusReason || reason == Qt::BacktabFocusReason
            || reason == Qt::MouseFocusReason || reason == Qt::ShortcutFocusReason || reason == Qt::OtherFocusReason;
        if (leaves && next != btnOK && next != btnCancel && isVisible())
            zv::ui::guard([this] { ValidateCustomTime(); });
    }
    return QDialog::eventFilter(watched, event);
}

bool TfrmSubspecialtyList::ValidateCustomTime()
{
    if (!rbCreateNew->isChecked())
        return true;
    const QString text = withNowToken(zv::text::asciiUpper(edtDateTime->text()));
    edtDateTime->setText(text);
    QString out;
    if (!ValidateDateTime(text, out)) {
        // A refusal without the server's reason still says why the dialog stays.
        zv::ShowError(out.isEmpty() ? QStringLiteral("Invalid date/time: ") + text : out);
        edtDateTime->setFocus();
        return false;
    }
    const QStringList parts = out.split(QLatin1Char(':'));
    if (parts.size() > 1)
        out = parts.at(0) + QLatin1Char(':') + parts.at(1);
    edtDateTime->setText(out);
    return true;
}

void TfrmSubspecialtyList::btnOKClick()
{
    if (!btnOK->isEnabled() || !ValidateCustomTime())
        return;
    // The form is a door: the host may have committed another patient while it was open.
    if (m_kept && !m_kept->goOn()) {
        reject();
        return;
    }
    if (rbCreateNew->isChecked() && cbCreateNow->isChecked()) {
        const QString type = typeLine();
        const QString code = Piece(type, u'^', 4);
        QString reply;
        try {
            MakeProcedureStub(edtDateTime->text(), code, reply, patient());
        } catch (const std::exception &) {
            if (zv::CurrentCallOutcome() != zv::CallOutcome::Unknown)
                throw;
            if (findLostStub(code))
                accept();
            return;
        }
        // Only a record number is a made procedure; an empty reply made nothing.
        bool numbered = false;
        const qint64 record = Piece(reply, u'^', 1).trimmed().toLongLong(&numbered);
        if (!numbered || record <= 0) {
            zv::ShowError(QStringLiteral("New procedure stub not created : ") + Piece(reply, u'^', 2));
            return;
        }
        const QString line = QStringList{edtDateTime->text(), code, QString::number(patient()),
                                         Piece(reply, u'^', 1), Piece(type, u'^', 1)}
                                 .join(QLatin1Char('^'));
        lbExisting->SetFocusIndex(lbExisting->Add(line));
        rbUseExisting->setEnabled(true);
        rbUseExisting->setChecked(true);
        rbUseExistingClick();
    }
    accept();
}

bool TfrmSubspecialtyList::findLostStub(const QString &Code)
{
    const QString what = QStringLiteral("the new procedure");
    // What "MAGG MED NEW" sent, as a procedure line shows each: its date and time (the
    // server's form, seconds aside), the subspecialty and the patient.
    zv::SentFields sent;
    sent.add(QStringLiteral("the date and time"), edtDateTime->text(), [](const QString &Sent, const QString &Held) {
        const double sentDate = FilingDate(Sent);
        const double heldDate = FilingDate(Held);
        if (sentDate <= 0 || heldDate <= 0)
            return zv::SameText(Sent, Held);
        return std::lround(sentDate * 10000) == std::lround(heldDate * 10000);
    });
    sent.add(QStringLiteral("the subspecialty"), Code);
    sent.add(QStringLiteral("the patient"), QString::number(patient()), zv::SameNumber);
    QStringList known;
    for (int i = 0; i < lbExisting->Count(); ++i)
        known << Piece(lbExisting->Strings(i), u'^', 4);
    QStringList lines;
    bool read = true;
    try {
        ListProcedures(lines, Code, patient());
    } catch (const std::exception &) {
        read = false;
    }
    // The procedure made is one the list did not hold before, holding what was sent: the newest.
    QString made;
    for (const QString &line : std::as_const(lines)) {
        const QString record = Piece(line, u'^', 4);
        if (record.isEmpty() || known.contains(record))
            continue;
        const zv::HeldFields held = zv::HeldFields()
                                        .set(QStringLiteral("the date and time"), Piece(line, u'^', 1))
                                        .set(QStringLiteral("the subspecialty"), Piece(line, u'^', 2))
                                        .set(QStringLiteral("the patient"), Piece(line, u'^', 3));
        if (sent.verdict(held) == ReadBack::Found && (made.isEmpty() || Piece(made, u'^', 4).toLongLong() < record.toLongLong()))
            made = line;
    }
    const ReadBack found = !read ? ReadBack::Unreadable : made.isEmpty() ? ReadBack::Missing : ReadBack::Found;
    const QPointer<TfrmSubspecialtyList> self(this);
    // Told for the patient the form was opened for, whoever the host holds now.
    QString text = zv::LostStoreText(found, what);
    if (found == ReadBack::Unreadable && SessionGone()) {
        text = zv::LostReplyUnclearWhileGone(what, QStringLiteral("was stored"), QStringLiteral("the list"),
                                             QStringLiteral("add"), SignOnAgainWay());
        // The box offers the sign-on there and then.
        zv::TellGone(m_kept ? m_kept->standingIn(text, what) : text, QString(), true, this);
    } else {
        zv::TellLost(m_kept ? m_kept->standingIn(text, what) : text, found == ReadBack::Found);
    }
    if (!self)
        return false;
    // Another patient committed behind the lost reply's box: the form goes, its procedure
    // (on file or not, as told) is the first patient's.
    if (m_kept && !m_kept->holds()) {
        reject();
        return false;
    }
    if (found == ReadBack::Unreadable) {
        // The list is asked for again, to be checked before anything is made again.
        zv::ui::guard([this] { lbProcChange(); });
        return false;
    }
    lbExisting->SetItems(lines);
    if (found == ReadBack::Missing) {
        updateOK();
        return false;
    }
    // What stands is an existing procedure: OK is not asked to make it again.
    lbExisting->SetFocusIndex(int(lines.indexOf(made)));
    rbUseExisting->setEnabled(true);
    rbUseExisting->setChecked(true);
    rbUseExistingClick();
    return true;
}

QString TfrmSubspecialtyList::GetDataString() const
{
    if (rbUseExisting->isChecked()) {
        const int index = lbExisting->ItemIndex();
        return index < 0 ? QString() : lbExisting->Strings(index);
    }
    const QString type = typeLine();
    return edtDateTime->text() + QLatin1Char('^') + Piece(type, u'^', 4) + QLatin1Char('^')
        + QString::number(patient()) + QStringLiteral("^^") + Piece(type, u'^', 1);
}

int TfrmSubspecialtyList::patient() const
{
    return m_kept ? m_kept->DFN() : zv::zvPatient()->DFN();
}

} // namespace zvImaging70
