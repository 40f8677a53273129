#include "EMFixture.h"

#include "../ContextChanges.h"
#include "platform/ui/MessageFlags.h"

#include <optional>
#include <string>

using namespace zv;
using testkit::FakeReply;

namespace {

QString stored(const char *code, const char *ien = "", const char *quantity = "", const char *narrative = "")
{
    return QStringLiteral("456^%1^7^^%2^^^^^%3^%4")
        .arg(QString::fromLatin1(code), QString::fromLatin1(quantity), QString::fromLatin1(ien), QString::fromLatin1(narrative));
}

// One call whose reply is lost: the server ran it or not, and the read-back of the visit's
// services that follows works or fails (once; the table read again afterwards works).
struct LostCall
{
    const char *rpc;
    const char *argumentPart; // the call whose argument holds this ("" the first of the name)
    bool ran;
    bool readBackFails;
};

} // namespace

class EMLostReply : public EMFixture
{
protected:
    void lose(const LostCall &Call)
    {
        lostRuns = Call.ran;
        fault = [Call, lost = false, failReads = 0](const QString &Rpc, const QString &Argument) mutable
            -> std::optional<FakeReply> {
            if (Rpc == QLatin1String("TAVVCPT GET") && failReads > 0) {
                --failReads;
                return FakeReply::failure(QStringLiteral("link down"));
            }
            if (!lost && Rpc == QLatin1String(Call.rpc) && Argument.contains(QLatin1String(Call.argumentPart))) {
                lost = true;
                failReads = Call.readBackFails ? 1 : 0;
                return FakeReply::lost();
            }
            return std::nullopt;
        };
    }
    void answerInOrder(const QStringList &Told)
    {
        for (const QString &text : Told)
            prompts.answer(ui::IDOK, text);
    }
    QStringList sent() { return CallsOf(session(), {"TAVVCPT SET", "TAVVCPT DEL"}); }
};

// A level change whose step's reply is lost reads the visit back and goes on from what the
// server holds: a step that took is not sent again, one that did not is told as not done and
// the change stops as on a refusal, and one the read cannot tell names the steps not sent and
// has the table read again, whose read finishes the change: only what is still to do is sent.
TEST_F(EMLostReply, ALevelChangeGoesOnFromWhatTheVisitHolds)
{
    const QString set = QStringLiteral("TAVVCPT SET ") + stored("99214");
    const struct
    {
        const char *name;
        LostCall call;
        QStringList told; // parts of the boxes, in order
        QStringList sent;
        const char *checks; // once the table stands again
        QStringList holds;
        int retryRow;
        QStringList retrySent;
        QStringList retryHolds;
    } rows[] = {
        {"the new level's, stored", {"TAVVCPT SET", "", true, false}, {"The server did not answer, but 99214 is on file."},
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "00010", {"99214"}, 0, {}, {"99214"}},
        {"the new level's, not stored", {"TAVVCPT SET", "", false, false},
         {"99214 is not on file: nothing was stored", "99214 could not be stored.\r\n\r\n99213 and 99203 stay on the visit."},
         {set}, "00100", {"99203", "99213"}, 4, {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the new level's, unreadable", {"TAVVCPT SET", "", true, true},
         {"it cannot be told whether 99214 was stored. The list is read again: check it before you add anything again."
          "\r\n\r\nNot sent until that is known: the removal of 99213 and 99203.",
          "the level change to 99214 is finished now from what the visit holds: 99214 is on file; 99213 and 99203 were "
          "removed.\r\n\r\nThat visit holds 99214."},
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "00010", {"99214"}, 0, {}, {"99214"}},
        {"the replaced level's removal, done", {"TAVVCPT DEL", "601", true, false},
         {"The server did not answer, but 99213 was deleted."}, {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "00010",
         {"99214"}, 0, {}, {"99214"}},
        {"the replaced level's removal, not done", {"TAVVCPT DEL", "601", false, false},
         {"99213 is still on file: it was not deleted",
          "99213 could not be removed, so 99214 was taken off the visit again.\r\n\r\n99213 and 99203 stay on the visit."},
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 5001"}, "00100", {"99203", "99213"}, 4,
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, {"99214"}},
        {"the replaced level's removal, unreadable", {"TAVVCPT DEL", "601", true, true},
         {"it cannot be told whether 99213 was deleted. The list is read again: check it before you delete anything "
          "again.\r\n\r\nNot sent until that is known: the removal of 99203.",
          "the level change to 99214 is finished now from what the visit holds: 99213 and 99203 were removed."},
         {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "00010", {"99214"}, 0, {}, {"99214"}},
        {"another table's level's removal, done", {"TAVVCPT DEL", "602", true, false},
         {"The server did not answer, but 99203 was deleted."}, {set, "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "00010",
         {"99214"}, 0, {}, {"99214"}},
    };
    keepServices();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // 99213 is this table's level; 99203 an office visit of the new-patient table.
        server.services = {service("99213", "601"), service("99203", "602")};
        visit.nextEntry = 5001;
        makeControl();
        ASSERT_EQ(checks(), "00100");
        visit.clearLog();
        lose(row.call);
        answerInOrder(row.told);
        space(4);
        // An unclear step reads the table again, and that read finishes what is owed.
        QCoreApplication::processEvents();
        EXPECT_TRUE(testkit::waitFor([&] { return !control->owesChange(); }));
        QCoreApplication::processEvents(); // and the table is read once more
        EXPECT_EQ(sent(), row.sent);
        EXPECT_EQ(checks(), QString::fromLatin1(row.checks));
        EXPECT_EQ(visitCodes(), row.holds) << "each level once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        fault = nullptr;
        visit.clearLog();
        if (row.retryRow > 0)
            space(row.retryRow);
        EXPECT_EQ(sent(), row.retrySent);
        EXPECT_EQ(visitCodes(), row.retryHolds);
        control->Terminate();
        control.reset();
    }
}

// A stored level whose removal's reply is lost is cleared only when the visit no longer holds
// it; the click made again removes what is still there, and nothing else.
TEST_F(EMLostReply, ARemovalIsClearedOnlyWhenTheVisitNoLongerHoldsTheLevel)
{
    const struct
    {
        const char *name;
        LostCall call;
        const char *told;
        const char *checks;
        QStringList holds;
        QStringList retrySent;
    } rows[] = {
        {"done", {"TAVVCPT DEL", "601", true, false}, "The server did not answer, but 99213 was deleted.", "00000", {}, {}},
        {"not done", {"TAVVCPT DEL", "601", false, false}, "99213 is still on file: it was not deleted", "00100", {"99213"},
         {"TAVVCPT DEL 601"}},
        {"unreadable", {"TAVVCPT DEL", "601", true, true}, "it cannot be told whether 99213 was deleted", "00000", {}, {}},
    };
    keepServices();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = {service("99213", "601")};
        makeControl();
        ASSERT_EQ(checks(), "00100");
        visit.clearLog();
        lose(row.call);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        clickText(3);
        QCoreApplication::processEvents();
        EXPECT_EQ(sent(), QStringList{"TAVVCPT DEL 601"});
        EXPECT_EQ(checks(), QString::fromLatin1(row.checks));
        EXPECT_EQ(visitCodes(), row.holds);

        fault = nullptr;
        visit.clearLog();
        if (!row.retrySent.isEmpty())
            clickText(3);
        EXPECT_EQ(sent(), row.retrySent);
        EXPECT_EQ(checks(), "00000");
        EXPECT_TRUE(server.services.isEmpty());
        control->Terminate();
        control.reset();
    }
}

// Minutes whose step's reply is lost: the row shows the codes the visit holds after the
// read-back, and entered again they change the stored entries in place, adding none twice.
TEST_F(EMLostReply, MinutesShowWhatTheVisitHoldsAndAddNothingTwice)
{
    const struct
    {
        const char *name;
        QStringList services;
        const char *minutes;
        LostCall call;
        const char *told;
        bool staysOpen;
        QStringList sent;
        const char *codesShown;
        QStringList holds;
        QStringList retrySent;
        QStringList retryHolds;
    } rows[] = {
        {"the first code, stored", {}, "120", {"TAVVCPT SET", "^99291^", true, false},
         "The server did not answer, but 99291 is on file.", false,
         {stored("99291", "", "1", "120 MINUTES"), stored("99292", "", "2", "120 MINUTES")}, "99291, 99292 x 2",
         {"99291", "99292"}, {stored("99291", "5001", "1", "120 MINUTES"), stored("99292", "5002", "2", "120 MINUTES")},
         {"99291", "99292"}},
        {"the add-on, not stored", {}, "120", {"TAVVCPT SET", "^99292^", false, false},
         "99292 is not on file: nothing was stored", true,
         {stored("99291", "", "1", "120 MINUTES"), stored("99292", "", "2", "120 MINUTES")}, "99291", {"99291"},
         {stored("99291", "5001", "1", "120 MINUTES"), stored("99292", "", "2", "120 MINUTES")}, {"99291", "99292"}},
        {"a change in place, made", {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")},
         "50", {"TAVVCPT SET", "^501^", true, false}, "The server did not answer, but 99291 is on file.", false,
         {stored("99291", "501", "1", "50 MINUTES"), "502"}, "99291", {"99291"},
         {stored("99291", "501", "1", "50 MINUTES")}, {"99291"}},
        {"the add-on's removal, not done",
         {service("99291", "501", "120 MINUTES"), service("99292", "502", "120 MINUTES", "2")}, "20",
         {"TAVVCPT DEL", "502", false, false}, "99292 is still on file: it was not deleted", true, {"501", "502"}, "99292 x 2",
         {"99292"}, {"502"}, {}},
    };
    keepServices();
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = row.services;
        visit.nextEntry = 5001;
        makeControl();
        chooseType(QStringLiteral("Other ER Services"));
        if (row.services.isEmpty()) {
            space(1);
            ASSERT_TRUE(editor());
        } else {
            ASSERT_TRUE(grid().editCell(1, Column::ColTime));
        }
        visit.clearLog();
        lose(row.call);
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("No Reply from the Server"));
        EXPECT_EQ(typeMinutes(QString::fromLatin1(row.minutes)), !row.staysOpen);
        QStringList calls;
        for (const QString &call : sent())
            calls << call.section(u' ', 2);
        EXPECT_EQ(calls, row.sent);
        EXPECT_EQ(cell(1, Column::ColCode), QString::fromLatin1(row.codesShown));
        EXPECT_EQ(visitCodes(), row.holds);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();

        fault = nullptr;
        visit.clearLog();
        if (!row.staysOpen)
            ASSERT_TRUE(grid().editCell(1, Column::ColTime));
        EXPECT_TRUE(typeMinutes(QString::fromLatin1(row.minutes)));
        calls.clear();
        for (const QString &call : sent())
            calls << call.section(u' ', 2);
        EXPECT_EQ(calls, row.retrySent);
        EXPECT_EQ(visitCodes(), row.retryHolds);
        control->Terminate();
        control.reset();
    }
}

// A change the host moves away from behind one of its failure boxes says, once, what the old
// visit holds by then, and stores or removes nothing more.
TEST_F(EMLostReply, ALevelChangeStoppedBehindAFailureBoxSaysWhatTheVisitHolds)
{
    const struct
    {
        const char *name;
        const char *refused; // the removal refused
        QStringList sent;
        const char *holds;   // as the user is told
    } rows[] = {
        {"the replaced level's removal", "601", {QStringLiteral("TAVVCPT SET ") + stored("99214"), "TAVVCPT DEL 601"},
         "99214, 99213 and 99203"},
        {"another table's level's removal", "602",
         {QStringLiteral("TAVVCPT SET ") + stored("99214"), "TAVVCPT DEL 601", "TAVVCPT DEL 602"}, "99214 and 99203"},
    };
    keepServices();
    for (const auto &row : rows) {
        for (const ContextChange &change : ContextChanges) {
            if (!change.changes())
                continue;
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            ContextChange::begin(host, 7, 456);
            server.services = {service("99213", "601"), service("99203", "602")};
            visit.nextEntry = 5001;
            makeControl();
            visit.clearLog();
            fault = [&](const QString &Rpc, const QString &Argument) -> std::optional<FakeReply> {
                if (Rpc == QLatin1String("TAVVCPT DEL") && Argument == QLatin1String(row.refused))
                    return FakeReply::text(QStringLiteral("-1^Refused by the server"));
                return std::nullopt;
            };
            prompts.answer(ui::IDOK, QStringLiteral("Refused by the server")).during([&] { change.commit(host); });
            change.expectTold(prompts, QStringLiteral("the level of service was being stored; nothing more was stored or "
                                                      "removed, so that visit holds ")
                                           + QString::fromLatin1(row.holds) + u'.');
            space(4);
            EXPECT_EQ(sent(), row.sent);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            fault = nullptr;
            control->Terminate();
            control.reset();
        }
    }
}
