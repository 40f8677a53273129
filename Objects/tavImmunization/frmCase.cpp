/*
 * Shows one patient's registry data for editing and sends it back to the server on OK. The
 * constructor builds the widgets and puts them in the "Active" state; showing or activating the
 * window then leads through Form_Activate to load, which fills them. OK takes one snapshot of the
 * widgets as CaseDataArgs, sends its text and, if the reply is lost, compares the same snapshot
 * with a fresh read. Four flags steer this: m_loaded, m_activating and m_loadSkipped decide who
 * may read, and m_unsure makes OK look at the server before it sends again. Message boxes run in
 * the middle of these steps, so the form and its patient are checked again after them.
 */
#include "Objects/tavImmunization/frmCase.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavImmunization/CaseDataArgs.h"
#include "Objects/tavImmunization/CaseDataRecord.h"
#include "Objects/vaccination/StandingWords.h"
#include "Objects/vaccination/WhileGone.h"
#include "common/components/_tavZvDat.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "common/session/SignOnOffer.h"
#include "Objects/shared/forms/entry/EntrySave.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace KepTavImmunization {

using namespace modShared;

namespace {

const QString frmCaseModule = QStringLiteral("frmCase");
// The system colours the option handler uses, as the date control stores them.
const QString ButtonFaceBackColor = QStringLiteral("-2147483633");

// The box is editable but NoInsert keeps typed text out of the list. The text shown can therefore
// differ from the entries, which is why registryArgs goes through chosenIndex instead of trusting
// currentIndex.
QComboBox *listCombo(QWidget *parent, const char *name)
{
    auto *combo = new QComboBox(parent);
    combo->setObjectName(QString::fromLatin1(name));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    return combo;
}

// The entry chosen from the list; typed text that is no entry counts as none.
int chosenIndex(const QComboBox *combo)
{
    // While the user types, currentIndex still names the entry picked before. With "Normal" picked
    // (index 0) and then changed to "Normal x", the index is still 0 but the texts differ, so the
    // result is -1 and not the old choice.
    const int index = combo->currentIndex();
    return index >= 0 && combo->itemText(index) == combo->currentText() ? index : -1;
}

} // namespace

frmCase::frmCase(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmCase"));
    setWindowTitle(QStringLiteral("Edit Patient Case Data"));
    // Eleven empty slots let the labels be stored by index in whatever order the layout makes
    // them. Slots 8 and 9 get no label and stay null, so a loop over the whole list must test for
    // that.
    for (int i = 0; i <= 10; ++i)
        lbl << nullptr;

    txtPrv = new QLineEdit(this);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QStringLiteral("Display Providers to Select"), this);
    QFont arial(QStringLiteral("Arial"));
    arial.setPointSizeF(8.25);
    arial.setBold(true);
    cmdPrv->setFont(arial);
    txtParent = new QLineEdit(this);
    txtParent->setObjectName(QStringLiteral("txtParent"));
    txtOther = new QLineEdit(this);
    txtOther->setObjectName(QStringLiteral("txtOther"));
    // Both buttons have the form as parent, so Qt unchecks one when the other is checked.
    // registryArgs relies on this and asks opt[0] alone.
    opt << new QRadioButton(QStringLiteral("&Active"), this) << new QRadioButton(QStringLiteral("I&nactive"), this);
    for (int i = 0; i < 2; ++i)
        opt[i]->setObjectName(QStringLiteral("opt(%1)").arg(i));
    fraInactive = new QGroupBox(this);
    fraInactive->setObjectName(QStringLiteral("fraInactive"));
    datInactive = new HostedDate(QStringLiteral("datInactive"), fraInactive);
    cboReason = listCombo(fraInactive, "cboReason");
    // registryArgs sends only the first letter of the chosen reason, in lower case: m, t, d, p, n
    // or i. A new entry needs a first letter that is not taken, and load finds the stored reason
    // by its exact text, so a reworded entry would no longer be found.
    cboReason->addItems({QStringLiteral("Moved Elsewhere"), QStringLiteral("Treatment Elsewhere"), QStringLiteral("Deceased"),
                         QStringLiteral("Previously Inactivated"), QStringLiteral("Never Activated"),
                         QStringLiteral("Ineligible, non-Ben")});
    txtMoved = new QLineEdit(fraInactive);
    txtMoved->setObjectName(QStringLiteral("txtMoved"));
    cboInflu = listCombo(this, "cboInflu");
    // The position becomes the item's data, and that number is what gets stored: "Pneumococcal"
    // travels as "2". Reordering the list changes the meaning of stored values.
    const char *const risks[] = {"Normal", "Influenza", "Pneumococcal", "Both, Influ & Pneumo", "Disregard Risk Factors"};
    for (int i = 0; i < 5; ++i)
        cboInflu->addItem(QString::fromLatin1(risks[i]), i);
    cboMother = listCombo(this, "cboMother");
    cboMother->addItems({QStringLiteral("Positive"), QStringLiteral("Negative"), QStringLiteral("Unknown")});
    // Qt makes the first item current when it is added to an empty box. Without this reset an
    // untouched form would send "Moved Elsewhere", "Normal" and "Positive" as if they had been
    // chosen.
    for (QComboBox *combo : {cboReason, cboInflu, cboMother})
        combo->setCurrentIndex(-1);
    // The free texts travel as "^" pieces.
    for (QLineEdit *box : {txtParent, txtOther, txtMoved})
        guardArgumentText(box);

    cmdOk = newButton(this, QStringLiteral("cmdOk"), QStringLiteral("&OK"), QStringLiteral("Add Case Data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel and Reset Data"));
    cmdOk->setDefault(true);

    // The index is more than a name: opt_Click recolours lbl[2], lbl[3] and lbl[4], so those must
    // remain the three labels of the inactive fields. The buddy has to exist before its label is
    // made.
    const auto label = [this](int index, const char *caption, QWidget *buddy, QWidget *parent) {
        QLabel *l = buddyLabel(QString::fromLatin1(caption), buddy, parent);
        l->setObjectName(QStringLiteral("lbl(%1)").arg(index));
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        lbl[index] = l;
        return l;
    };
    auto *fields = new QGridLayout;
    fields->addWidget(label(10, "Case &Manager", txtPrv, this), 0, 0);
    auto *manager = new QHBoxLayout;
    manager->addWidget(txtPrv, 1);
    manager->addWidget(cmdPrv);
    fields->addLayout(manager, 0, 1);
    fields->addWidget(label(0, "&Parent/Guardian", txtParent, this), 1, 0);
    fields->addWidget(txtParent, 1, 1);
    fields->addWidget(label(1, "Other &Info", txtOther, this), 2, 0);
    fields->addWidget(txtOther, 2, 1);
    fields->addWidget(label(7, "&Register", opt[0], this), 3, 0);
    auto *register_ = new QHBoxLayout;
    register_->addWidget(opt[0]);
    register_->addWidget(opt[1]);
    register_->addStretch();
    fields->addLayout(register_, 3, 1);
    auto *inactive = new QGridLayout(fraInactive);
    inactive->addWidget(label(2, "Inactive &Date", datInactive, fraInactive), 0, 0);
    inactive->addWidget(datInactive, 0, 1);
    // Alt+R is the register's.
    inactive->addWidget(label(3, "Inactive R&eason", cboReason, fraInactive), 1, 0);
    inactive->addWidget(cboReason, 1, 1);
    inactive->addWidget(label(4, "Moved &To/Tx Elsewhere", txtMoved, fraInactive), 2, 0);
    inactive->addWidget(txtMoved, 2, 1);
    inactive->setColumnStretch(1, 1);
    fields->addWidget(fraInactive, 4, 0, 1, 2);
    fields->addWidget(label(5, "&Forecast Influ/Pneumo", cboInflu, this), 5, 0);
    fields->addWidget(cboInflu, 5, 1);
    fields->addWidget(label(6, "Mother's &HBsAG Status", cboMother, this), 6, 0);
    fields->addWidget(cboMother, 6, 1);
    fields->setColumnMinimumWidth(1, 240);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdOk);
    buttons->addWidget(cmdCancel);
    buttons->addStretch();
    auto *layout = new QHBoxLayout(this);
    layout->addLayout(fields, 1);
    layout->addLayout(buttons);
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // Each call puts the second widget straight after the first, so the pairs must run in order as
    // one chain. A new field has to be linked on both sides, or the Tab key leaves the visual
    // order.
    setTabOrder(txtPrv, cmdPrv);
    setTabOrder(cmdPrv, txtParent);
    setTabOrder(txtParent, txtOther);
    setTabOrder(txtOther, opt[0]);
    setTabOrder(opt[0], opt[1]);
    setTabOrder(opt[1], datInactive);
    setTabOrder(datInactive, cboReason);
    setTabOrder(cboReason, txtMoved);
    setTabOrder(txtMoved, cboInflu);
    setTabOrder(cboInflu, cboMother);
    setTabOrder(cboMother, cmdOk);
    setTabOrder(cmdOk, cmdCancel);

    m_manager = new LookupBox(txtPrv, cmdPrv, ProviderMode);
    // Only active providers on the case manager list.
    m_manager->setScreen(QStringLiteral("I $D(~QOMGR(Y)),$$ACTPRV(Y)"));
    m_manager->setChosenSearch(LookupBox::ChosenSearch::ClearsFirst);
    m_manager->setNoChoice(LookupBox::NoChoice::Empties);
    m_manager->setReportAs(frmCaseModule, QStringLiteral("cmdPrv_Click"));
    m_manager->setDefaultAfterLeaving(cmdOk);

    // The signal is clicked, not toggled, so setChecked from code does not run opt_Click. The
    // constructor and load therefore call it themselves after checking a button.
    for (int i = 0; i < 2; ++i)
        connect(opt[i], &QRadioButton::clicked, this, zv::ui::guarded([this, i](bool) { opt_Click(i); }));
    connect(cmdOk, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { cmdOk_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { reject(); }));

    // Loading: the date control, then "Active" with its fields cleared and grey.
    try {
        // An exception here is reported and the form still opens. That is why opt_Click asks
        // isCreated() before it reaches for control().
        datInactive->create(false);
        datInactive->control()->SetExactOnly(true);
    } catch (...) {
        ReportError(frmCaseModule, QStringLiteral("Form_Load"));
    }
    opt[0]->setChecked(true);
    // Comes after the layout because opt_Click uses lbl[2] to lbl[4], which are null until the
    // labels have been made.
    opt_Click(0);
}

frmCase::~frmCase() = default;

QString frmCase::managerTag() const
{
    return m_manager->key();
}

// Index 1 opens the inactive fields, with today as the date; any other value empties and greys
// them. Switching to "Active" and back thus loses the reason and the moved text, and no leftover
// of them is sent for an active patient.
void frmCase::opt_Click(int Index)
{
    const bool inactive = Index == 1;
    fraInactive->setEnabled(inactive);
    if (datInactive->isCreated())
        datInactive->control()->SetEnabled(inactive);
    QPalette::ColorRole back = QPalette::Base;
    QColor labelColor;
    if (inactive) {
        datInactive->setDate(zv::ui::clock().today());
        // Works only because the frame was enabled above: a disabled widget does not take the
        // focus.
        cboReason->setFocus();
        labelColor = palette().color(QPalette::ButtonText);
    } else {
        datInactive->setValue(QString());
        cboReason->setCurrentIndex(-1);
        txtMoved->clear();
        back = QPalette::Button;
        labelColor = palette().color(QPalette::Disabled, QPalette::WindowText);
    }
    if (datInactive->isCreated())
        datInactive->control()->SetBackColor(inactive ? QString::fromLatin1(HostedDate::WindowBackColor) : ButtonFaceBackColor);
    for (QWidget *w : std::initializer_list<QWidget *>{cboReason, txtMoved}) {
        QPalette p = w->palette();
        // The colour comes from the form's palette, not the widget's own, whose Base may still
        // hold the grey of an earlier switch.
        p.setColor(QPalette::Base, palette().color(back));
        w->setPalette(p);
    }
    for (int i : {2, 3, 4}) {
        QPalette p = lbl[i]->palette();
        // Setting the role without a colour group covers the disabled state too, so the chosen
        // colour shows whether or not the frame is enabled.
        p.setColor(QPalette::WindowText, labelColor);
        lbl[i]->setPalette(p);
    }
}

// Showing and activating both end in Form_Activate, in whichever order they arrive, and its flags
// let one of them read. The base class handles the event first, and its answer is returned
// unchanged.
bool frmCase::event(QEvent *event)
{
    const bool handled = QDialog::event(event);
    if (event->type() == QEvent::WindowActivate)
        zv::ui::guard([this] { Form_Activate(); });
    return handled;
}

void frmCase::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    zv::ui::guard([this] { Form_Activate(); });
}

void frmCase::Form_Activate()
{
    // A read skipped while the session was gone waits for OK: the activation the box's closing
    // causes asks nothing again.
    if (m_loaded || m_activating || m_loadSkipped)
        return;
    // The patient whose data fills the form is the one it stores for.
    m_kept.retake();
    load();
}

void frmCase::load()
{
    // Set before a box can open. Boxes shown during the read take the activation away and give it
    // back, and without this flag that would start a second read inside the first.
    m_activating = true;
    try {
        if (SessionGone()) {
            m_loadSkipped = true;
            // Becomes null if the form is destroyed while the box is open. In that case load must
            // leave without touching a member, so not even m_activating is reset.
            const QPointer<frmCase> self(this);
            const bool signedOn = zv::TellGone(unreadWhileGoneText(), QStringLiteral("Not Connected"));
            // The sign-on is a door: another patient, and nothing of this form can be stored.
            if (!self)
                return;
            // Two ways out. Without a sign-on the form stays open with m_loadSkipped set, and OK
            // calls load again. Signed on but no longer able to go on for its patient, the form
            // closes, unless it has been closed already.
            if (!signedOn || !m_kept.goOn()) {
                m_activating = false;
                if (signedOn && isVisible())
                    reject();
                return;
            }
        }
        m_loadSkipped = false;
        const RpcReply reply = RunRPCTextReply(QStringLiteral("TAVVIMM GETCASE"), QString::number(m_kept.DFN()));
        // Without the stored data, OK would store blanks over it: only Cancel is left.
        if (reply.failed || CheckRPCError(reply.text, QString())) {
            // Nothing in this class enables the button again, so the form has to be opened anew to
            // try once more. A successful but empty reply takes neither branch: the fields stay
            // blank and OK stays usable.
            cmdOk->setEnabled(false);
        } else if (!reply.text.isEmpty()) {
            // A short reply reads its missing lines as empty.
            const QStringList lines = reply.text.split(QStringLiteral("\r\n"));
            // Counts from 1, so line(4) is lines[3]. In a reply of three lines value(3) lies past
            // the end and gives an empty string instead of failing.
            const auto line = [&lines](int n) { return lines.value(n - 1); };
            txtParent->setText(line(4));
            txtOther->setText(line(11));
            const auto inactiveDate = DateTextKey(line(1));
            if (!line(1).isEmpty() && inactiveDate) {
                opt[1]->setChecked(true);
                // Must run before the stored values are set, because it fills in today's date;
                // called later, it would overwrite the stored one.
                opt_Click(1);
                // The quotient is taken as a Julian day number and the remainder is dropped: a key
                // of 2460311 * 86400 + 3600 gives 2460311, which is 1 January 2024.
                datInactive->setDate(QDate::fromJulianDay(*inactiveDate / 86400));
                txtMoved->setText(line(9));
                // Text that matches no entry gives -1, which leaves the box without a choice. An
                // OK after that sends an empty reason.
                cboReason->setCurrentIndex(cboReason->findText(line(15), Qt::MatchExactly | Qt::MatchCaseSensitive));
            }
            // The shown name comes first and the key second; only the key is sent back by
            // registryArgs.
            m_manager->set(line(5), line(6));
            // Reading and storing use different forms of this value: the reply brings the caption,
            // while registryArgs sends the item's number.
            cboInflu->setCurrentIndex(cboInflu->findText(line(13), Qt::MatchExactly | Qt::MatchCaseSensitive));
            cboMother->setCurrentIndex(-1);
            // Unlike the two boxes above, upper and lower case are treated alike here, so
            // "POSITIVE" selects the first entry. The index was set to -1 before, so a status that
            // is not in the list shows as no choice.
            for (int i = 0; i < cboMother->count(); ++i) {
                if (EqualsNoCase(cboMother->itemText(i), line(7))) {
                    cboMother->setCurrentIndex(i);
                    break;
                }
            }
        }
        // Reached after a failed reply as well, so the closing of its error box does not ask the
        // server again. An exception or a sign-on that did not happen leaves it false.
        m_loaded = true;
    } catch (...) {
        ReportError(frmCaseModule, QStringLiteral("Form_Activate"));
    }
    m_activating = false;
}

CaseDataArgs frmCase::registryArgs() const
{
    const int reason = chosenIndex(cboReason);
    const int risk = chosenIndex(cboInflu);
    const int mother = chosenIndex(cboMother);
    CaseDataArgs args;
    // The patient comes from m_kept, the one the form was loaded for, so a change of patient
    // elsewhere cannot redirect the data.
    args.dfn = QString::number(m_kept.DFN());
    args.manager = m_manager->key();
    args.parent = txtParent->text();
    args.other = txtOther->text();
    args.active = opt[0]->isChecked();
    args.inactiveDate = datInactive->value();
    // No valid choice travels as an empty piece. Otherwise "Deceased" becomes "d" here, "Both,
    // Influ & Pneumo" becomes "3" below, and "Unknown" becomes "U" for the mother's status, which
    // is sent in upper case.
    args.reason = reason < 0 ? QString() : cboReason->itemText(reason).left(1).toLower();
    args.moved = txtMoved->text();
    args.risk = risk < 0 ? QString() : QString::number(cboInflu->itemData(risk).toInt());
    args.mother = mother < 0 ? QString() : cboMother->itemText(mother).left(1).toUpper();
    return args;
}

QString frmCase::registryArgument() const
{
    // Every piece is cleaned: no text can shift the pieces that follow it.
    return registryArgs().text();
}

zv::SentFields::Comparison frmCase::readBack(const zv::SentFields &Sent) const
{
    const RpcReply reply = RunQuietRPCText(QStringLiteral("TAVVIMM GETCASE"), QString::number(m_kept.DFN()));
    if (reply.failed || RPCErrorCode(reply.text) != 0) {
        zv::SentFields::Comparison unread;
        // The list of unshown fields stays empty here. endLostStore uses that to tell a read that
        // failed from one that answered but could not show some of the fields.
        unread.verdict = ReadBack::Unreadable;
        return unread;
    }
    return Sent.compare(CaseDataRecord::fromReply(reply.text).held());
}

// Found closes the form. Missing clears m_unsure and leaves the form open, so the next OK sends
// again. Unreadable sets m_unsure, so the next OK reads before it sends.
void frmCase::endLostStore(const zv::SentFields::Comparison &Found, const zv::SentFields &Sent)
{
    const QString what = QStringLiteral("the patient's case data");
    // Only a failed read with the session gone ends here. If the server answered but left fields
    // unshown, signing on again would tell nothing new, so that case goes on to the ordinary text
    // below.
    if (Found.verdict == ReadBack::Unreadable && Found.unshown.isEmpty() && SessionGone()) {
        // Nothing can be read until the next sign-on: the form stays with its entries, and its
        // next OK reads back first.
        m_unsure = true;
        // The pointer is tested after the box and before m_kept is used, since m_kept is a member
        // and goes with the form. After a sign-on the method calls itself with a new read of the
        // same Sent, and can come back here if the session goes again.
        const QPointer<frmCase> self(this);
        if (zv::TellGone(modShared::LostWhileGoneText(what, QStringLiteral("OK")), LostReplyTitle()) && self
            && m_kept.goOn(QStringLiteral("this form was open"),
                           QStringLiteral("it cannot be told whether the patient's case data was stored")))
            endLostStore(readBack(Sent), Sent);
        else if (self && !m_kept.ownerGone() && !m_kept.holds() && isVisible())
            reject();
        return;
    }
    QString text = LostStoreText(Found.verdict, what);
    if (Found.verdict == ReadBack::Unreadable) {
        m_unsure = true;
        text = Found.unshown.isEmpty() ? unclearText()
                                       : zv::UnshownFieldsText(what, Found.unshown, QStringLiteral("the patient's case data"));
    } else {
        m_unsure = false;
    }
    const bool changed = zvVaccination::TellStanding(m_kept, text, Found.verdict == ReadBack::Found,
                                                     zvVaccination::StoreStands(Found.verdict, what,
                                                                                QStringLiteral("the patient's case data")));
    // Stored, or nothing more can be stored for the patient the form was loaded for: it closes.
    if (Found.verdict == ReadBack::Found)
        accept();
    else if (changed && isVisible())
        reject();
}

// The order matters: settle typed lookup text, check the patient, check the session, do a read
// that was skipped, clear up an unsure store, and only then send. Each step can end the click
// before anything is stored.
void frmCase::cmdOk_Click()
{
    try {
        // Provider text that was typed but not yet looked up has no settled key, and registryArgs
        // sends only the key. This has to come before the snapshot is taken.
        if (!settleLookupBoxes(this))
            return;
        if (!m_kept.goOn()) {
            // Nothing of this form can be stored any more: it closes.
            if (isVisible())
                reject();
            return;
        }
        if (SessionGone()) {
            // Nothing is read or sent: the box says what cannot be done now, and signed on from
            // it the form goes on from where it stood.
            const QString what = QStringLiteral("the patient's case data");
            const QString text = m_loadSkipped ? unreadWhileGoneText()
                : m_unsure ? zvVaccination::UnsureWhileGoneText(what, QStringLiteral("was stored"),
                                                                QStringLiteral("OK looks for it on the server first"))
                           : modShared::UnsentWhileGoneText(what, QStringLiteral("OK"));
            const QPointer<frmCase> self(this);
            const bool signedOn = zv::TellGone(text, QStringLiteral("Not Connected"));
            // With neither flag set, signing on from the box sends nothing and the user presses OK
            // again. With one of them set the next step is a read, so the click may go on.
            if (!self || !signedOn || !(m_loadSkipped || m_unsure))
                return;
            if (!m_kept.goOn()) {
                if (isVisible())
                    reject();
                return;
            }
        }
        // The stored data was never read: OK reads it, and stores nothing over it unseen.
        if (m_loadSkipped) {
            // This click ends with the read. The stored data replaces what was typed meanwhile,
            // the user sees it, and a further OK stores.
            load();
            return;
        }
        // Taken once, so the text that is sent and the fields that are compared after a lost reply
        // come from the same entries, even if a box runs in between.
        const CaseDataArgs args = registryArgs();
        const zv::SentFields sent = args.fields();
        // The last store's reply was lost and the server could not be read: what it holds
        // decides before the data is sent again.
        if (m_unsure) {
            // Compares the entries as they stand now, which may have been edited since the lost
            // call. Only Missing lets the click go on to send; the other verdicts are settled by
            // endLostStore.
            const zv::SentFields::Comparison found = readBack(sent);
            if (found.verdict != ReadBack::Missing) {
                endLostStore(found, sent);
                return;
            }
            m_unsure = false;
        }
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVIMM SETREG"), args.text());
        // An unknown outcome is taken out before the failure test below, because that branch
        // counts on nothing having been stored, and here the data may have arrived.
        if (reply.unknown()) {
            endLostStore(readBack(sent), sent);
            return;
        }
        // A failed call stored nothing: the dialog stays open with the entries (its box said so,
        // the sign-on offered, when the session went before it).
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The case data")))
            return;
        accept();
    } catch (...) {
        ReportError(frmCaseModule, QStringLiteral("cmdOK_Click"));
    }
}

QString frmCase::unclearText()
{
    // What this says about OK holds because endLostStore sets m_unsure before it shows the text. A
    // new caller has to do the same.
    return QStringLiteral("The server did not answer, and it cannot be told whether the patient's case data was stored. "
                          "OK reads it from the server again before it stores anything, or Cancel.");
}

QString frmCase::unreadWhileGoneText()
{
    // Belongs to the state where m_loadSkipped is set, which is what makes OK call load instead of
    // storing.
    return QStringLiteral("The connection to the server is gone, so the patient's case data could not be read, and nothing "
                          "can be stored over it unseen. This form stays open: after you sign on again")
        + modShared::HostSignOnWay() + QStringLiteral(", OK reads it first.");
}

} // namespace KepTavImmunization
