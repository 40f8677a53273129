#pragma once

#include "manager/IManagerFrame.h"
#include "platform/Error.h"
#include "platform/ui/Guard.h"

#include <QMainWindow>
#include <QString>
#include <QStringList>

#include <optional>

class QAction;
class QMenu;
class QTabWidget;

namespace zvManager {

class TdmodShared;
class TfrmDefaultSourcePath;

// Where the main form takes its start-up input from: the command line and the program's
// folder (zvManager.ini, the help file).
struct ManagerStartup
{
    QStringList arguments;  // as QCoreApplication::arguments() gives them: the program first
    QString programFolder;
    static ManagerStartup fromApplication();
};

// "Zovanti System Management": the pages with their frames, the menus, login and logout.
class TfrmMain : public QMainWindow
{
    Q_OBJECT

public:
    TfrmMain(TdmodShared &shared, TfrmDefaultSourcePath &sourcePath, const ManagerStartup &startup,
             QWidget *parent = nullptr);
    ~TfrmMain() override;

    void Login();
    bool Logout();
    void ResetFrames();
    bool AllFramesMayClose();
    void BroadcastServerEvent(const QString &name, const QString &data);
    void ConnectionReset();
    void RunTool(QAction *item);

    // True once the first login ran (whatever its outcome).
    bool isStarted() const { return m_started; }
    QString title() const { return m_title; }
    IManagerFrame *currentFrame() const { return m_currentFrame; }
    QList<IManagerFrame *> frames() const;
    // The size at which no page is clipped: every page's controls and every tab of a tab
    // widget shown whole. The window opens at it (within the screen) until the user's own
    // size and place are remembered.
    QSize openingSize();

    QTabWidget *pgMain = nullptr;
    QAction *mnuFileNew = nullptr;
    QAction *mnuFileDefaultSource = nullptr;
    QAction *mnuFileDefaultTarget = nullptr;
    QAction *mnuFileImport = nullptr;
    QAction *mnuFileExport = nullptr;
    QAction *mnuFileLogout = nullptr;
    QAction *mnuFileExit = nullptr;
    QMenu *mnuTools = nullptr;
    QAction *mnuHelpContents = nullptr;
    QAction *mnuHelpAbout = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    void createMenus();
    void createPages();
    void readCommandLine(const ManagerStartup &startup);
    // The page asked for on the command line exists; otherwise says which pages do.
    bool checkTabIndex();
    void loadTools(const QString &programFolder);
    void attachBroker();
    void pageChanged(int index);
    void activatePage(int index);
    void loginMenu();
    // One connection and sign-on to the server chosen; true when the user asks to try again
    // (the sign-on timed out, or the server could not be reached).
    bool connectOnce(const QString &host, const QString &uci, int port);
    // The program's sign-on lent to a box that says the connection is gone: the same server
    // signed on again with what is open kept; true when connected afterwards.
    bool signOnAgain();
    // A sign-on that did not go through ends the program, unless a box's Sign On Again ran it
    // (the form that box belongs to stays, and the loss is told as usual afterwards).
    void endSignOn();
    // The keyboard goes to the page tabs, shown as after a Tab.
    void focusActivePage();
    // Down on the tabs: the focus goes to the active page's first control; false when it has
    // none.
    bool enterActivePage();
    // A connection the broker gave up: one box says what happened (with the error of the
    // page's request that met the loss, when one reports it), then the sign-on opens again.
    void tellLoss(const QString &requestDetails, std::optional<zv::CallOutcome> outcome);
    void reportError(const QString &message);
    // While the connection is given up: a message box is open (it is answered before the
    // reset); the dialogs open are closed, true when there were any.
    bool boxOpen() const;
    bool closeDialogs();
    void placeWindow();
    void saveWindowPlacement();
    void aboutMenu();

    TdmodShared &m_shared;
    TfrmDefaultSourcePath &m_sourcePath;
    QString m_title;
    QString m_helpFile;
    QStringList m_arguments;
    QString m_hostText;
    QString m_user;
    QString m_password;
    QString m_uci;
    int m_port = 0;
    int m_tabIndex = 0;
    QString m_tabText; // the "tab" value as given; empty when absent
    QStringList m_tools; // the command of each Tools item
    IManagerFrame *m_currentFrame = nullptr;
    bool m_started = false;
    bool m_loginQueued = false;
    bool m_signingOn = false;     // a loss meanwhile is the sign-on's own to tell
    bool m_lendingSignOn = false; // signOnAgain is running
    // The server refused the sign-on after a loss (logins disabled): the program says so and
    // ends rather than ask for a sign-on it would refuse.
    bool m_closeAfterLoss = false;
    enum class LossState { None, Pending, Telling, Told };
    LossState m_lossState = LossState::None;
    zv::ui::ErrorReporter m_previousReporter;
};

} // namespace zvManager
