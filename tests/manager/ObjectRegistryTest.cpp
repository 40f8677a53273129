/*
 * Drives the object registry page inside the main window against a fake broker server. The fixture
 * seeds the server with four objects, signs on and finds the page; a test then queues answers for
 * the prompts it expects, works the controls, and checks what the page shows, which remote calls
 * arrived and what the server's store holds. Answers have to be queued before the click that
 * raises the prompt. Local component registrations live in a settings folder emptied around each
 * test, and the filter timer runs on a fake clock. Several tests drop the connection in the middle
 * of a call, to fix what is read back and what is sent again.
 */
#include "ManagerFixture.h"

#include "DropFiles.h"
#include "LostReplyFixture.h"

#include "broker/BrokerSettings.h"
#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValueList.h"
#include "broker/fileman/TFrmDisplayError.h"
#include "common/dialogs/InputDialog.h"
#include "common/session/LostReply.h"
#include "common/session/zvPrinter.h"
#include "common/update/FileUpdate.h"
#include "common/update/FileVersion.h"
#include "manager/TfrObjectRegistry.h"
#include "platform/com/RegistrationStore.h"
#include "platform/settings/RegistryStore.h"
#include "platform/ui/FrameFocusMark.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"
#include "testkit/FakeClock.h"

#include <QAction>
#include <QApplication>
#include <QDropEvent>
#include <QMimeData>
#include <QUrl>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QMenuBar>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTcpServer>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

#include <dlfcn.h>

namespace zvManager::test {
namespace {

using zv::ui::IDNO;
using zv::ui::IDOK;
using zv::ui::IDYES;
using zv::testkit::ObjectRegistryModule;

const QString kPhoto = QStringLiteral("zvPatPhoto.PatientPhoto");
const QString kDates = QStringLiteral("zvDate.zvDates");
const QString kFrame = QStringLiteral("XAN_Frame.Session");
const QString kLower = QStringLiteral("xan_lower.Object");

// Keeps the order of the rows, so a comparison with an expected list checks the sorting of the
// page as well as its contents.
QStringList texts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i)
        out << list->item(i)->text();
    return out;
}

QStringList checkedTexts(const QListWidget *list)
{
    QStringList out;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            out << list->item(i)->text();
    }
    return out;
}

// Answers like the scripted prompts, and first runs a hook: what happens while a question is
// on the screen.
class HookedPrompts : public zv::ui::PromptHandler
{
public:
    // Puts itself in as the prompt handler and remembers the one it replaced; the destructor puts
    // that one back. Handlers therefore have to be destroyed in the reverse order of their
    // creation, and the inner handler must outlive this object, which holds it by reference.
    HookedPrompts(zv::ui::PromptHandler &inner, std::function<void()> hook)
        : m_inner(inner)
        , m_hook(std::move(hook))
    {
        m_previous = zv::ui::setPromptHandler(this);
    }
    ~HookedPrompts() override { zv::ui::setPromptHandler(m_previous); }

    // The hook runs before the inner handler answers, so whatever it does happens while the page
    // is still waiting inside its question. The other prompt kinds are passed on without the hook.
    int message(const zv::ui::MessageRequest &request) override
    {
        m_hook();
        return m_inner.message(request);
    }
    int runModal(QDialog &dialog) override { return m_inner.runModal(dialog); }
    QStringList chooseFiles(const zv::ui::FileRequest &request) override { return m_inner.chooseFiles(request); }
    void showModeless(QWidget &window) override { m_inner.showModeless(window); }

private:
    zv::ui::PromptHandler &m_inner;
    zv::ui::PromptHandler *m_previous = nullptr;
    std::function<void()> m_hook;
};

// A printer that keeps the text drawn on it, page by page, with where each line went;
// nothing reaches its file.
class TextPrinter : public QPdfWriter
{
public:
    struct Line
    {
        QString text;
        QPointF at;
    };

    explicit TextPrinter(const QString &file) : QPdfWriter(file) {}

    // Starts a page in the recording engine and does not call the base class, so the file gets no
    // page from here. The first page is not made here but in the engine's begin; a job of three
    // pages therefore calls this twice.
    bool newPage() override
    {
        m_engine.pages.append(QList<Line>());
        return true;
    }
    const QList<QList<Line>> &pages() const { return m_engine.pages; }
    // The horizontal rules drawn on each page.
    const QList<int> &rules() const { return m_engine.rules; }

protected:
    // The base class declares this const yet wants a pointer through which painting changes the
    // engine, hence the mutable member.
    QPaintEngine *paintEngine() const override { return &m_engine; }

private:
    class Engine : public QPaintEngine
    {
    public:
        Engine() : QPaintEngine(AllFeatures) {}

        // Painting starts with one empty page and a rule count of 0 for it, and whatever an
        // earlier job recorded is dropped. Until a painter begins, the page list is empty; the
        // cancelled print job is recognised by that.
        bool begin(QPaintDevice *) override
        {
            pages = {QList<Line>()};
            rules = {0};
            return true;
        }
        bool end() override { return true; }
        void updateState(const QPaintEngineState &) override {}
        void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
        void drawImage(const QRectF &, const QImage &, const QRectF &, Qt::ImageConversionFlags) override {}
        void drawPath(const QPainterPath &) override {}
        void drawPolygon(const QPointF *, int, PolygonDrawMode) override {}
        void drawRects(const QRectF *, int) override {}
        void drawLines(const QLineF *lines, int count) override
        {
            for (int i = 0; i < count; ++i) {
                // A line counts as a rule when both ends have exactly the same height. Rules drawn
                // as rectangles or paths are not seen, because those drawing calls are left empty
                // in this engine.
                if (lines[i].y1() == lines[i].y2()) {
                    // The counts catch up with the pages only when a rule is drawn. With three
                    // pages and the counts {1}, a rule on page three first gives {1, 0, 0} and
                    // then {1, 0, 1}. Pages after the last rule have no entry, so a reader should
                    // use value(), which gives 0 for them.
                    while (rules.size() < pages.size())
                        rules.append(0);
                    ++rules.last();
                }
            }
        }
        // One entry is kept for each text item the painter hands over, on the page begun last. The
        // print test relies on a memo line arriving as a single item.
        void drawTextItem(const QPointF &at, const QTextItem &item) override { pages.last().append({item.text(), at}); }
        Type type() const override { return User; }

        QList<QList<Line>> pages;
        QList<int> rules;
    };

    mutable Engine m_engine;
};

// Holds what the page tests share: the fake clock, a temporary folder that stands for both the
// repository and the target machine, the record number of the photo object, and the page itself.
// SetUp only prepares the server; a test calls startOnPage when its own server data and local
// files are in place, because the page reads the registry as it loads.
class ObjectRegistryTest : public ManagerTest
{
protected:
    void SetUp() override
    {
        ManagerTest::SetUp();
        // Local class registrations are kept in files under this folder and outlive a test
        // program. Left there, a class registered by an earlier run would show up in the local
        // fields and in the local filter.
        QDir(zv::settings::RegistryStore::registryFolder()).removeRecursively();
        ASSERT_TRUE(folder.isValid());
        for (const char *name : {"Clinical", "Imaging", "Scheduling"})
            registry.addCategory(QString::fromLatin1(name));
        for (const char *name : {"XANQ ADMIN", "TAV PROVIDER"})
            registry.addKey(QString::fromLatin1(name));
        registry.addObject({{".01", kDates}, {"1", "Date service"}, {"2", "2.1"}, {"3", "zvDate.dll"}});
        // The keys are field numbers of the registry file: .01 is the programmatic identifier, .5
        // the class identifier, 1 the name, 2 the version, 3 the source file. Fields 8, 10 and 99
        // hold several lines, joined here by line feeds. The record number is kept because calls
        // and locks address the record by it, followed by a comma.
        photoIen = registry.addObject({{".01", kPhoto},
                                       {".5", "{0B7A5C2E-93D4-4F61-8E2B-5A6C7D8E9F01}"},
                                       {"1", "Patient photo"},
                                       {"2", "1.4.2.0"},
                                       {"3", "zvPatPhoto.ocx"},
                                       {"4", "120"},
                                       {"12", "1"},
                                       {"8", "ShowBorder=BOOL\nCaption=TEXT"},
                                       {"10", "zvCommon20.dll;2.1 -r"},
                                       {"99", "Shows the photo.\nFrom imaging."}});
        // These two have identifiers that begin with XAN, one in capitals and one in small
        // letters, so the framework filter has to recognise the prefix without regard to case.
        registry.addObject({{".01", kFrame}, {"1", "Frame"}, {"2", "1"}, {"3", "xanframe.dll"}});
        registry.addObject({{".01", kLower}, {"1", "Lower"}, {"2", "1"}, {"3", "lower.dll"}});
        // The lists are set after the objects exist, since they hang under the photo's record and
        // its uses list refers to the date object.
        registry.setList(kPhoto, ObjectRegistryModule::categoriesSubfile(), {"Clinical", "Imaging"});
        registry.setList(kPhoto, ObjectRegistryModule::keysSubfile(), {"TAV PROVIDER"});
        registry.setList(kPhoto, ObjectRegistryModule::usesSubfile(), {kDates});
        // The folder is only named here, not made. Tests that retrieve files create it by writing
        // into it.
        site.setValue(kDefaultSource, QStringLiteral("SYS"), folder.filePath(QStringLiteral("repository")));
    }

    void TearDown() override
    {
        // A test's printer is a local object. A test that ends early at a failed assertion would
        // otherwise leave the shared pointer set to a printer that is gone when the main window is
        // taken down.
        zv::zvPrinter::setCurrentPrinter(nullptr);
        ManagerTest::TearDown();
        QDir(zv::settings::RegistryStore::registryFolder()).removeRecursively();
    }

    // Signs on with the page's tab chosen on the command line and looks the page up in the window.
    // Everything a test wants the page to find at its first load has to be in the registry, the
    // settings and the folder before this call.
    void startOnPage()
    {
        start(hostArguments() << QStringLiteral("-tab=1"));
        ASSERT_TRUE(signedOn());
        frame = main->findChild<TfrObjectRegistry *>();
        ASSERT_TRUE(frame && frame->isLoaded());
    }

    // Focus moves only within the active window, so a test of what focus does waits for it.
    void activate()
    {
        main->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(main.get()));
    }

    // Makes the object current in the list, as a click would. The object must be visible under the
    // present filter. If the page holds changes that were not applied, this raises the uncommitted
    // changes question, so a test has to queue its answer first; on No the page puts the old
    // selection back.
    void choose(const QString &progId)
    {
        const auto found = frame->lboxObjects->findItems(progId, Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << progId.toStdString();
        frame->lboxObjects->setCurrentItem(found.first());
    }

    // A typed value as the user leaves the edit: checked by the server, then registered.
    static void type(zv::TFMEdit *edit, const QString &text)
    {
        // The enter and exit handlers are called directly, so this works without an active window
        // or any real focus change.
        edit->DoEnter();
        edit->setText(text);
        edit->DoExit();
    }

    // Gives the names of the remote calls in the order they arrived since the log was last
    // cleared, leaving out other kinds of request. A call whose connection was cut before the
    // server read it is not in the log.
    QStringList rpcNames() const
    {
        QStringList names;
        for (const auto &logged : server.requests()) {
            if (logged.request.type == 'R')
                names << logged.request.rpcName();
        }
        return names;
    }

    // Searches the log backwards and gives null when the call was not made. The log is copied into
    // a static vector so that the returned pointer outlives this function; the next use of
    // lastCall replaces that copy, so a pointer from an earlier use must not be kept across it.
    const zv::testkit::BrokerRequest *lastCall(const QString &rpc) const
    {
        static std::vector<zv::testkit::LoggedRequest> log;
        log = server.requests();
        for (auto it = log.rbegin(); it != log.rend(); ++it) {
            if (it->request.rpcName() == rpc)
                return &it->request;
        }
        return nullptr;
    }

    // The name may contain folders, which are made as needed: "repository/zvPhoto.res" creates the
    // repository. The file is closed when the function returns, so the bytes are on disk for the
    // page to read.
    QString writeFile(const QString &name, const QByteArray &bytes)
    {
        const QString path = folder.filePath(name);
        QDir().mkpath(QFileInfo(path).path());
        QFile file(path);
        EXPECT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(bytes);
        return path;
    }

    // The filter tree is clicked and the timer runs out.
    void setFilter(int node, bool checked)
    {
        frame->SetFilterNode(node, checked);
        // A change in the tree only starts the filter timer; the list is read again when it runs
        // out. Moving the fake clock by a second brings that about without waiting. Tests in which
        // the timer should not fire call SetFilterNode themselves.
        clock.advance(1000);
    }

    // Being a member, the clock is in place before SetUp runs, and so before the page creates its
    // timer.
    zv::testkit::FakeClock clock;
    QTemporaryDir folder;
    QString photoIen;
    // Belongs to the main window and is null until startOnPage has found it.
    TfrObjectRegistry *frame = nullptr;
};

TEST_F(ObjectRegistryTest, ListsTheServersObjectsWithoutFrameworkOnesAtFirst)
{
    startOnPage();
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kDates, kPhoto}));
    EXPECT_EQ(frame->lblObjects->text(), QStringLiteral("Objects (2):"));
    EXPECT_EQ(frame->pnlRight->currentWidget(), frame->lblSelect);
    EXPECT_EQ(frame->lblSelect->text(), QStringLiteral("<<<<<<<<< Select an object in the left pane"));
    EXPECT_EQ(frame->DefaultSourcePath(), folder.filePath(QStringLiteral("repository")));
    EXPECT_TRUE(main->mnuFileNew->isVisible());
    EXPECT_TRUE(main->mnuFileImport->isVisible());

    setFilter(TfrObjectRegistry::fnFramework, true);
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kFrame, kLower, kDates, kPhoto}));
    EXPECT_EQ(frame->lblObjects->text(), QStringLiteral("Objects (4):"));
    // With the registry taken away as a source nothing is listed, although the framework node is
    // still checked: that node lets further objects of a source through and is no source of its
    // own.
    setFilter(TfrObjectRegistry::fnRegistry, false);
    EXPECT_TRUE(texts(frame->lboxObjects).isEmpty());
}

// Five classes are registered locally, each made to pass or fail one filter: by the kind of its
// file, by an extra key, or by sharing its identifier with a server object. The steps build on one
// another, because every node keeps its state until it is set again.
TEST_F(ObjectRegistryTest, TheLocalRegistryAddsItsClassesByTheCheckedFilters)
{
    zv::com::SettingsRegistrationStore store;
    zv::settings::RegistryStore classes(zv::settings::RegistryRoot::ClassesRoot, QStringLiteral("CLSID"));
    // Registers a class under a fresh identifier and returns its key name, braces included and in
    // capitals. For a program the store gets no file, and the path is written straight to the
    // class's LocalServer32 key; so a class has either a library or a program as its server.
    const auto add = [&](const QString &progId, const QString &file, bool local) {
        const QUuid clsid = QUuid::createUuid();
        store.write({clsid, progId, QString(), local ? QString() : file});
        if (local)
            classes.writeString(clsid.toString(QUuid::WithBraces).toUpper() + QStringLiteral("\\LocalServer32"), QString(), file);
        return clsid.toString(QUuid::WithBraces).toUpper();
    };
    add(QStringLiteral("Local.Control"), QStringLiteral("C:\\Apps\\control.OCX"), false);
    const QString library = add(QStringLiteral("Local.Library"), QStringLiteral("/usr/lib/library.dll"), false);
    add(QStringLiteral("Local.Program"), QStringLiteral("program.exe"), true);
    add(QStringLiteral("ZVDATE.ZVDATES"), QStringLiteral("zvDate.dll"), false);
    const QString stand = add(QStringLiteral("Local.Stand"), QStringLiteral("stand.dll"), false);
    // The TreatAs value points at the library's class, which is enough to keep Local.Stand out of
    // the list under any of the filters below.
    classes.writeString(stand + QStringLiteral("\\TreatAs"), QString(), library);
    // The key has no value; its mere presence marks the class as insertable, so it is created and
    // left empty.
    classes.openKey(library + QStringLiteral("\\Insertable"), true);
    classes.writeString(library + QStringLiteral("\\VersionIndependentProgID"), QString(), QStringLiteral("Local.Lib"));

    startOnPage();
    setFilter(TfrObjectRegistry::fnLocal, true);
    // The server's object takes the local spelling; a class treated as another is left out.
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{QStringLiteral("Local.Control"), QStringLiteral("Local.Library"),
                                                      QStringLiteral("Local.Program"), QStringLiteral("ZVDATE.ZVDATES"), kPhoto}));
    setFilter(TfrObjectRegistry::fnRegistry, false);
    // The kinds of file add up: with OCX alone one control is listed, with EXE as well the program
    // joins it. The control's path ends in ".OCX" in capitals, so the extension is compared
    // without regard to case.
    setFilter(TfrObjectRegistry::fnOcx, true);
    EXPECT_EQ(texts(frame->lboxObjects), QStringList{QStringLiteral("Local.Control")});
    setFilter(TfrObjectRegistry::fnExe, true);
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{QStringLiteral("Local.Control"), QStringLiteral("Local.Program")}));
    setFilter(TfrObjectRegistry::fnOcx, false);
    setFilter(TfrObjectRegistry::fnExe, false);
    setFilter(TfrObjectRegistry::fnInsertable, true);
    EXPECT_EQ(texts(frame->lboxObjects), QStringList{QStringLiteral("Local.Library")});
    // The version-independent name is listed beside the class's ordinary one and does not replace
    // it. Insertable is still checked, which is why no other class appears.
    setFilter(TfrObjectRegistry::fnVersionIndependent, true);
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{QStringLiteral("Local.Lib"), QStringLiteral("Local.Library")}));
}

TEST_F(ObjectRegistryTest, ChoosingAnObjectShowsItsRegistration)
{
    // A plain text file can play the library, since the version is found by searching the file's
    // bytes for the ZVFILEVERSION stamp and nothing is loaded here.
    const QString library = writeFile(QStringLiteral("lib/zvPatPhoto.ocx"), "ZVFILEVERSION=1.4.3.0\n");
    const QUuid clsid = QUuid::createUuid();
    zv::com::SettingsRegistrationStore().write({clsid, kPhoto, QString(), library});
    startOnPage();
    choose(kPhoto);
    EXPECT_EQ(frame->pnlRight->currentWidget(), frame->pnlDetails);
    EXPECT_EQ(frame->CurrentProgID(), kPhoto);
    // The class identifier comes from the local registration. The server's record holds another
    // one in field .5, so a mix-up of the two would show.
    EXPECT_EQ(frame->CurrentCLSID(), clsid.toString(QUuid::WithBraces).toUpper());
    EXPECT_EQ(frame->edtLocalSource->text(), library);
    EXPECT_EQ(frame->edtLocalVersion->text(), QStringLiteral("1.4.3"));
    EXPECT_EQ(frame->edtProgID->text(), kPhoto);
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Patient photo"));
    EXPECT_EQ(frame->edtVersion->text(), QStringLiteral("1.4.2.0"));
    EXPECT_EQ(frame->edtHeight->text(), QStringLiteral("120"));
    EXPECT_TRUE(frame->chkMultiple->isChecked());
    EXPECT_FALSE(frame->chkService->isChecked());
    EXPECT_EQ(frame->vlProperties->Strings(), (QStringList{QStringLiteral("ShowBorder=BOOL"), QStringLiteral("Caption=TEXT")}));
    EXPECT_EQ(frame->memGeneralInfo->Lines(), (QStringList{QStringLiteral("Shows the photo."), QStringLiteral("From imaging.")}));
    EXPECT_EQ(checkedTexts(frame->clbCategories), (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging")}));
    EXPECT_EQ(checkedTexts(frame->clbKeys), QStringList{QStringLiteral("TAV PROVIDER")});
    EXPECT_EQ(checkedTexts(frame->clbUses), QStringList{kDates});
    EXPECT_TRUE(frame->btnDelete->isEnabled());
    EXPECT_FALSE(frame->btnApply->isEnabled());
    // Printing follows the tab shown: it is off on the first tab and comes on with the general
    // information, one of the two texts that can be printed.
    EXPECT_FALSE(frame->btnPrint->isEnabled());
    frame->pgSettings->setCurrentWidget(frame->memGeneralInfo);
    EXPECT_TRUE(frame->btnPrint->isEnabled());

    // All categories on show keeps those checked.
    frame->mnuShowAllCategories->trigger();
    EXPECT_EQ(texts(frame->clbCategories), (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging"), QStringLiteral("Scheduling")}));
    EXPECT_EQ(checkedTexts(frame->clbCategories), (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging")}));
}

TEST_F(ObjectRegistryTest, AnEditIsFiledWithTheLockAndTheListsAreSaved)
{
    startOnPage();
    choose(kPhoto);
    type(frame->edtName, QStringLiteral("Patient photograph"));
    EXPECT_TRUE(frame->btnApply->isEnabled());
    // "XANQ ADMIN" joins "TAV PROVIDER".
    frame->mnuShowAllKeys->trigger();
    // The keys are listed in sorted order although XANQ ADMIN was added to the server first. The
    // check also guards the next lines, which reach the key by its row number.
    ASSERT_EQ(texts(frame->clbKeys), (QStringList{QStringLiteral("TAV PROVIDER"), QStringLiteral("XANQ ADMIN")}));
    ASSERT_EQ(frame->clbKeys->item(1)->checkState(), Qt::Unchecked);
    frame->clbKeys->item(1)->setCheckState(Qt::Checked);
    server.clearLog();
    frame->btnApply->click();
    // The pointer looks into the copy made by lastCall, so its parameters are checked before that
    // function is used again further down.
    const auto *filer = lastCall(QStringLiteral("DDR FILER"));
    ASSERT_TRUE(filer);
    EXPECT_EQ(filer->paramText(1), QStringLiteral("EDIT"));
    // K is the flag by which FileMan's filer locks the record while it files.
    EXPECT_EQ(filer->paramText(3), QStringLiteral("K"));
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Patient photograph"));
    // Keys, categories and uses, in that order, with the record's IENS.
    QStringList saves;
    // Only the keys were changed, yet after the record has been filed the three lists are sent
    // together. The order is checked too, since the test on a save that cannot be told depends on
    // which lists come after the keys.
    for (const QString &name : rpcNames()) {
        if (name.startsWith(QLatin1String("XANQMCFG SET")))
            saves << name;
    }
    EXPECT_EQ(saves, (QStringList{QStringLiteral("XANQMCFG SETKEYS"), QStringLiteral("XANQMCFG SETCAT"),
                                  QStringLiteral("XANQMCFG SETUSES")}));
    // The record is addressed by its number and a comma: record 2 would be sent as "2,".
    EXPECT_EQ(lastCall(QStringLiteral("XANQMCFG SETKEYS"))->paramText(1), photoIen + u',');
    EXPECT_EQ(lastCall(QStringLiteral("XANQMCFG SETUSES"))->paramText(3), QStringLiteral("1"));
    EXPECT_EQ(lastCall(QStringLiteral("XANQMCFG SETCAT"))->paramText(3), QStringLiteral("0"));
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::keysSubfile()),
              (QStringList{QStringLiteral("TAV PROVIDER"), QStringLiteral("XANQ ADMIN")}));
    EXPECT_FALSE(frame->btnApply->isEnabled());
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Patient photograph"));
}

TEST_F(ObjectRegistryTest, CheckListChangesAloneAreSavedWithoutFilingTheRecord)
{
    startOnPage();
    choose(kPhoto);
    frame->mnuShowAllCategories->trigger();
    // "Imaging" goes, "Scheduling" comes; the keys and uses stay as they are.
    const auto categories = frame->clbCategories;
    categories->findItems(QStringLiteral("Imaging"), Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
    categories->findItems(QStringLiteral("Scheduling"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    EXPECT_TRUE(frame->btnApply->isEnabled());
    server.clearLog();
    frame->btnApply->click();
    // The lists are not fields of the record, so with no entry changed there is nothing to
    // validate or file. The record number for the list then comes from the object on show and not
    // from a filing reply.
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR FILER")));
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR VALIDATOR")));
    EXPECT_EQ(lastCall(QStringLiteral("XANQMCFG SETCAT"))->paramText(1), photoIen + u',');
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::categoriesSubfile()),
              (QStringList{QStringLiteral("Clinical"), QStringLiteral("Scheduling")}));
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::keysSubfile()), QStringList{QStringLiteral("TAV PROVIDER")});
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::usesSubfile()), QStringList{kDates});
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Patient photo"));
    EXPECT_FALSE(frame->btnApply->isEnabled());
    EXPECT_EQ(checkedTexts(frame->clbCategories), (QStringList{QStringLiteral("Clinical"), QStringLiteral("Scheduling")}));
}

// A list the server refuses, by its reply or by an error, is named with the reason; the
// others are saved, and the refused one waits, as the user left it, for another Apply.
TEST_F(ObjectRegistryTest, AListTheServerRefusesIsNamedAndKeptForAnotherApply)
{
    startOnPage();
    ObjectRegistration r;
    r.progId = QStringLiteral("zvImported.Object");
    r.name = QStringLiteral("Imported");
    r.version = QStringLiteral("1.0");
    r.source = QStringLiteral("imported.dll");
    r.categories = {QStringLiteral("Imaging")};
    // The two refusals take different routes: NO SUCH KEY is unknown to the server, which says so
    // in its ordinary reply, while the handler set below answers the uses list with an error. The
    // categories go through between them, which shows that one refusal does not stop the rest.
    r.keys = {QStringLiteral("TAV PROVIDER"), QStringLiteral("NO SUCH KEY")};
    r.uses = {kDates};
    const QString file = folder.filePath(QStringLiteral("imported.zor"));
    r.write(file);
    server.setHandler(QStringLiteral("XANQMCFG SETUSES"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::error(1, QStringLiteral("Dependencies are locked."));
    });
    prompts.onFile({file});
    main->mnuFileImport->trigger();
    // The expected text ends where the second reason begins. That reason is looked for on its own,
    // because words may stand before it in the error reply.
    prompts.answer(IDOK, QStringLiteral("These lists were not saved:\r\n    Security: Unknown entry: NO SUCH KEY\r\n"
                                        "    Dependencies: "));
    frame->btnApply->click();
    EXPECT_TRUE(prompts.messages().last().contains(QStringLiteral("Dependencies are locked.")));
    EXPECT_FALSE(prompts.messages().last().contains(QStringLiteral("Categories")));
    ASSERT_FALSE(registry.objectIen(r.progId).isEmpty());
    EXPECT_EQ(registry.list(r.progId, ObjectRegistryModule::categoriesSubfile()), QStringList{QStringLiteral("Imaging")});
    // One unknown key refuses the whole list, so TAV PROVIDER was not saved either, and the user
    // can correct the list as one piece.
    EXPECT_TRUE(registry.list(r.progId, ObjectRegistryModule::keysSubfile()).isEmpty());
    EXPECT_TRUE(frame->btnApply->isEnabled());
    EXPECT_TRUE(frame->btnDelete->isEnabled()); // the object itself is on the server now
    // The refused key stays in the list and checked although the server does not know it; dropped
    // here, it would vanish without the user having taken it out.
    EXPECT_EQ(checkedTexts(frame->clbKeys), r.keys);
    EXPECT_EQ(checkedTexts(frame->clbUses), r.uses);

    // Corrected, the lists go alone, to the object's record.
    server.removeHandler(QStringLiteral("XANQMCFG SETUSES"));
    // Installing the module again restores the ordinary answer for the uses list, which the test's
    // own handler had replaced.
    registry.install(server);
    frame->clbKeys->findItems(QStringLiteral("NO SUCH KEY"), Qt::MatchExactly).first()->setCheckState(Qt::Unchecked);
    server.clearLog();
    frame->btnApply->click();
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR FILER")));
    EXPECT_EQ(registry.list(r.progId, ObjectRegistryModule::keysSubfile()), QStringList{QStringLiteral("TAV PROVIDER")});
    EXPECT_EQ(registry.list(r.progId, ObjectRegistryModule::usesSubfile()), QStringList{kDates});
    EXPECT_FALSE(frame->btnApply->isEnabled());
}

// Apply checks every changed entry: one message names each refused one by its label and
// nothing is filed; every entry stays as typed, and once corrected all of them are saved.
TEST_F(ObjectRegistryTest, EveryRefusedEntryIsNamedInOneMessageAndNoEntryIsLost)
{
    startOnPage();
    choose(kPhoto);
    // Typed without leaving the boxes: the click on Apply takes no focus.
    frame->edtName->setText(QStringLiteral("a^b"));
    // A good value between two bad ones: it must not be named in the message, and it must not be
    // filed either while the others are refused. It is not typed again later, so the 300 found on
    // the server at the end comes from this line.
    frame->edtHeight->setText(QStringLiteral("300"));
    frame->edtWidth->setText(QStringLiteral("wide"));
    frame->chkService->click();
    EXPECT_TRUE(frame->btnApply->isEnabled());
    prompts.answer(IDOK, QStringLiteral("Nothing was saved; these entries were not accepted:\r\n    Name: "));
    server.clearLog();
    frame->btnApply->click();
    ASSERT_EQ(prompts.messages().size(), 1);
    const QString message = prompts.messages().first();
    EXPECT_TRUE(message.contains(QStringLiteral("\r\n    Width: "))) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("Height"))) << message.toStdString();
    // The message is to speak of entries by their labels; 19930.2 is the number of the registry
    // file, which means nothing to the user.
    EXPECT_FALSE(message.contains(QStringLiteral("19930.2"))) << message.toStdString();
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR FILER")));
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("a^b"));
    EXPECT_EQ(frame->edtHeight->text(), QStringLiteral("300"));
    EXPECT_EQ(frame->edtWidth->text(), QStringLiteral("wide"));
    EXPECT_TRUE(frame->chkService->isChecked());
    EXPECT_TRUE(frame->btnApply->isEnabled());

    frame->edtName->setText(QStringLiteral("Patient photo, large"));
    frame->edtWidth->setText(QStringLiteral("200"));
    frame->btnApply->click();
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Patient photo, large"));
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("4")), QStringLiteral("300"));
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("5")), QStringLiteral("200"));
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("17")), QStringLiteral("1"));
    EXPECT_FALSE(frame->btnApply->isEnabled());
}

// A value past the field's length is refused in words a box can wrap: the value is named by its
// start and its length, and the server's help for the field says the limit. The entry stays as
// typed, to be shortened.
TEST_F(ObjectRegistryTest, ATooLongValueIsRefusedInWordsThatWrapAndSayTheLimit)
{
    startOnPage();
    choose(kPhoto);
    // A hundred characters against a limit of 80. Put into the message whole, they would be one
    // word that no box could break, so the message shows the start and the length; the loop below
    // holds each word to at most 40 characters.
    const QString typed(100, u'N');
    frame->edtName->setText(typed);
    prompts.answer(IDOK, QStringLiteral("Nothing was saved; these entries were not accepted:"));
    frame->btnApply->click();
    ASSERT_EQ(prompts.messages().size(), 1);
    const QString message = prompts.messages().first();
    EXPECT_TRUE(message.contains(QStringLiteral("\r\n    Name: The value 'NNNNNNNNNNNNNNNNNNNNNNNN... (100 characters)' "
                                                "for field NAME in file OBJECT REGISTRY is not valid. Answer must be "
                                                "1-80 characters in length.\r\n")))
        << message.toStdString();
    for (const QString &word : message.split(QRegularExpression(QStringLiteral("\\s+"))))
        EXPECT_LE(word.size(), 40) << word.toStdString();
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Patient photo"));
    EXPECT_EQ(frame->edtName->text(), typed);
    EXPECT_TRUE(frame->btnApply->isEnabled());
}

TEST_F(ObjectRegistryTest, ANewObjectIsAddedAndItsListsGoToTheNewRecord)
{
    startOnPage();
    // The dialog is modal, so its handling has to be queued before the menu item is triggered. The
    // form is chosen by name, and the cast relies on that name belonging to this dialog class.
    prompts.onForm(QStringLiteral("frmInputDialog"), [](QDialog &form) {
        auto &dialog = static_cast<zv::TfrmInputDialog &>(form);
        dialog.edtValue->setText(QStringLiteral("zvNew.Thing"));
        dialog.btnOK->click();
    });
    main->mnuFileNew->trigger();
    EXPECT_EQ(frame->SelectedProgID(), QStringLiteral("zvNew.Thing"));
    EXPECT_FALSE(frame->btnDelete->isEnabled());
    EXPECT_EQ(frame->edtProgID->text(), QStringLiteral("zvNew.Thing"));
    // Name, version and source are filled in so that Apply gets past its check for missing fields;
    // with a name alone nothing would be sent.
    type(frame->edtName, QStringLiteral("New thing"));
    type(frame->edtVersion, QStringLiteral("1.0"));
    type(frame->edtSource, QStringLiteral("zvNew.dll"));
    frame->mnuShowAllCategories->trigger();
    // Row 2 is Scheduling, the third of the three categories in sorted order.
    frame->clbCategories->item(2)->setCheckState(Qt::Checked);
    frame->btnApply->click();
    const QString ien = registry.objectIen(QStringLiteral("zvNew.Thing"));
    ASSERT_FALSE(ien.isEmpty());
    EXPECT_EQ(registry.value(QStringLiteral("zvNew.Thing"), QStringLiteral("3")), QStringLiteral("zvNew.dll"));
    EXPECT_EQ(lastCall(QStringLiteral("DDR FILER"))->paramText(1), QStringLiteral("ADD"));
    // The list can be sent only after the record, because the new record's number is known from
    // the reply to the ADD and no sooner.
    EXPECT_EQ(lastCall(QStringLiteral("XANQMCFG SETCAT"))->paramText(1), ien + u',');
    EXPECT_EQ(registry.list(QStringLiteral("zvNew.Thing"), ObjectRegistryModule::categoriesSubfile()),
              QStringList{QStringLiteral("Scheduling")});
    EXPECT_TRUE(frame->btnDelete->isEnabled());
}

TEST_F(ObjectRegistryTest, FileNewMakesTheObjectSavableCountedAndNeverASecondOne)
{
    startOnPage();
    const auto newObject = [this](const QString &progId) {
        prompts.onForm(QStringLiteral("frmInputDialog"), [progId](QDialog &form) {
            auto &dialog = static_cast<zv::TfrmInputDialog &>(form);
            dialog.edtValue->setText(progId);
            dialog.btnOK->click();
        });
        main->mnuFileNew->trigger();
    };
    newObject(QStringLiteral("zvNew.Thing"));
    EXPECT_EQ(frame->SelectedProgID(), QStringLiteral("zvNew.Thing"));
    EXPECT_TRUE(frame->btnApply->isEnabled());
    // Two objects from the server and the new one, which is counted from the start although
    // nothing has been filed.
    EXPECT_EQ(frame->lblObjects->text(), QStringLiteral("Objects (3):"));

    // One that is registered already, shown or hidden by the filter, is refused at once.
    // A listed one is shown instead (leaving the new object asks first).
    prompts.answer(IDOK, QStringLiteral("ZVDATE.ZVDATES is registered already."));
    // Two answers are queued in the order the page asks: first that the identifier is taken, then,
    // because the existing object is shown instead, whether the unsaved new one may be left. The
    // capitals show that identifiers are compared without regard to case.
    prompts.answer(IDYES, QStringLiteral("uncommitted changes"));
    server.clearLog();
    newObject(QStringLiteral("ZVDATE.ZVDATES"));
    EXPECT_EQ(frame->SelectedProgID(), kDates);
    // The frame object is hidden by the filter, so there is nothing to switch to: the page only
    // says that it is registered, and the selection stays where it was. No question about changes
    // is expected, since the date object has none.
    prompts.answer(IDOK, kFrame + QStringLiteral(" is registered already."));
    newObject(kFrame);
    EXPECT_EQ(frame->SelectedProgID(), kDates);
    // The new object that was given up still has its row, hence three. It goes at the next reading
    // from the server, as the list at the end of the test shows.
    EXPECT_EQ(frame->lboxObjects->count(), 3);
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR FILER")));

    // Another session registers the identifier after New: Apply refuses before filing.
    newObject(QStringLiteral("zvLate.Thing"));
    type(frame->edtName, QStringLiteral("Late"));
    type(frame->edtVersion, QStringLiteral("1.0"));
    type(frame->edtSource, QStringLiteral("late.dll"));
    // Puts the record on the server behind the page's back. The page still takes the object for a
    // new one, so Apply has to ask the server again before it sends an ADD; otherwise there would
    // be two records with one identifier.
    registry.addObject({{".01", "zvLate.Thing"}, {"1", "Elsewhere"}, {"2", "2"}, {"3", "else.dll"}});
    prompts.answer(IDOK, QStringLiteral("zvLate.Thing is registered already."));
    server.clearLog();
    frame->btnApply->click();
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR FILER")));
    EXPECT_EQ(registry.value(QStringLiteral("zvLate.Thing"), QStringLiteral("1")), QStringLiteral("Elsewhere"));
    EXPECT_TRUE(frame->btnApply->isEnabled());

    // Refresh All would drop what is not applied: it asks, and No keeps it.
    prompts.answer(IDNO, QStringLiteral("uncommitted changes"));
    frame->btnRefreshAll->click();
    EXPECT_EQ(frame->SelectedProgID(), QStringLiteral("zvLate.Thing"));
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Late"));
    prompts.answer(IDYES, QStringLiteral("uncommitted changes"));
    frame->btnRefreshAll->click();
    // The row is now the other session's record, read from the server. The unfiled zvNew.Thing is
    // gone.
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kDates, QStringLiteral("zvLate.Thing"), kPhoto}));
}

TEST_F(ObjectRegistryTest, AnAddThatReturnsNoRecordNumberSavesNoLists)
{
    startOnPage();
    ASSERT_TRUE(frame->RegisterNewObject(QStringLiteral("zvNew.Thing")));
    type(frame->edtName, QStringLiteral("New thing"));
    type(frame->edtVersion, QStringLiteral("1.0"));
    type(frame->edtSource, QStringLiteral("zvNew.dll"));
    frame->mnuShowAllKeys->trigger();
    frame->clbKeys->item(0)->setCheckState(Qt::Checked);
    // The reply has the shape of a success but carries no record number. Without one there is no
    // record to address the lists to, so the page has to stop and say so even though a key is
    // checked.
    server.setHandler(QStringLiteral("DDR FILER"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::lines({QStringLiteral("[Data]")});
    });
    prompts.answer(IDOK, QStringLiteral("did not return the number of the new object registration"));
    server.clearLog();
    frame->btnApply->click();
    for (const QString &name : rpcNames())
        EXPECT_FALSE(name.startsWith(QLatin1String("XANQMCFG SET"))) << name.toStdString();
}

TEST_F(ObjectRegistryTest, MissingRequiredFieldsAreListedAndNothingIsSent)
{
    startOnPage();
    ASSERT_TRUE(frame->RegisterNewObject(QStringLiteral("zvNew.Thing")));
    type(frame->edtName, QStringLiteral("Only a name"));
    server.clearLog();
    frame->btnApply->click();
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("DDR FILER")));
    // The missing fields are shown in a window that does not block the page, so the user can fill
    // them in with the list in view. It is found by its kind and class name, since it is no
    // message box.
    ASSERT_FALSE(prompts.shown().isEmpty());
    EXPECT_EQ(prompts.shown().last().kind, QStringLiteral("modeless"));
    EXPECT_EQ(prompts.shown().last().caption, QStringLiteral("TfrmDataProblemList"));
    EXPECT_TRUE(frame->btnApply->isEnabled());
}

TEST_F(ObjectRegistryTest, AFilingErrorKeepsTheEntriesForAnotherTry)
{
    startOnPage();
    choose(kPhoto);
    type(frame->edtName, QStringLiteral("Kept name"));
    // Holds the record as another session would, so the server refuses the filing with a FileMan
    // error. That error comes in the error form, not in a plain message box.
    fileMan.withStore([&](zv::testkit::FileManStore &store) { store.holdLock(QStringLiteral("19930.2"), photoIen + u','); });
    prompts.onForm(QStringLiteral("FrmDisplayError"), [](QDialog &form) {
        EXPECT_TRUE(static_cast<zv::TFrmDisplayError &>(form).memMessage->toPlainText().contains(QStringLiteral("locked")));
        form.accept();
    });
    server.clearLog();
    frame->btnApply->click();
    // The lists wait for the record: after a refused filing none is sent, and the next Apply
    // starts again with the record.
    EXPECT_FALSE(rpcNames().contains(QStringLiteral("XANQMCFG SETKEYS")));
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Kept name"));
    EXPECT_TRUE(frame->btnApply->isEnabled());

    fileMan.withStore([&](zv::testkit::FileManStore &store) { store.releaseLock(QStringLiteral("19930.2"), photoIen + u','); });
    frame->btnApply->click();
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Kept name"));
}

TEST_F(ObjectRegistryTest, LeavingChangesAsksAndNoKeepsTheObject)
{
    startOnPage();
    choose(kPhoto);
    type(frame->edtName, QStringLiteral("Changed"));
    // The third argument is the title of the box, which is the identifier of the object whose
    // changes are at stake and not of the one being chosen.
    prompts.answer(IDNO, QStringLiteral("There are uncommitted changes to this entry."), kPhoto);
    choose(kDates);
    EXPECT_EQ(frame->SelectedProgID(), kPhoto);
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Changed"));
    EXPECT_TRUE(frame->btnApply->isEnabled());

    // The filter tree asks too, and a refusal keeps its old state.
    prompts.answer(IDNO, QStringLiteral("uncommitted changes"));
    // Called directly and not through setFilter, because the point is that nothing is started.
    // After No the node keeps its old bit and the timer does not run, so no later reload can take
    // the typed name away.
    frame->SetFilterNode(TfrObjectRegistry::fnFramework, true);
    EXPECT_FALSE(frame->FilterBits() & (1u << TfrObjectRegistry::fnFramework));
    EXPECT_FALSE(frame->FilterTimer()->isActive());

    prompts.answer(IDYES, QStringLiteral("uncommitted changes"));
    choose(kDates);
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Date service"));
    EXPECT_FALSE(frame->btnApply->isEnabled());
}

// Focus that reaches the list chooses no object; the first Down chooses the first one, never
// the second.
TEST_F(ObjectRegistryTest, FocusChoosesNoObjectAndTheFirstDownChoosesTheFirst)
{
    startOnPage();
    activate();
    // Focus is placed elsewhere first, so that the list really receives it on the next change.
    frame->btnRefreshAll->setFocus();
    ASSERT_EQ(frame->lboxObjects->currentItem(), nullptr);
    // By default a Qt item view makes its first row current when it gets focus from the keyboard
    // without a current row. Here that would show an object nobody chose, and the Down key after
    // it would go on to the second.
    frame->lboxObjects->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(frame->lboxObjects->currentItem(), nullptr);
    EXPECT_EQ(frame->pnlRight->currentWidget(), frame->lblSelect);

    QTest::keyClick(frame->lboxObjects, Qt::Key_Down);
    EXPECT_EQ(frame->SelectedProgID(), kDates);
    EXPECT_EQ(frame->pnlRight->currentWidget(), frame->pnlDetails);
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Date service"));
    EXPECT_TRUE(frame->btnDelete->isEnabled());
}

// From the page tabs after sign-on, Tab goes through the left side as it reads: the list (its
// focus shown on its frame, no object chosen), the arrows in its header, the filter, Refresh All.
TEST_F(ObjectRegistryTest, TabGoesThroughThePageInItsReadingOrderFromTheList)
{
    startOnPage();
    activate();
    // The focus reaches the tab bar some time after sign-on, so the test waits for it; Tab sent
    // earlier would start from another widget and shift the whole order.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return QApplication::focusWidget() == main->pgMain->tabBar(); }));
    const QWidget *expected[] = {frame->lboxObjects, frame->btnPriorDifference, frame->btnNextDifference,
                                 frame->tvFilter, frame->btnRefreshAll};
    for (const QWidget *widget : expected) {
        SCOPED_TRACE(widget->objectName().toStdString());
        // The key goes to whichever widget has the focus at that moment, so one wrong step is
        // followed by others; the trace names the widget at which the order first broke.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), widget) << QApplication::focusWidget()->objectName().toStdString();
        if (widget == frame->lboxObjects) {
            EXPECT_EQ(frame->lboxObjects->currentItem(), nullptr);
            EXPECT_TRUE(zv::ui::showsFocusOnFrame(*frame->lboxObjects));
        }
    }
}

TEST_F(ObjectRegistryTest, DeleteBroadcastsAndReportsAFailure)
{
    startOnPage();
    // Deleting hands the focus back to the list; with the window active that happens on every run.
    activate();
    choose(kDates);
    prompts.answer(IDYES, QStringLiteral("Continuing will remove this object's registration information from the host."),
                   QStringLiteral("Confirm"));
    frame->btnDelete->click();
    EXPECT_TRUE(registry.objectIen(kDates).isEmpty());
    EXPECT_EQ(lastCall(QStringLiteral("XANNBEVT BCAST"))->paramText(1), QStringLiteral("REGISTRY.OBJECT"));
    EXPECT_EQ(texts(frame->lboxObjects), QStringList{kPhoto});

    choose(kPhoto);
    // With the record locked the server answers the delete but does not carry it out. The page
    // then reports the failure and still sends the notice and reads the list again. An error reply
    // to the delete is another case: there no notice goes out, as the test on lost delete replies
    // shows.
    fileMan.withStore([&](zv::testkit::FileManStore &store) { store.holdLock(QStringLiteral("19930.2"), photoIen + u','); });
    prompts.answer(IDYES, QStringLiteral("Continuing will remove"));
    prompts.answer(IDOK, QStringLiteral("Unable to delete the object registration."));
    server.clearLog();
    frame->btnDelete->click();
    EXPECT_FALSE(registry.objectIen(kPhoto).isEmpty());
    EXPECT_TRUE(rpcNames().contains(QStringLiteral("XANNBEVT BCAST")));
    EXPECT_TRUE(rpcNames().contains(QStringLiteral("XANQMRPC GETIDX"))); // refreshed all the same
}

// Each step of an Apply whose reply is lost: what the server holds then decides what the
// user is told and what a second Apply sends; nothing is filed or saved twice.
TEST_F(ObjectRegistryTest, AnApplyWhoseReplyIsLostIsReadBackAndNeverSentTwice)
{
    const QString kNew = QStringLiteral("zvNew.Thing");
    const QStringList bothKeys{QStringLiteral("TAV PROVIDER"), QStringLiteral("XANQ ADMIN")};
    // One row is one failure at one step: the call's reply is lost after it ran, the call is never
    // read, or it is refused, with or without words. The last three flags give the state right
    // after the first Apply. A row with stored true and pending true means that the record is
    // filed and only its list is left to send.
    const struct
    {
        const char *name;
        bool newObject;   // a new object (an ADD) instead of an edit of the photo
        const char *rpc;
        StepFailure how;
        const char *told; // part of the one message shown
        bool stored;      // the server holds the record as applied afterwards
        bool keysSaved;   // and the keys list
        bool pending;     // Apply stays enabled for what did not go through
    } rows[] = {
        {"edit", false, "DDR FILER", StepFailure::RanReplyLost,
         "The server did not answer, but the registration of zvPatPhoto.PatientPhoto is on file.", true, true, false},
        {"edit", false, "DDR FILER", StepFailure::NeverRead,
         "the registration of zvPatPhoto.PatientPhoto is not on file: nothing was stored. You can save it again.", false, false, true},
        {"edit", false, "DDR FILER", StepFailure::ErrorReply, "The test refuses this call.", false, false, true},
        {"keys", false, "XANQMCFG SETKEYS", StepFailure::RanReplyLost,
         "The server did not answer, but the Security list is on file.", true, true, false},
        {"keys", false, "XANQMCFG SETKEYS", StepFailure::NeverRead,
         "These lists were not saved:\r\n    Security: the server did not answer, and the list on file is not this one", true,
         false, true},
        {"keys", false, "XANQMCFG SETKEYS", StepFailure::ErrorReply,
         "These lists were not saved:\r\n    Security: An error was encountered.", true, false, true},
        {"new object", true, "DDR FILER", StepFailure::RanReplyLost,
         "The server did not answer, but the registration of zvNew.Thing is on file.", true, true, false},
        {"new object", true, "DDR FILER", StepFailure::NeverRead,
         "the registration of zvNew.Thing is not on file: nothing was stored.", false, false, true},
        {"new object", true, "DDR FILER", StepFailure::ErrorReply, "The test refuses this call.", false, false, true},
        // A refusal without a word names the record or the list, and the call.
        {"edit", false, "DDR FILER", StepFailure::WordlessErrorReply,
         "The server refused to file the registration of zvPatPhoto.PatientPhoto (DDR FILER, error -1) and gave no reason.",
         false, false, true},
        {"keys", false, "XANQMCFG SETKEYS", StepFailure::WordlessErrorReply,
         "These lists were not saved:\r\n    Security: The server refused to save the Security list (XANQMCFG SETKEYS, "
         "error -1) and gave no reason.",
         true, false, true},
    };
    // The page is opened once for all rows, so each row has to leave the page and the server as it
    // found them; the end of the loop does that.
    startOnPage();
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + ", " + failureName(row.how));
        const QString progId = row.newObject ? kNew : kPhoto;
        if (row.newObject) {
            ASSERT_TRUE(frame->RegisterNewObject(kNew));
            type(frame->edtVersion, QStringLiteral("1.0"));
            type(frame->edtSource, QStringLiteral("zvNew.dll"));
        } else {
            choose(kPhoto);
        }
        type(frame->edtName, QStringLiteral("Patient photograph"));
        frame->mnuShowAllKeys->trigger();
        for (const QString &key : bothKeys)
            frame->clbKeys->findItems(key, Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        // The menu item is triggered twice, once to bring all keys into view and once to go back,
        // so that the next row starts from the same display. The keys just checked have to survive
        // the change of view.
        frame->mnuShowAllKeys->trigger();

        // Arms the failure for the first such call and, for a lost reply, queues the reconnection
        // and its sign-on. The message with the outcome is queued after it, because it is shown
        // after it.
        failNthCall(server, prompts, QString::fromLatin1(row.rpc), 1, row.how, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, QString::fromLatin1(row.told));
        prompts.clearShown();
        frame->btnApply->click();
        ASSERT_TRUE(signedOn());
        // The reconnection's question, then one message of what stands.
        EXPECT_EQ(prompts.messages().size(), isRefusal(row.how) ? 1 : 2)
            << prompts.messages().join(u'|').toStdString();
        const QString ien = registry.objectIen(progId);
        // For a new object the record itself may be missing, so its number is checked before its
        // name. For the photo the record exists in any case and the name alone decides.
        EXPECT_EQ(!ien.isEmpty() && registry.value(progId, QStringLiteral("1")) == QLatin1String("Patient photograph"), row.stored);
        EXPECT_EQ(registry.list(progId, ObjectRegistryModule::keysSubfile()) == bothKeys, row.keysSaved);
        EXPECT_EQ(frame->btnApply->isEnabled(), row.pending);
        EXPECT_EQ(frame->edtName->text(), QStringLiteral("Patient photograph"));

        // A second Apply sends only what did not go through, once.
        server.clearLog();
        // Rows with nothing pending press no button and must show no filing at all. In the row
        // where the keys were never read, stored is true, so the second Apply sends the list and
        // no DDR FILER. All rows end in the same state, with the name and both keys on the server.
        if (row.pending)
            frame->btnApply->click();
        EXPECT_EQ(callCount(server, QStringLiteral("DDR FILER")), row.stored ? 0 : 1);
        EXPECT_EQ(registry.value(progId, QStringLiteral("1")), QStringLiteral("Patient photograph"));
        EXPECT_EQ(registry.list(progId, ObjectRegistryModule::keysSubfile()), bothKeys);
        EXPECT_FALSE(frame->btnApply->isEnabled());

        // Back as it was for the next row: one record of the object, or none of the new one.
        if (row.newObject) {
            const QString added = registry.objectIen(kNew);
            // The record is taken out of the store directly, without the page's delete, which
            // would add calls and prompts of its own. Refresh All then drops the object from the
            // list as well, so the next row can register it afresh.
            fileMan.withStore([&](zv::testkit::FileManStore &store) { store.removeRecord(QStringLiteral("19930.2"), added + u','); });
            frame->btnRefreshAll->click();
        } else {
            registry.setList(kPhoto, ObjectRegistryModule::keysSubfile(), {QStringLiteral("TAV PROVIDER")});
            fileMan.withStore([&](zv::testkit::FileManStore &store) {
                store.record(QStringLiteral("19930.2"), photoIen + u',')->values[QStringLiteral("1")] = QStringLiteral("Patient photo");
            });
            frame->btnRefresh->click();
        }
    }
}

// A filing that reached the server and was never read is not on file, whichever field it
// changed alone: the read-back compares every value sent. The entries stay, and the next Apply
// files them once.
TEST_F(ObjectRegistryTest, AFilingNeverReadIsNotOnFileWhicheverFieldItChanged)
{
    // The three rows are an ordinary entry, a check box and a text of several lines. Were one kind
    // left out of the comparison after the reconnection, its unsaved change would be taken for
    // stored and lost.
    const struct
    {
        const char *name;
        const char *field;
        std::function<void(TfrObjectRegistry &)> change;
        const char *stored; // the field's value on file once filed
    } rows[] = {
        {"the name", "1", [](TfrObjectRegistry &f) { type(f.edtName, QStringLiteral("Patient photograph")); }, "Patient photograph"},
        {"a check box", "12", [](TfrObjectRegistry &f) { f.chkMultiple->click(); }, "0"},
        {"a text", "99", [](TfrObjectRegistry &f) { f.memGeneralInfo->setPlainText(QStringLiteral("Shows the photo.")); },
         "Shows the photo."},
    };
    startOnPage();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString field = QString::fromLatin1(row.field);
        // Field 99 holds lines and is read through another function, so its lines are joined to
        // give one string to compare. The value is taken before the change and must still be there
        // after the lost call.
        const QString before = field == QLatin1String("99") ? registry.text(kPhoto, field).join(u'\n') : registry.value(kPhoto, field);
        choose(kPhoto);
        row.change(*frame);
        ASSERT_TRUE(frame->btnApply->isEnabled());
        failNthCall(server, prompts, QStringLiteral("DDR FILER"), 1, StepFailure::NeverRead, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, QStringLiteral("the registration of zvPatPhoto.PatientPhoto is not on file: nothing was stored."),
                       kLostTitle);
        frame->btnApply->click();
        ASSERT_TRUE(signedOn());
        const auto held = [&] {
            return field == QLatin1String("99") ? registry.text(kPhoto, field).join(u'\n') : registry.value(kPhoto, field);
        };
        EXPECT_EQ(held(), before);
        EXPECT_TRUE(frame->btnApply->isEnabled());
        server.clearLog();
        // No failure is armed any more, so this Apply goes through. The count of one shows that
        // the earlier attempt left nothing that would be filed a second time.
        frame->btnApply->click();
        EXPECT_EQ(callCount(server, QStringLiteral("DDR FILER")), 1);
        EXPECT_EQ(held(), QString::fromLatin1(row.stored));
        EXPECT_FALSE(frame->btnApply->isEnabled());
    }
}

// An Apply of the record and its lists whose filing cannot be told now: the user declines to
// reconnect, or the read-back's reply is lost too. The lists are not sent and the box names
// them; kept on the page (while connected), the next Apply reads the record first and sends
// only what is not on file. Signed on from the box itself, the page is kept and reads the
// record back at once: filed, it shows the record as on file and the list it did not send as
// checked; not on file, it keeps every entry.
TEST_F(ObjectRegistryTest, AFilingWhoseOutcomeCannotBeToldNamesTheListsNotSent)
{
    const QStringList bothKeys{QStringLiteral("TAV PROVIDER"), QStringLiteral("XANQ ADMIN")};
    const QString what = QStringLiteral("the registration of zvPatPhoto.PatientPhoto");
    // The three ways on from the lost reply: the user declines and signs on later to a page that
    // shows what is on file; the user declines and signs on from the box, which keeps the page; or
    // the user reconnects and the reply to the read-back is lost as well.
    enum class Then { Declined, SignOnAgainFromTheBox, ReadBackLostToo };
    const struct
    {
        const char *name;
        Then then;
        Drop drop;
    } rows[] = {
        {"no reconnection, filed", Then::Declined, Drop::CloseAfterRead},
        {"no reconnection, never read", Then::Declined, Drop::CloseBeforeRead},
        {"no reconnection, then Sign On Again, filed", Then::SignOnAgainFromTheBox, Drop::CloseAfterRead},
        {"no reconnection, then Sign On Again, never read", Then::SignOnAgainFromTheBox, Drop::CloseBeforeRead},
        {"two replies lost in a row, filed", Then::ReadBackLostToo, Drop::CloseAfterRead},
        {"two replies lost in a row, never read", Then::ReadBackLostToo, Drop::CloseBeforeRead},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A connection closed after the request was read means that the server filed the record
        // and only the reply is missing. Closed before, nothing was filed. The page cannot tell
        // the two apart until it reads the record, while the test knows which it is.
        const bool ran = row.drop == Drop::CloseAfterRead;
        const bool fromTheBox = row.then == Then::SignOnAgainFromTheBox;
        // The rows share one server, and some of them file the new name and key, so both are put
        // back before the window is opened for the next row.
        registry.setList(kPhoto, ObjectRegistryModule::keysSubfile(), {QStringLiteral("TAV PROVIDER")});
        fileMan.withStore([&](zv::testkit::FileManStore &store) {
            store.record(QStringLiteral("19930.2"), photoIen + u',')->values[QStringLiteral("1")] = QStringLiteral("Patient photo");
        });
        startOnPage();
        const zv::testkit::FakeClock clock;
        choose(kPhoto);
        type(frame->edtName, QStringLiteral("Patient photograph"));
        frame->mnuShowAllKeys->trigger();
        frame->clbKeys->findItems(QStringLiteral("XANQ ADMIN"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
        frame->mnuShowAllKeys->trigger();
        server.injectFault({'R', QStringLiteral("DDR FILER")}, zv::testkit::Fault::dropping(row.drop));
        const QString notSent = QStringLiteral("Not sent until that is known: the Security list.");
        // The sentence about the list is the same whether the record was filed or not, because the
        // list was not sent in either case.
        const QString readBackWords = (ran ? zv::LostReplyStored(what) : zv::LostReplyNotStored(what))
            + QStringLiteral("\r\n\r\nNot sent, and kept as you checked them: the Security list. Apply saves them.");
        const int auths = signon.authCount();
        if (row.then == Then::ReadBackLostToo) {
            prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
            // The second fault is armed during the sign-on that follows the first loss. The page
            // also reads the entry when an object is chosen, so the fault must not be in place
            // before that; from here it falls on the read-back.
            expectSignonDialog([this] {
                server.injectFault({'R', QStringLiteral("DDR GETS ENTRY DATA")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
            });
            prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
            expectSignonDialog();
            prompts.answer(IDOK, QStringLiteral("The server did not answer, and it cannot be told whether ") + what
                                     + QStringLiteral(" was stored.\r\n\r\n") + notSent
                                     + QStringLiteral(" The page keeps your entries; the next Apply reads what is on file first "
                                                      "and sends only what is not."),
                           kLostTitle);
        } else {
            // The read-back text is passed only for the rows that sign on from the box. In the
            // plain Declined rows it is empty, as no read-back message is expected there.
            declineReconnecting(prompts,
                                notSent + QStringLiteral(" After the sign-on the page shows what is on file: enter again "
                                                         "what it does not show."),
                                fromTheBox ? readBackWords : QString(), [this] { expectSignonDialog(); });
        }
        prompts.clearShown();
        server.clearLog();
        frame->btnApply->click();
        // Where the user declines, the sign-on may come after the click has returned, so the test
        // waits for a higher sign-on count and not merely for a session, which could still be the
        // old one.
        ASSERT_TRUE(zv::testkit::waitFor([&] { return signon.authCount() > auths && signedOn(); }, 15000));
        // Whatever the row, the list is held back as long as nobody knows whether the record was
        // filed.
        EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETKEYS")), 0);
        EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")),
                  ran ? QStringLiteral("Patient photograph") : QStringLiteral("Patient photo"));
        EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::keysSubfile()), QStringList{QStringLiteral("TAV PROVIDER")});
        if (fromTheBox) {
            // Nothing else signs on again or tells the loss, and the page is the one kept.
            EXPECT_EQ(prompts.messages().filter(readBackWords).size(), 1) << qPrintable(prompts.messages().join(u'|'));
            EXPECT_EQ(signon.authCount(), auths + 2) << "the box's sign-on (the form's two calls), and no other";
            EXPECT_TRUE(prompts.messages().filter(QStringLiteral("you chose not to reconnect")).isEmpty());
            EXPECT_EQ(main->findChild<TfrObjectRegistry *>(), frame);
        }
        if (row.then != Then::Declined) {
            // Kept: the next Apply reads the record first unless it was read back already,
            // files it only when it is not on file, and saves the list.
            EXPECT_EQ(frame->edtName->text(), QStringLiteral("Patient photograph"));
            EXPECT_EQ(checkedTexts(frame->clbKeys), bothKeys);
            ASSERT_TRUE(frame->btnApply->isEnabled());
            server.clearLog();
            prompts.clearShown();
            // Reconnected but without a read-back, the page learns only at this Apply that the
            // record is stored, and says so. Signed on from the box, it has said so already, and a
            // second message would be one too many.
            if (ran && !fromTheBox)
                prompts.answer(IDOK, zv::LostReplyStored(what));
            frame->btnApply->click();
            // Traced for a record that was filed: no DDR FILER and one SETKEYS. For one that was
            // not filed: one of each.
            EXPECT_EQ(callCount(server, QStringLiteral("DDR FILER")), ran ? 0 : 1);
            EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETKEYS")), 1);
            EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Patient photograph"));
            EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::keysSubfile()), bothKeys);
            EXPECT_FALSE(frame->btnApply->isEnabled());
            EXPECT_EQ(prompts.messages().size(), ran && !fromTheBox ? 1 : 0) << qPrintable(prompts.messages().join(u'|'));
        }
        // The next row opens a new window with its own sign-on, so this one is closed first.
        main->close();
    }
}

// A list whose save cannot be told (its reply lost, then its read-back's too) stops the lists
// after it: the box names them, the page keeps them, and the next Apply reads the list first
// and saves only what is not on file.
TEST_F(ObjectRegistryTest, AListWhoseSaveCannotBeToldStopsTheListsAfterIt)
{
    startOnPage();
    const zv::testkit::FakeClock clock;
    choose(kPhoto);
    frame->mnuShowAllKeys->trigger();
    frame->clbKeys->findItems(QStringLiteral("XANQ ADMIN"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    frame->mnuShowAllKeys->trigger();
    frame->mnuShowAllCategories->trigger();
    frame->clbCategories->findItems(QStringLiteral("Scheduling"), Qt::MatchExactly).first()->setCheckState(Qt::Checked);
    frame->mnuShowAllCategories->trigger();
    server.injectFault({'R', QStringLiteral("XANQMCFG SETKEYS")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
    expectSignonDialog([this] {
        // DDR LISTER is the call that reads a list back. It is made to fail during the sign-on, so
        // that the loss strikes the read-back of the keys just sent.
        server.injectFault({'R', QStringLiteral("DDR LISTER")}, zv::testkit::Fault::dropping(Drop::CloseAfterRead));
    });
    prompts.answer(IDYES, QStringLiteral("Do you wish to reconnect"));
    expectSignonDialog();
    // Only the categories are named as not sent. The uses list comes after the keys too, but it
    // was not changed, so there is nothing in it for the user to save.
    prompts.answer(IDOK, QStringLiteral("These lists were not saved:\r\n    Security: the server did not answer, and whether it "
                                        "was saved cannot be told\r\n\r\nNot sent until that is known: the Categories list."
                                        "\r\n\r\nPress Apply again to save them."));
    server.clearLog();
    frame->btnApply->click();
    ASSERT_TRUE(signedOn());
    EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETCAT")), 0);
    EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETUSES")), 0);
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::categoriesSubfile()),
              (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging")}));
    EXPECT_EQ(checkedTexts(frame->clbCategories),
              (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging"), QStringLiteral("Scheduling")}));
    ASSERT_TRUE(frame->btnApply->isEnabled());

    server.clearLog();
    frame->btnApply->click();
    // The lost call had run, so both keys are on file. The page finds that by reading the list and
    // goes straight on to the categories; sending the keys again would be harmless to the data but
    // would show that the page had not looked.
    EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETKEYS")), 0) << "the list on file is this one";
    EXPECT_EQ(callCount(server, QStringLiteral("XANQMCFG SETCAT")), 1);
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::keysSubfile()),
              (QStringList{QStringLiteral("TAV PROVIDER"), QStringLiteral("XANQ ADMIN")}));
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::categoriesSubfile()),
              (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging"), QStringLiteral("Scheduling")}));
    EXPECT_FALSE(frame->btnApply->isEnabled());
}

// A delete whose reply is lost: the registry read again tells whether it went, and the other
// sessions' notice is sent once either way.
TEST_F(ObjectRegistryTest, ADeleteWhoseReplyIsLostIsReadBack)
{
    const struct
    {
        const char *name;
        const char *rpc;
        StepFailure how;
        const char *told;
        bool deleted;
    } rows[] = {
        {"the delete", "DDR DELETE ENTRY", StepFailure::RanReplyLost,
         "The server did not answer, but the registration of zvDate.zvDates was deleted.", true},
        {"the delete", "DDR DELETE ENTRY", StepFailure::NeverRead,
         "the registration of zvDate.zvDates is still on file: it was not deleted. You can delete it again.", false},
        {"the delete", "DDR DELETE ENTRY", StepFailure::ErrorReply, "The test refuses this call.", false},
        {"the notice", "XANNBEVT BCAST", StepFailure::RanReplyLost,
         "whether the notice of the change to the other sessions went out; it may well have. It was not sent again.", true},
        // A refusal without a word names the record, or the notice, and the call.
        {"the delete", "DDR DELETE ENTRY", StepFailure::WordlessErrorReply,
         "The server refused to delete the registration of zvDate.zvDates (DDR DELETE ENTRY, error -1) and gave no reason.",
         false},
        {"the notice", "XANNBEVT BCAST", StepFailure::WordlessErrorReply,
         "The server refused to tell the other sessions of the change (XANNBEVT BCAST, error -1) and gave no reason.", true},
    };
    startOnPage();
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.name) + ", " + failureName(row.how));
        // A row that deleted the object leaves the next one without it, so it is added again and
        // the list reloaded. The record gets whatever number the store gives; the test works by
        // identifier and does not depend on it.
        if (registry.objectIen(kDates).isEmpty()) {
            registry.addObject({{".01", kDates}, {"1", "Date service"}, {"2", "2.1"}, {"3", "zvDate.dll"}});
            frame->btnRefreshAll->click();
        }
        choose(kDates);
        // The confirmation comes before the call that fails, so its answer is queued ahead of the
        // reconnection that failNthCall adds and of the final message.
        prompts.answer(IDYES, QStringLiteral("Continuing will remove"), QStringLiteral("Confirm"));
        const bool refused = isRefusal(row.how);
        const bool deleteRefused = refused && QLatin1String(row.rpc) == QLatin1String("DDR DELETE ENTRY");
        failNthCall(server, prompts, QString::fromLatin1(row.rpc), 1, row.how, [this] { expectSignonDialog(); });
        prompts.answer(IDOK, QString::fromLatin1(row.told), refused ? QString() : kLostTitle);
        server.clearLog();
        frame->btnDelete->click();
        ASSERT_TRUE(signedOn());
        EXPECT_EQ(registry.objectIen(kDates).isEmpty(), row.deleted);
        // A delete that was cut off before it was read does not appear in the server's log, so its
        // count is 0, although the page did send it. In the other rows the count of 1 also shows
        // that it was not sent again after the reconnection.
        const bool deleteUnread = QLatin1String(row.rpc) == QLatin1String("DDR DELETE ENTRY") && row.how == StepFailure::NeverRead;
        EXPECT_EQ(callCount(server, QStringLiteral("DDR DELETE ENTRY")), deleteUnread ? 0 : 1);
        // Sent once, except after the server's own refusal: then nothing changed to tell of.
        EXPECT_EQ(callCount(server, QStringLiteral("XANNBEVT BCAST")), deleteRefused ? 0 : 1);
        EXPECT_EQ(texts(frame->lboxObjects).contains(kDates), !row.deleted);
    }
}

// A delete whose reply is lost, the user declining to reconnect and then pressing the box's
// Sign On Again: the registry is read again at once and that answer told, the notice to the
// other sessions goes out once, and the list shows what the registry holds.
TEST_F(ObjectRegistryTest, SignOnAgainFromALostDeletesBoxReadsTheRegistryBackAtOnce)
{
    const QString what = QStringLiteral("the registration of zvDate.zvDates");
    for (const Drop drop : {Drop::CloseAfterRead, Drop::CloseBeforeRead}) {
        // As in the filing test, closing after the read means that the delete took place, and
        // closing before it means that the object is still on file.
        const bool ran = drop == Drop::CloseAfterRead;
        SCOPED_TRACE(ran ? "deleted" : "never read");
        if (registry.objectIen(kDates).isEmpty())
            registry.addObject({{".01", kDates}, {"1", "Date service"}, {"2", "2.1"}, {"3", "zvDate.dll"}});
        // Each pass opens its own window, after the object has been put back if the pass before
        // deleted it.
        startOnPage();
        const zv::testkit::FakeClock clock;
        choose(kDates);
        prompts.clearShown();
        prompts.answer(IDYES, QStringLiteral("Continuing will remove"), QStringLiteral("Confirm"));
        server.injectFault({'R', QStringLiteral("DDR DELETE ENTRY")}, zv::testkit::Fault::dropping(drop));
        // The text comes from the program's own wording functions, so the test checks which
        // outcome is told and does not repeat the sentence.
        const QString told = ran ? zv::LostReplyDeleted(what) : zv::LostReplyNotDeleted(what);
        declineReconnecting(prompts,
                            QStringLiteral("cannot be told now whether ") + what
                                + QStringLiteral(" was deleted. After you sign on again, the page will show it"),
                            told, [this] { expectSignonDialog(); });
        const int auths = signon.authCount();
        server.clearLog();
        frame->btnDelete->click();
        ASSERT_TRUE(signedOn());
        EXPECT_EQ(signon.authCount(), auths + 2) << "the box's sign-on (the form's two calls), and no other";
        EXPECT_EQ(main->findChild<TfrObjectRegistry *>(), frame);
        EXPECT_EQ(prompts.messages().filter(told).size(), 1) << qPrintable(prompts.messages().join(u'|'));
        EXPECT_TRUE(prompts.messages().filter(QStringLiteral("you chose not to reconnect")).isEmpty());
        EXPECT_EQ(registry.objectIen(kDates).isEmpty(), ran);
        EXPECT_EQ(callCount(server, QStringLiteral("DDR DELETE ENTRY")), ran ? 1 : 0);
        // The notice goes out even when the delete was never read. It tells the others to look
        // again, which does no harm when nothing has changed, while a missing notice would leave
        // them with an object that is gone.
        EXPECT_EQ(callCount(server, QStringLiteral("XANNBEVT BCAST")), 1);
        EXPECT_EQ(texts(frame->lboxObjects).contains(kDates), !ran);
        main->close();
    }
}

TEST_F(ObjectRegistryTest, CopyTakesTheLocalVersionSourceAndClassId)
{
    const QString library = writeFile(QStringLiteral("lib/zvdate.dll"), "ZVFILEVERSION=2.2.0.1\n");
    const QUuid clsid = QUuid::createUuid();
    zv::com::SettingsRegistrationStore().write({clsid, kDates, QString(), library});
    startOnPage();
    choose(kDates);
    // The source is emptied first, so that the file name found after the copy must come from the
    // local library and not from the server's record, which differs only in its capitals.
    frame->edtSource->setText(QString());
    frame->btnCopy->click();
    EXPECT_EQ(frame->edtVersion->text(), QStringLiteral("2.2.0.1"));
    // Only the file name is taken over, without the folder of this machine, because the source is
    // looked up under the registry's source path wherever it is retrieved.
    EXPECT_EQ(frame->edtSource->text(), QStringLiteral("zvdate.dll"));
    EXPECT_EQ(frame->edtCLSID->text(), clsid.toString(QUuid::WithBraces).toUpper());
    EXPECT_TRUE(frame->btnApply->isEnabled());
    frame->btnApply->click();
    EXPECT_EQ(registry.value(kDates, QStringLiteral("2")), QStringLiteral("2.2.0.1"));
    EXPECT_EQ(registry.value(kDates, QStringLiteral(".5")), clsid.toString(QUuid::WithBraces).toUpper());
}

TEST_F(ObjectRegistryTest, ProgIdsTakeLettersDigitsDotsColonsAndUnderscores)
{
    startOnPage();
    const struct
    {
        const char *text;
        bool valid;
    } rows[] = {{"zvDate.zvDates", true}, {"FILE:zvdate.dll", true}, {"A_1:2", true},
                {"zv-Date", false},       {"zv Date", false},         {"", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        // The second argument keeps the check quiet: the refused rows raise no message here. With
        // false, further down, the reason is shown in a box.
        EXPECT_EQ(frame->ValidProgID(QString::fromLatin1(row.text), true), row.valid);
    }
    prompts.answer(IDOK, QStringLiteral("Invalid character in programmatic identifier."));
    EXPECT_FALSE(frame->RegisterNewObject(QStringLiteral("zv-Date")));
    // Nothing at all is no wrong character: it is missing.
    prompts.answer(IDOK, QStringLiteral("A programmatic identifier is required."));
    EXPECT_FALSE(frame->ValidProgID(QString(), false));
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kDates, kPhoto}));
    // A FILE: identifier names its local file directly.
    ASSERT_TRUE(frame->RegisterNewObject(QStringLiteral("FILE:zvdate.dll")));
    // The part after "FILE:" is taken as the local file, so no class registration is needed for
    // the field to be filled.
    EXPECT_EQ(frame->edtLocalSource->text(), QStringLiteral("zvdate.dll"));
}

TEST_F(ObjectRegistryTest, ExportAndImportCarryARegistrationBetweenServers)
{
    startOnPage();
    choose(kPhoto);
    const QString file = folder.filePath(QStringLiteral("photo.zor"));
    prompts.onFile({file});
    main->mnuFileExport->trigger();
    EXPECT_EQ(prompts.shown().last().caption, QStringLiteral("Export Object Registration"));
    EXPECT_EQ(prompts.shown().last().text, QStringLiteral("zvPatPhoto.zor"));
    const ObjectRegistration exported = ObjectRegistration::read(file);
    EXPECT_EQ(exported, frame->CurrentRegistration());
    EXPECT_EQ(exported.categories, (QStringList{QStringLiteral("Clinical"), QStringLiteral("Imaging")}));

    // The other server knows nothing of the object; importing it files everything at Apply.
    fileMan.withStore([&](zv::testkit::FileManStore &store) { store.removeRecord(QStringLiteral("19930.2"), photoIen + u','); });
    // With the record gone from the server, the list has to be read again before the import;
    // otherwise the page would still hold the old object and the import would meet it.
    frame->RefreshAllClicked();
    prompts.onFile({file});
    main->mnuFileImport->trigger();
    EXPECT_EQ(frame->SelectedProgID(), kPhoto);
    EXPECT_TRUE(frame->btnApply->isEnabled());
    EXPECT_EQ(frame->pgSettings->currentWidget(), frame->memGeneralInfo);
    frame->btnApply->click();
    ASSERT_FALSE(registry.objectIen(kPhoto).isEmpty());
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("1")), QStringLiteral("Patient photo"));
    EXPECT_EQ(registry.value(kPhoto, QStringLiteral("12")), QStringLiteral("1"));
    EXPECT_EQ(registry.text(kPhoto, QStringLiteral("8")), (QStringList{QStringLiteral("ShowBorder=BOOL"), QStringLiteral("Caption=TEXT")}));
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::categoriesSubfile()), exported.categories);
    // The uses list can be saved because the date object is still on this server; a list naming an
    // object it does not know would be refused.
    EXPECT_EQ(registry.list(kPhoto, ObjectRegistryModule::usesSubfile()), QStringList{kDates});
    // Going to another object and back makes the page read the record from the server, so the
    // comparison is with what was stored and not with what the import left on the page.
    choose(kDates);
    choose(kPhoto);
    EXPECT_EQ(frame->CurrentRegistration(), exported);
}

TEST_F(ObjectRegistryTest, ADroppedFileIsImportedAsOneChosenFromTheMenu)
{
    startOnPage();
    ObjectRegistration r;
    r.progId = QStringLiteral("zvDropped.Object");
    r.name = QStringLiteral("Dropped");
    r.version = QStringLiteral("1.0");
    r.source = QStringLiteral("dropped.dll");
    r.categories = {QStringLiteral("Imaging")};
    const QString file = folder.filePath(QStringLiteral("dropped.zor"));
    r.write(file);
    // The drop goes to the viewport, the child widget in which a Qt item view receives its drops.
    // The import may run after the drop event has returned, so the test waits for the new
    // selection.
    dropFiles(frame->lboxObjects->viewport(), {file});
    ASSERT_TRUE(zv::testkit::waitFor([&] { return frame->SelectedProgID() == r.progId; }));
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Dropped"));
    EXPECT_EQ(checkedTexts(frame->clbCategories), QStringList{QStringLiteral("Imaging")});
    frame->btnApply->click();
    EXPECT_EQ(registry.list(r.progId, ObjectRegistryModule::categoriesSubfile()), QStringList{QStringLiteral("Imaging")});
}

TEST_F(ObjectRegistryTest, AFileWithoutAProgIdIsNoRegistrationFile)
{
    startOnPage();
    // The section is right and a name is present, so the missing identifier alone is what makes
    // the file no registration. The second file has an identifier, but one with a hyphen, and gets
    // the other message.
    const QString file = writeFile(QStringLiteral("bad.zor"), "[ZOVANTI OBJECT REGISTRATION]\nNAME=x\n");
    prompts.answer(IDOK, QStringLiteral("This does not appear to be a valid Object Registration file."));
    // The import is called directly here, and guard stands in for what surrounds it when it starts
    // from the menu, so that the refusal ends in a message box.
    zv::ui::guard([&] { frame->ImportObject(file); });
    const QString invalid = writeFile(QStringLiteral("invalid.zor"), "[ZOVANTI OBJECT REGISTRATION]\nPROGID=bad-id\n");
    prompts.answer(IDOK, QStringLiteral("Invalid character in programmatic identifier."));
    zv::ui::guard([&] { frame->ImportObject(invalid); });
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kDates, kPhoto}));
}

TEST_F(ObjectRegistryTest, RetrieveRefusesFileNamesThatLeaveTheTargetFolder)
{
    startOnPage();
    choose(kPhoto);
    shared->WriteTargetFolder(folder.filePath(QStringLiteral("target")));
    QDir().mkpath(folder.filePath(QStringLiteral("target")));
    // The three lines leave the folder upwards, into a subfolder and by a drive letter with
    // backslashes. They also carry different endings (flags, none, a version with flags), so the
    // file name has to be cut out of the line before it is judged.
    for (const char *line : {"../evil.dll -r", "sub/evil.dll", "C:\\evil.dll;1.0 -e"}) {
        SCOPED_TRACE(line);
        frame->memRequired->setPlainText(QString::fromLatin1(line));
        // No answer to the retrieve question is queued: the refusal comes before the page asks or
        // copies anything.
        prompts.answer(IDOK, QStringLiteral("cannot be retrieved: a file name may not hold a folder"));
        frame->btnRetrieve->click();
    }
    EXPECT_TRUE(QDir(folder.filePath(QStringLiteral("target"))).entryList(QDir::Files).isEmpty());
}

TEST_F(ObjectRegistryTest, RetrieveAsksOnceListingFilesFlagsAndSourceBeforeCopying)
{
    startOnPage();
    choose(kPhoto);
    const QString target = folder.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    shared->WriteTargetFolder(target);
    // The object's own file is plain text, so it can be copied but not registered. That makes the
    // retrieve stop at its last step, after both required files have arrived.
    writeFile(QStringLiteral("repository/zvPatPhoto.ocx"), "not a component library");
    writeFile(QStringLiteral("repository/zvCommon20.dll"), "shared code");
    frame->memRequired->setPlainText(QStringLiteral("zvCommon20.dll;2.1 -n\nzvPhoto.res"));

    writeFile(QStringLiteral("repository/zvPhoto.res"), "resources");
    // Listed as they are retrieved: the required files, then the object's own file.
    prompts.answer(IDNO, QStringLiteral("zvCommon20.dll    (flags: n)\r\n    zvPhoto.res\r\n    zvPatPhoto.ocx    (flags: r)"),
                   QStringLiteral("Retrieve"));
    // Answered with No, so this first click checks the wording and that the target folder stays
    // empty. The list shows the edited required lines, with the flag of each, and not the one line
    // stored on the server.
    frame->btnRetrieve->click();
    EXPECT_TRUE(prompts.messages().last().startsWith(QStringLiteral("Retrieve from ") + folder.filePath(QStringLiteral("repository"))
                                                     + QStringLiteral(" into ") + target + u':'));
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());

    // The required files come first; the object's own file is no component, so it is not
    // registered and never takes a place in the target folder.
    prompts.answer(IDYES, QStringLiteral("Do you wish to continue?"), QStringLiteral("Retrieve"));
    prompts.answer(IDOK, QStringLiteral("Retrieve stopped at registering zvPatPhoto.ocx.\r\n\r\nFile cannot be registered: ")
                             + QDir(target).filePath(QStringLiteral("zvPatPhoto.ocx")));
    prompts.answer(IDYES, QStringLiteral("uncommitted changes")); // the edited required files
    frame->btnRetrieve->click();
    // The last message is the question about the edited lines, which is raised when the page
    // reloads the object; the box on the stop is the one before it.
    EXPECT_TRUE(prompts.messages().at(prompts.messages().size() - 2).endsWith(
        QStringLiteral("Retrieved before the stop: zvCommon20.dll and zvPhoto.res.")))
        << prompts.messages().join(u'|').toStdString();
    // Hidden files are listed too, so a half-copied file left under a temporary name would be
    // found.
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden),
              (QStringList{QStringLiteral("zvCommon20.dll"), QStringLiteral("zvPhoto.res")}));
}

// A file whose stamped version is not the one the registry lists is worth a line; one that
// matches, or carries no version, is not.
TEST_F(ObjectRegistryTest, RetrieveSaysWhichFilesCarryAnotherVersionThanTheRegistry)
{
    const QString progId = QStringLiteral("zvComTest.Greeter");
    QFile library(QStringLiteral(ZV_COM_TEST_LIBRARY));
    ASSERT_TRUE(library.open(QIODevice::ReadOnly));
    const QByteArray bytes = library.readAll();
    // The library's own stamp is read from its bytes, because its version is fixed by the build
    // and not by this test. Without a stamp the line about it could not be expected, hence the
    // assertion.
    const std::optional<zv::TVersion> stamp = zv::FindVersionStamp(bytes);
    ASSERT_TRUE(stamp.has_value());
    registry.addObject({{".01", progId},
                        {"1", "Greeter"},
                        {"2", "9.9.0.1"},
                        {"3", "zvComTest.so"},
                        {"10", "older.txt;2.1.0.12 -n\nsame.txt;3.0\nplain.txt;1.0"}});
    writeFile(QStringLiteral("repository/zvComTest.so"), bytes);
    writeFile(QStringLiteral("repository/older.txt"), "ZVFILEVERSION=2.0.0.1\n");
    writeFile(QStringLiteral("repository/same.txt"), "ZVFILEVERSION=3.0.0.0\n");
    writeFile(QStringLiteral("repository/plain.txt"), "no version here");
    const QString target = folder.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    startOnPage();
    shared->WriteTargetFolder(target);
    choose(progId);
    prompts.answer(IDYES, QStringLiteral("Do you wish to continue?"), QStringLiteral("Retrieve"));
    const QString told = QStringLiteral("Retrieved into ") + target
                         + QStringLiteral(", with a version other than the registry's:\r\n    older.txt is version 2.0.0.1; the "
                                          "registry lists 2.1.0.12.\r\n    zvComTest.so is version ")
                         + zv::VersionToStr(*stamp) + QStringLiteral("; the registry lists 9.9.0.1.");
    prompts.answer(IDOK, told, QStringLiteral("Retrieve"));
    frame->btnRetrieve->click();
    ASSERT_FALSE(prompts.messages().isEmpty());
    // The queued answer matches a part of the message; this comparison takes the whole of it, so
    // an extra line for same.txt or plain.txt would fail the test.
    EXPECT_EQ(prompts.messages().last(), told);
    EXPECT_EQ(QDir(target).entryList(QDir::Files).size(), 4);
}

// A source path that cannot be reached costs nothing that was installed: the file in the
// target folder stays, and the message says why the new one did not come.
TEST_F(ObjectRegistryTest, RetrieveFromAnUnreachableSourceKeepsTheInstalledFile)
{
    site.setValue(kDefaultSource, QStringLiteral("SYS"), folder.filePath(QStringLiteral("nowhere")));
    const QString target = folder.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    // An installed file stands in the target folder beforehand. Removed before the new one had
    // arrived, it would be lost, since the source folder does not exist.
    writeFile(QStringLiteral("target/zvDate.dll"), "installed");
    startOnPage();
    shared->WriteTargetFolder(target);
    choose(kDates);
    prompts.answer(IDYES, QStringLiteral("Do you wish to continue?"), QStringLiteral("Retrieve"));
    prompts.answer(IDOK, QStringLiteral("File not found: ") + folder.filePath(QStringLiteral("nowhere/zvDate.dll")));
    frame->btnRetrieve->click();
    EXPECT_TRUE(prompts.messages().last().endsWith(QStringLiteral("The installed file ") + QDir(target).filePath(QStringLiteral("zvDate.dll"))
                                                   + QStringLiteral(" was kept as it was.")))
        << prompts.messages().last().toStdString();
    EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden), QStringList{QStringLiteral("zvDate.dll")});
    QFile kept(QDir(target).filePath(QStringLiteral("zvDate.dll")));
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), QByteArray("installed"));
}

TEST_F(ObjectRegistryTest, RetrieveRegistersTheObjectAndUnregisterRemovesIt)
{
    const QString progId = QStringLiteral("zvComTest.Greeter");
    registry.addObject({{".01", progId}, {"1", "Greeter"}, {"2", "1.0"}, {"3", "zvComTest.so"}, {"10", "greeting.txt -n"}});
    QDir().mkpath(folder.filePath(QStringLiteral("repository")));
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_COM_TEST_LIBRARY), folder.filePath(QStringLiteral("repository/zvComTest.so"))));
    writeFile(QStringLiteral("repository/greeting.txt"), "hello");
    const QString target = folder.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    startOnPage();
    shared->WriteTargetFolder(target);
    choose(progId);
    EXPECT_TRUE(frame->edtLocalSource->text().isEmpty());

    // The question adds the flag r to the object's own file, which the record does not state,
    // because that file is to be registered; the required text file keeps the n from its line.
    prompts.answer(IDYES, QStringLiteral("greeting.txt    (flags: n)\r\n    zvComTest.so    (flags: r)"));
    // The library carries its own version, not the registry's 1.0: that is said.
    prompts.answer(IDOK, QStringLiteral("; the registry lists 1.0."), QStringLiteral("Retrieve"));
    frame->btnRetrieve->click();
    EXPECT_TRUE(QFile::exists(QDir(target).filePath(QStringLiteral("greeting.txt"))));
    // The file name alone is compared, and the version is only required to be there: the path is
    // the target's and the number is the library's own.
    EXPECT_EQ(QFileInfo(frame->edtLocalSource->text()).fileName(), QStringLiteral("zvComTest.so"));
    EXPECT_FALSE(frame->edtLocalVersion->text().isEmpty());
    EXPECT_TRUE(zv::com::SettingsRegistrationStore().clsidFromProgId(progId).has_value());

    // Unregistering takes the class out of the local registry, and the page follows at once: the
    // local source, filled by the retrieve, is empty again.
    frame->btnUnregister->click();
    EXPECT_FALSE(zv::com::SettingsRegistrationStore().clsidFromProgId(progId).has_value());
    EXPECT_TRUE(frame->edtLocalSource->text().isEmpty());
}

// New before old, through the page: the installed component and its registration stand when
// its new version cannot be registered, and the box says at which step the retrieve stopped
// and what it left. The required files come first, so a new version that needs a new library
// listed there registers once that library lies beside it.
TEST_F(ObjectRegistryTest, RetrieveKeepsTheInstalledComponentWhenTheNewOneCannotBeRegistered)
{
    // Once loaded, the library would be found by its name alone: only the last row loads it.
    ASSERT_EQ(dlopen("libzvComTestNeeded.so", RTLD_NOW | RTLD_NOLOAD), nullptr);
    const QString target = folder.filePath(QStringLiteral("target"));
    const QString installed = QDir(target).filePath(QStringLiteral("zvComTest.so"));
    const QString needed = QStringLiteral("libzvComTestNeeded.so");
    const auto bytesOf = [](const QString &file) {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    };
    // Both versions are kept as bytes, so that what stands in the target folder after a retrieve
    // can be told exactly: version 1 if it was kept, version 2 if it was replaced.
    const QByteArray version1 = bytesOf(QStringLiteral(ZV_COM_TEST_LIBRARY));
    const QByteArray version2 = bytesOf(QStringLiteral(ZV_COM_NEEDS_LIBRARY));
    const auto registeredFile = [](const char *progId) { return zv::GetLocalFileName(QString::fromLatin1(progId), false); };
    // Three registry objects: the component with its new library listed, the same without it,
    // and one whose own file needs the component, a required file it unregisters first ("u").
    registry.addObject({{".01", "zvComTest.Listed"}, {"1", "Greeter"}, {"3", "zvComTest.so"}, {"10", "libzvComTestNeeded.so"}});
    registry.addObject({{".01", "zvComTest.Unlisted"}, {"1", "Greeter"}, {"3", "zvComTest.so"}});
    registry.addObject({{".01", "zvComTest.Host"}, {"1", "Greeter host"}, {"3", "zvHost.so"}, {"10", "zvComTest.so -ru"}});
    // The host's own file is version 1 and would register without trouble, so this row can stop
    // only at the required component, which is the new version under the flags r and u.
    writeFile(QStringLiteral("repository/zvComTest.so"), version2);
    writeFile(QStringLiteral("repository/zvHost.so"), version1);
    // The order of the rows matters. The last one succeeds and loads the needed library into this
    // process, where it would be found by name from then on; a row that expects the registration
    // to fail has to come before it.
    const struct
    {
        const char *name;
        const char *progId;
        bool libraryInRepository;
        const char *told;     // the start of the box; empty when the retrieve goes through
        const char *leftOver; // the end of the box
        bool updated;         // the target holds version 2, registered
    } rows[] = {
        {"the new library is listed but missing", "zvComTest.Listed", false,
         "Retrieve stopped at fetching the required file libzvComTestNeeded.so.\r\n\r\nFile not found: ",
         "Not retrieved: zvComTest.so; what is installed of them stands as it was.", false},
        {"the new library is not listed", "zvComTest.Unlisted", true,
         "Retrieve stopped at registering zvComTest.so.\r\n\r\nFile cannot be registered: ",
         "was kept as it was, with its registration.", false},
        {"a required component that unregisters first", "zvComTest.Host", true,
         "Retrieve stopped at registering the required file zvComTest.so.\r\n\r\nFile cannot be registered: ",
         "Not retrieved: zvHost.so; what is installed of them stands as it was.", false},
        {"the new library is listed and fetched first", "zvComTest.Listed", true, "", "", true},
    };
    startOnPage();
    shared->WriteTargetFolder(target);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Version 1 installed in the target folder and registered.
        QDir(target).removeRecursively();
        writeFile(QStringLiteral("target/zvComTest.so"), version1);
        ASSERT_TRUE(zv::RegisterCOMObject(installed, false));
        // The needed library is taken out of the repository and put back only where the row asks
        // for it, so a row does not inherit the file of the one before.
        QFile::remove(folder.filePath(QStringLiteral("repository/") + needed));
        if (row.libraryInRepository)
            ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_COM_NEEDED_LIBRARY), folder.filePath(QStringLiteral("repository/") + needed)));
        choose(QString::fromLatin1(row.progId));
        prompts.answer(IDYES, QStringLiteral("Do you wish to continue?"), QStringLiteral("Retrieve"));
        if (*row.told)
            prompts.answer(IDOK, QString::fromLatin1(row.told));
        prompts.clearShown();
        frame->btnRetrieve->click();
        if (*row.told) {
            // One question and one box. The box must not show the temporary name under which a new
            // file waits for its registration, since the user knows the file by its proper name.
            ASSERT_EQ(prompts.messages().size(), 2) << prompts.messages().join(u'|').toStdString();
            const QString told = prompts.messages().at(1);
            EXPECT_TRUE(told.endsWith(QString::fromLatin1(row.leftOver))) << told.toStdString();
            EXPECT_FALSE(told.contains(QStringLiteral("-new-"))) << told.toStdString();
        }
        EXPECT_EQ(bytesOf(installed), row.updated ? version2 : version1);
        EXPECT_EQ(registeredFile("zvComTest.Greeter"), installed);
        // This class is served by version 2 alone, so its registration shows whether the new file
        // was registered, independently of the bytes on disk.
        EXPECT_EQ(registeredFile("zvComTest.Needs"), row.updated ? installed : QString());
        // The installed class the new file does not serve stays registered: no "u" took it.
        EXPECT_EQ(registeredFile("zvComTest.Counter"), installed);
        EXPECT_EQ(QDir(target).entryList(QDir::Files | QDir::Hidden),
                  (row.updated ? QStringList{needed, QStringLiteral("zvComTest.so")} : QStringList{QStringLiteral("zvComTest.so")}))
            << "nothing is left beside the installed file";
        // Takes the registration away while the file is still there, so that the next row starts
        // with an empty target and installs version 1 afresh.
        zv::RegisterCOMObject(installed, true);
    }
}

TEST_F(ObjectRegistryTest, RetrieveFromASourceThatIsNotTrustedIsRefusedNamingTheSetting)
{
    // The default source path is a plain http location, which the path alone does not make
    // trusted. Nothing is asked and nothing is fetched.
    QTcpServer probe;
    // Port 0 lets the system choose a free port. The listener answers nothing; it is there to
    // notice whether the page tries to connect at all.
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost, 0));
    const QString location = QStringLiteral("http://127.0.0.1:%1/objects").arg(probe.serverPort());
    site.setValue(kDefaultSource, QStringLiteral("SYS"), location);
    const QString target = folder.filePath(QStringLiteral("target"));
    QDir().mkpath(target);
    startOnPage();
    shared->WriteTargetFolder(target);
    choose(kPhoto);
    prompts.answer(IDOK, QStringLiteral("Settings\\TrustedSources in zvBroker.ini"));
    frame->btnRetrieve->click();
    ASSERT_FALSE(prompts.messages().isEmpty());
    const QString refusal = prompts.messages().last();
    // The first file it would register: the required zvCommon20.dll, retrieved before the object's own.
    EXPECT_TRUE(refusal.startsWith(QDir(target).filePath(QStringLiteral("zvCommon20.dll")) + QStringLiteral(" is not registered or run: ")))
        << refusal.toStdString();
    EXPECT_TRUE(refusal.contains(location + QStringLiteral("/zvCommon20.dll")));
    EXPECT_EQ(prompts.messages().size(), 1) << "the retrieve question is not asked";
    // With a wait of 0 this only looks whether a connection is already pending. It is enough here,
    // because the click has returned and the refusal has been shown.
    EXPECT_FALSE(probe.waitForNewConnection(0));
    EXPECT_TRUE(QDir(target).entryList(QDir::Files).isEmpty());

    // Listed in the setting, the location is trusted from the next reading of the path on:
    // the retrieve asks its one question (declined here, so nothing is fetched).
    zv::WriteSetting(zv::ssSettings, QStringLiteral("TrustedSources"), location);
    // The setting is looked at when the source path is read, so without this refresh the page
    // would still work with the earlier verdict.
    frame->btnRefreshAll->click();
    prompts.answer(IDNO, QStringLiteral("Retrieve from ") + location + QStringLiteral(" into "), QStringLiteral("Retrieve"));
    frame->btnRetrieve->click();
    // The setting is removed before the last check, so that it does not stay behind for other
    // tests.
    zv::DeleteSetting(zv::ssSettings, QStringLiteral("TrustedSources"));
    EXPECT_FALSE(probe.waitForNewConnection(0));
}

TEST_F(ObjectRegistryTest, TheFilterTimerWaitsWhileAnotherCallIsUnderWay)
{
    startOnPage();
    choose(kDates);
    frame->SetFilterNode(TfrObjectRegistry::fnFramework, true);
    ASSERT_TRUE(frame->FilterTimer()->isActive());
    // Starts at -1 so that a hook that never ran is not mistaken for a question during which no
    // request was sent.
    int requestsDuringQuestion = -1;
    // The hook moves the clock while the delete question is open, well past the time at which the
    // filter falls due. A reload at that moment would send calls and rebuild the list underneath
    // the delete that is waiting for its answer.
    HookedPrompts hooked(prompts, [&] {
        const int before = server.requestCount();
        clock.advance(5000); // the timer falls due while the question is open
        requestsDuringQuestion = server.requestCount() - before;
    });
    prompts.answer(IDNO, QStringLiteral("Continuing will remove"));
    frame->btnDelete->click();
    EXPECT_EQ(requestsDuringQuestion, 0);
    // The timer was due but is still active: the reload is put off and not dropped. Once the
    // question is closed, another second brings the four objects into the list.
    EXPECT_TRUE(frame->FilterTimer()->isActive());
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kDates, kPhoto}));
    clock.advance(1000);
    EXPECT_EQ(texts(frame->lboxObjects), (QStringList{kFrame, kLower, kDates, kPhoto}));
}

TEST_F(ObjectRegistryTest, PropertyNamesAreFilteredAndEnterMovesOn)
{
    startOnPage();
    choose(kDates);
    frame->pgSettings->setCurrentWidget(frame->vlProperties->parentWidget());
    ASSERT_EQ(frame->vlProperties->rowCount(), 1); // an empty row to start typing in
    frame->vlProperties->setCurrentCell(0, 0);
    // An item widget can edit only a cell that holds an item, and a fresh empty row may have none.
    // In that case the inner function puts one there and returns it.
    frame->vlProperties->editItem(frame->vlProperties->item(0, 0) ? frame->vlProperties->item(0, 0) : [&] {
        frame->vlProperties->setItem(0, 0, new QTableWidgetItem);
        return frame->vlProperties->item(0, 0);
    }());
    auto *editor = frame->vlProperties->findChild<QLineEdit *>(QStringLiteral("edtProperty"));
    ASSERT_TRUE(editor);
    // The blank, the caret, the equals sign and the line end are dropped as they are inserted, and
    // the X after them is kept. A property is saved as "name=type", so an equals sign within the
    // name would move the point at which it is split.
    editor->insert(QStringLiteral("Show Border^=\r\nX"));
    EXPECT_EQ(editor->text(), QStringLiteral("ShowBorderX"));
    QTest::keyClick(editor, Qt::Key_Return);
    // The step to the second column may come after the key event, when the editor has closed, so
    // the test waits for it.
    EXPECT_TRUE(zv::testkit::waitFor([&] { return frame->vlProperties->currentColumn() == 1; }));
    frame->vlProperties->setItem(0, 1, new QTableWidgetItem(QStringLiteral("BOOL")));
    // Return in the last column of the last row adds a row and goes to its first column, but only
    // because this row is filled. In the empty row reached next the same key adds nothing.
    QTest::keyClick(frame->vlProperties, Qt::Key_Return);
    EXPECT_EQ(frame->vlProperties->rowCount(), 2);
    EXPECT_EQ(frame->vlProperties->currentRow(), 1);
    EXPECT_EQ(frame->vlProperties->currentColumn(), 0);
    // The empty last row stays where it is.
    frame->vlProperties->setCurrentCell(1, 1);
    QTest::keyClick(frame->vlProperties, Qt::Key_Return);
    EXPECT_EQ(frame->vlProperties->rowCount(), 2);
    // The empty row at the end is for typing only and does not reach the registration.
    EXPECT_EQ(frame->CurrentRegistration().propSave, QStringList{QStringLiteral("ShowBorderX=BOOL")});
}

TEST_F(ObjectRegistryTest, PrintPutsTheShownInformationOnTitledPages)
{
    startOnPage();
    choose(kPhoto);
    // Enough lines for several pages of either memo.
    QStringList general;
    QStringList technical;
    // Numbered lines make the final comparison sharp: a line lost, repeated or out of order at a
    // page break shows at once.
    for (int i = 1; i <= 400; ++i) {
        general << QStringLiteral("General %1").arg(i);
        technical << QStringLiteral("Technical %1").arg(i);
    }
    frame->memGeneralInfo->setPlainText(general.join(u'\n'));
    frame->memTechnicalInfo->setPlainText(technical.join(u'\n'));
    const struct
    {
        const char *name;
        QWidget *tab;
        const QStringList *lines;
    } rows[] = {{"General Info", frame->memGeneralInfo, &general}, {"Technical Info", frame->memTechnicalInfo, &technical}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // A new printer for each text, so its pages start empty. It is a local object, so the
        // shared pointer is cleared again as soon as the click has returned.
        TextPrinter printer(folder.filePath(QStringLiteral("print.pdf")));
        zv::zvPrinter::setCurrentPrinter(&printer);
        frame->pgSettings->setCurrentWidget(row.tab);
        prompts.onPrint(zv::ui::PrintRange::All);
        frame->btnPrint->click();
        zv::zvPrinter::setCurrentPrinter(nullptr);
        EXPECT_EQ(prompts.shown().last().kind, QStringLiteral("print"));
        EXPECT_EQ(prompts.shown().last().caption, kPhoto);
        EXPECT_EQ(prompts.shown().last().flags, 0u);
        EXPECT_EQ(printer.title(), kPhoto);

        // Each page: the title centred above a rule, then the memo's lines in order, down
        // to the bottom of the page and on from the next one.
        const auto &pages = printer.pages();
        // At least three pages are needed: the first, a middle one and the last, which alone may
        // be shorter than the others.
        ASSERT_GT(pages.size(), 2);
        QStringList printed;
        for (qsizetype p = 0; p < pages.size(); ++p) {
            SCOPED_TRACE(p);
            ASSERT_FALSE(pages[p].isEmpty());
            EXPECT_EQ(pages[p].first().text, kPhoto);
            // A rough test for centring: a title set at the left margin would start well before a
            // quarter of the page width, while this short one, centred, starts beyond it.
            EXPECT_GT(pages[p].first().at.x(), printer.width() / 4);
            EXPECT_EQ(printer.rules().value(p), 1);
            // The title is entry 0, so the memo's lines start at 1. Each must lie lower than the
            // one before, beginning below the title, and above the page's bottom edge; together
            // they share one left edge.
            qreal last = pages[p].first().at.y();
            for (qsizetype i = 1; i < pages[p].size(); ++i) {
                EXPECT_GT(pages[p][i].at.y(), last);
                EXPECT_LT(pages[p][i].at.y(), printer.height());
                EXPECT_EQ(pages[p][i].at.x(), pages[p][1].at.x());
                last = pages[p][i].at.y();
                printed << pages[p][i].text;
            }
            // A page is full before the next begins.
            if (p + 1 < pages.size())
                EXPECT_EQ(pages[p].size(), pages[0].size());
        }
        EXPECT_EQ(printed, *row.lines);
    }

    // Cancelled: nothing is printed. Other tabs offer no printing.
    TextPrinter printer(folder.filePath(QStringLiteral("print.pdf")));
    zv::zvPrinter::setCurrentPrinter(&printer);
    prompts.onPrint(zv::ui::PrintRange::Cancelled);
    frame->btnPrint->click();
    zv::zvPrinter::setCurrentPrinter(nullptr);
    // A job with no text would still have one empty page, made when painting begins. No page at
    // all means that painting was never begun.
    EXPECT_TRUE(printer.pages().isEmpty());
    frame->pgSettings->setCurrentWidget(frame->memRequired);
    EXPECT_FALSE(frame->btnPrint->isEnabled());
}

TEST_F(ObjectRegistryTest, ExportIsOfferedOnlyWithAnObjectSelected)
{
    startOnPage();
    QMenu *file = main->menuBar()->findChild<QMenu *>(QStringLiteral("mnuFile"));
    // The signal is sent by hand in place of opening the menu; the export entry is switched at
    // that moment, so without it the entry would keep its earlier state.
    Q_EMIT file->aboutToShow();
    EXPECT_FALSE(main->mnuFileExport->isEnabled());
    choose(kDates);
    Q_EMIT file->aboutToShow();
    EXPECT_TRUE(main->mnuFileExport->isEnabled());
}

TEST_F(ObjectRegistryTest, AFailingServerCallIsReportedAndThePageStaysUsable)
{
    startOnPage();
    choose(kPhoto);
    // Replaces one of the calls that Refresh All needs with an error. The message shows the
    // server's words, and the page keeps the list it had, still counted as two objects.
    server.setHandler(QStringLiteral("DDR FIND1"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::error(1, QStringLiteral("The finder is out of order."));
    });
    prompts.answer(IDOK, QStringLiteral("The finder is out of order."));
    frame->btnRefreshAll->click();
    EXPECT_TRUE(frame->lboxObjects->isVisibleTo(frame));
    EXPECT_EQ(frame->lblObjects->text(), QStringLiteral("Objects (2):"));
    EXPECT_FALSE(frame->btnApply->isEnabled());
    server.removeHandler(QStringLiteral("DDR FIND1"));
    // Removing the handler takes the call away altogether, so the ordinary FileMan answers are
    // installed again before the page is used once more.
    fileMan.install(server);
    choose(kDates);
    EXPECT_EQ(frame->edtName->text(), QStringLiteral("Date service"));
}

TEST_F(ObjectRegistryTest, ALogoutEmptiesThePage)
{
    startOnPage();
    choose(kPhoto);
    // Reset is called directly, with the session still open, so the test covers what the page
    // itself clears: its loaded state, the list, the details and the chosen tab.
    frame->Reset();
    EXPECT_FALSE(frame->isLoaded());
    EXPECT_EQ(frame->lboxObjects->count(), 0);
    EXPECT_EQ(frame->pnlRight->currentWidget(), frame->lblSelect);
    EXPECT_EQ(frame->pgSettings->currentIndex(), 0);
}

} // namespace
} // namespace zvManager::test
