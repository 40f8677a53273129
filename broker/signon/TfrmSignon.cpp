/*
 * Runs the sign-on: takes the codes, sends them to the server and follows the reply through a
 * verify code change, lost locks and the division choice. onOk locks the code panel and calls
 * DoSignOn, whose state number it turns into m_end and an accepted, rejected or still open form.
 * Typing restarts an idle timer that rejects the form when it runs out. ApplyPreferences draws the
 * broker's sign-on text with the shared SignonPrefs, and done puts the form's final geometry back
 * there.
 */
#include "broker/signon/TfrmSignon.h"

#include "broker/BrokerSettings.h"
#include "broker/TzvRPCBroker.h"
#include "broker/UserSid.h"
#include "broker/signon/SavedCredentials.h"
#include "broker/signon/SignonFormParts.h"
#include "broker/signon/TBrokerProp.h"
#include "broker/signon/TfrmChangePassword.h"
#include "broker/signon/TfrmProperties.h"
#include "broker/signon/TfrmSelectDivision.h"
#include "broker/zvRPCBNet.h"
#include "common/dialogs/ModelessDialog.h"
#include "common/widgets/TSystemMenu.h"
#include "common/widgets/TzvPasswordEdit.h"
#include "common/utility/Utility.h"
#include "common/cipher/zvHash.h"
#include "platform/Error.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QFontMetrics>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLinearGradient>
#include <QPixmap>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace zv {
namespace {

// Counts pieces from 1, while section counts from 0. A piece past the end is an empty string.
QString signonPiece(const QString &text, QChar delimiter, int number)
{
    return text.section(delimiter, number - 1, number - 1);
}

QLabel *pane(QWidget *parent, const QString &name, const QString &text = {})
{
    auto *label = new QLabel(text, parent);
    label->setObjectName(name);
    label->setTextFormat(Qt::PlainText);
    label->setFrameShape(QFrame::Panel);
    label->setFrameShadow(QFrame::Sunken);
    label->setMargin(2);
    return label;
}

// Takes the panes over as children and gives them equal stretch, so the caption bar and the value
// bar divide their width alike.
QWidget *statusBar(QWidget *parent, std::initializer_list<QLabel *> panes)
{
    auto *bar = new QWidget(parent);
    bar->setAutoFillBackground(true);
    auto *layout = new QHBoxLayout(bar);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (QLabel *p : panes) {
        p->setParent(bar);
        layout->addWidget(p, 1);
    }
    return bar;
}

} // namespace

TfrmSignon::TfrmSignon(TzvRPCBroker &broker, bool reconnection, QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint)
    , m_broker(broker)
    , m_reconnection(reconnection)
{
    setObjectName(QStringLiteral("frmSignon"));
    setWindowTitle(QStringLiteral("Sign-on"));
    setProperty("helpKeyword", QStringLiteral("SignOn"));

    pnlMessage = new QLabel(this);
    pnlMessage->setObjectName(QStringLiteral("pnlMessage"));
    // The server's text is shown as it stands, never as markup.
    pnlMessage->setTextFormat(Qt::PlainText);
    pnlMessage->setAutoFillBackground(true);
    pnlMessage->setMargin(5);
    pnlMessage->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);

    m_captionServer = pane(this, QStringLiteral("spServerCaption"), QStringLiteral("Server"));
    m_captionVolume = pane(this, QStringLiteral("spVolumeCaption"), QStringLiteral("Volume"));
    m_captionUCI = pane(this, QStringLiteral("spUCICaption"), QStringLiteral("UCI"));
    m_captionPort = pane(this, QStringLiteral("spPortCaption"), QStringLiteral("Port"));
    spServer = pane(this, QStringLiteral("spServer"));
    spVolume = pane(this, QStringLiteral("spVolume"));
    spUCI = pane(this, QStringLiteral("spUCI"));
    spPort = pane(this, QStringLiteral("spPort"));
    m_statusCaptions = statusBar(this, {m_captionServer, m_captionVolume, m_captionUCI, m_captionPort});
    m_statusValues = statusBar(this, {spServer, spVolume, spUCI, spPort});

    pnlAVCodes = new QWidget(this);
    pnlAVCodes->setObjectName(QStringLiteral("pnlAVCodes"));
    imgLogo = new QLabel(pnlAVCodes);
    imgLogo->setObjectName(QStringLiteral("imgLogo"));
    imgLogo->setMinimumSize(64, 64);
    lblUsername = new QLabel(QStringLiteral("&Access Code:"), pnlAVCodes);
    lblUsername->setObjectName(QStringLiteral("lblUsername"));
    edtUsername = new TzvPasswordEdit(pnlAVCodes);
    edtUsername->setObjectName(QStringLiteral("edtUsername"));
    edtUsername->setToolTip(QStringLiteral("This is your access code or username."));
    lblUsername->setBuddy(edtUsername);
    lblPassword = new QLabel(QStringLiteral("&Verify Code:"), pnlAVCodes);
    lblPassword->setObjectName(QStringLiteral("lblPassword"));
    edtPassword = new TzvPasswordEdit(pnlAVCodes);
    edtPassword->setObjectName(QStringLiteral("edtPassword"));
    edtPassword->setToolTip(QStringLiteral("This is your verify code or password."));
    lblPassword->setBuddy(edtPassword);
    // CaseSensitive and Options are read here once, so the broker has to be set up before the form
    // is built.
    if (!m_broker.CaseSensitive) {
        edtUsername->setValidator(new signon::UpperCaseValidator(edtUsername));
        edtPassword->setValidator(new signon::UpperCaseValidator(edtPassword));
    }
    btnOk = signon::makeButton(QStringLiteral("&OK"), QStringLiteral("btnOk"), pnlAVCodes);
    btnOk->setDefault(true);
    btnOk->setEnabled(false);
    btnCancel = signon::makeButton(QStringLiteral("&Cancel"), QStringLiteral("btnCancel"), pnlAVCodes);
    // An auto-default button becomes the default while it has the focus; without that, OK stays
    // the default button.
    btnCancel->setAutoDefault(false);
    chkChangeVerify = new QCheckBox(QStringLiteral("C&hange verify code"), pnlAVCodes);
    chkChangeVerify->setObjectName(QStringLiteral("chkChangeVerify"));
    chkChangeVerify->setToolTip(QStringLiteral("Check to change verify code after login."));
    if (m_broker.Options & opNoPwdChange)
        chkChangeVerify->hide();

    auto *codes = new QGridLayout(pnlAVCodes);
    codes->addWidget(imgLogo, 0, 0, 5, 1, Qt::AlignCenter);
    codes->addWidget(lblUsername, 0, 1);
    codes->addWidget(edtUsername, 1, 1);
    codes->addWidget(lblPassword, 2, 1);
    codes->addWidget(edtPassword, 3, 1);
    codes->addWidget(chkChangeVerify, 4, 1);
    codes->addWidget(btnOk, 1, 2);
    codes->addWidget(btnCancel, 3, 2);
    codes->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(pnlMessage, 1);
    layout->addWidget(m_statusCaptions);
    layout->addWidget(m_statusValues);
    layout->addWidget(pnlAVCodes);

    setTabOrder(edtUsername, edtPassword);
    setTabOrder(edtPassword, btnOk);
    setTabOrder(btnOk, btnCancel);
    setTabOrder(btnCancel, chkChangeVerify);

    SystemMenu = new TSystemMenu(this);
    SystemMenu->setObjectName(QStringLiteral("SystemMenu"));
    QAction *properties = SystemMenu->addAction(QStringLiteral("Properties..."));
    properties->setObjectName(QStringLiteral("mnuProperties"));

    tmrIdle = new ui::Timer(this);
    tmrIdle->setObjectName(QStringLiteral("tmrIdle"));
    // One shot per wait: onChanged starts it afresh at each change of either edit. It already runs
    // from construction, so a form nobody touches closes too.
    tmrIdle->setSingleShot(true);
    tmrIdle->setInterval(kIdleMs);

    m_workstation = GetLocalHostName();
    m_accountIdentity = UserSidHash();

    connect(btnOk, &QPushButton::clicked, this, ui::guarded(this, &TfrmSignon::onOk));
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(edtUsername, &QLineEdit::textChanged, this, ui::guarded(this, &TfrmSignon::onChanged));
    connect(edtPassword, &QLineEdit::textChanged, this, ui::guarded(this, &TfrmSignon::onChanged));
    connect(properties, &QAction::triggered, this, ui::guarded(this, &TfrmSignon::onProperties));
    // m_end is set before reject, because done fills it in only while it is None and would record
    // this end as Cancelled.
    connect(tmrIdle, &ui::Timer::timeout, this, [this] {
        m_end = TSignonEnd::TimedOut;
        reject();
    });
    // Reports the code panel's size changes to eventFilter, which derives the form's minimum
    // height from them.
    pnlAVCodes->installEventFilter(this);

    tmrIdle->start();
}

TfrmSignon::~TfrmSignon() = default;

void TfrmSignon::onChanged()
{
    // One filled edit is enough, since the access edit can hold both codes.
    btnOk->setEnabled(!edtUsername->text().isEmpty() || !edtPassword->text().isEmpty());
    tmrIdle->start();
}

void TfrmSignon::onOk()
{
    // Enter in the access edit moves on to the verify edit while that is empty, instead of sending
    // half the codes. A ";" means both were typed here, so it goes straight on.
    if (edtPassword->text().isEmpty() && !edtUsername->text().contains(QLatin1Char(';')) && edtUsername->hasFocus()) {
        edtPassword->setFocus();
        return;
    }
    // Stays in force while DoSignOn runs, including the dialogs it opens. Only state 4 lifts it;
    // the other states close the form.
    EnableChildren(pnlAVCodes, false, false);
    const int state = DoSignOn(m_broker.SignonMode);
    if (state == 0) {
        m_end = TSignonEnd::SignedOn;
        accept();
    } else if (state == 4) {
        // Has to come before setFocus, as a disabled edit cannot take the focus.
        EnableChildren(pnlAVCodes, true, false);
        edtUsername->clear();
        edtPassword->clear();
        // clear sends no textChanged for an edit that was already empty, so this call makes sure
        // OK is disabled and the idle time starts again.
        onChanged();
        edtUsername->setFocus();
    } else {
        // A verify code the user did not change is the user's stop; anything else was refused
        // and said so.
        m_end = state == 1 ? TSignonEnd::Cancelled : TSignonEnd::Failed;
        reject();
    }
}

QString TfrmSignon::TimedOutText()
{
    // Uses the constant that also sets the timer, so text and behaviour agree; an interval of
    // 90000 would read as 90 seconds.
    return QStringLiteral("The sign-on timed out: the sign-on form closes itself after %1 seconds without typing.\r\n\r\n"
                          "Try again?")
        .arg(kIdleMs / 1000);
}

// Returns 0 when signed on, 1 when the verify code change was not completed, 4 when the user may
// try again, and 5 when the attempt failed. Another number from the server is passed on, and onOk
// treats it like 5. Error and std::exception are reported here and end as 5 instead of reaching
// onOk.
int TfrmSignon::DoSignOn(int mode)
{
    int state = 5;
    try {
        QString access = edtUsername->text();
        QString verify = edtPassword->text();
        // Both codes may be typed into the access edit, separated by ";".
        const QString codes = access + QLatin1Char(';') + verify;
        // "ab;cd" in the access edit and nothing in the other joins to "ab;cd;", giving "ab" and
        // "cd". The same two codes typed separately give the same result. With a ";" in the access
        // edit, the verify edit's text is ignored.
        access = signonPiece(codes, QLatin1Char(';'), 1);
        verify = signonPiece(codes, QLatin1Char(';'), 2);
        // True for a lone ";" as well; an empty argument is then sent in place of an encrypted
        // separator.
        const bool noCodes = access.isEmpty() && verify.isEmpty();
        m_broker.CallRPC(QStringLiteral("XANNBRPC AUTH"),
                         {m_broker.AppID, m_workstation, mode == 2 ? m_accountIdentity : QString(),
                          noCodes ? QString() : Encrypt(access + QLatin1Char(';') + verify)});
        const QStringList lines = m_broker.Results();
        if (lines.size() < 2)
            throw Error(QStringLiteral("The server's sign-on reply is incomplete."));
        const QString first = lines.at(0);
        QString sessionLine = lines.at(1);
        m_broker.SignonText = lines.mid(2);
        // toInt returns 0 for text that is no number, and 0 means signed on. The check turns such
        // a reply into 4, a refusal.
        bool isNumber = false;
        state = signonPiece(first, QLatin1Char('^'), 1).trimmed().toInt(&isNumber);
        if (!isNumber)
            state = 4;
        const QString message = signonPiece(first, QLatin1Char('^'), 2);

        // Done before the verify code and division steps use the broker, and done again below once
        // the division's name is in the line.
        if (state == 0 || state == 1)
            m_broker.SetSessionInfo(sessionLine);
        const bool mayChange = !(m_broker.Options & opNoPwdChange);
        // Ticking the box turns a plain success into state 1, so a wanted and a required change
        // take the same path.
        if (state == 0 && mayChange && chkChangeVerify->isChecked())
            state = 1;
        // Where the options rule out a change, state 1 goes on as signed on. A change that is not
        // completed returns at once, without showing the server's message.
        if (state == 1) {
            if (!mayChange)
                state = 0;
            else if (ChangeVerifyCode(message, verify, m_broker, this))
                state = 0;
            else
                return 1;
        }
        // A reconnection asks for no division. The server lists the locks it could not restore; a
        // blank answer means none, and a list leads to a warning while the sign-on still stands.
        if (state == 0 && m_reconnection) {
            QStringList locks;
            m_broker.CallRPCList(QStringLiteral("XANNBRPC LOCKRES"), {}, locks);
            if (!locks.join(QString()).trimmed().isEmpty())
                ShowWarning(QStringLiteral("The following locks could not be re-asserted:\r\n\r\n")
                            + locks.join(QStringLiteral("\r\n")));
            return 0;
        }
        if (state == 0) {
            if (!(m_broker.Options & opNoDivPrompt)) {
                QString division;
                if (SelectDivision(m_broker, division, this)) {
                    // The name replaces the third piece: "A^B^C^D" with division North becomes
                    // "A^B^North^D". A shorter line is padded first, so that index 2 exists.
                    QStringList p = sessionLine.split(QLatin1Char('^'));
                    while (p.size() < 3)
                        p << QString();
                    p[2] = division;
                    sessionLine = p.join(QLatin1Char('^'));
                } else {
                    // A refused or abandoned division choice ends the sign-on, and says so.
                    tellFailure(QStringLiteral("Division could not be selected."));
                    state = 5;
                }
            }
            if (state == 0)
                m_broker.SetSessionInfo(sessionLine);
        }
        // State 1 cannot arrive here: it has become 0 or has already returned.
        if (state != 0 && !message.isEmpty())
            tellFailure(message);
        // After a refusal the first four pieces of the session line are server, volume, UCI and
        // port, and fill the status bar.
        if (state == 4) {
            setPane(m_captionServer, spServer, signonPiece(sessionLine, QLatin1Char('^'), 1));
            setPane(m_captionVolume, spVolume, signonPiece(sessionLine, QLatin1Char('^'), 2));
            setPane(m_captionUCI, spUCI, signonPiece(sessionLine, QLatin1Char('^'), 3));
            setPane(m_captionPort, spPort, signonPiece(sessionLine, QLatin1Char('^'), 4));
        }
        if (state == 0 && mode == 1)
            SaveCredentials(m_broker, access + QLatin1Char(';') + verify);
    } catch (const Error &e) {
        // The error may come from a late call, when state is already 0; without the reset, onOk
        // would accept the form.
        state = 5;
        tellFailure(e.message());
    } catch (const std::exception &e) {
        state = 5;
        tellFailure(QString::fromLocal8Bit(e.what()));
    }
    return state;
}

void TfrmSignon::tellFailure(const QString &Text)
{
    // A handler that returns true has told the user itself. Without a handler, or when it returns
    // false, the message box appears.
    if (!m_callerTells || !m_callerTells(Text))
        ShowError(Text);
}

void TfrmSignon::setPane(QLabel *caption, QLabel *value, const QString &text)
{
    value->setText(text);
    value->setToolTip(text);
    // Each label's minimum is the width the other one asks for, so a long server name widens its
    // caption too and the columns stay in line.
    caption->setMinimumWidth(value->sizeHint().width());
    value->setMinimumWidth(caption->sizeHint().width());
}

// Reads SignonText as it is now, so it has to be called again whenever the text or the preferences
// change.
void TfrmSignon::ApplyPreferences()
{
    const TBrokerProp &prefs = SignonPrefs();
    const QColor own = palette().color(QPalette::Window);
    QLinearGradient gradient(0, 0, 0, 1);
    // In object mode 0 to 1 spans the whole panel, so the fade from the window colour to the
    // chosen one fits at any size.
    gradient.setCoordinateMode(QGradient::ObjectMode);
    gradient.setColorAt(0, own);
    gradient.setColorAt(1, prefs.Color);
    QPalette messagePalette = pnlMessage->palette();
    messagePalette.setBrush(QPalette::Window, QBrush(gradient));
    pnlMessage->setPalette(messagePalette);
    // The bars get the window colour explicitly, so the chosen colour stays confined to the
    // message panel.
    for (QWidget *bar : {m_statusCaptions, m_statusValues}) {
        QPalette p = bar->palette();
        p.setColor(QPalette::Window, own);
        bar->setPalette(p);
    }

    const QFont font = signon::preferencesFont(prefs);
    pnlMessage->setFont(font);
    const Qt::Alignment horizontal = prefs.Alignment == 0 ? Qt::AlignLeft
                                     : prefs.Alignment == 1 ? Qt::AlignRight
                                                            : Qt::AlignHCenter;
    pnlMessage->setAlignment(horizontal | Qt::AlignVCenter);

    // Measured with the font the panel has just been given; another font would make the form too
    // small or too large.
    const QFontMetrics metrics(font);
    QStringList lines;
    // Also the least text width: shorter lines still give a form 260 pixels wide in mode 0.
    int widest = 250;
    int needed = 0;
    for (QString line : m_broker.SignonText) {
        // Padding spaces in the server's text would push a centred line off the middle.
        if (prefs.Alignment == 2)
            line = line.trimmed();
        lines << line;
        widest = std::max(widest, metrics.horizontalAdvance(line));
        // Half the font size is added as space between lines: a height of 16 and a size of 10
        // count 21 per line, so 20 lines need 420.
        needed += metrics.height() + prefs.FontSize / 2;
    }
    pnlMessage->setText(lines.join(QLatin1Char('\n')));

    switch (prefs.SizeMode) {
    case 0:
        // Brings the form to its layout's size first, then adds what the text lacks: with 420
        // needed and a panel of 100, the form grows by 320. It is never made lower than the layout
        // asks.
        adjustSize();
        resize(widest + 10, height() + std::max(0, needed - pnlMessage->height()));
        break;
    case 3:
        resize(500, 300);
        break;
    default:
        // Modes 1 and 2 both use the stored size. They differ in done, which writes the
        // preferences to storage for 2.
        resize(prefs.Width, prefs.Height);
        break;
    }
    // Follows the resizing, because centring depends on the final size.
    if (prefs.PositionMode == 0)
        CenterForm(this);
    else
        move(prefs.Left, prefs.Top);
}

void TfrmSignon::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A form can be shown more than once; the broker's caption and picture are applied only the
    // first time. The notices are checked at each show of a reconnection.
    if (!m_activated) {
        m_activated = true;
        firstActivation();
    }
    if (m_reconnection)
        moveNoticesAside();
}

// Shifts visible notices that overlap this form: above it if there is room, else below it, else to
// the top of the work area. Windows of other types and notices clear of the form are left alone.
void TfrmSignon::moveNoticesAside()
{
    constexpr int gap = 8;
    const QRect own = frameGeometry();
    const QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->availableGeometry() : own;
    for (QWidget *window : QApplication::topLevelWidgets()) {
        auto *notice = qobject_cast<TfrmModelessDialog *>(window);
        if (!notice || !notice->isVisible() || !notice->frameGeometry().intersects(own))
            continue;
        const QSize size = notice->frameGeometry().size();
        int y = own.top() - gap - size.height();
        // bottom() is the last row inside the frame, hence the + 1. A form from 100 to 399 puts an
        // 80 high notice at 12; if that is above the work area, it goes to 408.
        if (y < area.top())
            y = own.bottom() + 1 + gap;
        // No room above or below: the top of the work area, over the message and not the codes.
        if (y + size.height() > area.bottom() + 1)
            y = area.top();
        // Centred on the form but kept within the work area. The inner max keeps the upper limit
        // from falling below the lower one, which clamp does not allow, when a notice is wider
        // than the screen.
        const int x = std::clamp(own.center().x() - size.width() / 2, area.left(),
                                 std::max(area.left(), area.right() + 1 - size.width()));
        notice->move(x, y);
    }
}

void TfrmSignon::firstActivation()
{
    if (!m_broker.Caption.isEmpty())
        setWindowTitle(m_broker.Caption);
    ApplyPrompts(*this);
    if (!m_broker.Picture.isNull()) {
        QPixmap picture = QPixmap::fromImage(m_broker.Picture);
        // Without either flag the picture keeps its own size. If both are set, the aspect ratio is
        // kept.
        if (m_broker.PictureSettings & (psStretch | psProportional))
            picture = picture.scaled(imgLogo->size(),
                                     m_broker.PictureSettings & psProportional ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio,
                                     Qt::SmoothTransformation);
        imgLogo->setPixmap(picture);
        imgLogo->setAlignment(m_broker.PictureSettings & psCenter ? Qt::AlignCenter : Qt::AlignLeft | Qt::AlignTop);
    }
    // Fills the pane only while it is empty, so a name already set from a server reply is not
    // overwritten.
    if (spServer->text().isEmpty())
        spServer->setText(m_broker.Server());
}

// accept and reject both end up here, so the timer, the end state and the geometry are handled in
// one place for each way of closing.
void TfrmSignon::done(int result)
{
    tmrIdle->stop();
    if (m_end == TSignonEnd::None)
        m_end = result == QDialog::Accepted ? TSignonEnd::SignedOn : TSignonEnd::Cancelled;
    // Read before QDialog::done hides the form. The shared object is updated every time, but
    // storage only when position or size is set to "Remember".
    TBrokerProp &prefs = SignonPrefs();
    prefs.Left = x();
    prefs.Top = y();
    prefs.Height = height();
    prefs.Width = width();
    if (prefs.PositionMode == 2 || prefs.SizeMode == 2) {
        // A failed write must not keep the form from closing or change the outcome of the sign-on.
        try {
            WritePreferences(ssPreferences);
        } catch (...) {
        }
    }
    QDialog::done(result);
}

bool TfrmSignon::eventFilter(QObject *watched, QEvent *event)
{
    // The minimum covers the code panel and both bars, so shrinking the form takes height from the
    // message alone. The event is not consumed and still reaches the panel.
    if (watched == pnlAVCodes && event->type() == QEvent::Resize)
        setMinimumHeight(pnlAVCodes->height() + m_statusCaptions->sizeHint().height()
                         + m_statusValues->sizeHint().height());
    return QDialog::eventFilter(watched, event);
}

void TfrmSignon::onProperties()
{
    // Apply in the preferences form has already redrawn this one; this call covers OK.
    if (EditPreferences(this))
        ApplyPreferences();
}

} // namespace zv
