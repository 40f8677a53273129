/*
 * Checks how a KeptPatient, built while the host holds one patient, judges the host later: whether
 * a command may go on, and how its closing words should read. The row-driven tests follow one
 * order: put the host back to patient 42, build the object, let the row change the host, then ask.
 * That order matters, because the object is compared with what the host held when it was built.
 * Prompt texts are compared in full, and an expected prompt gets its answer before the call that
 * shows it.
 */
#include "imaging/server/KeptPatient.h"

#include "common/host/HostClassIds.h"
#include "tests/imaging/ImagingHost.h"

#include <memory>

using zvImaging70::KeptPatient;

namespace {

class KeptPatientTest : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        // The name is needed as well as the DFN, since closing words after a change quote the
        // patient the command began with.
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    }
};

} // namespace

TEST_F(KeptPatientTest, GoesOnOnlyWhileTheHostHoldsThePatientItBeganWith)
{
    const struct
    {
        const char *name;
        std::function<void(zv::testkit::FakeHost &)> change;
        QString told; // empty: goes on
    } rows[] = {
        {"nothing changed", [](zv::testkit::FakeHost &) {}, {}},
        {"another visit only", [](zv::testkit::FakeHost &h) { h.changeVisit(124); }, {}},
        {"another patient",
         [](zv::testkit::FakeHost &h) { h.changePatient(43, QStringLiteral("SECOND,PATIENT")); },
         QStringLiteral("The patient changed to SECOND,PATIENT while the question was open; nothing was deleted.")},
        {"another patient and back",
         [](zv::testkit::FakeHost &h) {
             // The host ends with the DFN and name it started with, so going on here shows that
             // two states are compared and that changes in between are not counted.
             h.changePatient(43, QStringLiteral("SECOND,PATIENT"));
             h.changePatient(42, QStringLiteral("FIRST,PATIENT"));
         },
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Rows share one host, so the patient the last row left is undone first. This has to come
        // before the KeptPatient is built, or it would begin with patient 43.
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        const KeptPatient kept;
        row.change(host);
        if (row.told.isEmpty()) {
            EXPECT_TRUE(kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")));
        } else {
            // Queued before goOn is called, because the call itself puts the prompt and needs its
            // answer there and then.
            prompts.answer(zv::ui::IDOK, row.told, QStringLiteral("Patient Changed"));
            EXPECT_FALSE(kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")));
        }
        // The DFN kept is the one from the start: still 42 in the row where the host now holds 43.
        EXPECT_EQ(kept.DFN(), 42);
    }
}

TEST_F(KeptPatientTest, StopsQuietlyOnceItsFrameOrItsWindowIsGone)
{
    auto window = std::make_unique<QWidget>();
    // The frame is a child of the window, so resetting the window below deletes it too and nothing
    // here deletes it by hand.
    auto *frame = new QWidget(window.get());
    const KeptPatient beforeShown(frame);
    EXPECT_FALSE(beforeShown.ownerGone()) << "a window not yet shown is not closed";
    window->show();
    const KeptPatient kept(frame);
    EXPECT_TRUE(kept.goOn());
    window->close();
    // The patient changes as well, but no answer is queued for a prompt: the closed window has to
    // end the command before the patient is spoken of.
    host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
    EXPECT_FALSE(kept.goOn()) << "the frame's window closed: nobody is told of the new patient";

    // Built when the host already holds patient 43, so the patient does not differ at the next
    // question. Only the deleted frame can make the answer false.
    const KeptPatient deleted(frame);
    window.reset();
    EXPECT_FALSE(deleted.goOn());

    // Built without a frame while the host still has its patient service. With the service
    // removed, there is no patient to compare with, and that counts as not held.
    const KeptPatient noHost;
    zv::ReleaseAll();
    host.removeService(zv::hostids::patientProgId());
    EXPECT_FALSE(noHost.holds());
    EXPECT_FALSE(noHost.goOn());
    // Covers the whole test: each goOn that answered false did so without a message.
    EXPECT_TRUE(prompts.shown().isEmpty());
}

// A command's closing words once its outcome is read: as they are while the host holds the
// patient it began with; after a change, for that patient, and naming the one now.
TEST_F(KeptPatientTest, TheClosingWordsNameThePatientTheCommandBeganWith)
{
    // Ends in a full stop on purpose. After a change the addition goes in front of it: "was
    // deleted." becomes "was deleted for FIRST,PATIENT; the patient is now SECOND,PATIENT."
    const QString stands = QStringLiteral("The server did not answer, but the image \"Front\" was deleted.");
    const struct
    {
        const char *name;
        std::function<void(zv::testkit::FakeHost &)> change;
        QString told;
    } rows[] = {
        {"nothing changed", [](zv::testkit::FakeHost &) {}, stands},
        {"another patient",
         [](zv::testkit::FakeHost &h) { h.changePatient(43, QStringLiteral("SECOND,PATIENT")); },
         QStringLiteral("The server did not answer, but the image \"Front\" was deleted for FIRST,PATIENT; the patient is "
                        "now SECOND,PATIENT.")},
        {"another patient without a name",
         [](zv::testkit::FakeHost &h) { h.changePatient(43, QString()); },
         QStringLiteral("The server did not answer, but the image \"Front\" was deleted for FIRST,PATIENT; the patient has "
                        "changed since.")},
        {"another patient and back",
         [](zv::testkit::FakeHost &h) {
             h.changePatient(43, QStringLiteral("SECOND,PATIENT"));
             h.changePatient(42, QStringLiteral("FIRST,PATIENT"));
         },
         stands},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        const KeptPatient kept;
        row.change(host);
        EXPECT_EQ(kept.standing(stands), row.told);
        // The sentence naming what is told about takes the words; those after it stay.
        EXPECT_EQ(kept.standingIn(stands + QStringLiteral(" Check the list."), QStringLiteral("the image \"Front\"")),
                  row.told + QStringLiteral(" Check the list."));
    }
}
