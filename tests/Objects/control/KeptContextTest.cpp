/*
 * Tests KeptContext, which notes the host's patient and visit when a command begins and later
 * tells whether the command may go on. Most tests follow one path: set the host up, construct a
 * KeptContext, change the host, then ask goOn or a variant and compare the message shown. A
 * changed patient or visit is told to the user, while a closed form, an ended control or a missing
 * host stops the command silently. The last tests cover PrepareEncounter, which counts as an open
 * door while the host's Prepare runs.
 */
#include "Objects/shared/control/KeptContext.h"

#include "../SharedFixture.h"
#include "platform/ui/Doors.h"
#include "platform/ui/MessageFlags.h"

#include <QDialog>

#include <memory>

using modShared::KeptContext;

namespace {

class KeptContextTest : public SharedFixture
{
protected:
    void SetUp() override
    {
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        host.encounter()->setVisitIEN(123);
        SharedFixture::SetUp();
    }
};

} // namespace

TEST_F(KeptContextTest, GoesOnOnlyWhileTheHostHoldsThePatientAndVisitItBeganWith)
{
    const struct
    {
        const char *name;
        std::function<void(zv::testkit::FakeHost &)> change;
        QString told; // empty: goes on
    } rows[] = {
        {"nothing changed", [](zv::testkit::FakeHost &) {}, {}},
        {"another patient",
         [](zv::testkit::FakeHost &h) { h.changePatient(43, QStringLiteral("SECOND,PATIENT")); },
         QStringLiteral("The patient changed to SECOND,PATIENT while this form was open; nothing was saved.")},
        {"another visit", [](zv::testkit::FakeHost &h) { h.changeVisit(124); },
         QStringLiteral("The visit changed while this form was open; nothing was saved.")},
        {"another patient and back", [](zv::testkit::FakeHost &h) {
             // Leaving and coming back passes, because goOn compares what the host holds at that
             // moment, not whether it changed in between: it is at 42 and 123 again.
             h.changePatient(43, QStringLiteral("SECOND,PATIENT"));
             h.changePatient(42, QStringLiteral("FIRST,PATIENT"));
         }, {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The row before left its own patient or visit in the host, so each row puts 42 and 123
        // back before a new context is taken.
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        host.encounter()->setVisitIEN(123);
        const KeptContext kept;
        EXPECT_EQ(kept.DFN(), 42);
        EXPECT_EQ(kept.VisitIEN(), 123);
        row.change(host);
        if (row.told.isEmpty()) {
            EXPECT_TRUE(kept.goOn());
        } else {
            // The answer must be scripted first, since the message is shown and answered inside
            // goOn.
            prompts.answer(zv::ui::IDOK, row.told);
            EXPECT_FALSE(kept.goOn());
            EXPECT_EQ(kept.DFN(), 42) << "the kept patient is not the host's new one";
        }
    }
}

TEST_F(KeptContextTest, ClosingWordsNameThePatientTheCommandBeganWithOnceAnotherIsCommitted)
{
    // Unlike goOn, standing stops nothing: it rewords a finished command's message. After a change
    // of patient, the full stop of "is on file." gives way to "for FIRST,PATIENT; the patient is
    // now SECOND,PATIENT."
    const struct
    {
        const char *name;
        std::function<void(zv::testkit::FakeHost &)> change;
        QString words;
    } rows[] = {
        {"nothing changed", [](zv::testkit::FakeHost &) {}, QStringLiteral("The INFLUENZA vaccination is on file.")},
        {"another patient", [](zv::testkit::FakeHost &h) { h.changePatient(43, QStringLiteral("SECOND,PATIENT")); },
         QStringLiteral("The INFLUENZA vaccination is on file for FIRST,PATIENT; the patient is now SECOND,PATIENT.")},
        {"another visit", [](zv::testkit::FakeHost &h) { h.changeVisit(124); },
         QStringLiteral("The INFLUENZA vaccination is on file for the visit this began with; the visit has changed since.")},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        host.encounter()->setVisitIEN(123);
        const KeptContext kept;
        row.change(host);
        EXPECT_EQ(kept.standing(QStringLiteral("The INFLUENZA vaccination is on file.")), row.words);
        // Closing words speak of something already stored, so the refusal wording of goOn must not
        // slip into them.
        EXPECT_FALSE(kept.standing(QStringLiteral("The INFLUENZA vaccination is on file")).contains(QStringLiteral("nothing was saved")));
    }
}

TEST_F(KeptContextTest, StopsQuietlyOnceItsFormClosedOrItsControlEnded)
{
    auto control = std::make_unique<QWidget>();
    auto *form = new QDialog(control.get());
    // A form not yet shown and a closed one are both invisible, so visibility alone cannot decide
    // whether the owner has gone.
    const KeptContext beforeShown(form);
    EXPECT_FALSE(beforeShown.ownerGone()) << "a form not yet shown is not closed";
    form->show();
    const KeptContext kept(form);
    EXPECT_TRUE(kept.goOn());
    form->reject();
    EXPECT_FALSE(kept.goOn()) << "closed by Cancel or by its control";

    auto *other = new QDialog(control.get());
    other->show();
    const KeptContext ofControl(other);
    // The form is still open at this point; the mark on its parent control is what ends the
    // command.
    modShared::MarkControlEnded(control.get());
    // A new patient would by itself bring up a message. None may appear, so the ended control has
    // to count before the change does.
    host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
    EXPECT_FALSE(ofControl.goOn()) << "the control ended: nobody is told of the new patient";

    const KeptContext deleted(other);
    // Deletes the form as the control's child. The context must notice that its owner no longer
    // exists, without touching it.
    control.reset();
    EXPECT_FALSE(deleted.goOn());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(KeptContextTest, NothingGoesOnOnceTheLibraryLetTheHostGo)
{
    const KeptContext kept;
    // With the host gone there is no patient or visit left to compare with, and the command stops
    // without a message.
    resetState();
    EXPECT_FALSE(kept.holds());
    EXPECT_FALSE(kept.goOn());
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(KeptContextTest, AfterItsOwnPrepareACommandWithoutAVisitTakesTheOnePrepared)
{
    // A visit number of 0 stands for no visit. The command begins with 0, Prepare brings 124,
    // goOnAfterPrepare takes that over, and the later goOn compares against 124. The context is
    // not const because this step changes it.
    host.encounter()->setVisitIEN(0);
    KeptContext kept;
    host.encounter()->setVisitIEN(124); // what the host's Prepare set up
    EXPECT_TRUE(kept.goOnAfterPrepare());
    EXPECT_EQ(kept.VisitIEN(), 124);
    EXPECT_TRUE(kept.goOn());

    // A visit the command began with is kept: another one is a change.
    host.changeVisit(125);
    prompts.answer(zv::ui::IDOK, QStringLiteral("The visit changed while the visit was prepared; nothing was saved."));
    EXPECT_FALSE(kept.goOnAfterPrepare());

    // Another patient is never taken, visit or none.
    host.encounter()->setVisitIEN(0);
    KeptContext none;
    host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
    host.encounter()->setVisitIEN(126);
    prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT"));
    EXPECT_FALSE(none.goOnAfterPrepare());
    // The host holds visit 126 by now, but with the patient refused it is not taken over and the
    // kept number stays 0.
    EXPECT_EQ(none.VisitIEN(), 0);
}

// A form that asked to be closed is closed once the user was told of the change.
TEST_F(KeptContextTest, AFormThatAskedToBeClosedIsClosedOnceTheUserWasTold)
{
    QDialog form;
    form.show();
    // CloseOwner makes a refused goOn close the form as well, after the message has been answered.
    KeptContext kept(&form, KeptContext::OnChange::CloseOwner);
    EXPECT_TRUE(kept.goOn());
    host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT while this form was open; nothing was saved."));
    EXPECT_FALSE(kept.goOn());
    EXPECT_EQ(kept.DFN(), 42);
    EXPECT_FALSE(form.isVisible());
}

// The steps of one command each ask after their doors: the user hears of a change once. A
// form that stays open tells again at each later try.
TEST_F(KeptContextTest, TheStepsOfOneCommandTellOfAChangeOnce)
{
    const KeptContext kept;
    host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
    prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT"));
    EXPECT_FALSE(kept.goOn());
    // The goOn before has told the user already, so both goOnOnce calls refuse silently. One
    // answer is scripted for all three steps.
    EXPECT_FALSE(kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")));
    EXPECT_FALSE(kept.goOnOnce());
    EXPECT_EQ(prompts.messages().size(), 1);

    prompts.answer(zv::ui::IDOK, QStringLiteral("The patient changed to SECOND,PATIENT"));
    EXPECT_FALSE(kept.goOn()) << "a try of its own is told again";

    // Back on its patient it goes on; a new change is told again.
    host.changePatient(42, QStringLiteral("FIRST,PATIENT"));
    EXPECT_TRUE(kept.goOnOnce());
    host.changeVisit(124);
    prompts.answer(zv::ui::IDOK, QStringLiteral("The visit changed while"));
    EXPECT_FALSE(kept.goOnOnce());
    // Three messages in all: the patient change, the same change told again by the second goOn,
    // and the visit change.
    EXPECT_EQ(prompts.messages().size(), 3);
}

// The host may ask the user in its Prepare: a control it lets go meanwhile must stand until
// Prepare has returned to the code that asked.
TEST_F(KeptContextTest, TheHostsPrepareIsADoor)
{
    int inside = -1;
    // The callback runs inside the host's Prepare and notes how many doors are open there.
    // Starting from -1 tells a callback that did not run from a count of 0.
    host.encounter()->duringPrepare([&] { inside = zv::ui::openDoors(); }, 44);
    EXPECT_TRUE(modShared::PrepareEncounter(44));
    EXPECT_EQ(inside, 1);
    EXPECT_EQ(zv::ui::openDoors(), 0);
}

namespace {

// The call has to sit in a template: there an expression that does not compile makes the requires
// clause false, whereas outside one it would be a compile error.
template <class Encounter>
constexpr bool preparesDirectly = requires(Encounter &e) { e->Prepare(44); };

} // namespace

// The library's encounter offers every member of the host's but Prepare: a call that would
// open no door does not build.
TEST_F(KeptContextTest, OnlyPrepareEncounterReachesTheHostsPrepare)
{
    static_assert(!preparesDirectly<modShared::HostEncounterRef>);
    // The counterpart on the host's own pointer shows that the test expression can succeed, so the
    // false above comes from the missing Prepare.
    static_assert(preparesDirectly<std::shared_ptr<zv::ILYS_Encounter>>);
    EXPECT_EQ(modShared::HostEncounter->VisitIEN(), host.encounter()->VisitIEN());
}
