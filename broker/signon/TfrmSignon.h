#pragma once

#include "broker/TzvRPCBroker.h"

#include <QDialog>
#include <QString>

#include <functional>

class QCheckBox;
class QLabel;
class QPushButton;
class QWidget;

namespace zv {

namespace ui { class Timer; }
class TSystemMenu;
class TzvPasswordEdit;

// The sign-on dialog: the server's message, where the connection goes, and the access and
// verify codes. The codes are masked and never logged, shown or put into a title.
class TfrmSignon : public QDialog
{
    Q_OBJECT

public:
    // Idle time after which the dialog closes as cancelled.
    static constexpr int kIdleMs = 60000;

    TfrmSignon(TzvRPCBroker &broker, bool reconnection, QWidget *parent = nullptr);
    ~TfrmSignon() override;

    // One sign-on attempt with the codes in the two edits; returns the state (0 signed on,
    // 1 verify code not changed, 4 codes needed, 5 failed here, other: refused).
    int DoSignOn(int mode);
    // Lays the dialog out from SignonPrefs and the broker's SignonText.
    void ApplyPreferences();
    // How the dialog closed: Cancelled (Cancel, Escape, the close box), TimedOut (its idle
    // time passed), Failed (a refusal it has shown), SignedOn; None while it is open.
    TSignonEnd closedBy() const { return m_end; }

    // Failures offered to the caller before their box shows (SignOn's callerTells).
    void setCallerTells(std::function<bool(const QString &Text)> CallerTells) { m_callerTells = std::move(CallerTells); }

    // What the program asks when the sign-on timed out.
    static QString TimedOutText();

    QLabel *pnlMessage = nullptr;
    QLabel *spServer = nullptr;
    QLabel *spVolume = nullptr;
    QLabel *spUCI = nullptr;
    QLabel *spPort = nullptr;
    QWidget *pnlAVCodes = nullptr;
    QLabel *imgLogo = nullptr;
    QLabel *lblUsername = nullptr;
    TzvPasswordEdit *edtUsername = nullptr;
    QLabel *lblPassword = nullptr;
    TzvPasswordEdit *edtPassword = nullptr;
    QPushButton *btnOk = nullptr;
    QPushButton *btnCancel = nullptr;
    QCheckBox *chkChangeVerify = nullptr;
    TSystemMenu *SystemMenu = nullptr;
    ui::Timer *tmrIdle = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void done(int result) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void onOk();
    void onChanged();
    void onProperties();
    void firstActivation();
    // During a reconnection the "Reconnecting" notice stays on top of everything: it is moved
    // off the form so that it never hides the codes.
    void moveNoticesAside();
    void setPane(QLabel *caption, QLabel *value, const QString &text);

    TzvRPCBroker &m_broker;
    bool m_reconnection = false;
    bool m_activated = false;
    TSignonEnd m_end = TSignonEnd::None;
    std::function<bool(const QString &Text)> m_callerTells;
    // The failure's box, unless the caller tells it itself.
    void tellFailure(const QString &Text);
    QString m_accountIdentity;
    QString m_workstation;
    QLabel *m_captionServer = nullptr;
    QLabel *m_captionVolume = nullptr;
    QLabel *m_captionUCI = nullptr;
    QLabel *m_captionPort = nullptr;
    QWidget *m_statusCaptions = nullptr;
    QWidget *m_statusValues = nullptr;
};

} // namespace zv
