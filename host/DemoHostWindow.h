#pragma once

#include "platform/com/OleControl.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <memory>
#include <vector>

namespace zv {
struct TConnectionLoss;
}

namespace zv::com {
class ComError;
class IUnknown;
}

class QAction;
class QLabel;
class QMenu;
class QTabWidget;

namespace zvDemoHost {

class DemoHost;

// The demo host's window: the demo context above, the hosted controls below, one tab each,
// and the status bar the controls write to. Every control shares the host's one session,
// patient and visit, so what one stores reaches the others through the server's events.
// "Select Patient..." changes the patient of them all through the host's change protocol.
class DemoHostWindow : public QMainWindow
{
    Q_OBJECT
public:
    explicit DemoHostWindow(DemoHost &host, QWidget *parent = nullptr);
    ~DemoHostWindow() override;

    // The ProgIDs the Control menu offers, in this order (repeats are dropped).
    void setControlChoices(const QStringList &ProgIds);
    QStringList controlChoices() const { return m_choices; }

    // Creates the control by its ProgID in a tab of its own, makes that tab current and shows
    // it; false, with the reason shown in that tab and in errorString(), when it cannot be made.
    // An object without a window is made without a tab (the context adapter, made at start-up,
    // is not made again), and the status bar says so.
    bool showControl(const QString &ProgId);
    // The component libraries that could not be loaded ("file: reason"): a class that cannot
    // be made may be theirs.
    void setLoadProblems(const QStringList &Problems) { m_loadProblems = Problems; }
    // The folders the component libraries were looked for in, named when a class is in none.
    void setComponentFolders(const QStringList &Folders) { m_componentFolders = Folders; }
    QString errorString() const { return m_error; }

    // The current tab's control (an empty site when no tab is open).
    zv::com::OleControlSite &site();
    // The control of tab Index; nullptr when there is no such tab.
    zv::com::OleControlSite *siteAt(int Index);
    int controlCount() const;
    // Terminates the control of tab Index and closes the tab.
    void closeControl(int Index);

    // The host's patient selection: the choice of the demo patients, then the change to the
    // one chosen (changePatient). False when the patient stays.
    bool selectPatient();
    // Changes every control's patient through the host's protocol; a refusal keeps the
    // patient and says why in the status bar. False when the patient stays.
    bool changePatient(int Dfn);

    // Makes the context adapter ("JOVContextAdapter.ContextAdapter"), which announces the
    // session, and every patient committed, to the other applications of the desktop; false,
    // with errorString(), when it cannot be made. It has no window: it gets no tab.
    bool startContextAdapter();
    bool hasContextAdapter() const { return bool(m_adapter); }

    // Signs on again after a lost connection (the sign-on form asks for the codes); what is
    // open stays and goes on. False when the user stopped or it failed.
    bool signOnAgain();

    QLabel *lblContext = nullptr;
    QTabWidget *tabControls = nullptr;
    QMenu *mnuPatient = nullptr;
    QAction *mnuSelectPatient = nullptr;
    QMenu *mnuControl = nullptr;
    // Opens the image capture window on its "General" page.
    QAction *mnuAttachImages = nullptr;
    // Opens the patient's images window (the imaging windows are the host's to open).
    QAction *mnuPatientImages = nullptr;
    // Asks for the user's electronic signature code, as a control signing an entry does.
    QAction *mnuSignature = nullptr;
    QMenu *mnuSession = nullptr;
    // Signs on again after the connection was given up; while signed on, asks first and
    // begins a new session (what the old one locked, as the signature prompt, opens again).
    QAction *mnuSignOnAgain = nullptr;
    QAction *mnuNextControl = nullptr;
    QAction *mnuPreviousControl = nullptr;
    QAction *mnuCloseControl = nullptr;
    // F10: the menu bar, whatever keys the controls take (Alt alone reaches it too).
    QAction *mnuMenuBar = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Hosted
    {
        QPointer<QWidget> page;
        std::unique_ptr<zv::com::OleControlSite> site;
    };

    void rebuildControlMenu();
    // The broker gave the connection up: the status bar and one box say so, and the box
    // offers the sign-on again. Waits for a box still open (the command's own) first.
    void connectionLost(const zv::TConnectionLoss &Loss);
    // The menu's Sign On Again...: signs on again, or, while signed on, a new session.
    void signOnFromMenu();
    void updateConnection();
    void showContext();
    void stopContextAdapter();
    void stepControl(int Step);
    void updateCommands();
    // A menu whose access key a widget of the current tab binds shows its title without one, so
    // the key reaches the control (a workstation gives the control with the focus its keys
    // first); the others keep theirs.
    void yieldMenuKeys();
    void terminateAll();
    void openPatientImages();
    void askSignature();
    Hosted *hostedOn(QWidget *page);
    QString creationProblem(const QString &ProgId, const zv::com::ComError &Error) const;
    bool showObjectWithoutWindow(const QString &ProgId, const std::shared_ptr<zv::com::IUnknown> &Object);
    void applyHostSettings(zv::com::OleControlSite &Site);

    DemoHost &m_host; // not owned; outlives the window
    std::vector<Hosted> m_hosted;
    zv::com::OleControlSite m_none; // what site() gives while no tab is open
    QStringList m_choices;
    QList<QAction *> m_choiceActions;
    QAction *m_choicesEnd = nullptr;
    QString m_error;
    QStringList m_loadProblems;
    QStringList m_componentFolders;
    std::shared_ptr<zv::com::IUnknown> m_adapter;
    std::vector<std::shared_ptr<zv::com::IUnknown>> m_objects; // made without a window
    quint32 m_adapterCookie = 0;
};

} // namespace zvDemoHost
