#pragma once

#include "../../FailingStep.h"

#include "Objects/shared/forms/picklists/PickListManager.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/host/VisitFixture.h"

#include <QDialog>
#include <QPushButton>
#include <QStringList>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

// The tables that fail each step of a pick-list manager's item commands in turn (Add, Delete,
// Zero Freq.), each in the ways a store can fail: the server's error reply (with and without
// its message), a call that never reached the server, and one the server ran (or not) whose
// reply was then lost, its read-back able to tell or not. Each checks what the server holds
// afterwards, what the user is told, and what the next press sends. The managers differ only
// in what Manager says of them.
namespace pickListSteps {

using zv::testkit::FakeReply;
using zv::testkit::VisitFixture;

// A manager under the tables, on the pick lists its fixture's server keeps.
struct Manager
{
    VisitFixture *visit = nullptr;
    zv::testkit::ScriptedPrompts *prompts = nullptr;
    QString routine; // "TAVICDPR"
    // The server's item records of the pick list the manager opens on, and the installing of
    // the server's answers in the visit's table.
    std::function<QStringList &()> items;
    std::function<void()> install;
    int itemPiece = 0;    // the piece of an item record holding the item's IEN
    const char *grid = ""; // the items grid's name
    int itemCol = 0;      // the grid's column of the item's IEN
    QList<int> nameCols;  // the grid's columns that name an entry, the first with text
    // A manager opening on that pick list.
    std::function<std::unique_ptr<modShared::PickListManager>()> make;
    // Add: the next lookup chooses Record, which the list does not hold; the messages name it What.
    std::function<void()> choose;
    QString record;
    QString what;
    QString duplicate; // a part of the question before a second entry of the record
    QString listName;  // the pick list as the chooser shows it
};

inline QString piece(const QString &Text, int N)
{
    return Text.section(QLatin1Char('^'), N - 1, N - 1);
}

// The server's items of the manager's pick list.
inline QStringList held(const Manager &M)
{
    return M.items();
}
inline int heldOf(const Manager &M, const QString &Record)
{
    int n = 0;
    for (const QString &item : held(M))
        n += piece(item, 1) == Record;
    return n;
}

// The next N calls of Rpc fail as calls that never reached the server.
inline void failNext(VisitFixture &Visit, const QString &Rpc, int N)
{
    for (int i = 0; i < N; ++i)
        Visit.answerNth(Rpc, 1, FakeReply::failure(QStringLiteral("link down")));
}

// Runs Script in the manager's window once it stands; the window is closed afterwards.
inline void inManager(Manager &M, const std::function<void(modShared::PickListManager &, zv::grid::Grid &)> &Script)
{
    std::unique_ptr<modShared::PickListManager> form = M.make();
    M.prompts->onForm(form->objectName(), [&](QDialog &dialog) {
        auto *items = dialog.findChild<zv::grid::Grid *>(QString::fromLatin1(M.grid));
        EXPECT_NE(items, nullptr);
        if (items)
            Script(*form, *items);
        dialog.close();
    });
    zv::ui::runModal(*form);
}

inline void press(modShared::PickListManager &Form, const char *Button)
{
    auto *button = Form.findChild<QPushButton *>(QString::fromLatin1(Button));
    ASSERT_NE(button, nullptr) << Button;
    button->click();
}

// Before each case the pick list is as it was at the start, answered as at the start.
inline void resetServer(Manager &M, const QStringList &Items)
{
    M.items() = Items;
    M.install();
}

inline void expectToldExactly(zv::testkit::ScriptedPrompts &Prompts, qsizetype Told)
{
    EXPECT_EQ(Prompts.messages().size(), Told);
    EXPECT_TRUE(Prompts.unused().isEmpty()) << Prompts.unused().join(u'|').toStdString();
}

// Add, its one step (SETITEM) failing each way; then a second Add of the same record.
inline void runAddSteps(Manager &M)
{
    const QString set = M.routine + QStringLiteral(" SETITEM");
    const QString get = M.routine + QStringLiteral(" GETITEMS");
    const QString unclear = QStringLiteral("it cannot be told whether ") + M.what + QStringLiteral(" was stored.");
    const struct
    {
        const char *name;
        std::function<void(VisitFixture &)> fail;
        QStringList told;    // the first Add's boxes, by a part of their texts
        bool stored;         // the server holds the item after it
        bool current;        // the new item is the current row
        QString secondAsks;  // the second Add's question (answered No); "" when it adds at once
    } cases[] = {
        {"error reply", [&](VisitFixture &v) { FailingStep{set, false}.install(v); }, {"The visit is locked"}, false, false, {}},
        {"error reply without a message", [&](VisitFixture &v) { v.answerNth(set, 1, FakeReply::text(QStringLiteral("-1"))); },
         {QStringLiteral("Adding ") + M.what
          + QStringLiteral(" to the pick list was refused by the server (error 1), which gave no reason.")},
         false, false, {}},
        {"never reached the server", [&](VisitFixture &v) { FailingStep{set, true}.install(v); },
         {QStringLiteral("Error in remote procedure call: ") + set}, false, false, {}},
        {"ran, then the reply lost", [&](VisitFixture &v) { FailingStep::lostReply(set).install(v); },
         {QStringLiteral("The server did not answer, but ") + M.what + QStringLiteral(" is on file.")}, true, true, M.duplicate},
        {"lost before it ran", [&](VisitFixture &v) { v.answerNth(set, 1, FakeReply::lost()); },
         {M.what + QStringLiteral(" is not on file: nothing was stored.")}, false, false, {}},
        {"ran, lost, the read-back failing and the reload not",
         [&](VisitFixture &v) {
             FailingStep::lostReply(set).install(v);
             failNext(v, get, 1);
         },
         {unclear}, true, false, M.duplicate},
        {"ran, lost, and the list cannot be read again",
         [&](VisitFixture &v) {
             FailingStep::lostReply(set).install(v);
             failNext(v, get, 3); // the read-back, the reload, and the second Add's look
         },
         {QStringLiteral("Error in remote procedure call: ") + get, unclear}, true, false,
         QStringLiteral("may already be in the pick list. Do you wish to add it again?")},
    };
    const QStringList start = M.items();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetServer(M, start);
        ASSERT_EQ(heldOf(M, M.record), 0);
        inManager(M, [&](modShared::PickListManager &form, zv::grid::Grid &items) {
            M.visit->clearLog();
            M.prompts->clearShown();
            c.fail(*M.visit);
            answerTold(*M.prompts, c.told);
            M.choose();
            press(form, "cmdAdd");
            EXPECT_EQ(M.visit->countOf(set), 1);
            EXPECT_EQ(heldOf(M, M.record), c.stored ? 1 : 0) << "what the server holds";
            expectToldExactly(*M.prompts, c.told.size());
            if (c.current) {
                const int row = items.row();
                ASSERT_TRUE(items.isDataRow(row));
                EXPECT_EQ(items.textMatrix(row, M.itemCol), piece(held(M).last(), M.itemPiece)) << "the new item current";
            }

            // The next Add of the record: a second one only when the user says so.
            M.prompts->clearShown();
            M.choose();
            if (!c.secondAsks.isEmpty())
                M.prompts->answer(zv::ui::IDNO, c.secondAsks);
            press(form, "cmdAdd");
            EXPECT_EQ(M.visit->countOf(set), c.secondAsks.isEmpty() ? 2 : 1) << "what the second Add sent";
            EXPECT_EQ(heldOf(M, M.record), 1) << "stored once";
            expectToldExactly(*M.prompts, c.secondAsks.isEmpty() ? 0 : 1);
        });
    }
}

// Delete of the first two rows, its steps failing each way; then a second Delete of what is
// left of them.
inline void runDeleteSteps(Manager &M)
{
    const QString set = M.routine + QStringLiteral(" SETITEM");
    const QString get = M.routine + QStringLiteral(" GETITEMS");
    const QString question = QStringLiteral("Are you sure you want to delete the selected entries?");
    // The entries as the grid names them, read once the manager stands.
    QString first, second;
    const struct
    {
        const char *name;
        std::function<void(VisitFixture &)> fail;
        std::function<QStringList()> told; // after the question
        int gone;                          // how many of the two the server no longer holds
    } cases[] = {
        {"first refused", [&](VisitFixture &v) { FailingStep{set, false}.install(v); },
         [] { return QStringList{"The visit is locked"}; }, 0},
        {"first refused without a message", [&](VisitFixture &v) { v.answerNth(set, 1, FakeReply::text(QStringLiteral("-1"))); },
         [&] { return QStringList{QStringLiteral("The delete of ") + first + QStringLiteral(" was refused by the server (error 1)")}; },
         0},
        {"first never reached the server", [&](VisitFixture &v) { FailingStep{set, true}.install(v); },
         [&] { return QStringList{QStringLiteral("Error in remote procedure call: ") + set}; }, 0},
        {"second refused", [&](VisitFixture &v) { FailingStep{set, false, 2}.install(v); },
         [] { return QStringList{"The visit is locked"}; }, 1},
        {"first ran, then its reply lost", [&](VisitFixture &v) { FailingStep::lostReply(set).install(v); },
         [&] { return QStringList{QStringLiteral("The server did not answer, but ") + first + QStringLiteral(" was deleted.")}; }, 2},
        {"first lost before it ran", [&](VisitFixture &v) { v.answerNth(set, 1, FakeReply::lost()); },
         [&] {
             return QStringList{QStringLiteral("The server did not answer, and ") + first
                                + QStringLiteral(" is still on file: it was not deleted. You can delete it again.")};
         },
         1},
        {"both lost, the first ran",
         [&](VisitFixture &v) {
             v.answerNth(set, 2, FakeReply::lost());
             FailingStep::lostReply(set).install(v);
         },
         [&] {
             return QStringList{QStringLiteral("The server did not answer, but ") + first + QStringLiteral(" was deleted; ") + second
                                + QStringLiteral(" is still on file: it was not deleted. You can delete it again.")};
         },
         1},
        {"first ran, lost, the read-back failing",
         [&](VisitFixture &v) {
             FailingStep::lostReply(set).install(v);
             failNext(v, get, 1);
         },
         [&] { return QStringList{QStringLiteral("it cannot be told whether ") + first + QStringLiteral(" was deleted.")}; }, 2},
    };
    const QStringList start = M.items();
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetServer(M, start);
        const int before = int(held(M).size());
        inManager(M, [&](modShared::PickListManager &form, zv::grid::Grid &items) {
            ASSERT_GE(items.rows(), 3);
            items.setRow(1);
            items.setRowSelected(2, true);
            const QString firstItem = items.textMatrix(1, M.itemCol);
            const QString secondItem = items.textMatrix(2, M.itemCol);
            const auto name = [&](int row) {
                for (int col : M.nameCols) {
                    if (!items.textMatrix(row, col).isEmpty())
                        return QStringLiteral("the entry ") + items.textMatrix(row, col);
                }
                return QStringLiteral("the entry");
            };
            first = name(1);
            second = name(2);
            M.visit->clearLog();
            M.prompts->clearShown();
            c.fail(*M.visit);
            M.prompts->answer(zv::ui::IDYES, question);
            const QStringList told = c.told();
            answerTold(*M.prompts, told);
            press(form, "cmdDelete");
            EXPECT_EQ(before - int(held(M).size()), c.gone) << "what the server holds";
            expectToldExactly(*M.prompts, told.size() + 1);
            // The grid shows what the server holds.
            EXPECT_EQ(items.findRow(firstItem, M.itemCol) > 0 && items.findRow(secondItem, M.itemCol) > 0, c.gone == 0);

            // What is left of the two, deleted again: each sent once more, none twice.
            QStringList left;
            for (const QString &item : {firstItem, secondItem}) {
                const int row = items.findRow(item, M.itemCol);
                if (row > 0)
                    left << item;
            }
            if (left.isEmpty())
                return;
            items.setRow(items.findRow(left.first(), M.itemCol));
            for (const QString &item : left)
                items.setRowSelected(items.findRow(item, M.itemCol), true);
            M.visit->clearLog();
            M.prompts->clearShown();
            M.prompts->answer(zv::ui::IDYES, question);
            press(form, "cmdDelete");
            EXPECT_EQ(M.visit->countOf(set), left.size()) << "what the second Delete sent";
            EXPECT_EQ(before - int(held(M).size()), 2);
            expectToldExactly(*M.prompts, 1);
        });
    }
}

// Zero Freq., its one step (SETFREQ) failing each way; then a second Zero Freq. where the
// frequencies still stand. Reloads is whether a refused reset loads the items again.
inline void runZeroFreqSteps(Manager &M, int FreqPiece, bool ReloadsAfterARefusal)
{
    const QString freq = M.routine + QStringLiteral(" SETFREQ");
    const QString get = M.routine + QStringLiteral(" GETITEMS");
    const QString question = QStringLiteral("Do you want to reset the frequency values to zero");
    const QString items = QStringLiteral("the frequencies of the items in ") + M.listName;
    const struct
    {
        const char *name;
        std::function<void(VisitFixture &)> fail;
        QStringList told; // after the question
        bool reset;       // the server's frequencies are zero afterwards
        bool reloads;     // the items are read again
    } cases[] = {
        {"refused", [&](VisitFixture &v) { FailingStep{freq, false}.install(v); }, {"The visit is locked"}, false,
         ReloadsAfterARefusal},
        {"refused without a message", [&](VisitFixture &v) { v.answerNth(freq, 1, FakeReply::text(QStringLiteral("-1"))); },
         {QStringLiteral("The reset of the frequencies in ") + M.listName
          + QStringLiteral(" was refused by the server (error 1), which gave no reason.")},
         false, ReloadsAfterARefusal},
        {"never reached the server", [&](VisitFixture &v) { FailingStep{freq, true}.install(v); },
         {QStringLiteral("Error in remote procedure call: ") + freq}, false, ReloadsAfterARefusal},
        {"ran, then the reply lost", [&](VisitFixture &v) { FailingStep::lostReply(freq).install(v); },
         {QStringLiteral("The server did not answer, but ") + items + QStringLiteral(" are zero: they were reset.")}, true, true},
        {"lost before it ran", [&](VisitFixture &v) { v.answerNth(freq, 1, FakeReply::lost()); },
         {QStringLiteral("The server did not answer, and ") + items
          + QStringLiteral(" are as they were: they were not reset. You can reset them again.")},
         false, true},
        {"ran, lost, the read-back failing",
         [&](VisitFixture &v) {
             FailingStep::lostReply(freq).install(v);
             failNext(v, get, 1);
         },
         {QStringLiteral("it cannot be told whether ") + items + QStringLiteral(" were reset.")}, true, true},
    };
    const auto zero = [&] {
        for (const QString &item : held(M)) {
            if (piece(item, FreqPiece).toInt() != 0)
                return false;
        }
        return true;
    };
    QStringList start = M.items();
    ASSERT_FALSE(start.isEmpty());
    {
        // Counts to reset.
        QStringList pieces = start[0].split(u'^');
        while (pieces.size() < FreqPiece)
            pieces << QString();
        pieces[FreqPiece - 1] = QStringLiteral("4");
        start[0] = pieces.join(u'^');
    }
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        resetServer(M, start);
        inManager(M, [&](modShared::PickListManager &form, zv::grid::Grid &) {
            M.visit->clearLog();
            M.prompts->clearShown();
            c.fail(*M.visit);
            M.prompts->answer(zv::ui::IDYES, question);
            answerTold(*M.prompts, c.told);
            press(form, "cmdFreq");
            EXPECT_EQ(zero(), c.reset) << "what the server holds";
            EXPECT_EQ(M.visit->countOf(get) > 0, c.reloads);
            expectToldExactly(*M.prompts, c.told.size() + 1);
            if (c.reset)
                return;
            M.visit->clearLog();
            M.prompts->clearShown();
            M.prompts->answer(zv::ui::IDYES, question);
            press(form, "cmdFreq");
            EXPECT_EQ(M.visit->countOf(freq), 1) << "what the second reset sent";
            EXPECT_TRUE(zero());
            expectToldExactly(*M.prompts, 1);
        });
    }
}

} // namespace pickListSteps
