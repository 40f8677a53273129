/*
 * Shows the active sessions and lets an administrator block logins, message the sessions, and
 * start or call off a shutdown. The first activation subscribes to login and logout events and
 * loads the list; events then keep it current until Reset. Sending, shutdown and startup go
 * through callForSessions, for all sessions or the selected ones. When a reply is lost, the
 * handlers don't repeat the call: where the server's login message can tell what happened they
 * read it back, otherwise they say that the outcome is unknown and, for messages and shutdowns,
 * remember it so that a repeat is asked about first.
 */
#include "manager/TfrShutdown.h"

#include "broker/TParamValue.h"
#include "broker/TzvRPCBroker.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/SentFields.h"
#include "common/session/SignOnOffer.h"
#include "common/utility/Utility.h"
#include "manager/FocusChoosesNothing.h"
#include "manager/LostReply.h"
#include "manager/Refusal.h"
#include "manager/SignOnWords.h"
#include "manager/TdmodShared.h"
#include "manager/TfrmEditMessage.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QCheckBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QTreeWidget>
#include <QValidator>
#include <QVBoxLayout>

namespace zvManager {

namespace {

// Called without a parameter this reads the login message, with one it sets it. An empty message
// means that logins are allowed.
const QString kMsgLogin = QStringLiteral("XANQUTIL MSGLOGIN");
const QString kOffline = QStringLiteral("Application is currently offline.  Please try again later.");
const QString kBoxTitle = QStringLiteral("Zovanti System Management");
constexpr int kDelayDigits = 3;
constexpr int kMaxDelay = 999;

// Keeps digits only, typed or pasted, at most three of them.
class DelayValidator : public QValidator
{
public:
    using QValidator::QValidator;

    // Rewrites the text in place and accepts whatever is left, so pasted text is filtered rather
    // than refused. Pasting "1a2b34" with the cursor at 4 gives "123" with the cursor at 2, since
    // two digits stood before it. An empty field and "0" pass here too; delayMinutes turns those
    // away.
    State validate(QString &input, int &pos) const override
    {
        QString digits;
        int before = 0;
        for (qsizetype i = 0; i < input.size(); ++i) {
            // isDigit alone also takes the decimal digits of other scripts; the limit of 128
            // leaves 0 to 9.
            if (input.at(i).isDigit() && input.at(i).unicode() < 128) {
                digits += input.at(i);
                if (i < pos)
                    ++before;
            }
        }
        digits.truncate(kDelayDigits);
        input = digits;
        pos = std::min(before, int(digits.size()));
        return Acceptable;
    }
};

} // namespace

// Builds the page and wires its handlers without calling the server. Sessions and login state are
// first read in Activate, so the page can exist before it is shown.
TfrShutdown::TfrShutdown(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TfrShutdown"));
    setProperty("helpKeyword", QStringLiteral("Shutdown"));
    setProperty("helpContext", 225);

    gboxSessions = new QGroupBox(QStringLiteral(" Active Sessions: "), this);
    gboxSessions->setObjectName(QStringLiteral("gboxSessions"));
    lvSessions = new QTreeWidget(gboxSessions);
    lvSessions->setObjectName(QStringLiteral("lvSessions"));
    lvSessions->setAccessibleName(QStringLiteral("Active sessions"));
    lvSessions->setRootIsDecorated(false);
    lvSessions->setUniformRowHeights(true);
    lvSessions->setSelectionMode(QAbstractItemView::ExtendedSelection);
    lvSessions->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvSessions->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TdmodShared::SetSessionColumns(lvSessions);
    lvSessions->setContextMenuPolicy(Qt::CustomContextMenu);
    FocusChoosesNothing(lvSessions);
    auto *sessionsLayout = new QVBoxLayout(gboxSessions);
    sessionsLayout->addWidget(lvSessions);

    auto *popup = new QMenu(this);
    popup->setObjectName(QStringLiteral("popSessions"));
    mnuRefresh = popup->addAction(QStringLiteral("Refresh"));
    mnuRefresh->setObjectName(QStringLiteral("mnuRefresh"));
    mnuRefresh->setShortcut(QKeySequence(Qt::Key_F5));
    mnuRefresh->setShortcutContext(Qt::WidgetWithChildrenShortcut);
    // The shortcut's context is the widget that holds the action. Adding it to the list as well as
    // the popup makes F5 work while the list has the focus and the menu is closed.
    lvSessions->addAction(mnuRefresh);

    auto *panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("pnlRight"));
    chkDisableLogins = new QCheckBox(QStringLiteral("Disable Logins"), panel);
    chkDisableLogins->setObjectName(QStringLiteral("chkDisableLogins"));
    lblDelay = new QLabel(QStringLiteral("Minutes to Shutdown:"), panel);
    lblDelay->setObjectName(QStringLiteral("lblDelay"));
    edtDelay = new QLineEdit(QStringLiteral("1"), panel);
    edtDelay->setObjectName(QStringLiteral("edtDelay"));
    edtDelay->setValidator(new DelayValidator(edtDelay));
    edtDelay->setMaximumWidth(edtDelay->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 16);
    lblDelay->setBuddy(edtDelay);
    chkSelectedOnly = new QCheckBox(QStringLiteral("Selected Sessions Only"), panel);
    chkSelectedOnly->setObjectName(QStringLiteral("chkSelectedOnly"));
    // Hidden until a row is selected. selectedOnly depends on this hidden state, not just on the
    // check mark.
    chkSelectedOnly->setVisible(false);
    // The buttons below stay where they are when the box comes and goes with the selection.
    QSizePolicy keepRoom = chkSelectedOnly->sizePolicy();
    keepRoom.setRetainSizeWhenHidden(true);
    chkSelectedOnly->setSizePolicy(keepRoom);
    btnSend = new QPushButton(QStringLiteral("&Send Message"), panel);
    btnSend->setObjectName(QStringLiteral("btnSend"));
    btnSend->setToolTip(QStringLiteral("Send a message to all or selected sessions."));
    btnShutdown = new QPushButton(QStringLiteral("Shut&down"), panel);
    btnShutdown->setObjectName(QStringLiteral("btnShutdown"));
    btnShutdown->setToolTip(QStringLiteral("Shutdown all or selected sessions."));
    btnStartup = new QPushButton(QStringLiteral("Start&up"), panel);
    btnStartup->setObjectName(QStringLiteral("btnStartup"));
    btnStartup->setToolTip(QStringLiteral("Resume all or selected sessions."));

    auto *delayRow = new QHBoxLayout;
    delayRow->addWidget(lblDelay);
    delayRow->addWidget(edtDelay);
    delayRow->addStretch();
    auto *right = new QVBoxLayout(panel);
    right->addWidget(chkDisableLogins);
    right->addSpacing(8);
    right->addLayout(delayRow);
    right->addWidget(chkSelectedOnly);
    right->addSpacing(8);
    right->addWidget(btnSend);
    right->addWidget(btnShutdown);
    right->addWidget(btnStartup);
    right->addStretch();

    auto *layout = new QHBoxLayout(this);
    layout->addWidget(gboxSessions, 1);
    layout->addWidget(panel);

    setTabOrder(lvSessions, chkDisableLogins);
    setTabOrder(chkDisableLogins, edtDelay);
    setTabOrder(edtDelay, chkSelectedOnly);
    setTabOrder(chkSelectedOnly, btnSend);
    setTabOrder(btnSend, btnShutdown);
    setTabOrder(btnShutdown, btnStartup);

    connect(lvSessions, &QWidget::customContextMenuRequested, this,
            [this, popup](const QPoint &at) { popup->popup(lvSessions->viewport()->mapToGlobal(at)); });
    connect(mnuRefresh, &QAction::triggered, this, zv::ui::guarded([this](bool) { LoadSessions(); }));
    connect(lvSessions, &QTreeWidget::itemSelectionChanged, this, zv::ui::guarded(this, &TfrShutdown::updateSelectedOnly));
    // Connected to clicked, not toggled: ReadLoginState sets the box from code, and with toggled
    // each such change would be sent back to the server as if the user had made it.
    connect(chkDisableLogins, &QCheckBox::clicked, this, zv::ui::guarded(this, &TfrShutdown::disableLoginsClicked));
    connect(btnSend, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrShutdown::SendMessage));
    connect(btnShutdown, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrShutdown::Shutdown));
    connect(btnStartup, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrShutdown::Startup));
}

// Only the part of the name before the first dot decides, so "LOGIN.X" counts as LOGIN. Other
// events leave the list alone.
void TfrShutdown::ServerEvent(const QString &name, const QString &data)
{
    const QString kind = zv::Piece(name, QLatin1Char('.'), 1);
    if (kind == QLatin1String("LOGIN"))
        m_context.shared.AddSessionLine(lvSessions, data);
    else if (kind == QLatin1String("LOGOUT"))
        m_context.shared.RemoveSessionLine(lvSessions, data);
    else
        return;
    // A removed row may have been the last one selected, in which case the box for selected
    // sessions has to go.
    updateSelectedOnly();
}

// Loads once; later activations return early until Reset clears m_loaded, after which both
// subscriptions are made again. Subscribing comes before loading so that a session starting
// between the two steps is still announced.
void TfrShutdown::Activate()
{
    m_context.hideFileItems();
    if (m_loaded)
        return;
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    broker.SetEventSubscription(QStringLiteral("LOGIN"), true);
    broker.SetEventSubscription(QStringLiteral("LOGOUT"), true);
    LoadSessions();
}

// Returns false to keep the application open. The question is put only if this page itself
// disabled logins and the box still shows them disabled; a block set by someone else, or by a
// shutdown, does not lead to it.
bool TfrShutdown::MayClose()
{
    if (!m_disabledLogins)
        return true;
    // Another administrator may have allowed logins again meanwhile; without an answer the
    // box as last read decides.
    zv::ui::guard([this] { ReadLoginState(); });
    if (!chkDisableLogins->isChecked())
        return true;
    return zv::Confirm(QStringLiteral("Logins are disabled. You will not be able to sign on again until they are "
                                      "enabled. Log out anyway?"),
                       QStringLiteral("Confirm"));
}

// Forgets what belongs to the ended session, including the doubts about an unanswered message or
// shutdown, so that the next sign-on starts without repeat questions. With m_loaded false, the
// next Activate reads everything afresh.
void TfrShutdown::Reset()
{
    m_disabledLogins = false;
    m_loginMessage.clear();
    m_unsureMessage.clear();
    m_unsureShutdown = false;
    lvSessions->clear();
    m_context.shared.UpdateSessionCount(lvSessions);
    m_loaded = false;
    updateSelectedOnly();
}

void TfrShutdown::LoadSessions()
{
    // Set before the server is called, so a load that fails is not retried by the next Activate;
    // Refresh is the way to load again.
    m_loaded = true;
    gboxSessions->setTitle(QStringLiteral(" Active Sessions: "));
    m_context.shared.LoadSessions(lvSessions, QString());
    ReadLoginState();
    updateSelectedOnly();
}

// Brings m_loginMessage and the box in line with the server. Both change only after the call has
// returned, so when it throws they keep the values last read, which MayClose and the read-backs
// after a lost reply rely on.
void TfrShutdown::ReadLoginState()
{
    QStringList reply;
    m_context.shared.SharedListCall(kMsgLogin, {}, reply);
    // An empty reply joins to an empty string and clears the box. Several lines are joined with
    // line breaks into one message, and that joined text is what later comparisons use.
    m_loginMessage = reply.join(QStringLiteral("\r\n"));
    chkDisableLogins->setChecked(!m_loginMessage.isEmpty());
    // Allowed again, by whoever: nothing of this session's blocks the next sign-on.
    if (m_loginMessage.isEmpty())
        m_context.shared.setLoginChange(LoginChange::None);
}

// Empty while the connection stands, whatever refusal is recorded; callers take a text from here
// as proof that the connection is down and the sign-on was turned away.
QString TfrShutdown::refusalAfterLoss() const
{
    return m_context.shared.RPCBroker().Connected() ? QString() : m_context.shared.SignOnRefusal();
}

// Callers come here only with a refusal that is not empty. If it equals the text just sent, the
// change took effect; a different text means another message blocks logins. When logins were to be
// allowed again, the text sent is empty, so it cannot match and the change counts as not taken.
void TfrShutdown::tellRefused(const QString &sent, LoginChange change)
{
    // The sign-on that followed the loss was refused with a login message: that message is the
    // state read, and it tells whether this change took.
    const QString refusal = refusalAfterLoss();
    const bool took = refusal == sent;
    // A refused sign-on means that a login message is in force, whether or not it is the one sent
    // from here.
    chkDisableLogins->setChecked(true);
    if (took)
        m_context.shared.setLoginChange(change);
    m_context.shared.setRefusalTold(true);
    TellLost(QStringLiteral("The server did not answer, and the connection to it was lost.\r\n\r\n")
                 + LoginsRefusedText(took ? change : LoginChange::None, refusal),
             took, this);
}

// Sends the offline text to block logins or an empty text to allow them. An answered call is
// followed by a fresh read; a failed one is undone if it was not sent, and looked up on the server
// if only its reply was lost.
void TfrShutdown::disableLoginsClicked(bool checked)
{
    const QString message = checked ? kOffline : QString();
    // Sent, it may take even when no reply comes: a refused sign-on then names it.
    const LoginChange before = m_context.shared.loginChange();
    if (checked)
        m_context.shared.setLoginChange(LoginChange::DisabledLogins);
    try {
        QStringList reply;
        m_context.shared.SharedListCall(kMsgLogin, {message}, reply);
    } catch (...) {
        // Without a lost reply the change did not reach the server, so the recorded login change
        // and the box both go back before the error is passed on under a readable name.
        if (!ReplyLost()) {
            m_context.shared.setLoginChange(before);
            // Not sent: the box keeps showing the state the server has.
            chkDisableLogins->setChecked(!checked);
            RethrowNamed(checked ? QStringLiteral("disable logins") : QStringLiteral("allow logins again"), kMsgLogin);
        }
        // The server may have switched them: the login message it holds now tells, and the box
        // shows that.
        const ReadBack held = ReadBackQuietly([&] {
            ReadLoginState();
            // Compares with the text sent. For allowing logins that text is empty, so Found then
            // means that the server holds no message at all.
            return FoundIf(m_loginMessage == message);
        });
        // The state could not be read because the new sign-on was refused. The refusal carries the
        // login message, so it answers the question in place of the read.
        if (held == ReadBack::Unreadable && !refusalAfterLoss().isEmpty()) {
            if (checked && refusalAfterLoss() == message)
                m_disabledLogins = true;
            tellRefused(message, LoginChange::DisabledLogins);
            return;
        }
        // No read has corrected the box, which still shows the click, so it returns to the state
        // before it.
        if (held == ReadBack::Unreadable)
            chkDisableLogins->setChecked(!checked);
        // Only a confirmed change moves the flag. On Missing or Unreadable it keeps its earlier
        // value, and MayClose goes on deciding by that.
        m_disabledLogins = held == ReadBack::Found ? checked : m_disabledLogins;
        const QString state = checked ? QStringLiteral("disabled") : QStringLiteral("allowed");
        const QString other = checked ? QStringLiteral("allowed") : QStringLiteral("disabled");
        // Shared by the direct read-back and the one after a new sign-on, so both report the three
        // outcomes in the same words. Its parameter is the verdict to report, which may differ
        // from the first one in held.
        const auto tell = [&](ReadBack Held) {
            TellLost(Held == ReadBack::Found     ? QStringLiteral("The server did not answer, but logins are %1 now.").arg(state)
                     : Held == ReadBack::Missing ? QStringLiteral("The server did not answer, and logins are still %1: "
                                                                  "nothing was changed. You can switch them again.").arg(other)
                                                 : QStringLiteral("The server did not answer, and it cannot be told whether "
                                                                  "logins are %1. Refresh (F5) reads the state again.").arg(state),
                     Held == ReadBack::Found, this);
        };
        if (held == ReadBack::Unreadable && !m_context.shared.RPCBroker().Connected()) {
            // Refresh cannot read the state before the sign-on that follows a connection given up.
            if (zv::TellGone(QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be "
                                            "told whether logins are %1. Once you have signed on again, the page shows "
                                            "which they are.").arg(state),
                             QString(), true, this)) {
                // Signed on from the box: the state is read at once, and said.
                const ReadBack again = ReadBackQuietly([&] {
                    ReadLoginState();
                    return FoundIf(m_loginMessage == message);
                });
                // The first verdict was Unreadable and left the flag alone, so a change confirmed
                // only now has to be recorded here.
                if (again == ReadBack::Found)
                    m_disabledLogins = checked;
                tell(again);
            }
            return;
        }
        tell(held);
        return;
    }
    // The flag follows the click, while the box follows the server through the read below. After
    // allowing logins, an empty message read there also clears the recorded login change.
    m_disabledLogins = checked;
    ReadLoginState();
}

// Both conditions count, because the check mark survives hiding: tick the box, then clear the
// selection, and the next action goes to all sessions. isHidden is used since isVisible would also
// be false whenever a parent widget is not shown.
bool TfrShutdown::selectedOnly() const
{
    return !chkSelectedOnly->isHidden() && chkSelectedOnly->isChecked();
}

void TfrShutdown::updateSelectedOnly()
{
    chkSelectedOnly->setVisible(!lvSessions->selectedItems().isEmpty());
}

// Returns 0 for anything that is not a usable delay, which Shutdown treats as an error. "007"
// gives 7 and "999" gives 999, while an empty field and "0" both give 0.
int TfrShutdown::delayMinutes() const
{
    bool ok = false;
    const int minutes = edtDelay->text().toInt(&ok);
    return ok && minutes >= 1 && minutes <= kMaxDelay ? minutes : 0;
}

QString TfrShutdown::targetText() const
{
    return selectedOnly() ? QStringLiteral("selected sessions") : QStringLiteral("Zovanti");
}

// Sends the fixed values, followed by the chosen sessions when selected is true. Callers pass the
// scope they settled before their dialogs instead of having it worked out again here. Errors are
// left to the caller, which knows how to word them and whether a lost reply can be looked up.
QStringList TfrShutdown::callForSessions(const QString &procedure, const std::vector<zv::TParamValue> &values,
                                         bool selected)
{
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    broker.SetParams(procedure, values);
    if (selected) {
        // The recipients take the first position after the fixed values: index 2 for a message or
        // a shutdown, which pass two values, and index 1 for calling one off, which passes one.
        zv::TParamItem &recipients = broker.Params()[int(values.size())];
        for (const QTreeWidgetItem *item : lvSessions->selectedItems())
            recipients.SetValue({QStringLiteral("UID"), item->data(0, Qt::UserRole).toString()}, QString());
    }
    QStringList &reply = m_context.shared.SharedList();
    broker.ListCall(reply);
    // The list is shared with other calls, so the caller gets a copy that a following
    // ReadLoginState cannot overwrite.
    return reply;
}

// The second button, No, is the default, so pressing Enter out of habit does not send anything
// twice.
bool TfrShutdown::confirmRepeat(const QString &question)
{
    return zv::ui::messageBox(question, QStringLiteral("Confirm"),
                              zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION | zv::ui::MB_DEFBUTTON2, this)
        == zv::ui::IDYES;
}

// Settles the scope and text, asks again if the same text is in doubt from an earlier try, sends
// it, and then reports what was sent and to how many sessions.
void TfrShutdown::SendMessage()
{
    const bool selected = selectedOnly();
    QString text;
    if (!TfrmEditMessage::Execute(QStringLiteral("Send Message"),
                                  QStringLiteral("Enter message to send to ") + (selected ? QStringLiteral("selected") : QStringLiteral("all"))
                                      + QStringLiteral(" sessions."),
                                  text, this))
        return;
    // A message that may have gone out already is sent again only when the user says so.
    if (!m_unsureMessage.isEmpty() && text == m_unsureMessage
        && !confirmRepeat(QStringLiteral("This message may have reached the sessions already: the server did not answer "
                                         "when it was sent.\r\n\r\nSend it again?")))
        return;
    // Counted before the call, because login and logout events may change the list before the
    // confirmation is shown.
    const int sessions = selected ? int(lvSessions->selectedItems().size()) : lvSessions->topLevelItemCount();
    try {
        callForSessions(QStringLiteral("XANNBEVT BCAST"),
                        {QStringLiteral("MESSAGE"), QStringLiteral("Message from System Administrator^") + text}, selected);
    } catch (...) {
        // An error other than a lost reply is passed on at once and leaves m_unsureMessage as it
        // was, since this attempt adds no doubt.
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("send the message"), QStringLiteral("XANNBEVT BCAST"));
        // Nothing on the server tells whether it went out.
        m_unsureMessage = text;
        TellLost(LostSendText(QStringLiteral("the message")), false, this);
        return;
    }
    // An answered send ends the doubt, even if its text differs from the one remembered.
    m_unsureMessage.clear();
    const QString noun = sessions == 1 ? QStringLiteral(" session") : QStringLiteral(" sessions");
    zv::ui::messageBox((selected ? QStringLiteral("Sent to the %1 selected").arg(sessions) : QStringLiteral("Sent to all %1").arg(sessions))
                           + noun + QStringLiteral(":\r\n\r\n") + text,
                       QStringLiteral("Send Message"), zv::ui::MB_OK | zv::ui::MB_ICONINFORMATION, this);
}

// Checks the delay, confirms, lets the user edit the message, and asks once more if an earlier
// shutdown is in doubt. Only then is anything sent. Each refusal on the way leaves the server and
// the recorded login change untouched.
void TfrShutdown::Shutdown()
{
    const bool selected = selectedOnly();
    // A delay that is not one is refused, never taken for a minute behind the user's back.
    const int minutes = delayMinutes();
    if (minutes == 0) {
        zv::ShowError(QStringLiteral("Minutes to Shutdown must be a whole number from 1 to %1.").arg(kMaxDelay));
        edtDelay->setFocus();
        edtDelay->selectAll();
        return;
    }
    if (!zv::Confirm(QStringLiteral("Are you sure you want to %1 a shutdown of %2").arg(QStringLiteral("initiate"), targetText()),
                     QStringLiteral("Confirm")))
        return;
    // Only a default: 1 gives "in 1 minute" and 5 gives "in 5 minutes". The user may reword it,
    // and the edited text is the one sent and later compared with the login message.
    QString message = QStringLiteral("Application is shutting down in %1 minute%2.  Please log off.")
                          .arg(minutes)
                          .arg(minutes > 1 ? QStringLiteral("s") : QString());
    if (!TfrmEditMessage::Execute(QStringLiteral("Edit Shutdown Message"),
                                  QStringLiteral("You may modify the default shutdown message below."), message, this))
        return;
    if (m_unsureShutdown
        && !confirmRepeat(QStringLiteral("A shutdown may be under way already: the server did not answer when the last one "
                                         "was sent.\r\n\r\nSend this shutdown too?")))
        return;
    // Kept because ReadLoginState overwrites m_loginMessage after a lost reply, and the verdict
    // needs to know whether the same message was there already.
    const QString before = m_loginMessage; // as last read
    // A shutdown of all sessions blocks logins with its message while logins are allowed.
    const LoginChange changeBefore = m_context.shared.loginChange();
    // Recorded before sending, so that a sign-on refused after a lost reply can be traced to this
    // shutdown. It is skipped for selected sessions and when a login message was already in force.
    if (!selected && before.isEmpty())
        m_context.shared.setLoginChange(LoginChange::StartedShutdown);
    QStringList reply;
    try {
        reply = callForSessions(
            QStringLiteral("XANQUTIL SDINIT"),
            {QString::number(minutes * 60) + QLatin1Char('^') + message, selected ? QStringLiteral("0") : QStringLiteral("1")},
            selected);
    } catch (...) {
        if (!ReplyLost()) {
            m_context.shared.setLoginChange(changeBefore);
            RethrowNamed(QStringLiteral("start the shutdown"), QStringLiteral("XANQUTIL SDINIT"));
        }
        // A shutdown of all sessions shows its message (sent with its delay, in one argument) to
        // logins, unless they showed that message, or another one, before; a shutdown of
        // selected sessions leaves no trace to read.
        const QString kMessage = QStringLiteral("its message");
        const zv::SentFields sent = zv::SentFields().add(kMessage, message, [](const QString &Sent, const QString &Held) {
            return Sent == Held;
        });
        const ReadBack held = ReadBackQuietly([&] {
            ReadLoginState();
            zv::HeldFields logins;
            // The field is filled only where the login message proves something. Empty now, it
            // differs from the text sent, so the shutdown did not start. Equal to that text, and
            // different before, it shows that the shutdown did. If the same text was there
            // already, or another one is there now, the field stays unset and the read decides
            // nothing.
            if (!selected && !message.isEmpty() && (m_loginMessage.isEmpty() || (m_loginMessage == message && before != message)))
                logins.set(kMessage, m_loginMessage);
            return sent.verdict(logins);
        });
        if (held == ReadBack::Unreadable && !refusalAfterLoss().isEmpty()) {
            // A refusal with exactly this message shows that the shutdown took, so no doubt
            // remains. Any other refusal leaves it open, and the next shutdown asks first.
            m_unsureShutdown = refusalAfterLoss() != message;
            tellRefused(message, LoginChange::StartedShutdown);
            return;
        }
        // A clear verdict either way settles the matter; only an unreadable one makes the next
        // shutdown ask before sending.
        m_unsureShutdown = held == ReadBack::Unreadable;
        TellLost(held == ReadBack::Found     ? QStringLiteral("The server did not answer, but the shutdown was started: logins "
                                                              "now get its message. Startup calls it off.")
                 : held == ReadBack::Missing ? QStringLiteral("The server did not answer, and the shutdown was not started: "
                                                              "logins do not get its message. You can start it again.")
                                             : LostSendText(QStringLiteral("the shutdown")) + QStringLiteral(" Startup calls a shutdown off."),
                 held == ReadBack::Found, this);
        return;
    }
    m_unsureShutdown = false;
    if (!reply.isEmpty())
        zv::ui::messageBox(reply.join(QStringLiteral("\r\n")), kBoxTitle, zv::ui::MB_OK, this);
    // A shutdown of all sessions may have set the login message, so the box is read again rather
    // than guessed.
    ReadLoginState();
}

// Calls off a shutdown for all sessions or the selected ones, using the same scope rule as
// Shutdown. After a lost reply the outcome is reported as unknown and m_unsureShutdown keeps its
// value, so a doubt about an earlier shutdown stays.
void TfrShutdown::Startup()
{
    const bool selected = selectedOnly();
    if (!zv::Confirm(QStringLiteral("Are you sure you want to %1 a shutdown of %2").arg(QStringLiteral("abort"), targetText()),
                     QStringLiteral("Confirm")))
        return;
    QStringList reply;
    try {
        reply = callForSessions(QStringLiteral("XANQUTIL SDABORT"), {selected ? QStringLiteral("0") : QStringLiteral("1")}, selected);
    } catch (...) {
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("call the shutdown off"), QStringLiteral("XANQUTIL SDABORT"));
        // Calling a shutdown off twice does no harm, but it is not sent again unasked.
        if (m_context.shared.RPCBroker().Connected())
            zv::ui::guard([this] { ReadLoginState(); });
        TellLost(LostSendText(QStringLiteral("the request to call the shutdown off")), false, this);
        return;
    }
    // With the abort answered, an earlier shutdown in doubt no longer calls for a repeat question.
    m_unsureShutdown = false;
    if (!reply.isEmpty())
        zv::ui::messageBox(reply.join(QStringLiteral("\r\n")), kBoxTitle, zv::ui::MB_OK, this);
    // Calling a shutdown off may also lift its login message, so the box and the recorded login
    // change are brought up to date.
    ReadLoginState();
}

} // namespace zvManager
