#include "Objects/shared/modTKC.h"

#include "SharedFixture.h"
#include "platform/ui/MessageFlags.h"

#include <functional>

using namespace zv;
using testkit::FakeReply;

namespace {

const QString pov = QStringLiteral("TAVVPOV SET");
const QString prv = QStringLiteral("TAVVPRV SETVPRV");
const QString povArg = QStringLiteral("^77^`250^12^Diabetes^^^^^^^^^3071125^3");
const QString primary = QStringLiteral("77^12^9^P^");
const QString forced = QStringLiteral("77^12^9^P^1");

class VisitData : public SharedFixture
{
protected:
    void SetUp() override
    {
        SharedFixture::SetUp();
        host.encounter()->setVisitIEN(77);
        host.encounter()->setDiagnosisSaveValue(3);
        host.patient()->setDFN(12);
        host.user()->setHandle(9);
    }

    QString add(bool *failed = nullptr)
    {
        return modTKC::AddVisitPOV(QStringLiteral("250"), QStringLiteral("Diabetes"), QStringLiteral("3071125"), failed);
    }
};

} // namespace

TEST_F(VisitData, SetVisitProviderBuildsItsArgument)
{
    session().reply(prv, com::Variant(QStringLiteral("77^12^5^S^1")), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(modTKC::SetVisitProvider(5, false, true), QStringLiteral("1"));
}

TEST_F(VisitData, DiagnosisSavedAndUserMadePrimary)
{
    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("1")));
    bool failed = true;
    EXPECT_EQ(add(&failed), QStringLiteral("501"));
    EXPECT_FALSE(failed);
    EXPECT_EQ(host.encounter()->prepareCalls().last(), 44);
}

TEST_F(VisitData, AnotherPrimaryProviderAsksTheUser)
{
    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("-1098^Dr X is primary")));
    session().reply(prv, com::Variant(forced), FakeReply::text(QStringLiteral("1")));

    prompts.answer(ui::IDYES, QStringLiteral("Dr X is primary\r\nAre you the primary provider for this visit?"),
                   QStringLiteral("Change Primary Provider?"));
    EXPECT_EQ(add(), QStringLiteral("501"));
    EXPECT_EQ(session().callsOf(prv).size(), 2);

    // No keeps the provider; the diagnosis is stored all the same and its entry comes back.
    prompts.answer(ui::IDNO, QStringLiteral("Are you the primary provider"));
    EXPECT_EQ(add(), QStringLiteral("501"));
    EXPECT_EQ(session().callsOf(prv).size(), 3);
}

// The question between the two provider calls lets the host move to another patient or
// visit: the forced call never names the user provider of a visit the diagnosis did not go to.
TEST_F(VisitData, BothProviderCallsGoForTheVisitTheDiagnosisWentTo)
{
    const struct
    {
        const char *name;
        std::function<void(testkit::FakeHost &)> change;
        const char *told; // "" when nothing changed
    } rows[] = {
        {"nothing changes", [](testkit::FakeHost &) {}, ""},
        {"another patient", [](testkit::FakeHost &h) { h.changePatient(99, QStringLiteral("OTHER,PATIENT")); },
         "The patient changed to OTHER,PATIENT while the question was open; the diagnosis is stored, but the visit's "
         "primary provider was not changed."},
        {"another visit", [](testkit::FakeHost &h) { h.changeVisit(999); },
         "The visit changed while the question was open; the diagnosis is stored, but the visit's primary provider was "
         "not changed."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(12);
        host.encounter()->setVisitIEN(77);
        session().clearCalls();
        session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
        session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("-1098^Dr X is primary")));
        session().reply(prv, com::Variant(forced), FakeReply::text(QStringLiteral("1")));
        prompts.answer(ui::IDYES, QStringLiteral("Are you the primary provider for this visit?")).during([&] { row.change(host); });
        if (*row.told)
            prompts.answer(ui::IDOK, QString::fromUtf8(row.told), QStringLiteral("Patient Changed"));
        bool failed = true;
        EXPECT_EQ(add(&failed), QStringLiteral("501")) << "the diagnosis is stored either way";
        EXPECT_FALSE(failed);
        QStringList sent;
        for (const auto &call : session().callsOf(prv))
            sent << call.params.toString();
        EXPECT_EQ(sent, *row.told ? QStringList{primary} : (QStringList{primary, forced}));
    }
}

// Prepare may let the user choose the visit; a change of patient behind it stores nothing.
TEST_F(VisitData, TheVisitChosenInPrepareTakesTheDiagnosisAndAnotherPatientNothing)
{
    host.encounter()->setVisitIEN(0);
    host.encounter()->duringPrepare([this] { host.encounter()->setVisitIEN(78); }, 44);
    session().reply(pov, com::Variant(QStringLiteral("^78^`250^12^Diabetes^^^^^^^^^3071125^3")),
                    FakeReply::text(QStringLiteral("502")));
    session().reply(prv, com::Variant(QStringLiteral("78^12^9^P^")), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(add(), QStringLiteral("502"));

    session().clearCalls();
    host.encounter()->duringPrepare([this] { host.changePatient(99, QStringLiteral("OTHER,PATIENT")); }, 44);
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed to OTHER,PATIENT while the diagnosis was being added; "
                                            "nothing was stored."));
    bool failed = true;
    EXPECT_EQ(add(&failed), QStringLiteral("-1"));
    EXPECT_FALSE(failed) << "a stop is no failed call";
    host.encounter()->duringPrepare([this] { host.changePatient(12, QStringLiteral("FIRST,PATIENT")); }, 44);
    prompts.answer(ui::IDOK, QStringLiteral("The patient changed to FIRST,PATIENT while the visit was being prepared; nothing was added."));
    EXPECT_EQ(modTKC::AddProcedure(QStringLiteral("71046"), QStringLiteral("Chest"), QStringLiteral("1"), QString(),
                                   QString(), QStringLiteral("N"), &failed),
              QStringLiteral("-1"));
    EXPECT_FALSE(failed);
    EXPECT_TRUE(session().calls().isEmpty());
}

TEST_F(VisitData, ErrorRepliesAndNoVisit)
{
    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("-5^Bad code")));
    EXPECT_EQ(add(), QStringLiteral("-5^Bad code"));
    EXPECT_TRUE(session().callsOf(prv).isEmpty());

    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("-7^No such provider")));
    EXPECT_EQ(add(), QStringLiteral("-7^No such provider"));

    host.encounter()->setPrepareResult(44, false);
    prompts.answer(ui::IDOK, QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
    EXPECT_EQ(add(), QStringLiteral("-1"));
}

TEST_F(VisitData, AFailedCallIsNeverASave)
{
    session().reply(pov, com::Variant(povArg), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPOV SET"), QStringLiteral("System Error"));
    bool failed = false;
    EXPECT_EQ(add(&failed), QStringLiteral("-1"));
    EXPECT_TRUE(failed);
    EXPECT_TRUE(session().callsOf(prv).isEmpty());

    session().reply(pov, com::Variant(povArg), FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::failure(QStringLiteral("down")));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPRV SETVPRV"), QStringLiteral("System Error"));
    EXPECT_EQ(add(&failed), QStringLiteral("-1"));
    EXPECT_TRUE(failed);
}

TEST_F(VisitData, CaretsAndLineBreaksInTheDiagnosisPiecesNeverShiftTheSaveArgument)
{
    // Carets go, line breaks become blanks: the fifteen pieces stay where the server reads them.
    session().reply(pov, com::Variant(QStringLiteral("^77^`250^12^DiabetesType 2 ^^^^^^^^^3071125^3")),
                    FakeReply::text(QStringLiteral("501")));
    session().reply(prv, com::Variant(primary), FakeReply::text(QStringLiteral("1")));
    EXPECT_EQ(modTKC::AddVisitPOV(QStringLiteral("25^0"), QStringLiteral("Diabetes^Type\r2\n"), QStringLiteral("30711^25")),
              QStringLiteral("501"));
    EXPECT_EQ(session().callsOf(pov).size(), 1);
}

TEST_F(VisitData, AddProcedureStoresANewEntryOfTheSignedOnUser)
{
    const QString set = QStringLiteral("TAVVCPT SET");
    const struct
    {
        const char *name;
        FakeReply reply;
        bool ready;       // Prepare(44)
        const char *gives;
        bool failed;
        const char *box;  // the box shown, "" for none
    } rows[] = {
        {"saved", FakeReply::text(QStringLiteral("8801")), true, "8801", false, ""},
        {"refused", FakeReply::text(QStringLiteral("-3^Visit is locked")), true, "-3^Visit is locked", false, ""},
        {"no reply", FakeReply::failure(QStringLiteral("down")), true, "-1", true, "Error in remote procedure call: TAVVCPT SET"},
        {"no active visit", FakeReply::text(QStringLiteral("8801")), false, "-1", false, "An active visit has not been selected."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().clearCalls();
        session().reply(set, com::Variant(QStringLiteral("77^71046^12^^1^^25^9^N^^Chest x-ray two views  ^59")), row.reply);
        host.encounter()->setPrepareResult(44, row.ready);
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromUtf8(row.box));
        bool failed = !row.failed;
        EXPECT_EQ(modTKC::AddProcedure(QStringLiteral("71046"), QStringLiteral("Chest x-ray^ two views\r\n"), QStringLiteral("1"),
                                       QStringLiteral("25"), QStringLiteral("59"), QStringLiteral("N"), &failed),
                  QString::fromUtf8(row.gives));
        EXPECT_EQ(failed, row.failed);
        EXPECT_EQ(session().callsOf(set).size(), row.ready ? 1 : 0);
    }
}

TEST(ProblemIds, SplitAndCompare)
{
    QString prefix, number;
    modTKC::SplitProblemId(QStringLiteral("ABC-12"), prefix, number);
    EXPECT_EQ(prefix, QStringLiteral("ABC"));
    EXPECT_EQ(number, QStringLiteral("12"));
    modTKC::SplitProblemId(QStringLiteral("15"), prefix, number);
    EXPECT_EQ(prefix, QString());
    EXPECT_EQ(number, QStringLiteral("15"));
    modTKC::SplitProblemId(QStringLiteral("ABC-"), prefix, number);
    EXPECT_EQ(prefix, QString());
    EXPECT_EQ(number, QStringLiteral("ABC-"));

    EXPECT_EQ(modTKC::CompareProblemIds(QStringLiteral("ABC-9"), QStringLiteral("ABC-10")), -1);
    EXPECT_EQ(modTKC::CompareProblemIds(QStringLiteral("abc-2"), QStringLiteral("ABC-2")), 0);
    EXPECT_EQ(modTKC::CompareProblemIds(QStringLiteral("B-1"), QStringLiteral("A-5")), 1);
}
