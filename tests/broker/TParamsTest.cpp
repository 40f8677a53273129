/*
 * Checks the parameters of a remote call from a single item up to the broker that owns them. Items
 * hold values under quoted subscripts, TParams grows and recycles a list of such items, and the
 * broker fills that list from mixed values, stacks it with SaveState and empties it after a call.
 * No server is needed, since the one call made here is meant to fail for want of a connection.
 */
#include "broker/EBrokerError.h"
#include "broker/TParams.h"
#include "broker/TzvRPCBroker.h"

#include <gtest/gtest.h>

using namespace zv;

TEST(TParamItem, ValuesUnderSubscripts)
{
    TParamItem p;
    p.SetValue({QStringLiteral("A"), QStringLiteral("1")}, QStringLiteral("x"));
    // The same subscripts again replace the value, so three calls to SetValue leave two entries.
    p.SetValue({QStringLiteral("A"), QStringLiteral("1")}, QStringLiteral("y"));
    p.SetValue({QStringLiteral("say \"hi\"")}, QStringLiteral("z"));
    EXPECT_EQ(p.Count(), 2);
    EXPECT_EQ(p.Subscript(0), QStringLiteral("\"A\",\"1\""));
    EXPECT_EQ(p.GetValue({QStringLiteral("A"), QStringLiteral("1")}), QStringLiteral("y"));
    // A quote inside a subscript is doubled and the whole is wrapped in quotes, so say "hi"
    // becomes "say ""hi""".
    EXPECT_EQ(p.Subscript(1), QStringLiteral("\"say \"\"hi\"\"\""));
    // A position past the end gives an empty string, while GetValue with unknown subscripts raises
    // 20004.
    EXPECT_EQ(p.Subscript(5), QString());
    try {
        p.GetValue({QStringLiteral("B")});
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Code, 20004);
        EXPECT_EQ(e.Action, QStringLiteral("Get Value"));
    }
    // A list replaces what the item held. Positions count from 0 but the subscripts made for them
    // from 1, so position 1 has subscript "2".
    p.Assign(QStringList{QStringLiteral("l1"), QStringLiteral("l2")});
    EXPECT_EQ(p.Subscript(1), QStringLiteral("\"2\""));
    EXPECT_EQ(p.Value(1), QStringLiteral("l2"));
}

TEST(TParams, GetItemAppendsEmptyParameters)
{
    TParams params;
    // Asking for index 2 of an empty list creates items 0 and 1 as well, which is why the count
    // becomes 3.
    params.GetItem(2).SetLiteral(QStringLiteral("x"));
    EXPECT_EQ(params.Count(), 3);
    EXPECT_EQ(params.item(0)->Count(), 0);
    TParams copy;
    copy.Assign(params);
    EXPECT_EQ(copy.item(2)->Value(0), QStringLiteral("x"));
}

TEST(TParams, ACallAfterClearSeesOnlyItsOwnValues)
{
    // Clear keeps emptied items for the next call: none of the last call's values may show.
    TParams params;
    // Each item is dirtied in another way, with a subscript, twenty lines and a literal, so a
    // leftover of any of these kinds would show.
    params.GetItem(0).SetValue({QStringLiteral("A")}, QStringLiteral("old"));
    params.GetItem(1).Assign(QStringList(20, QStringLiteral("line")));
    params.GetItem(2).SetLiteral(QStringLiteral("old"));
    params.Clear();
    EXPECT_EQ(params.Count(), 0);
    // item() only looks and gives null past the count, even if an emptied item is kept there;
    // GetItem() is the one that grows the list.
    EXPECT_EQ(params.item(0), nullptr);
    // Index 0 is skipped on purpose: it comes back into use as a side effect and must be empty,
    // without the old value under "A".
    params.GetItem(1).SetLiteral(QStringLiteral("new"));
    EXPECT_EQ(params.Count(), 2);
    EXPECT_EQ(params.item(0)->Count(), 0);
    ASSERT_EQ(params.item(1)->Count(), 1);
    EXPECT_EQ(params.item(1)->Subscript(0), QString());
    EXPECT_EQ(params.item(1)->Value(0), QStringLiteral("new"));
    EXPECT_EQ(params.item(2), nullptr);
    EXPECT_EQ(params.GetItem(2).Count(), 0);
    TParams copy;
    // The target starts longer than the source, four items against three, so Assign has to shrink
    // it too.
    copy.GetItem(3).SetLiteral(QStringLiteral("copy's own"));
    copy.Assign(params);
    EXPECT_EQ(copy.Count(), 3);
    EXPECT_EQ(copy.item(3), nullptr);
    EXPECT_EQ(copy.item(1)->Value(0), QStringLiteral("new"));
}

TEST(TzvRPCB, PropertyRules)
{
    TzvRPCBroker broker;
    // Limits under 5 are raised to 5 rather than refused; 60 is taken as it is.
    broker.SetRPCTimeLimit(3);
    EXPECT_EQ(broker.RPCTimeLimit(), 5);
    broker.SetRPCTimeLimit(60);
    EXPECT_EQ(broker.RPCTimeLimit(), 60);
    // Carets are dropped from the value and the rest is kept.
    broker.SetUCI(QStringLiteral("P^R^D"));
    EXPECT_EQ(broker.UCI(), QStringLiteral("PRD"));
    EXPECT_EQ(broker.RPCVersion, QStringLiteral("0"));
    EXPECT_FALSE(broker.Connected());
}

TEST(TzvRPCB, SetParamsFillsByKind)
{
    TzvRPCBroker broker;
    // A null still takes up a position, so the values after it keep their index. A list becomes
    // numbered entries, true becomes "1", and numbers become their plain text.
    broker.SetParams(QStringLiteral("X Y"), {QStringLiteral("text"), nullptr,
                                             QStringList{QStringLiteral("a"), QStringLiteral("b")}, 12, true, 2.5});
    EXPECT_EQ(broker.RemoteProcedure, QStringLiteral("X Y"));
    TParams &p = broker.Params();
    ASSERT_EQ(p.Count(), 6);
    EXPECT_EQ(p[0].Value(0), QStringLiteral("text"));
    EXPECT_EQ(p[0].Subscript(0), QString());
    EXPECT_EQ(p[1].Count(), 0);
    EXPECT_EQ(p[2].Subscript(0), QStringLiteral("\"1\""));
    EXPECT_EQ(p[2].Value(1), QStringLiteral("b"));
    EXPECT_EQ(p[3].Value(0), QStringLiteral("12"));
    EXPECT_EQ(p[4].Value(0), QStringLiteral("1"));
    EXPECT_EQ(p[5].Value(0), QStringLiteral("2.5"));
}

TEST(TzvRPCB, SavedStatesKeepTheCallersParamsAndResults)
{
    TzvRPCBroker broker;
    broker.SetParams(QStringLiteral("OUTER"), {QStringLiteral("1")});
    broker.RPCContext = QStringLiteral("CTX A");
    broker.Results() << QStringLiteral("kept");
    // Saving also clears the parameters and results, so a nested call starts empty and cannot send
    // the outer call's values.
    broker.SaveState();
    EXPECT_EQ(broker.Params().Count(), 0);
    EXPECT_TRUE(broker.Results().isEmpty());
    broker.SetParams(QStringLiteral("INNER"), {QStringLiteral("2"), QStringLiteral("3")});
    broker.RPCContext = QStringLiteral("CTX B");
    // The outer call's single parameter replaces the inner two; nothing is merged.
    broker.RestoreState();
    EXPECT_EQ(broker.RemoteProcedure, QStringLiteral("OUTER"));
    EXPECT_EQ(broker.RPCContext, QStringLiteral("CTX A"));
    EXPECT_EQ(broker.Params().Count(), 1);
    EXPECT_EQ(broker.Results(), QStringList{QStringLiteral("kept")});
    broker.RestoreState(); // an empty stack: nothing
    EXPECT_EQ(broker.SavedStateCount(), 0);
}

TEST(TzvRPCB, CallsWithoutConnectionRaise20005)
{
    TzvRPCBroker broker;
    broker.SetParams(QStringLiteral("ANY"), {QStringLiteral("1")});
    try {
        broker.Call();
        FAIL();
    } catch (const EBrokerError &e) {
        EXPECT_EQ(e.Code, 20005);
        EXPECT_EQ(e.Action, QStringLiteral("Server Request"));
    }
    // Parameters are cleared even when the call raises, so the next call has to set its own.
    EXPECT_EQ(broker.Params().Count(), 0);
}
