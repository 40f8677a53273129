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
             h.changePatient(43, QStringLiteral("SECOND,PATIENT"));
             h.changePatient(42, QStringLiteral("FIRST,PATIENT"));
         },
         {}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(42);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        const KeptPatient kept;
        row.change(host);
        if (row.told.isEmpty()) {
            EXPECT_TRUE(kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")));
        } else {
            prompts.answer(zv::ui::IDOK, row.told, QStringLiteral("Patient Changed"));
            EXPECT_FALSE(kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")));
        }
        EXPECT_EQ(kept.DFN(), 42);
    }
}

TEST_F(KeptPatientTest, StopsQuietlyOnceItsFrameOrItsWindowIsGone)
{
    auto window = std::make_unique<QWidget>();
    auto *frame = new QWidget(window.get());
    const KeptPatient beforeShown(frame);
    EXPECT_FALSE(beforeShown.ownerGone()) << "a window not yet shown is not closed";
    window->show();
    const KeptPatient kept(frame);
    EXPECT_TRUE(kept.goOn());
    window->close();
    host.changePatient(43, QStringLiteral("SECOND,PATIENT"));
    EXPECT_FALSE(kept.goOn()) << "the frame's window closed: nobody is told of the new patient";

    const KeptPatient deleted(frame);
    window.reset();
    EXPECT_FALSE(deleted.goOn());

    const KeptPatient noHost;
    zv::ReleaseAll();
    host.removeService(zv::hostids::patientProgId());
    EXPECT_FALSE(noHost.holds());
    EXPECT_FALSE(noHost.goOn());
    EXPECT_TRUE(prompts.shown().isEmpty());
}
