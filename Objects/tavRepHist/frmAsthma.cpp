/*
 * Runs the dialog in which a user adds or changes a patient's asthma record and, with the registry
 * key, the patient's asthma registry status. The caller sets the key, record and visit before the
 * show; Form_Activate then loads the record and the registry part. The two parts are saved apart:
 * OK sends the record as one argument, while Activate changes the registry at once and opens the
 * registry form. Both check through m_kept that the form may still go on, and both read the server
 * again when a reply is lost.
 */
#include "Objects/tavRepHist/frmAsthma.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "Objects/tavRepHist/FormDates.h"
#include "Objects/tavRepHist/FormParts.h"
#include "Objects/tavRepHist/frmAsthmaReg.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>
#include <optional>

namespace KEPtavRepHist {

using namespace modShared;

namespace {

const QString asthmaModule = QStringLiteral("frmAsthma");
const QString noRegistryRight =
    QStringLiteral("You do not have the necessary security permission to edit the asthma registry.");

// The order is the row order of the grid: LoadReg writes the three dates to rows 0 to 2, the case
// manager to row 3 and the note to row 4.
const char *const registryLabels[] = {"Last Asthma Visit", "Calculated Date Due", "Next Appointment", "Case Manager",
                                      "Comments"};

// These words are also data: SaveArgument sends the chosen one as it stands, and LoadAst looks for
// the stored answer among them after ProperCase. Rewording one changes what is sent and what is
// found again.
QStringList yesNo()
{
    return {QStringLiteral("Yes"), QStringLiteral("No")};
}

} // namespace

// Gives the message for a bad entry, or an empty string for a good one; an empty box is good. Box
// is the index in txt, and box 2 has its own range, so 80 passes in boxes 0 and 1 but is refused
// in box 2. The limits themselves are allowed.
QString frmAsthma::LungEntryError(int Box, const QString &Text)
{
    const QString text = Text.trimmed();
    if (text.isEmpty())
        return {};
    double value = 0;
    if (!IsPlainNumber(text, &value))
        return QStringLiteral("Entry must be numeric.");
    if (text.contains(QLatin1Char('.')))
        return QStringLiteral("Entry must be a whole number.");
    if (Box == 2)
        return value >= 100 && value <= 700 ? QString() : QStringLiteral("Entry must be between 100 and 700.");
    return value >= 0 && value <= 150 ? QString() : QStringLiteral("Entry must be between 0 and 150.");
}

frmAsthma::frmAsthma(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmAsthma"));
    setWindowTitle(QStringLiteral("Update Asthma Record"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    // The order of the entries is part of the stored data: SaveArgument sends the index plus one,
    // so Mild Persistent goes out as 2. A new entry in the middle would shift the numbers of those
    // after it.
    cboSeverity = choiceList(this, QStringLiteral("cboSeverity"),
                             {QStringLiteral("Mild Intermittent"), QStringLiteral("Mild Persistent"),
                              QStringLiteral("Moderate Persistent"), QStringLiteral("Severe Persistent")});

    fraLung = new QGroupBox(QStringLiteral("&Lung Function"), this);
    fraLung->setObjectName(QStringLiteral("fraLung"));
    auto *lung = new QGridLayout(fraLung);
    const struct
    {
        const char *label;
        const char *labelTip;
        const char *tip;
    } lungBoxes[] = {
        {"&FEV 1", "Forced Expiratory Volume", "Forced Expiratory Volume (range 0 to 150)"},
        // Alt+E is the registry's Edit, whose letters are all taken.
        {"FEF &25-75", "Forced Expiratory Flow Rate", "Forced Expiratory Flow Rate (range 0-150)"},
        {"&PEF/Best PF", nullptr, "Peak Expiratory Flow (range 100 to 700)"},
    };
    // The index ties each box to its range in LungEntryError, its reply piece in LoadAst and its
    // place in SaveArgument, so the order in lungBoxes must stay in step with all three.
    for (int i = 0; i < 3; ++i) {
        auto *box = new QLineEdit(fraLung);
        box->setObjectName(QStringLiteral("txt(%1)").arg(i));
        box->setToolTip(QString::fromLatin1(lungBoxes[i].tip));
        box->installEventFilter(this);
        QLabel *label = buddyLabel(QString::fromLatin1(lungBoxes[i].label), box, fraLung);
        if (lungBoxes[i].labelTip)
            label->setToolTip(QString::fromLatin1(lungBoxes[i].labelTip));
        lung->addWidget(label, i, 0, Qt::AlignRight);
        lung->addWidget(box, i, 1);
        txt << box;
    }

    fraTriggers = new QGroupBox(QStringLiteral("&Triggers"), this);
    fraTriggers->setObjectName(QStringLiteral("fraTriggers"));
    auto *triggers = new QGridLayout(fraTriggers);
    // Alt+T is the frame's, Alt+M the particulates'.
    const char *const cboLabels[] = {"E&nv. Tobacco Smoke", "Particulate &Matter", "&Dust Mite", "Asthma Mana&gement Plan"};
    QLabel *planLabel = nullptr;
    for (int i = 0; i < 4; ++i) {
        // The fourth list, the management plan, belongs to the dialog and not to the triggers
        // frame. It still goes into cbo, because loading and saving treat the four alike; its
        // label is kept in planLabel until the top layout exists.
        QWidget *owner = i < 3 ? static_cast<QWidget *>(fraTriggers) : this;
        QComboBox *list = choiceList(owner, QStringLiteral("cbo(%1)").arg(i), yesNo());
        QLabel *label = buddyLabel(QString::fromLatin1(cboLabels[i]), list, owner);
        if (i < 3) {
            triggers->addWidget(label, i, 0, Qt::AlignRight);
            triggers->addWidget(list, i, 1);
        } else {
            planLabel = label;
        }
        cbo << list;
    }
    cmdAdd = newButton(this, QStringLiteral("cmdAdd"), QStringLiteral("&OK"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    // Besides answering Enter, the default button gives its caption to the box settleLostStore
    // shows while the connection is gone.
    cmdAdd->setDefault(true);

    fraRegister = new QGroupBox(QStringLiteral("Asthma &Registry"), this);
    fraRegister->setObjectName(QStringLiteral("fraRegister"));
    lblStatus = new QLabel(QStringLiteral("Not in Registry"), fraRegister);
    lblStatus->setObjectName(QStringLiteral("lblStatus"));
    lblStatus->setTextFormat(Qt::PlainText);
    QFont bold = lblStatus->font();
    bold.setBold(true);
    lblStatus->setFont(bold);
    QPalette highlight = lblStatus->palette();
    highlight.setColor(QPalette::WindowText, QApplication::palette().color(QPalette::Highlight));
    lblStatus->setPalette(highlight);
    cmdActivate = newButton(fraRegister, QStringLiteral("cmdActivate"), QStringLiteral("&Activate"));
    cmdEditReg = newButton(fraRegister, QStringLiteral("cmdEditReg"), QStringLiteral("&Edit"));
    // Edit stays hidden until LoadReg finds the patient active in the registry.
    cmdEditReg->hide();
    fg = new zv::grid::Grid(fraRegister);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setFixedRows(0);
    fg->setFixedCols(0);
    fg->setWordWrap(true);
    fg->setMinimumHeight(TwipsToPixels(this, 1900));
    auto *statusLabel = new QLabel(QStringLiteral("Stat&us"), fraRegister); // Alt+S is the severity's
    // A label cannot take the focus, so Alt+U goes to the button beside the status.
    statusLabel->setBuddy(cmdActivate);

    auto *top = new QGridLayout;
    top->addWidget(buddyLabel(QStringLiteral("&Severity"), cboSeverity, this), 0, 0, Qt::AlignRight);
    top->addWidget(cboSeverity, 0, 1);
    top->addWidget(fraLung, 1, 0, 1, 2);
    top->addWidget(fraTriggers, 1, 2, 1, 2);
    top->addWidget(planLabel, 0, 2, Qt::AlignRight);
    top->addWidget(cbo[3], 0, 3);
    auto *buttons = new QVBoxLayout;
    buttons->addWidget(cmdAdd);
    buttons->addWidget(cmdCancel);
    buttons->addStretch(1);
    top->addLayout(buttons, 0, 4, 2, 1);

    auto *registry = new QGridLayout(fraRegister);
    registry->addWidget(statusLabel, 0, 0);
    registry->addWidget(lblStatus, 0, 1);
    registry->setColumnStretch(1, 1);
    registry->addWidget(cmdActivate, 0, 2);
    registry->addWidget(cmdEditReg, 0, 3);
    registry->addWidget(fg, 1, 0, 1, 4);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(fraRegister);
    // Without the registry key the window ends above the registry part.
    layout->setSizeConstraint(QLayout::SetFixedSize);

    // The chain follows the rows on the screen, from the severity to the plan beside it and then
    // down, and not the order in which the widgets were made. Each call links onto the one before,
    // so a new field has to be put in between two of them.
    setTabOrder(cboSeverity, cbo[3]);
    setTabOrder(cbo[3], txt[0]);
    setTabOrder(txt[0], txt[1]);
    setTabOrder(txt[1], txt[2]);
    setTabOrder(txt[2], cbo[0]);
    setTabOrder(cbo[0], cbo[1]);
    setTabOrder(cbo[1], cbo[2]);
    setTabOrder(cbo[2], cmdAdd);
    setTabOrder(cmdAdd, cmdCancel);
    setTabOrder(cmdCancel, cmdActivate);
    setTabOrder(cmdActivate, cmdEditReg);
    setTabOrder(cmdEditReg, fg);

    using zv::ui::guarded;
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The loading waits for the first show because the record, visit and key are set after the
    // constructor has run.
    runAfterFirstShow(this, [this] { Form_Activate(); });
    connect(cmdActivate, &QPushButton::clicked, this, guarded([this](bool) { cmdActivate_Click(); }));
    connect(cmdEditReg, &QPushButton::clicked, this, guarded([this](bool) { cmdEditReg_Click(); }));
}

frmAsthma::~frmAsthma() = default;

// accept and reject end here too, as does the done(ReadListAgain) of settleLostStore, so this one
// place covers the ways the form closes.
void frmAsthma::done(int Result)
{
    // The registry form goes with this one (the control ending closes only this).
    if (m_registry)
        m_registry->reject();
    QDialog::done(Result);
}

void frmAsthma::showEvent(QShowEvent *event)
{
    // The caller sets the key before the show: without it the window ends above the registry.
    fraRegister->setVisible(m_bRegKey);
    QDialog::showEvent(event);
}

void frmAsthma::Form_Activate()
{
    // Lets the window paint before the reads below hold up the thread.
    QCoreApplication::processEvents();
    // Tells m_stored which record a lost reply would concern. An empty m_sIEN makes it look for a
    // new record on m_sVisit instead of reading one again. This has to stand before the user can
    // press OK.
    m_stored.setRecord(m_kept.DFN(), m_sIEN, m_sVisit);
    if (!m_sIEN.isEmpty())
        LoadAst();
    else
        setWindowTitle(QStringLiteral("Add Asthma Record"));
    LoadReg();
    cboSeverity->setFocus(Qt::OtherFocusReason);
}

void frmAsthma::LoadAst()
{
    try {
        // The patient's piece before the caret stays empty, as in StoredRecord::readOwn for a list
        // kind: the record number alone finds the record.
        const QString reply = RunRPCText(QStringLiteral("TAVVAST GET"), QLatin1Char('^') + m_sIEN);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        for (const QStringList &pieces : ReplyLines(reply, 12)) {
            chooseEntry(cboSeverity, pieces[3].section(QLatin1Char('|'), 0, 0));
            // The reply's places differ from those SaveArgument sends: here the boxes are at
            // indexes 4 to 6 and the lists at 7 to 10, there at 3 to 5 and 6 to 9.
            for (int i = 0; i < 3; ++i) {
                if (!pieces[4 + i].isEmpty())
                    txt[i]->setText(pieces[4 + i]);
            }
            // A stored answer that is neither Yes nor No leaves its list empty; the rest loads.
            for (int i = 0; i < 4; ++i)
                chooseEntry(cbo[i], ProperCase(pieces[7 + i].section(QLatin1Char('|'), 0, 0)));
        }
    } catch (...) {
        ReportError(asthmaModule, QStringLiteral("LoadAst"));
    }
}

void frmAsthma::layoutRegistryGrid()
{
    // LoadReg has emptied the grid down to no rows, so the size has to be set before any text is
    // written.
    fg->setRows(5);
    fg->setCols(2);
    fg->setFixedRows(0);
    fg->setFixedCols(0);
    for (int row = 0; row < 5; ++row)
        fg->setTextMatrix(row, 0, QString::fromLatin1(registryLabels[row]));
}

// Returns whether the registry status is known, not whether the patient is in the registry: an
// empty reply gives true, a failed call, an error reply or an exception gives false.
// cmdActivate_Click relies on this to decide whether an unclear activation is settled. m_bActive
// changes only when a status was read.
bool frmAsthma::LoadReg()
{
    try {
        fg->clear();
        fg->setRows(0);
        const int dfn = m_kept.DFN();
        const RpcReply status = RunRPCReply(QStringLiteral("TAVVAST GETREG"), QString::number(dfn));
        bool read = true;
        if (!status.failed && !status.text.isEmpty() && RPCErrorCode(status.text) == 0) {
            const QStringList pieces = SplitMin(status.text.section(QStringLiteral("\r\n"), 0, 0), QStringLiteral("^"), 6);
            // The status piece holds a name and a code with a bar between them. With ACTIVE|A the
            // code sets m_bActive and the name goes to lblStatus.
            m_bActive = pieces[1].section(QLatin1Char('|'), 1, 1) == QLatin1String("A");
            lblStatus->setText(ProperCase(pieces[1].section(QLatin1Char('|'), 0, 0)));
            // An inactive patient's grid stays without rows, and the note is not asked for.
            if (!m_bActive) {
                fg->setEnabled(false);
                cmdActivate->setText(QStringLiteral("&Activate"));
                cmdEditReg->hide();
                return true;
            }
            fg->setEnabled(true);
            cmdActivate->setText(QStringLiteral("&Inactivate"));
            cmdEditReg->show();
            layoutRegistryGrid();
            // A date that does not read stays empty; the rest still loads.
            for (int row = 0; row < 3; ++row)
                fg->setTextMatrix(row, 1, StoredDayText(pieces[2 + row]));
            // The space after the comma is put in before the case is changed, so LAST,FIRST is
            // shown as Last, First.
            fg->setTextMatrix(3, 1,
                              ProperCase(pieces[5].section(QLatin1Char('|'), 0, 0).replace(QLatin1Char(','), QStringLiteral(", "))));
        } else {
            // A text that gets here carries an error code, as the test above let the others
            // through; the call is made for its message and its result is not needed.
            if (!status.failed && !status.text.isEmpty())
                CheckRPCError(status.text, QString());
            // Nothing to show, but the layout stands, and a failure says so.
            layoutRegistryGrid();
            if (status.failed || !status.text.isEmpty())
                lblStatus->setText(QStringLiteral("The registry could not be read."));
            // An empty reply is a patient the registry does not hold.
            read = !status.failed && status.text.isEmpty();
        }
        // The note is read for an active patient and also when no status came. Trouble reported in
        // its reply does not change the result, which speaks for the status alone.
        const QString note = RunRPCText(QStringLiteral("TAVVAST GETNOTE"), QString::number(dfn));
        if (!note.isEmpty() && CheckRPCError(note, QString()))
            return read;
        fg->setTextMatrix(4, 1, NoteOnOneLine(note));
        styleLabelGrid(*fg, ValueColumn::Fill);
        return read;
    } catch (...) {
        ReportError(asthmaModule, QStringLiteral("LoadReg"));
        return false;
    }
}

// runModal returns when the registry form closes, and the form is destroyed at the end of this
// method. m_registry lets done() close it while runModal is still waiting. Callers check
// afterwards that this dialog is still there and visible before they load again.
void frmAsthma::runRegistryForm()
{
    auto registry = std::make_unique<frmAsthmaReg>(this);
    m_registry = registry.get();
    zv::ui::runModal(*registry);
}

void frmAsthma::cmdActivate_Click()
{
    try {
        if (!m_bRegKey) {
            ErrorBox(noRegistryRight, QStringLiteral("Insufficient Permissions"));
            return;
        }
        if (!m_kept.goOn(QStringLiteral("this form was open"), QStringLiteral("the registry was not changed")))
            return;
        // The reads, boxes and registry form below can outlast this dialog. self turns null when
        // it is destroyed, so it is checked before a member is touched again.
        QPointer<frmAsthma> self(this);
        // A last activation could not be told: the registry is read first, and when it holds
        // the patient active only the registry form, still owed, opens.
        if (m_bActivationUnsure) {
            // With the session gone LoadReg is not called at all, since it empties the grid first
            // and the form would lose what it shows.
            const bool read = !SessionGone() && LoadReg();
            if (!self)
                return;
            // The flag stays set here, so the next click on the button tries the read again
            // instead of sending a second activation.
            if (!read) {
                WarningBox(LostReplyUnclear(QStringLiteral("the patient's Active status in the asthma registry")) + QLatin1Char(' ')
                               + zv::StepsNotSentText({QStringLiteral("the patient's registry details")}),
                           LostReplyTitle());
                return;
            }
            m_bActivationUnsure = false;
            // If the activation did take, only the details are left to enter. If it did not, the
            // code goes on to the question with the status just read.
            if (m_bActive) {
                m_bRegistryChanged = true;
                runRegistryForm();
                if (self && isVisible())
                    LoadReg();
                return;
            }
        }
        // The prefix builds the verb: an active patient gives inactivate, any other activate.
        const bool yes = ConfirmBox(QStringLiteral("Are you sure you want to ") + (m_bActive ? QStringLiteral("in") : QString())
                                        + QStringLiteral("activate this patient in the asthma registry?"),
                                    QStringLiteral("Please Confirm"));
        // goOn is asked a second time because things can have changed while the question was on
        // the screen.
        if (!yes || !m_kept.goOn(QStringLiteral("the question was open"), QStringLiteral("the registry was not changed")))
            return;
        const bool activating = !m_bActive;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVAST SETREG"),
                                          QString::number(m_kept.DFN()) + (activating ? QStringLiteral("^A") : QStringLiteral("^I")));
        if (!self)
            return;
        if (reply.unknown()) {
            // Found means the registry already shows the status that was sent, so the code goes on
            // as after a good reply. Missing leaves everything as it was.
            const ReadBack found = readBackRegistry(m_kept.DFN(), activating);
            // Named for the patient the form was opened for, should the host hold another now.
            const QString what = activating ? QStringLiteral("the patient's Active status in the asthma registry")
                                            : QStringLiteral("the patient's Inactive status in the asthma registry");
            if (found == ReadBack::Unreadable && activating)
                // The registry form follows an activation: it waits, and Edit opens it once
                // the registry shows the patient active.
                WarningBox(LostStoreWords(SentReadBack{found, {}, true}, what, &m_kept) + QLatin1Char(' ')
                               + zv::StepsNotSentText({QStringLiteral("the patient's registry details")}),
                           LostReplyTitle());
            else
                TellLostStoreWords(SentReadBack{found, {}, true}, what, &m_kept);
            // Not changed: nothing flips. Unknown: the registry part shows what the server says.
            if (!self || found == ReadBack::Missing || m_kept.ownerGone())
                return;
            if (found == ReadBack::Unreadable) {
                // While the session is gone nothing reads: the form keeps what it showed.
                m_bActivationUnsure = activating && (SessionGone() || !LoadReg());
                return;
            }
            // The change stands for this form's patient; nothing more opens for another.
            if (!m_kept.holds()) {
                // Makes a later OK that cannot go on say that the registry change stands, and not
                // that nothing was saved.
                m_bRegistryChanged = true;
                // goOn is called for its message; the method returns whatever it answers.
                m_kept.goOn(QStringLiteral("this form was open"),
                            QStringLiteral("the registry change stands for ") + m_kept.PatientName()
                                + QStringLiteral(", and the asthma record was not saved"));
                return;
            }
        } else if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The change of the asthma registry status"))) {
            // Not changed on the server: nothing flips and no registry form opens.
            return;
        }
        // Reached after an accepted reply or after the read found the change on file, so the
        // status may flip now.
        m_bActive = activating;
        m_bRegistryChanged = true;
        if (!m_bActive) {
            cmdActivate->setText(QStringLiteral("&Activate"));
            lblStatus->setText(QStringLiteral("Inactive"));
        } else {
            // The registry form runs before the caption changes, and the user may have closed this
            // dialog by the time it returns.
            runRegistryForm();
            if (!self || !isVisible())
                return;
            cmdActivate->setText(QStringLiteral("&Inactivate"));
            lblStatus->setText(QStringLiteral("Active"));
        }
        // The caption and status were set by hand first, so the button still fits m_bActive if
        // this read fails.
        LoadReg();
    } catch (...) {
        ReportError(asthmaModule, QStringLiteral("cmdActivate_Click"));
    }
}

void frmAsthma::cmdEditReg_Click()
{
    if (!m_bRegKey) {
        ErrorBox(noRegistryRight, QStringLiteral("Insufficient Permissions"));
        return;
    }
    if (!m_kept.goOn(QStringLiteral("this form was open"), QStringLiteral("the registry was not opened")))
        return;
    QPointer<frmAsthma> self(this);
    runRegistryForm();
    if (self && isVisible())
        LoadReg();
}

bool frmAsthma::checkLung(int Box)
{
    // The text is checked as it stands in the box. Leaving a box and pressing OK both come through
    // here, so the two show the same message.
    const QString message = LungEntryError(Box, txt[Box]->text());
    if (message.isEmpty())
        return true;
    ErrorBox(message, QStringLiteral("Invalid Entry"));
    return false;
}

bool frmAsthma::eventFilter(QObject *watched, QEvent *event)
{
    // Cancel is left out so that a bad entry cannot keep the user from giving up the form.
    if (event->type() == QEvent::FocusOut && movesFocusWithinForm(event) && QApplication::focusWidget() != cmdCancel) {
        const int box = txt.indexOf(static_cast<QLineEdit *>(watched));
        if (box >= 0) {
            // ok starts as true, so if the check itself throws, the focus is let go and the user
            // is not held in the box.
            bool ok = true;
            zv::ui::guard([&] { ok = checkLung(box); });
            if (!ok)
                refuseLeaving(txt[box]);
        }
    }
    return QDialog::eventFilter(watched, event);
}

void frmAsthma::cmdAdd_Click()
{
    try {
        // A registry change made here went to the server at once: it stands whatever OK does.
        if (!m_kept.goOn(QStringLiteral("this form was open"),
                         m_bRegistryChanged ? QStringLiteral("the asthma record was not saved, but the registry change made here stands")
                                            : QStringLiteral("nothing was saved")))
            return;
        // The boxes' checks again: a click on OK need not have moved the focus.
        for (int i = 0; i < txt.size(); ++i) {
            // Stops at the first bad box and puts the user there, so one click on OK shows one
            // message.
            if (!checkLung(i)) {
                txt[i]->setFocus(Qt::OtherFocusReason);
                return;
            }
        }
        const QString argument = SaveArgument();
        // The copy outlives the form: the calls below may end with the dialog destroyed, and
        // m_kept would go with it. When settleOwedStore had a store to look for, this OK ends
        // whatever it found, and a record that proved not stored needs another OK.
        const KeptContext kept = m_kept;
        // A store whose reply was lost while signed off is looked for first: nothing more is sent.
        if (settleOwedStore(*this, kept, m_stored))
            return;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVVAST SET"), argument);
        // Comes before any use of a member, since the owner may have ended during the call.
        if (kept.ownerGone())
            return;
        if (reply.unknown()) {
            settleLostStore(*this, kept, m_stored, argument, QStringLiteral("the asthma record"));
            return;
        }
        // Not stored: the entries stay for another try or Cancel.
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The asthma record")))
            return;
        // Only a store the server has confirmed closes the form this way; one found again after a
        // lost reply closes it with ReadListAgain.
        accept();
    } catch (...) {
        ReportError(asthmaModule, QStringLiteral("cmdAdd_Click"));
    }
}

QString frmAsthma::SaveArgument() const
{
    // With nothing chosen the index is -1 and the piece stays empty, so no severity is never sent
    // as 0.
    const int severity = cboSeverity->currentIndex();
    // Ten pieces in a fixed order: record, visit, severity, three boxes, four lists. A new record
    // on visit 70 with Mild Persistent begins with an empty piece, then 70, then 2. readBack takes
    // its fields from this same argument, so a change of order has to be made in RecordFieldsOf as
    // well.
    QStringList pieces{m_sIEN, m_sVisit, severity >= 0 ? QString::number(severity + 1) : QString()};
    for (QLineEdit *box : std::as_const(txt))
        pieces << box->text().trimmed();
    for (QComboBox *list : std::as_const(cbo))
        pieces << list->currentText();
    return JoinArgumentPieces(pieces, 10);
}

} // namespace KEPtavRepHist
