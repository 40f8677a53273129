/*
 * Checks how a site hosts a control from placing its window to letting it go. A control is either
 * attached directly or created by its ProgID through the class registry; the site then passes on
 * show and terminate once, and terminates the control itself if it ends first. The control's
 * window leaves its parent at once but is freed later from the event loop. The recording control
 * counts the calls, and weak references tell when window and object are gone.
 */
#include "platform/com/ClassFactory.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/OleControl.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Doors.h"
#include "platform/ui/Prompts.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"

#include <QLabel>
#include <QTimer>
#include <QPointer>
#include <QUuid>
#include <QWidget>

#include <gtest/gtest.h>

using zv::com::ClassRegistry;
using zv::com::IOleControl;
using zv::com::OleControlSite;

namespace {

// Records what the host told it, as a control's Show and Terminate handlers would.
class RecordingControl : public IOleControl
{
public:
    QWidget *controlWidget(QWidget *parent) override
    {
        // The window is made once and handed out again on later calls. The QPointer turns null
        // when the window is deleted, so it never dangles.
        if (!m_widget)
            m_widget = new QLabel(QStringLiteral("control"), parent);
        return m_widget;
    }
    void controlShow() override { ++shows; }
    void controlTerminate() override { ++terminates; }

    int shows = 0;
    int terminates = 0;
    QPointer<QWidget> m_widget;
};

// Two tests register a class under this name, so each revokes its own before it ends.
const QString progId = QStringLiteral("zvTest.RecordingControl");

} // namespace

TEST(OleControlSite, PlacesShowsOnceAndTerminatesOnce)
{
    auto control = std::make_shared<RecordingControl>();
    QWidget parent;
    QPointer<QWidget> window;
    {
        OleControlSite site;
        window = site.attach(control, &parent);
        ASSERT_TRUE(window);
        EXPECT_EQ(window->parentWidget(), &parent);
        EXPECT_EQ(site.control()->controlWidget(&parent), window.data()) << "asked again, the same window";
        site.show();
        site.show();
        EXPECT_EQ(control->shows, 1);
        site.terminate();
        EXPECT_EQ(control->terminates, 1);
        // The pointer must still be set here, as no events have run since terminate; the wait
        // below lets the deletion happen.
        ASSERT_TRUE(window) << "freed only when the event loop turns";
        EXPECT_FALSE(window->parentWidget()) << "the window leaves the host's form at once";
        EXPECT_FALSE(site.control());
        EXPECT_TRUE(zv::testkit::waitFor([&] { return window.isNull(); })) << "the window goes with the control";
    }
    EXPECT_EQ(control->terminates, 1) << "the site's end does not terminate twice";
}

TEST(OleControlSite, CreatesByProgIdAndTerminatesWhenTheSiteGoes)
{
    const QUuid clsid = QUuid::createUuid();
    std::shared_ptr<RecordingControl> made;
    // The factory keeps a reference to the local variable made, so the class has to be revoked
    // before this test returns.
    ClassRegistry::instance().registerClass(clsid, progId,
        std::make_shared<zv::com::FunctionClassFactory>([&made] {
            made = std::make_shared<RecordingControl>();
            return zv::com::UnknownPtr(made);
        }));
    QWidget parent;
    {
        OleControlSite site;
        ASSERT_TRUE(site.create(progId, &parent));
        EXPECT_EQ(site.as<RecordingControl>(), made);
    }
    // The test's own shared pointer keeps the control alive after the site has ended, so its count
    // can still be read.
    ASSERT_TRUE(made);
    EXPECT_EQ(made->terminates, 1);
    ClassRegistry::instance().revokeClass(clsid);
}

TEST(OleControlSite, RefusesAnObjectThatIsNoControl)
{
    const QUuid clsid = QUuid::createUuid();
    // A COM object without the control interface: creating it succeeds, but the site has to refuse
    // it with the same error type as an unknown ProgID.
    struct Plain : zv::com::IUnknown {};
    ClassRegistry::instance().registerClass(clsid, progId, zv::com::makeClassFactory<Plain>());
    QWidget parent;
    OleControlSite site;
    EXPECT_THROW(site.create(progId, &parent), zv::com::ComError);
    EXPECT_THROW(site.create(QStringLiteral("zvTest.NoSuchControl"), &parent), zv::com::ComError);
    ClassRegistry::instance().revokeClass(clsid);
}

// A host may let a control go from a timer while one of the control's questions is open; the
// code that asked is still running under it, so the window and the object it uses must stand
// until the question has closed and that code has returned.
TEST(OleControlSite, AControlTerminatedBehindAQuestionGoesOnlyAfterTheQuestionCloses)
{
    auto control = std::make_shared<RecordingControl>();
    std::weak_ptr<RecordingControl> object = control;
    auto parent = std::make_unique<QWidget>();
    OleControlSite site;
    QPointer<QWidget> window = site.attach(control, parent.get());
    // Drops the test's own reference, so that from here the weak pointer shows how long others
    // keep the object.
    control.reset();
    bool standsAfterTheQuestion = false;
    zv::testkit::ScriptedPrompts prompts;
    // The steps run while the question is open, before its answer is given.
    prompts.answer(zv::ui::IDYES, "Delete?").during([&] {
        site.terminate();
        parent.reset(); // the host's form goes with the site
        QCoreApplication::processEvents();
        // Forces pending deferred deletions through while the question is open. A window left to
        // deleteLater alone could be freed here, under the code that asked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    });
    // Asking from a timer puts the question inside the event loop that waitFor turns below, as
    // when a control asks from one of its handlers.
    QTimer::singleShot(0, [&] {
        zv::ui::messageBox(QStringLiteral("Delete?"), QStringLiteral("Delete"), zv::ui::MB_YESNO);
        // Runs after messageBox has returned, yet still inside the asking code, which is the
        // moment both must have survived.
        standsAfterTheQuestion = window && !object.expired();
    });
    EXPECT_TRUE(zv::testkit::waitFor([&] { return window.isNull() && object.expired(); }));
    EXPECT_TRUE(standsAfterTheQuestion) << "the window and the object outlive the question";
    EXPECT_EQ(zv::ui::openDoors(), 0);
}
