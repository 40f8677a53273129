/*
 * Shows controls, made by their ProgId, in the closable tabs of one main window and ties that
 * window to a DemoHost. Such an object goes from the class registry into an OleControlSite, kept
 * in m_hosted beside its tab page; one without the control interface is only held in m_objects.
 * Menu actions and the handlers set in the constructor lead to the same methods for choosing a
 * patient and for signing on after a loss. The destructor takes those handlers back through m_host
 * and then ends what is still open, so the DemoHost must outlive the window.
 */
#include "host/DemoHostWindow.h"

#include "broker/TzvRPCBroker.h"
#include "common/components/FrameworkClassIds.h"
#include "common/components/ILauncher.h"
#include "common/components/IPtDetail.h"
#include "common/host/ILYS_User.h"
#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "host/DemoEncounter.h"
#include "host/DemoHost.h"
#include "host/DemoPatient.h"
#include "host/DemoPatientDialog.h"
#include "host/DemoPrint.h"
#include "host/DemoSession.h"
#include "imaging/forms/TfrmImageCapture.h"
#include "imaging/forms/TfrmImageViewer.h"
#include "imaging/forms/TfrmImaging.h"
#include "platform/Error.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"
#include "platform/com/ComponentFolders.h"
#include "platform/ui/Doors.h"
#include "platform/ui/Guard.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"
#include "testkit/demo/DemoRecords.h"

#include <QAbstractButton>
#include <QApplication>
#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDir>
#include <QFrame>
#include <QGroupBox>
#include <QKeyEvent>
#include <QKeySequence>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QStringList>
#include <QTabBar>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <QWindow>

namespace zvDemoHost {

namespace demo = zv::testkit::demo;

namespace {

// A menu text shows "&" as itself.
QString menuText(const QString &text)
{
    // Works on a copy, as replace() changes the string in place. "R&D" becomes "R&&D"; left
    // single, the "&" would vanish and make D the access key.
    QString escaped = text;
    return escaped.replace(QLatin1Char('&'), QLatin1String("&&"));
}

// The first widget of the page that takes the keyboard, in its tab order.
QWidget *firstFocusable(QWidget *page)
{
    // The focus chain is a ring through the whole window, so the walk ends when it comes back to
    // the page, and widgets outside the page have to be skipped.
    for (QWidget *w = page->nextInFocusChain(); w && w != page; w = w->nextInFocusChain()) {
        // isVisibleTo(page) asks whether the widget would show along with its page, so a widget is
        // found even while the window itself is not shown yet.
        if (page->isAncestorOf(w) && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(page))
            return w;
    }
    // Callers test for null and then leave the focus where it is.
    return nullptr;
}

// Kept as one constant because updateCommands compares the status line with it to know its own
// hint again.
const QString noControl = QStringLiteral("No control is open: choose one from the Control menu.");

// The access keys (Alt+letter) and shortcuts the visible, enabled widgets of a page bind.
QList<QKeySequence> boundKeys(const QWidget *page)
{
    QList<QKeySequence> keys;
    // No tab is open: with no keys taken, the menus keep all their access keys.
    if (!page)
        return keys;
    // "&Save" gives Alt+S; a text without a marked letter, or with only "&&", gives an empty
    // sequence and is left out.
    const auto addMnemonic = [&keys](const QString &text) {
        const QKeySequence key = QKeySequence::mnemonic(text);
        if (!key.isEmpty())
            keys << key;
    };
    for (const QWidget *w : page->findChildren<QWidget *>()) {
        // A hidden or disabled widget does not answer to its key, so the key stays with the menus.
        if (!w->isVisible() || !w->isEnabled())
            continue;
        // Of the labels only those with a buddy count: a label without one shows its "&" as it
        // stands and binds no key.
        if (const auto *button = qobject_cast<const QAbstractButton *>(w))
            addMnemonic(button->text());
        else if (const auto *label = qobject_cast<const QLabel *>(w); label && label->buddy())
            addMnemonic(label->text());
        else if (const auto *frame = qobject_cast<const QGroupBox *>(w))
            addMnemonic(frame->title());
        else if (const auto *tabs = qobject_cast<const QTabBar *>(w)) {
            // Each enabled tab answers to its letter, not just the current one.
            for (int i = 0; i < tabs->count(); ++i) {
                if (tabs->isTabEnabled(i))
                    addMnemonic(tabs->tabText(i));
            }
        }
        // Actions count for whichever widget carries them, and with all their shortcuts, not only
        // the first one shown.
        for (const QAction *action : w->actions()) {
            if (action->isEnabled())
                keys << action->shortcuts();
        }
    }
    return keys;
}

// Removes each "&", a doubled one included, so it suits only titles that mark a letter and hold no
// literal "&": "&Patient" becomes "Patient".
QString withoutAccessKey(QString title)
{
    return title.remove(QLatin1Char('&'));
}

} // namespace

// The order matters here: the label must exist before showContext, and the tabs and menus before
// updateCommands. Handlers given to the host come last, when the things they touch are made.
DemoHostWindow::DemoHostWindow(DemoHost &host, QWidget *parent)
    : QMainWindow(parent)
    , m_host(host)
{
    setObjectName(QStringLiteral("DemoHostWindow"));

    auto *central = new QWidget(this);
    lblContext = new QLabel(central);
    lblContext->setObjectName(QStringLiteral("lblContext"));
    // Plain text, so that a name holding markup characters is shown as written.
    lblContext->setTextFormat(Qt::PlainText);
    showContext();
    lblContext->setFrameShape(QFrame::StyledPanel);
    lblContext->setMargin(4);
    tabControls = new QTabWidget(central);
    tabControls->setObjectName(QStringLiteral("tabControls"));
    tabControls->setTabsClosable(true);
    tabControls->setDocumentMode(true);
    auto *layout = new QVBoxLayout(central);
    layout->addWidget(lblContext);
    layout->addWidget(tabControls, 1);
    setCentralWidget(central);
    statusBar()->setObjectName(QStringLiteral("stbStatus"));

    mnuPatient = menuBar()->addMenu(QStringLiteral("&Patient"));
    mnuPatient->setObjectName(QStringLiteral("mnuPatient"));
    mnuSelectPatient = mnuPatient->addAction(QStringLiteral("&Select Patient..."));
    mnuSelectPatient->setObjectName(QStringLiteral("mnuSelectPatient"));
    mnuSelectPatient->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    mnuSelectPatient->setShortcutContext(Qt::WindowShortcut);
    mnuControl = menuBar()->addMenu(QStringLiteral("&Control"));
    mnuControl->setObjectName(QStringLiteral("mnuControl"));
    // Marks where the list of controls ends: rebuildControlMenu inserts its actions before this
    // separator, which keeps them above the fixed commands.
    m_choicesEnd = mnuControl->addSeparator();
    mnuAttachImages = mnuControl->addAction(QStringLiteral("&Attach Images..."));
    mnuAttachImages->setObjectName(QStringLiteral("mnuAttachImages"));
    mnuPatientImages = mnuControl->addAction(QStringLiteral("Patient &Images..."));
    mnuPatientImages->setObjectName(QStringLiteral("mnuPatientImages"));
    mnuSignature = mnuControl->addAction(QStringLiteral("&Electronic Signature..."));
    mnuSignature->setObjectName(QStringLiteral("mnuSignature"));
    mnuControl->addSeparator();
    mnuSession = menuBar()->addMenu(QStringLiteral("&Session"));
    mnuSession->setObjectName(QStringLiteral("mnuSession"));
    mnuSignOnAgain = mnuSession->addAction(QStringLiteral("Sign On &Again..."));
    mnuSignOnAgain->setObjectName(QStringLiteral("mnuSignOnAgain"));
    // A command whose reply was lost with the connection tells the user the way back.
    m_host.session()->SetProperty(zv::SignOnAgainKey(), QStringLiteral("Session > Sign On Again..."));
    // A box that says the connection is gone signs on from its own button, the form behind it kept.
    zv::SetSignOnAgainHandler([this](QWidget *) { return signOnAgain(); });
    mnuNextControl = mnuControl->addAction(QStringLiteral("&Next Control"));
    mnuNextControl->setObjectName(QStringLiteral("mnuNextControl"));
    mnuNextControl->setShortcuts({QKeySequence(Qt::CTRL | Qt::Key_Tab), QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    mnuPreviousControl = mnuControl->addAction(QStringLiteral("&Previous Control"));
    mnuPreviousControl->setObjectName(QStringLiteral("mnuPreviousControl"));
    // The menu shows the first; Shift+Tab arrives as Backtab on X11, so that one is kept too.
    mnuPreviousControl->setShortcuts({QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab),
                                      QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab),
                                      QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    mnuCloseControl = mnuControl->addAction(QStringLiteral("&Close Control"));
    mnuCloseControl->setObjectName(QStringLiteral("mnuCloseControl"));
    mnuCloseControl->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_W));
    // This action is in no menu, so it has to be added to the window itself for its shortcut to
    // work.
    mnuMenuBar = new QAction(this);
    mnuMenuBar->setObjectName(QStringLiteral("mnuMenuBar"));
    mnuMenuBar->setShortcut(QKeySequence(Qt::Key_F10));
    addAction(mnuMenuBar);
    for (QAction *action : {mnuNextControl, mnuPreviousControl, mnuCloseControl, mnuMenuBar})
        action->setShortcutContext(Qt::WindowShortcut);
    // yieldMenuKeys strips the "&" from a title while a tab needs the letter; the full title is
    // kept here so it can be put back.
    for (QMenu *menu : {mnuPatient, mnuControl, mnuSession})
        menu->setProperty("accessTitle", menu->title());
    resize(1040, 560);

    connect(mnuSelectPatient, &QAction::triggered, this, zv::ui::guarded([this](bool) { selectPatient(); }));
    connect(mnuAttachImages, &QAction::triggered, this, zv::ui::guarded([](bool) { zvImaging70::TfrmImageCapture::Execute(); }));
    connect(mnuPatientImages, &QAction::triggered, this, zv::ui::guarded([this](bool) { openPatientImages(); }));
    connect(mnuSignature, &QAction::triggered, this, zv::ui::guarded([this](bool) { askSignature(); }));
    connect(mnuSignOnAgain, &QAction::triggered, this, zv::ui::guarded([this](bool) { signOnFromMenu(); }));
    connect(mnuNextControl, &QAction::triggered, this, zv::ui::guarded([this](bool) { stepControl(1); }));
    connect(mnuPreviousControl, &QAction::triggered, this, zv::ui::guarded([this](bool) { stepControl(-1); }));
    // Without a tab currentIndex() is -1, for which closeControl finds no page and does nothing.
    connect(mnuCloseControl, &QAction::triggered, this, zv::ui::guarded([this](bool) { closeControl(tabControls->currentIndex()); }));
    // The titles are settled before the menu bar becomes active, so the letters it shows are the
    // ones that work.
    connect(mnuMenuBar, &QAction::triggered, this, zv::ui::guarded([this](bool) {
                yieldMenuKeys();
                menuBar()->setActiveAction(mnuPatient->menuAction());
            }));
    connect(tabControls, &QTabWidget::tabCloseRequested, this, zv::ui::guarded([this](int index) { closeControl(index); }));
    // Comes for added and removed tabs too whenever the current index changes, so the commands
    // follow the tabs without a call from each place.
    connect(tabControls, &QTabWidget::currentChanged, this, zv::ui::guarded([this](int) { updateCommands(); }));
    // An empty tab widget has sent no change yet: this first call disables the tab commands and
    // shows the hint.
    updateCommands();

    m_host.print()->setParentWindow(this);
    // The handler holds a bare pointer to the status bar, a child of this window. The destructor
    // clears the handler before the children are deleted.
    m_host.session()->setStatusHandler([bar = statusBar()](const QString &text) {
        if (text.isEmpty())
            bar->clearMessage();
        else
            bar->showMessage(text);
    });
    // A key is matched to its shortcut right after the widget with the focus was asked to take
    // it (ShortcutOverride): the menus give up the keys the current tab binds just before.
    QCoreApplication::instance()->installEventFilter(this);
    // A control asking the host to select a patient (the photo tile's click) gets this
    // window's selection.
    m_host.patient()->setSelectHandler([window = QPointer<DemoHostWindow>(this)] {
        if (window)
            window->selectPatient();
    });
    // The loss is told once the call that met it has finished (its own box answered).
    m_host.setLossHandler([window = QPointer<DemoHostWindow>(this)](const zv::TConnectionLoss &loss) {
        // The loss is captured by value, as the reference handed to the handler need not last
        // until the timer fires.
        QTimer::singleShot(0, window, zv::ui::guarded([window, loss] {
            if (window)
                window->connectionLost(loss);
        }));
    });
    // Called after updateCommands, so that without a connection its message replaces the hint
    // about choosing a control.
    updateConnection();
}

// Puts itself off as often as needed, and each new try runs all the checks from the top, since
// another form may have opened or a sign-on succeeded meanwhile.
void DemoHostWindow::connectionLost(const zv::TConnectionLoss &Loss)
{
    // Asked only once the command that met the loss has run to its end (its form closed, its
    // box answered, its list left as it was): signed on from inside it, its own reload would be
    // a second read beside the one the sign-on's REFRESH brings.
    const auto later = [window = QPointer<DemoHostWindow>(this), Loss] {
        // The window may be gone by the time a postponed call runs.
        if (window)
            window->connectionLost(Loss);
    };
    if (zv::ui::openDoors() > 0) {
        zv::ui::afterDoors([later] { zv::ui::guard(later); });
        return;
    }
    // Catches modal windows that openDoors() does not count. Nothing tells when such a window
    // closes, so it is looked for again every 50 ms.
    if (QApplication::activeModalWidget()) {
        QTimer::singleShot(50, this, zv::ui::guarded(later));
        return;
    }
    // Signed on again meanwhile (a command's offer): nothing is lost any more.
    if (m_host.broker().Connected())
        return;
    // Before the box, so the status line already tells the state while the question is open.
    updateConnection();
    // The buttons and the line of every box that says the connection is gone (zv::TellGone),
    // on a Yes/No box: Yes signs on.
    zv::ui::MessageRequest request{zv::ConnectionLossText(Loss) + QStringLiteral("\r\n\r\n") + zv::SignOnNowLine()
                                       + QStringLiteral(" Session > Sign On Again... signs on later."),
                                   QStringLiteral("zvDemoHost"), zv::ui::MB_YESNO | zv::ui::MB_ICONWARNING, this};
    request.buttonTexts = QStringList{zv::SignOnAgainButton(), QStringLiteral("OK")};
    // With the other button the host stays signed off, and the status line goes on naming the menu
    // command.
    if (zv::ui::messageBox(request) == zv::ui::IDYES)
        signOnAgain();
}

// Shared by the loss box, the sign-on handler of other boxes and the menu. True means there is a
// connection now, whether or not this call made it.
bool DemoHostWindow::signOnAgain()
{
    // Several boxes can offer the same sign-on; after the first has succeeded the others must not
    // start a second one.
    if (m_host.broker().Connected())
        return true;
    const bool signedOn = m_host.signOnAgain();
    // Writes to the status line only when there is no connection, so it covers the failure and the
    // message below covers the success.
    updateConnection();
    if (signedOn)
        statusBar()->showMessage(QStringLiteral("Signed on again to %1, port %2: what is open goes on.")
                                     .arg(m_host.broker().Server())
                                     .arg(m_host.broker().Port()));
    return signedOn;
}

// One menu command for two cases: without a connection it restores the session as signOnAgain
// does; with one it asks first, because the running session will be ended.
void DemoHostWindow::signOnFromMenu()
{
    if (!m_host.broker().Connected()) {
        signOnAgain();
        return;
    }
    const int answer = zv::ui::messageBox(
        QStringLiteral("zvDemoHost is signed on to %1, port %2. Sign on again?\r\n\r\nThis session ends and a new "
                       "one begins: what this one closed for good (the electronic signature prompt after too many "
                       "wrong codes) opens again. What is open stays as it is.")
            .arg(m_host.broker().Server())
            .arg(m_host.broker().Port()),
        QStringLiteral("zvDemoHost"), zv::ui::MB_YESNO | zv::ui::MB_ICONQUESTION, this);
    if (answer != zv::ui::IDYES)
        return;
    // The old session ends before the new sign-on, so a cancelled or failed one leaves the host
    // signed off; updateConnection then says so.
    const bool signedOn = m_host.signOnAnew();
    updateConnection();
    if (signedOn)
        statusBar()->showMessage(QStringLiteral("Signed on to %1, port %2 in a new session: what is open goes on.")
                                     .arg(m_host.broker().Server())
                                     .arg(m_host.broker().Port()));
}

void DemoHostWindow::updateConnection()
{
    // Open while signed on too: a message that says to sign on again (the signature prompt's
    // lock) names a way the user can take.
    const bool connected = m_host.broker().Connected();
    // There is no branch for the connected case: an old "Not connected" line is replaced by the
    // success message of signOnAgain or signOnFromMenu.
    if (!connected)
        statusBar()->showMessage(QStringLiteral("Not connected to the server: Session > Sign On Again... signs on."));
}

// The handlers go first, because ending the controls may still call into the host, which must not
// reach a window half taken down. The event filter needs no removal: Qt drops it with the object.
DemoHostWindow::~DemoHostWindow()
{
    zv::SetSignOnAgainHandler(nullptr);
    m_host.setLossHandler(nullptr);
    m_host.patient()->setSelectHandler(nullptr);
    m_host.session()->setStatusHandler(nullptr);
    m_host.print()->setParentWindow(nullptr);
    terminateAll();
}

void DemoHostWindow::showContext()
{
    const demo::Patient &patient = m_host.patient()->current();
    const demo::Visit &visit = m_host.encounter()->current();
    setWindowTitle(QStringLiteral("zvDemoHost - ") + patient.name);
    // All values go into one arg() call, which fills the places in a single pass. With chained
    // calls a "%1" inside a name would be taken for a place to fill.
    lblContext->setText(QStringLiteral("Patient: %1  (%2, %3, born %4)    Visit: %5  %6    User: %7")
                            .arg(patient.name, patient.ssn, patient.sex, patient.dob.toString(QStringLiteral("MM/dd/yyyy")),
                                 visit.when().toString(QStringLiteral("MM/dd/yyyy hh:mm")), visit.locationName, demo::user.name));
}

// True only when the context really changed: a cancelled dialog, a refusal and choosing the
// current patient again all give false.
bool DemoHostWindow::selectPatient()
{
    DemoPatientDialog dialog(m_host.patient()->DFN(), this);
    // An accepted dialog can still hold no choice, which is the number 0.
    if (zv::ui::runModal(dialog) != QDialog::Accepted || dialog.chosenDfn() == 0)
        return false;
    return changePatient(dialog.chosenDfn());
}

bool DemoHostWindow::changePatient(int Dfn)
{
    // Members, m_host included, may be used after the change only if the window still exists.
    const QPointer<DemoHostWindow> self(this);
    const DemoHost::PatientChange change = m_host.changePatient(Dfn);
    // A listener's question may have let the host close meanwhile.
    if (!self)
        return false;
    // After a refusal the host still has its old patient, so the label stays right and only the
    // reasons are shown, joined by spaces.
    if (change.outcome == DemoHost::PatientChange::Refused) {
        statusBar()->showMessage(QStringLiteral("The patient stays %1: %2")
                                     .arg(m_host.patient()->PatientName(), change.refusals.join(QLatin1Char(' '))));
        return false;
    }
    // The same patient again: the open image lists still belong to that patient and are kept.
    if (change.outcome == DemoHost::PatientChange::Unchanged)
        return false;
    // The image lists were the last patient's; the viewers and the capture window follow the
    // change themselves.
    zvImaging70::TfrmImaging::CloseAllGroups();
    showContext();
    return true;
}

// May be called again while the adapter runs: it then reports success without making another.
// After a failure m_error holds the reason and a later call tries anew.
bool DemoHostWindow::startContextAdapter()
{
    m_error.clear();
    if (m_adapter)
        return true;
    try {
        zv::com::UnknownPtr adapter = zv::com::ClassRegistry::instance().createInstance(zv::frameworkids::contextAdapterProgId());
        const auto sink = zv::com::queryInterface<zv::ILYS_PatientEvents>(adapter);
        if (!sink)
            throw zv::Error(QStringLiteral("The object does not hear patient changes."));
        // m_adapter is set only after advise() has succeeded. It therefore stands for a subscribed
        // adapter, with a cookie that stopContextAdapter can give back.
        m_adapterCookie = m_host.patient()->events().advise(sink);
        m_adapter = adapter;
    } catch (const zv::com::ComError &e) {
        m_error = QStringLiteral("The context adapter %1 could not be made: %2")
                      .arg(zv::frameworkids::contextAdapterProgId(), e.message());
    } catch (const zv::Error &e) {
        m_error = QStringLiteral("The context adapter %1 could not be made: %2")
                      .arg(zv::frameworkids::contextAdapterProgId(), e.message());
    }
    // m_error was emptied on entry, so empty here means that neither handler ran.
    return m_error.isEmpty();
}

void DemoHostWindow::stopContextAdapter()
{
    // A second call finds no adapter and does nothing, which terminateAll relies on as it can run
    // twice.
    if (!m_adapter)
        return;
    try {
        // The cookie is set to 0 before the call, so it is not used a second time even when
        // unadvise() throws. The adapter is let go in either case.
        m_host.patient()->events().unadvise(std::exchange(m_adapterCookie, 0));
    } catch (...) {
    }
    m_adapter.reset();
}

void DemoHostWindow::setControlChoices(const QStringList &ProgIds)
{
    m_choices.clear();
    for (const QString &progId : ProgIds) {
        // The first of equal names keeps its place. The comparison heeds case, so names that
        // differ only in case are both listed.
        if (!progId.isEmpty() && !m_choices.contains(progId))
            m_choices << progId;
    }
    rebuildControlMenu();
}

void DemoHostWindow::rebuildControlMenu()
{
    // Deleting an action also takes it out of the menu; the list is emptied next so that no dead
    // pointer stays in it.
    for (QAction *action : std::as_const(m_choiceActions))
        delete action;
    m_choiceActions.clear();
    for (const QString &progId : std::as_const(m_choices)) {
        // Only the visible text gets its "&" doubled; the object name and the handler use the
        // ProgId as given.
        auto *action = new QAction(menuText(progId), mnuControl);
        action->setObjectName(QStringLiteral("mnuOpen:") + progId);
        mnuControl->insertAction(m_choicesEnd, action);
        connect(action, &QAction::triggered, this, zv::ui::guarded([this, progId](bool) { showControl(progId); }));
        m_choiceActions << action;
    }
}

// Turns the error code into a hint the user can act on: an unknown class and a library that fails
// to make its class need different remedies. Other codes show the error's own message.
QString DemoHostWindow::creationProblem(const QString &ProgId, const zv::com::ComError &Error) const
{
    QString reason;
    switch (Error.hresult()) {
    case zv::com::hresult::InvalidClassString:
        // The folders are put in only when some are known: with A and B the text reads "no
        // component library in the folders looked in (A, B) offers the class ...", without any
        // just "no component library offers the class ...".
        reason = QStringLiteral("no component library %1offers the class %2 (the Control menu lists the controls that "
                                "are there; check the name's spelling, build its library, or name its folder in %3)")
                     .arg(m_componentFolders.isEmpty()
                              ? QString()
                              : QStringLiteral("in the folders looked in (%1) ").arg(m_componentFolders.join(QStringLiteral(", "))),
                          ProgId, QString::fromLatin1(zv::com::componentPathVariable));
        break;
    case zv::com::hresult::ClassNotRegistered:
        reason = QStringLiteral("the class %1 is registered, but its library was not found or does not make it").arg(ProgId);
        break;
    default:
        reason = Error.message();
        break;
    }
    QString text = QStringLiteral("The control %1 could not be shown: %2.").arg(ProgId, reason);
    // Only for an unknown class: one of the libraries that failed to load may be the one that
    // offers it.
    if (Error.hresult() == zv::com::hresult::InvalidClassString && !m_loadProblems.isEmpty())
        text += QStringLiteral(" These libraries could not be loaded: ") + m_loadProblems.join(QStringLiteral("; "));
    return text;
}

// showControl calls this twice: first with no object, to catch the running context adapter before
// anything is made, then with an object that turned out to be no control. False on the first call
// means go on and make it.
bool DemoHostWindow::showObjectWithoutWindow(const QString &ProgId, const zv::com::UnknownPtr &Object)
{
    // The context adapter runs from start-up on: a second one would announce the session twice.
    if (ProgId.compare(zv::frameworkids::contextAdapterProgId(), Qt::CaseInsensitive) == 0 && m_adapter) {
        statusBar()->showMessage(QStringLiteral("%1 has no window: the host made it at start-up, and it announces the context "
                                                "on the session bus.")
                                     .arg(ProgId));
        return true;
    }
    if (!Object)
        return false;
    // This reference keeps the object alive until terminateAll empties the list.
    m_objects.push_back(Object);
    statusBar()->showMessage(
        QStringLiteral("%1 has no window: it was made without a tab and lasts until the host closes.").arg(ProgId));
    return true;
}

// A control that cannot be made still gets a tab, holding the reason, and the result is then
// false. An object that is no control gets no tab and counts as success.
bool DemoHostWindow::showControl(const QString &ProgId)
{
    m_error.clear();
    if (showObjectWithoutWindow(ProgId, nullptr))
        return true;
    // The page comes first because attach() needs a parent for the control's window.
    auto *page = new QFrame(tabControls);
    page->setObjectName(QStringLiteral("fraControl"));
    auto *pageLayout = new QVBoxLayout(page);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    Hosted hosted{page, std::make_unique<zv::com::OleControlSite>()};
    QWidget *widget = nullptr;
    try {
        const zv::com::UnknownPtr object = zv::com::ClassRegistry::instance().createInstance(ProgId);
        const auto control = zv::com::queryInterface<zv::com::IOleControl>(object);
        if (!control) {
            // The page was made on the chance that this is a control; it is in no tab yet, so it
            // has to be deleted here.
            delete page;
            return showObjectWithoutWindow(ProgId, object);
        }
        widget = hosted.site->attach(control, page);
        if (!widget)
            throw zv::Error(QStringLiteral("The control has no window."));
        // Before the control is shown, so it first appears with its caption or title already set.
        applyHostSettings(*hosted.site);
    } catch (const zv::com::ComError &e) {
        m_error = creationProblem(ProgId, e);
    } catch (const zv::Error &e) {
        m_error = QStringLiteral("The control %1 could not be shown: %2").arg(ProgId, e.message());
    }
    if (m_error.isEmpty()) {
        // A control laid out small (a date box) keeps its size, as on the form it was made
        // for, its "..." beside its text; the others fill the tab.
        const QSize hint = widget->sizeHint();
        // A widget with a layout and a hint 24 high counts as small and keeps its size at the top
        // left; with a hint of 120 or more, without a layout or without a valid hint it fills the
        // tab.
        const bool small = widget->layout() && hint.isValid() && hint.height() < 120;
        pageLayout->addWidget(widget, small ? 0 : 1, small ? Qt::AlignTop | Qt::AlignLeft : Qt::Alignment());
        if (small)
            pageLayout->addStretch(1);
    } else {
        // Ends whatever was attached before the failure. The site still goes into m_hosted, so
        // this tab closes the same way as the others.
        hosted.site->terminate();
        auto *problem = new QLabel(m_error, page);
        problem->setObjectName(QStringLiteral("lblProblem"));
        problem->setTextFormat(Qt::PlainText);
        problem->setWordWrap(true);
        problem->setAlignment(Qt::AlignLeft | Qt::AlignTop);
        pageLayout->addWidget(problem);
    }

    // A second copy of a control is told apart by its number.
    int copies = 1;
    // Each match adds 1 and the new page is not a tab yet: with two tabs of the ProgId open the
    // count is 3 and the title ends in "(3)".
    for (int i = 0; i < tabControls->count(); ++i)
        copies += tabControls->widget(i)->property("progId").toString() == ProgId;
    page->setProperty("progId", ProgId);
    const QString title = copies > 1 ? QStringLiteral("%1 (%2)").arg(ProgId).arg(copies) : ProgId;
    // Taken before hosted is moved away. The site lives on the heap behind a unique_ptr, so the
    // reference stays valid when m_hosted takes over its ownership.
    zv::com::OleControlSite &site = *hosted.site;
    m_hosted.push_back(std::move(hosted));
    const int index = tabControls->addTab(page, menuText(title));
    // A tooltip knows no access keys, so it gets the title without doubled "&".
    tabControls->setTabToolTip(index, title);
    tabControls->setCurrentIndex(index);
    if (widget) {
        widget->show();
        // While the window is hidden this is left to showEvent, which shows each site in m_hosted.
        if (isVisible())
            site.show();
        if (QWidget *first = firstFocusable(page))
            first->setFocus(Qt::OtherFocusReason);
    }
    updateCommands();
    if (!m_error.isEmpty()) {
        statusBar()->showMessage(m_error);
        return false;
    }
    return true;
}

void DemoHostWindow::applyHostSettings(zv::com::OleControlSite &Site)
{
    // What a workstation host stores with these buttons: the launcher starts the management
    // utility on the demo server, and the patient detail window is titled.
    if (const auto launcher = Site.as<zv::ILauncher>()) {
        // The settings go by the interface the control offers, not by its ProgId; a control with
        // neither interface is left as it is.
        launcher->SetCaption(QStringLiteral("zvManager"));
        launcher->SetExeName(QDir(QCoreApplication::applicationDirPath()).filePath(QStringLiteral("zvManager")));
        // Server "demo" and port 9300 give "-host=demo -port=9300". The values are read once, when
        // the control opens.
        launcher->SetCommandLine(QStringLiteral("-host=%1 -port=%2").arg(m_host.broker().Server()).arg(m_host.broker().Port()));
    } else if (const auto detail = Site.as<zv::IPtDetail>()) {
        // A title the control already has is kept.
        if (detail->Title().isEmpty())
            detail->SetTitle(QStringLiteral("Patient Detail"));
    }
}

// The result points into m_hosted: use it before an entry is added or removed. A null page, as
// when no tab is current, matches nothing.
DemoHostWindow::Hosted *DemoHostWindow::hostedOn(QWidget *page)
{
    for (Hosted &hosted : m_hosted) {
        if (page && hosted.page == page)
            return &hosted;
    }
    return nullptr;
}

// Without a current hosted page the caller gets the empty site m_none, so there is always an
// object to refer to; siteAt gives null instead.
zv::com::OleControlSite &DemoHostWindow::site()
{
    Hosted *hosted = hostedOn(tabControls->currentWidget());
    return hosted ? *hosted->site : m_none;
}

zv::com::OleControlSite *DemoHostWindow::siteAt(int Index)
{
    Hosted *hosted = hostedOn(tabControls->widget(Index));
    return hosted ? hosted->site.get() : nullptr;
}

// Counts tabs, so one that shows a problem is included and an object without a window is not.
int DemoHostWindow::controlCount() const
{
    return tabControls->count();
}

// An index outside the tabs gives no page and the call does nothing.
void DemoHostWindow::closeControl(int Index)
{
    QWidget *page = tabControls->widget(Index);
    if (!page)
        return;
    const auto it = std::find_if(m_hosted.begin(), m_hosted.end(), [page](const Hosted &h) { return h.page == page; });
    if (it != m_hosted.end()) {
        // Terminate first: the control ends its registrations and forms while its window lives.
        std::unique_ptr<zv::com::OleControlSite> site = std::move(it->site);
        // The entry leaves m_hosted before the control is ended, so code that runs during
        // terminate() finds no half-closed control there.
        m_hosted.erase(it);
        try {
            // A failure while ending must not keep the tab open: it is swallowed and the page goes
            // all the same.
            site->terminate();
        } catch (...) {
        }
    }
    // The index is looked up again by page, as ending the control may have moved the tabs.
    // removeTab() does not delete the page, so that follows.
    tabControls->removeTab(tabControls->indexOf(page));
    delete page;
    updateCommands();
    if (QWidget *current = tabControls->currentWidget()) {
        if (QWidget *first = firstFocusable(current))
            first->setFocus(Qt::OtherFocusReason);
    }
}

void DemoHostWindow::stepControl(int Step)
{
    const int count = tabControls->count();
    if (count < 2)
        return;
    // Adding count keeps the sum from going negative: with 3 tabs, stepping -1 from tab 0 gives (0
    // - 1 + 3) % 3 = 2, the last one.
    tabControls->setCurrentIndex((tabControls->currentIndex() + Step + count) % count);
    if (QWidget *first = firstFocusable(tabControls->currentWidget()))
        first->setFocus(Qt::TabFocusReason);
}

// Installed on the application, so it sees the events of all its objects. It only uses the moment
// and passes the event on, so the key still reaches its widget.
bool DemoHostWindow::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::ShortcutOverride && (static_cast<QKeyEvent *>(event)->modifiers() & Qt::AltModifier)) {
        // Key events come to the native window as well as to widgets, so both are accepted, but
        // only those of this window; dialogs have no part in its menu keys.
        const bool here = watched->isWidgetType() ? static_cast<QWidget *>(watched)->window() == this
                                                  : watched == windowHandle();
        if (here)
            zv::ui::guard([this] { yieldMenuKeys(); });
    }
    return QMainWindow::eventFilter(watched, event);
}

// With a button "&Print" in the current tab, Alt+P is taken and "&Patient" is shown as "Patient".
// Once that button is hidden or another tab is current, the next call puts the full title back.
void DemoHostWindow::yieldMenuKeys()
{
    const QList<QKeySequence> taken = boundKeys(tabControls->currentWidget());
    for (QMenu *menu : {mnuPatient, mnuControl, mnuSession}) {
        // Read from the property, not from the menu, whose present title may already have lost its
        // "&".
        const QString title = menu->property("accessTitle").toString();
        const QString shown = taken.contains(QKeySequence::mnemonic(title)) ? withoutAccessKey(title) : title;
        // The menu bar takes its keys anew at every change of a title.
        if (menu->title() != shown)
            menu->setTitle(shown);
    }
}

void DemoHostWindow::updateCommands()
{
    yieldMenuKeys();
    const int count = tabControls->count();
    // Stepping needs a second tab to go to, closing needs just one.
    mnuNextControl->setEnabled(count > 1);
    mnuPreviousControl->setEnabled(count > 1);
    mnuCloseControl->setEnabled(count > 0);
    // When a tab is open again only this hint is cleared; another message in the status line
    // stays.
    if (count == 0)
        statusBar()->showMessage(noControl);
    else if (statusBar()->currentMessage() == noControl)
        statusBar()->clearMessage();
}

void DemoHostWindow::openPatientImages()
{
    // An empty key: the patient's own list, not a group's.
    zvImaging70::TfrmImaging::Execute(QString(), QStringLiteral("Patient Images"));
}

void DemoHostWindow::askSignature()
{
    // The user object's own dialog, with its limit of refused codes.
    const std::shared_ptr<zv::ILYS_User> user = m_host.user();
    // Without a user object the answer counts as not accepted. The returned text is tested only
    // for being empty and is not kept.
    const bool accepted = user && !user->ESigValidate(QString()).isEmpty();
    statusBar()->showMessage(accepted ? QStringLiteral("The electronic signature code was accepted.")
                                      : QStringLiteral("No electronic signature code was accepted."));
}

// Runs at closing and again in the destructor; the second time the adapter, m_objects and m_hosted
// are already empty. The tab pages stay, owned by the tab widget, so each control still has its
// window while it ends.
void DemoHostWindow::terminateAll()
{
    // The adapter reads the host's context objects: it goes while they are there.
    stopContextAdapter();
    m_objects.clear();
    // The image windows call the server through the host's session: they go before it.
    // What the capture window holds unsaved stays on disk: the host is closing.
    delete zvImaging70::TfrmImageCapture::CaptureWindow();
    zvImaging70::TfrmImageViewer::CloseAll();
    zvImaging70::TfrmImaging::CloseAllGroups();
    // The last opened goes first, as a host unloads its forms.
    while (!m_hosted.empty()) {
        // As in closeControl, the entry goes before the control is ended. An exception is
        // swallowed so that the remaining controls are still ended.
        std::unique_ptr<zv::com::OleControlSite> site = std::move(m_hosted.back().site);
        m_hosted.pop_back();
        try {
            site->terminate();
        } catch (...) {
        }
    }
}

// Runs at every show of the window, so a site can be told to show more than once.
void DemoHostWindow::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Each control's Show comes when the host first shows it.
    for (Hosted &hosted : m_hosted)
        hosted.site->show();
}

void DemoHostWindow::closeEvent(QCloseEvent *event)
{
    // The controls end while the window still exists, and the closing is then accepted without
    // asking. A window deleted without being closed gets the same from its destructor.
    terminateAll();
    event->accept();
}

} // namespace zvDemoHost
