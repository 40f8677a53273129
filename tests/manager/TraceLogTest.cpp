/*
 * Drives a trace log window through its methods, its buttons and the model behind its list, and
 * checks what each of these then shows. Messages go in by AddEntry(), which changes the entry
 * count at once, while the list catches up at refresh() or when the event loop turns. A test that
 * adds entries therefore has to let one of these happen before it reads rows or the text box. The
 * number in a row's first column comes from the running count of messages, not from its place in
 * the list, so the expected rows tell exactly which entries were dropped by the maximum, a filter
 * or a suspension.
 */
#include "manager/TfrTraceLog.h"

#include "platform/ui/PaletteColours.h"
#include "testkit/FakeClock.h"
#include "testkit/WaitFor.h"

#include <QAbstractItemModel>
#include <QMenu>
#include <QSpinBox>
#include <QTableView>
#include <QTextBlock>
#include <QTextEdit>
#include <QToolButton>

#include <gtest/gtest.h>

namespace zvManager::test {
namespace {

// Gives each test its own log, already resumed, and a record of the suspensions it reports.
class TraceLogTest : public ::testing::Test
{
protected:
    // A new log starts suspended and would count messages without holding them, so it is resumed
    // here. The record is emptied last, so that a test sees just the changes it makes itself.
    void SetUp() override
    {
        log.OnSuspend = [this](TfrTraceLog *sender, bool suspended) {
            EXPECT_EQ(sender, &log);
            suspends << suspended;
        };
        log.setSuspended(false);
        suspends.clear();
    }

    // Files the messages in order, then refreshes once, so the list, selection and text box are
    // current when this returns. Tests that need the list to lag behind call AddEntry() directly.
    void add(std::initializer_list<const char *> messages)
    {
        for (const char *message : messages)
            log.AddEntry(QString::fromUtf8(message));
        log.refresh();
    }

    // " #|Class|Type" of every row the list shows.
    QStringList rows() const
    {
        // Reads the list's model rather than the log, so the result can be older than EntryCount()
        // until a refresh.
        QStringList out;
        QAbstractItemModel *model = log.lvTrace->model();
        for (int r = 0; r < model->rowCount(); ++r) {
            QStringList cells;
            for (int c = 0; c < 3; ++c)
                cells << model->index(r, c).data().toString();
            out << cells.join(QLatin1Char('|'));
        }
        return out;
    }

    // Panels run from 0: current, total, maximum, logged, class filters, type filters. A panel out
    // of range gives an empty string, which fails the comparison instead of crashing.
    QString status(int panel) const { return log.statusTexts().value(panel); }

    TfrTraceLog log;
    // The states passed to OnSuspend, oldest first.
    QList<bool> suspends;
};

TEST_F(TraceLogTest, StartsSuspendedAndEmpty)
{
    // The fixture's log has been resumed, so the starting state needs a log of its own.
    TfrTraceLog fresh;
    EXPECT_TRUE(fresh.isSuspended());
    EXPECT_EQ(fresh.btnSuspend->text(), QStringLiteral("Resume"));
    EXPECT_EQ(fresh.btnSuspend->toolTip(), QStringLiteral("Resume trace logging"));
    EXPECT_EQ(fresh.EntryCount(), 0);
    EXPECT_EQ(fresh.maximum(), 1000);
    EXPECT_EQ(fresh.spnMax->minimum(), 10);
    EXPECT_EQ(fresh.spnMax->maximum(), 10000);
    // isHidden() tells whether the box itself was hidden; isVisible() would also be false whenever
    // its window is not shown.
    EXPECT_TRUE(fresh.edtTrace->isHidden());
    EXPECT_EQ(fresh.statusTexts(), (QStringList{QStringLiteral("  Current: none"), QStringLiteral("  Total: none"),
                                                QStringLiteral("  Maximum: 1000"), QStringLiteral("  Logged: none"),
                                                QStringLiteral("  Class Filters: none"), QStringLiteral("  Type Filters: none")}));
}

TEST_F(TraceLogTest, FilesAMessageUnderTheClassAndTypeOfItsFirstLine)
{
    // The first colon splits class from type, so "A:b:c" gives "A" and "b:c". Without a colon the
    // whole line is the class and the type stays empty.
    add({"RPC:  XANQ GET PATIENT\r\nParams: 42\r\nmore", "no colon here", "EVENT:", "A:b:c"});
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1|RPC|XANQ GET PATIENT"), QStringLiteral("2|no colon here|"),
                                   QStringLiteral("3|EVENT|"), QStringLiteral("4|A|b:c")}));
    // The panel counts from 1 where currentIndex() counts from 0: the first entry to arrive in an
    // empty log becomes the current one.
    EXPECT_EQ(status(0), QStringLiteral("  Current: 1"));
    EXPECT_EQ(status(1), QStringLiteral("  Total: 4"));
    EXPECT_EQ(status(3), QStringLiteral("  Logged: 4"));
}

TEST_F(TraceLogTest, ClassAndTypeComeFromTheFirstLineOnly)
{
    const struct
    {
        const char *name;
        QString message;
        QString traceClass;
        QString traceType;
    } cases[] = {
        {"line feed ends the line", QStringLiteral("A: b\nC: d"), QStringLiteral("A"), QStringLiteral("b")},
        {"colon after the break", QStringLiteral("no colon\r\nC: d"), QStringLiteral("no colon"), QString()},
        {"blanks, tabs and no-break spaces trimmed", QStringLiteral("X:\u00a0 y z\t \r\n"), QStringLiteral("X"), QStringLiteral("y z")},
        {"only blanks after the colon", QStringLiteral("E:  \t"), QStringLiteral("E"), QString()},
        {"empty class", QStringLiteral(":x"), QString(), QStringLiteral("x")},
        {"digits and marks in the class", QStringLiteral("T1-2.3: a:b"), QStringLiteral("T1-2.3"), QStringLiteral("a:b")},
        {"empty message", QString(), QString(), QString()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Each case starts from an empty log, so that row 0 is its own message.
        log.Clear();
        log.AddEntry(c.message);
        log.refresh();
        QAbstractItemModel *model = log.lvTrace->model();
        ASSERT_EQ(model->rowCount(), 1);
        EXPECT_EQ(model->index(0, 1).data().toString(), c.traceClass);
        EXPECT_EQ(model->index(0, 2).data().toString(), c.traceType);
    }
}

TEST_F(TraceLogTest, BurstsIntoAFullLogKeepTheNewestInOrder)
{
    log.spnMax->setValue(10);
    for (int i = 1; i <= 10; ++i)
        log.AddEntry(QStringLiteral("RPC: call %1").arg(i));
    log.refresh();
    // The list keeps the rows it was told of until the next refresh, while the burst wraps the
    // newest round the queue of entries not yet shown.
    for (int i = 11; i <= 35; ++i)
        log.AddEntry(QStringLiteral("RPC: call %1").arg(i));
    // Entries 26 to 35 are held by now, although the list still shows 1 to 10.
    EXPECT_EQ(log.EntryCount(), 10);
    EXPECT_EQ(rows().first(), QStringLiteral("1|RPC|call 1"));
    // A larger maximum lets the queue grow while it is wrapped.
    log.spnMax->setValue(20);
    // Ten more fit beside the ten held, so 26 to 45 all stay under the maximum of 20.
    for (int i = 36; i <= 45; ++i)
        log.AddEntry(QStringLiteral("RPC: call %1").arg(i));
    log.refresh();
    QStringList expected;
    for (int i = 26; i <= 45; ++i)
        expected << QStringLiteral("%1|RPC|call %1").arg(i);
    EXPECT_EQ(rows(), expected);
    // Entry 1, which was selected, is gone, so the selection rests on the oldest one left, 26.
    EXPECT_EQ(log.currentIndex(), 0);
    EXPECT_TRUE(log.edtTrace->toPlainText().endsWith(QStringLiteral("RPC: call 26")));
}

TEST_F(TraceLogTest, ShowsTheSelectedEntryWithItsHeadingAndMarkedLinesAsPlainText)
{
    // Keeps the default locale to put back later. The C locale in between fixes the month's name
    // as "Mar" on whatever machine runs the test.
    const QLocale locale;
    QLocale::setDefault(QLocale::c());
    // Has to be in place before the entry is added, as the heading shows the time of logging. The
    // 42 milliseconds check the padding to "042".
    zv::testkit::FakeClock clock(QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9, 42)));
    add({"RPC: CALL\r\n<b>not bold</b>\r\n____Result\r\nok"});
    // Restored ahead of the first ASSERT, which would leave the test early and pass the C locale
    // on to later tests.
    QLocale::setDefault(locale);
    ASSERT_FALSE(log.edtTrace->isHidden());
    const QStringList lines = log.edtTrace->toPlainText().split(QLatin1Char('\n'));
    // The heading, a blank line and the four lines of the message; the indexing below relies on
    // this size.
    ASSERT_EQ(lines.size(), 6);
    EXPECT_EQ(lines[0], QStringLiteral("Logged at 05-Mar-24 14:07:09.042"));
    EXPECT_EQ(lines.mid(1), (QStringList{QString(), QStringLiteral("RPC: CALL"), QStringLiteral("<b>not bold</b>"),
                                         QStringLiteral("____Result"), QStringLiteral("ok")}));
    QTextDocument *doc = log.edtTrace->document();
    // Judges a block by its first fragment. The blank block 1 has no fragment, so it is not asked
    // about.
    const auto marked = [this, doc](int block) {
        const QTextCharFormat f = doc->findBlockByNumber(block).begin().fragment().charFormat();
        // Red, as dark as the box's base needs for it to read.
        const QColor red = zv::ui::readableOn(QColor(Qt::red), log.edtTrace->palette().color(QPalette::Base));
        return f.fontWeight() == QFont::Bold && f.fontUnderline() && f.foreground().color() == red;
    };
    // The heading and the line starting with underscores are marked; the other lines of the
    // message are not.
    EXPECT_TRUE(marked(0));
    EXPECT_EQ(doc->findBlockByNumber(0).blockFormat().alignment() & Qt::AlignHorizontal_Mask, Qt::AlignHCenter);
    EXPECT_FALSE(marked(2));
    EXPECT_FALSE(marked(3));
    EXPECT_TRUE(marked(4));
    EXPECT_FALSE(marked(5));
    EXPECT_TRUE(log.btnPrint->isEnabled());
}

TEST_F(TraceLogTest, KeepsTheNewestEntriesUpToTheMaximum)
{
    log.spnMax->setValue(10);
    for (int i = 1; i <= 10; ++i)
        log.AddEntry(QStringLiteral("RPC: call %1").arg(i));
    log.refresh();
    EXPECT_EQ(log.EntryCount(), 10);
    // The eleventh removes entry 1; "Logged" counts on.
    add({"RPC: call 11"});
    EXPECT_EQ(log.EntryCount(), 10);
    EXPECT_EQ(rows().first(), QStringLiteral("2|RPC|call 2"));
    EXPECT_EQ(rows().last(), QStringLiteral("11|RPC|call 11"));
    EXPECT_EQ(status(3), QStringLiteral("  Logged: 11"));
    EXPECT_EQ(status(2), QStringLiteral("  Maximum: 10"));

    // A larger log shrinks only when the next entry arrives.
    log.spnMax->setValue(20);
    // Nine more join entries 2 to 11, which makes the 19 expected below.
    for (int i = 12; i <= 20; ++i)
        log.AddEntry(QStringLiteral("RPC: call %1").arg(i));
    log.spnMax->setValue(10);
    log.refresh();
    // Lowering the maximum to 10 has removed nothing yet, even after a refresh.
    EXPECT_EQ(log.EntryCount(), 19);
    // Entry 21 makes 20, so the ten oldest, 2 to 11, go at once and 12 is first.
    add({"RPC: call 21"});
    EXPECT_EQ(log.EntryCount(), 10);
    EXPECT_EQ(rows().first(), QStringLiteral("12|RPC|call 12"));
}

TEST_F(TraceLogTest, ABurstReachesTheListOnceTheEventLoopTurns)
{
    log.spnMax->setValue(10000);
    for (int i = 1; i <= 25000; ++i)
        log.AddEntry(QStringLiteral("RPC: call %1").arg(i));
    EXPECT_EQ(log.EntryCount(), 10000);
    EXPECT_EQ(log.logged(), 25000);
    // No refresh() here: the wait lets the event loop bring the list up to date. Of 25000 messages
    // the last 10000 stay, so the first row is 15001.
    ASSERT_TRUE(zv::testkit::waitFor([&] { return log.lvTrace->model()->rowCount() == 10000; }));
    EXPECT_EQ(rows().first(), QStringLiteral("15001|RPC|call 15001"));
    EXPECT_EQ(rows().last(), QStringLiteral("25000|RPC|call 25000"));
    // The selection followed the oldest entry as the older ones went.
    EXPECT_EQ(log.currentIndex(), 0);
    EXPECT_TRUE(log.edtTrace->toPlainText().endsWith(QStringLiteral("RPC: call 15001")));
}

TEST_F(TraceLogTest, WhileSuspendedMessagesAreCountedButNotHeld)
{
    add({"RPC: one"});
    log.btnSuspend->click();
    EXPECT_EQ(suspends, QList<bool>{true});
    EXPECT_EQ(log.btnSuspend->text(), QStringLiteral("Resume"));
    add({"RPC: two", "RPC: three"});
    // Messages two and three were not kept but did use up numbers 2 and 3, which is why the next
    // one held is 4.
    EXPECT_EQ(log.EntryCount(), 1);
    EXPECT_EQ(status(3), QStringLiteral("  Logged: 3"));
    log.btnSuspend->click();
    EXPECT_EQ(suspends, (QList<bool>{true, false}));
    EXPECT_EQ(log.btnSuspend->toolTip(), QStringLiteral("Suspend trace logging"));
    add({"RPC: four"});
    EXPECT_EQ(rows().last(), QStringLiteral("4|RPC|four"));
}

TEST_F(TraceLogTest, ResettingEmptiesCountsFromOneAndAlwaysReportsTheSuspension)
{
    add({"RPC: one", "RPC: two"});
    // Set so that the reset has something to undo.
    log.setStarted(true);
    log.ResetLog();
    EXPECT_EQ(suspends, QList<bool>{true});
    log.ResetLog(); // already suspended: the owner still hears of it
    EXPECT_EQ(suspends, (QList<bool>{true, true}));
    EXPECT_EQ(log.EntryCount(), 0);
    EXPECT_FALSE(log.isStarted());
    EXPECT_TRUE(log.edtTrace->isHidden());
    // A reset leaves the log suspended, so it must be resumed before it holds entries again.
    log.setSuspended(false);
    add({"RPC: again"});
    // Numbering restarts at 1 after a reset, whereas clearing the log leaves the count as it was.
    EXPECT_EQ(rows(), QStringList{QStringLiteral("1|RPC|again")});
}

TEST_F(TraceLogTest, FiltersDropAClassOrATypeUntilTheyAreCleared)
{
    add({"RPC: one", "EVENT: changed", "RPC: two", "RPC: one"});
    log.Last();
    // The current entry is number 4, "RPC: one". Its filter also removes number 1, which has the
    // same class and type, but leaves "RPC: two".
    log.FilterThisType();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("2|EVENT|changed"), QStringLiteral("3|RPC|two")}));
    // A type filter carries its class, so the same type under another class is a different filter.
    EXPECT_EQ(log.typeFilters(), QStringList{QStringLiteral("RPC:one")});
    log.First();
    log.FilterThisClass();
    EXPECT_EQ(rows(), QStringList{QStringLiteral("3|RPC|two")});
    EXPECT_EQ(log.classFilters(), QStringList{QStringLiteral("EVENT")});
    EXPECT_EQ(status(4), QStringLiteral("  Class Filters: 1"));
    EXPECT_EQ(status(5), QStringLiteral("  Type Filters: 1"));

    // These are numbers 5 to 7. The filters drop 5 and 6, yet both still count, so "three" is 7.
    add({"EVENT: later", "RPC: one", "RPC: three"});
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("3|RPC|two"), QStringLiteral("7|RPC|three")}));

    // The rows build on each other: 1 clears the class filters and leaves the type filter, then 2
    // clears that as well.
    const struct
    {
        int which;
        int classes;
        int types;
    } clears[] = {{1, 0, 1}, {2, 0, 0}};
    for (const auto &c : clears) {
        log.ClearFilters(c.which);
        EXPECT_EQ(log.classFilters().size(), c.classes);
        EXPECT_EQ(log.typeFilters().size(), c.types);
    }
    // What was dropped stays dropped; later ones come in again.
    add({"EVENT: back", "RPC: one"});
    // Rows 3 and 7 from before, and the new 8 and 9.
    EXPECT_EQ(rows().size(), 4);
    EXPECT_EQ(rows().last(), QStringLiteral("9|RPC|one"));
}

TEST_F(TraceLogTest, NavigationStaysWithinTheEntries)
{
    TfrTraceLog empty;
    empty.Last();
    EXPECT_EQ(empty.currentIndex(), -1);
    EXPECT_TRUE(empty.edtTrace->isHidden());

    add({"RPC: one", "RPC: two", "RPC: three"});
    EXPECT_EQ(log.currentIndex(), 0);
    EXPECT_FALSE(log.btnPrev->isEnabled());
    EXPECT_FALSE(log.btnFirst->isEnabled());
    EXPECT_TRUE(log.btnNext->isEnabled());
    // The button is disabled, and Qt ignores click() on a disabled button, so the index stays put.
    log.btnPrev->click();
    EXPECT_EQ(log.currentIndex(), 0);
    log.btnNext->click();
    EXPECT_EQ(log.currentIndex(), 1);
    EXPECT_TRUE(log.edtTrace->toPlainText().endsWith(QStringLiteral("RPC: two")));
    log.btnLast->click();
    EXPECT_EQ(log.currentIndex(), 2);
    EXPECT_FALSE(log.btnNext->isEnabled());
    EXPECT_FALSE(log.btnLast->isEnabled());
    log.btnNext->click();
    EXPECT_EQ(log.currentIndex(), 2);
    EXPECT_EQ(status(0), QStringLiteral("  Current: 3"));

    // Clicking a row shows its entry.
    log.lvTrace->setCurrentIndex(log.lvTrace->model()->index(0, 1));
    EXPECT_EQ(log.currentIndex(), 0);
    EXPECT_TRUE(log.edtTrace->toPlainText().endsWith(QStringLiteral("RPC: one")));
}

TEST_F(TraceLogTest, RemovingAnEntryKeepsThePlaceOrMovesToTheNewLast)
{
    add({"RPC: one", "RPC: two", "RPC: three"});
    log.Next();
    // Removes the middle entry. The one after it moves up into index 1 and becomes current,
    // keeping its number 3.
    log.RemoveEntry();
    EXPECT_EQ(rows(), (QStringList{QStringLiteral("1|RPC|one"), QStringLiteral("3|RPC|three")}));
    EXPECT_EQ(log.currentIndex(), 1);
    EXPECT_TRUE(log.edtTrace->toPlainText().endsWith(QStringLiteral("RPC: three")));
    // The last entry goes this time, so the selection steps back to the new last one.
    log.RemoveEntry();
    EXPECT_EQ(log.currentIndex(), 0);
    log.RemoveEntry();
    EXPECT_EQ(log.currentIndex(), -1);
    EXPECT_TRUE(log.edtTrace->toPlainText().isEmpty());
    EXPECT_TRUE(log.edtTrace->isHidden());
    EXPECT_FALSE(log.btnPrint->isEnabled());

    add({"RPC: four"});
    log.btnClear->click();
    EXPECT_EQ(log.EntryCount(), 0);
    // Clearing empties the list but not the running count, which still includes the three entries
    // removed singly.
    EXPECT_EQ(status(3), QStringLiteral("  Logged: 4"));
}

TEST_F(TraceLogTest, ThePopupOffersWhatApplies)
{
    // Finds an item by its exact text. An unknown text is reported as a failure, so that a renamed
    // item cannot pass for a hidden one.
    const auto visible = [this](const QString &text) {
        for (QAction *item : log.popTrace->findChildren<QAction *>()) {
            if (item->text() == text)
                return item->isVisible();
        }
        ADD_FAILURE() << text.toStdString();
        return false;
    };
    // Emitting the signal brings the items up to date without opening the menu, so it is repeated
    // after each change.
    Q_EMIT log.popTrace->aboutToShow();
    EXPECT_FALSE(visible(QStringLiteral("Remove Entry")));
    EXPECT_FALSE(visible(QStringLiteral("Clear Filters")));
    add({"RPC: one", "EVENT: two"});
    // Filters out RPC, the class of the current first entry, and leaves "EVENT: two". With one
    // kind of filter set, "All Filters" stays hidden.
    log.FilterThisClass();
    Q_EMIT log.popTrace->aboutToShow();
    EXPECT_TRUE(visible(QStringLiteral("Remove Entry")));
    EXPECT_TRUE(visible(QStringLiteral("Filter this Type")));
    EXPECT_TRUE(visible(QStringLiteral("Clear Filters")));
    EXPECT_TRUE(visible(QStringLiteral("Class Filters")));
    EXPECT_FALSE(visible(QStringLiteral("Type Filters")));
    EXPECT_FALSE(visible(QStringLiteral("All Filters")));
    // Filters the one entry left, which empties the log and sets the second kind of filter.
    log.FilterThisType();
    Q_EMIT log.popTrace->aboutToShow();
    EXPECT_FALSE(visible(QStringLiteral("Remove Entry")));
    EXPECT_TRUE(visible(QStringLiteral("All Filters")));
}

} // namespace
} // namespace zvManager::test
