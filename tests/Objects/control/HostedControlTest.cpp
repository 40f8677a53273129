/*
 * Tests HostedControl, the object a host holds in place of the control's window. Creating it
 * creates and initialises the control; controlWidget places the window in a parent, which from
 * then on owns it. The tests follow that ownership through its cases: window not yet placed,
 * window placed, and window destroyed by its parent while the object lives on.
 */
#include "Objects/shared/control/HostedControl.h"

#include "platform/com/ComError.h"

#include <QPointer>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// A control that counts the host's calls; each made is remembered for the test to find.
class CountingControl : public QWidget
{
public:
    CountingControl() { last = this; }
    void Initialize() { ++initialized; }
    void Show() { ++shown; }
    void Terminate() { ++terminated; }

    int initialized = 0;
    int shown = 0;
    int terminated = 0;
    // A QPointer turns null when its widget is destroyed, so the tests can see the control's end
    // without owning it. Each new control replaces the one noted before.
    static inline QPointer<CountingControl> last;
};

using Hosted = modShared::HostedControl<CountingControl>;

} // namespace

TEST(HostedControl, MakingTheObjectInitialisesAndAWindowNeverPlacedGoesWithIt)
{
    {
        Hosted object;
        ASSERT_TRUE(CountingControl::last);
        EXPECT_EQ(CountingControl::last->initialized, 1);
    }
    EXPECT_FALSE(CountingControl::last);
}

TEST(HostedControl, ThePlacedWindowStaysWithItsParentAndTheSameWindowIsGivenAgain)
{
    QWidget form, other;
    QPointer<CountingControl> control;
    {
        Hosted object;
        QWidget *window = object.controlWidget(&form);
        control = CountingControl::last;
        EXPECT_EQ(window, control.data());
        // A second parent is ignored: the window stays in the form it was first placed in.
        EXPECT_EQ(object.controlWidget(&other), window);
        EXPECT_EQ(window->parentWidget(), &form);
        object.controlShow();
        object.controlTerminate();
        EXPECT_EQ(control->shown, 1);
        EXPECT_EQ(control->terminated, 1);
    }
    EXPECT_TRUE(control); // the form owns it now
}

TEST(HostedControl, OnceTheHostDestroyedTheWindowItsCallsFailAndTerminateDoesNothing)
{
    auto form = std::make_unique<QWidget>();
    Hosted object;
    object.controlWidget(form.get());
    // Destroying the form deletes the control as its child, while the object that hosts it still
    // stands.
    form.reset();
    EXPECT_THROW(object.controlWidget(nullptr), zv::com::ComError);
    EXPECT_THROW(object.controlShow(), zv::com::ComError);
    EXPECT_NO_THROW(object.controlTerminate());
}
