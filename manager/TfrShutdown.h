#pragma once

#include "manager/IManagerFrame.h"
#include "manager/SignOnWords.h"

#include <QString>
#include <QWidget>

#include <vector>

class QAction;
class QCheckBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTreeWidget;

namespace zv {
class TParamValue;
}

namespace zvManager {

// The "Shutdown" page: the framework's active sessions, messages to all or selected ones,
// a timed shutdown and its cancellation, and switching logins off.
class TfrShutdown : public QWidget, public IManagerFrame
{
    Q_OBJECT

public:
    TfrShutdown(const FrameContext &context, QWidget *parent = nullptr);

    // Asks first when logins were disabled from here: signing on again would be refused.
    bool MayClose() override;
    void ServerEvent(const QString &name, const QString &data) override;
    void Deactivate() override {}
    void Activate() override;
    void Reset() override;

    void LoadSessions();
    void ReadLoginState();
    void SendMessage();
    void Shutdown();
    void Startup();

    bool sessionsLoaded() const { return m_loaded; }
    // Requests go to the selected sessions only while the box shows and is checked.
    bool selectedOnly() const;

    QGroupBox *gboxSessions = nullptr;
    QTreeWidget *lvSessions = nullptr;
    QAction *mnuRefresh = nullptr;
    QCheckBox *chkDisableLogins = nullptr;
    QLabel *lblDelay = nullptr;
    QLineEdit *edtDelay = nullptr;
    QCheckBox *chkSelectedOnly = nullptr;
    QPushButton *btnSend = nullptr;
    QPushButton *btnShutdown = nullptr;
    QPushButton *btnStartup = nullptr;

private:
    void disableLoginsClicked(bool checked);
    void updateSelectedOnly();
    // The minutes of the delay box, 0 when it holds no number from 1 to 999.
    int delayMinutes() const;
    QString targetText() const;
    // Runs the call, with the selected sessions appended as one more parameter when only
    // they are meant; the reply lines land in the shared list.
    QStringList callForSessions(const QString &procedure, const std::vector<zv::TParamValue> &values, bool selected);
    // The login message with which the server refused the sign-on after a loss, while the
    // connection stays gone; empty otherwise.
    QString refusalAfterLoss() const;
    // A step whose reply was lost, the sign-on after it refused: what stands, read from the
    // refusal's message (Sent, the message the step gave logins).
    void tellRefused(const QString &sent, LoginChange change);
    // Yes or No, No the default: the question before a step that may have been done already.
    bool confirmRepeat(const QString &question);

    FrameContext m_context;
    bool m_loaded = false;
    bool m_disabledLogins = false; // this utility switched logins off
    QString m_loginMessage;        // as last read
    // A message or a shutdown whose reply was lost: it may have gone out, so the same again
    // asks first.
    QString m_unsureMessage;
    bool m_unsureShutdown = false;
};

} // namespace zvManager
