/*
 * Drives a list engine that keeps a window of a large sorted file in an item store and asks its
 * owner for more records as the view moves. Each request carries a start text, a direction and an
 * insert position; SortedOwner answers it synchronously and logs it, so the tests can check both
 * what was asked and what the store then holds. Unsorted short-list items may sit above the long
 * part. The engine refers to the store, and the request handler refers back to the engine and the
 * owner, so all three live together in the fixture.
 */
#include "controls/lists/LongListEngine.h"

#include "SortedOwner.h"
#include "controls/lists/ListItemStore.h"
#include "platform/text/AsciiCase.h"

#include <QSet>

#include <gtest/gtest.h>

using namespace zv;
using zv::testkit::SortedOwner;

namespace {

const QString kEnd = QString(QChar(0xFF));

class LongList : public ::testing::Test
{
protected:
    void SetUp() override
    {
        // Records read "IEN^NAME^FORM", so piece 2 makes the displayed text the name, which is
        // also what the owner sorts by.
        store.setPieceList({2});
        engine.setLongList(true);
        // pageRows() is the distance from the top row to the bottom one, not the number of rows:
        // with the top at 0, rows 0 to 9 are visible.
        engine.setPageRows(9); // ten rows on the page
        engine.setNeedData([this](const QString &start, int direction, int insertAt) {
            owner.serve(engine, start, direction, insertAt);
        });
    }

    QString shown(int index) const { return store.displayText(index); }
    QString topText() const { return shown(engine.topIndex()); }
    // The clamp covers a store that ends above the bottom of the page. With an empty store the
    // index would be -1, so callers load something first.
    QString bottomText() const { return shown(std::min(engine.topIndex() + engine.pageRows(), store.count() - 1)); }

    // The long part is strictly ascending: in order and without a duplicate.
    ::testing::AssertionResult longPartAscending() const
    {
        // Starting one past the first long item makes the first pair lie wholly in the long part;
        // the short list above it has no order to keep. A comparison of 0 also fails, which is how
        // duplicates are caught.
        for (int i = engine.shortCount() + 1; i < store.count(); ++i) {
            if (text::asciiCompareNoCase(shown(i - 1), shown(i)) >= 0)
                return ::testing::AssertionFailure() << "items " << i - 1 << " and " << i << ": "
                                                     << shown(i - 1).toStdString() << " / " << shown(i).toStdString();
        }
        return ::testing::AssertionSuccess();
    }

    // The engine is built on a reference to the store, so the store has to be declared first: it
    // is then constructed before the engine and destroyed after it.
    ListItemStore store;
    LongListEngine engine{store};
    SortedOwner owner;
};

TEST_F(LongList, RequestsComeInOrderAndOnlyWhenNeeded)
{
    engine.InitLongList(QString());
    ASSERT_EQ(owner.requests.size(), 1);
    EXPECT_EQ(owner.requests[0].start, QString());
    EXPECT_EQ(owner.requests[0].direction, 1);
    EXPECT_EQ(owner.requests[0].insertAt, 0);
    EXPECT_EQ(engine.topIndex(), 0);
    EXPECT_EQ(topText(), owner.names.first());

    // End: the last records, asked for in reverse from the single character 255.
    engine.SetFocusIndex(ListEndMarker);
    ASSERT_EQ(owner.requests.size(), 2);
    EXPECT_EQ(owner.requests[1].start, kEnd);
    EXPECT_EQ(owner.requests[1].start.size(), 1);
    EXPECT_EQ(owner.requests[1].direction, -1);
    EXPECT_EQ(shown(engine.itemIndex()), owner.names.last());
    EXPECT_EQ(engine.caretIndex(), store.count() - 1);
    EXPECT_EQ(engine.scrollPos(), 100);

    // Typing: the records that follow "ASO~", the first "ASP..." selected.
    const int asp = engine.SelectString(QStringLiteral("asp"));
    // "asp" is upper-cased and its last letter stepped back, P to O, with a tilde added. The tilde
    // sorts after the letters, so the records following "ASO~" begin with the first one that
    // starts with "ASP".
    ASSERT_EQ(owner.requests.size(), 3);
    EXPECT_EQ(owner.requests[2].start, QStringLiteral("ASO~"));
    EXPECT_EQ(owner.requests[2].direction, 1);
    EXPECT_EQ(owner.requests[2].insertAt, 0);
    const int firstAsp = int(std::find_if(owner.names.cbegin(), owner.names.cend(),
                                          [](const QString &n) { return n.startsWith(QStringLiteral("ASP")); })
                             - owner.names.cbegin());
    ASSERT_GE(asp, 0);
    EXPECT_EQ(shown(asp), owner.names.at(firstAsp));
    EXPECT_EQ(engine.itemIndex(), asp);

    // Typing more inside what is loaded asks for nothing (a prefix of the first loaded
    // record would not be inside: it sorts before it).
    const QString inside = shown(10).left(17).toLower();
    const int found = engine.SelectString(inside);
    EXPECT_EQ(owner.requests.size(), 3);
    EXPECT_EQ(found, 10);
    EXPECT_TRUE(longPartAscending());
}

TEST_F(LongList, UpperCasingTouchesOnlyAsciiLetters)
{
    engine.InitLongList(QString());
    engine.SelectString(QStringLiteral("caf\u00e9"));
    ASSERT_EQ(owner.requests.size(), 2);
    // The letter U+00E9 is outside ASCII and keeps its case; as the last character it then steps
    // back to U+00E8.
    EXPECT_EQ(owner.requests[1].start, QStringLiteral("CAF\u00e8~"));
}

TEST_F(LongList, TheStartTextStopsAtAControlCharacterOrAfter64)
{
    engine.InitLongList(QString(70, u'B'));
    EXPECT_EQ(owner.requests.last().start.size(), 64);
    engine.InitLongList(QStringLiteral("AB\tCD"));
    // InitLongList passes a plain start text on without stepping back the last character, unlike
    // SelectString: "AB" stays "AB" rather than becoming "AA~".
    EXPECT_EQ(owner.requests.last().start, QStringLiteral("AB"));
}

// One way of walking the file: the direction, a line or a page per step, caret keys or scroll bar,
// how the owner delivers its records, and whether its reverse pages come in ascending order.
struct Sweep
{
    const char *name;
    bool down;
    bool page;
    bool keyboard;
    SortedOwner::Fill fill;
    bool reverseAscending;
};

class LongListSweep : public LongList, public ::testing::WithParamInterface<Sweep>
{
};

// Walks the whole file one line or page at a time; the box never holds more than about 1000
// items plus one answer, stays ascending without duplicates and shows every record.
TEST_P(LongListSweep, SeesEveryRecordOnceInOrder)
{
    const Sweep sweep = GetParam();
    owner.fill = sweep.fill;
    owner.reverseAscending = sweep.reverseAscending;
    engine.InitLongList(QString());
    // An upward walk has to begin at the last record, which takes a reverse request first.
    if (!sweep.down) {
        engine.SetFocusIndex(ListEndMarker);
        ASSERT_EQ(shown(engine.caretIndex()), owner.names.last());
    }

    QSet<QString> seen;
    auto look = [&] {
        // The bound includes top + pageRows(), the tenth row, and stops early when the store ends
        // sooner.
        for (int i = engine.topIndex(); i <= engine.topIndex() + engine.pageRows() && i < store.count(); ++i)
            seen.insert(shown(i));
    };
    look();
    const int rows = engine.pageRows();
    int unchanged = 0;
    // At either end of the file the steps stop having an effect, and three idle steps in a row end
    // the walk. The cap of 20000 leaves ample room for 5000 records taken a line at a time and
    // keeps a view that flips back and forth from looping forever.
    for (int step = 0; step < 20000 && unchanged < 3; ++step) {
        const int beforeTop = engine.topIndex();
        const QString beforeCaret = engine.caretIndex() >= 0 ? shown(engine.caretIndex()) : QString();
        const QString beforeTopText = topText();
        const QString beforeBottomText = bottomText();
        if (sweep.keyboard) {
            // A page step moves the caret by 9 on a page of ten rows, so one row of the old page
            // stays in view.
            const int delta = sweep.page ? rows : 1;
            engine.SetFocusIndex(engine.caretIndex() + (sweep.down ? delta : -delta));
        } else {
            // ScrollTo takes the position by reference and may change it, so the value is handed
            // back to the engine afterwards, as a scroll bar would do.
            int pos = engine.scrollPos();
            const TScrollCode code = sweep.down ? (sweep.page ? scPageDown : scLineDown) : (sweep.page ? scPageUp : scLineUp);
            engine.ScrollTo(code, pos);
            engine.setScrollPos(pos);
        }
        // Trimming may come after an answer has been added, so the limit allows one answer of 44
        // records on top of LongListMaxItems.
        ASSERT_LE(store.count(), LongListMaxItems + owner.answerSize()) << "step " << step;
        ASSERT_TRUE(longPartAscending()) << "step " << step;
        // one step moves the view the right way by at most a page: the new page still
        // touches the old one, so no record is skipped
        if (sweep.down) {
            ASSERT_LE(text::asciiCompareNoCase(beforeTopText, topText()), 0) << "step " << step;
            ASSERT_LE(text::asciiCompareNoCase(topText(), beforeBottomText), 0) << "step " << step;
        } else {
            ASSERT_GE(text::asciiCompareNoCase(beforeTopText, topText()), 0) << "step " << step;
            ASSERT_GE(text::asciiCompareNoCase(bottomText(), beforeTopText), 0) << "step " << step;
        }
        look();
        const QString caret = engine.caretIndex() >= 0 ? shown(engine.caretIndex()) : QString();
        unchanged = (engine.topIndex() == beforeTop && caret == beforeCaret) ? unchanged + 1 : 0;
    }
    // The set holds distinct texts and the generated names are all different, so equal sizes mean
    // that no record was missed.
    EXPECT_EQ(seen.size(), owner.names.size());
    EXPECT_TRUE(seen.contains(owner.names.first()));
    EXPECT_TRUE(seen.contains(owner.names.last()));
}

INSTANTIATE_TEST_SUITE_P(
    ByLineAndPage, LongListSweep,
    ::testing::Values(Sweep{"KeysLineDown", true, false, true, SortedOwner::ByForDataUse, false},
                      Sweep{"KeysPageDown", true, true, true, SortedOwner::ByForDataUse, false},
                      Sweep{"KeysLineUp", false, false, true, SortedOwner::ByForDataUse, false},
                      Sweep{"KeysPageUp", false, true, true, SortedOwner::ByForDataUse, false},
                      Sweep{"BarLineDown", true, false, false, SortedOwner::ByAddAndInsert, false},
                      Sweep{"BarPageDown", true, true, false, SortedOwner::ByAddAndInsert, false},
                      Sweep{"BarLineUpAscendingAnswers", false, false, false, SortedOwner::ByForDataUse, true},
                      Sweep{"BarPageUpByInsert", false, true, false, SortedOwner::ByAddAndInsert, false}),
    [](const ::testing::TestParamInfo<Sweep> &info) { return std::string(info.param.name); });

TEST_F(LongList, ShortListSitsAboveTheSeparatorAndHomeShowsIt)
{
    engine.add(QStringLiteral("1^RECENT ONE"));
    engine.add(QStringLiteral("2^RECENT TWO"));
    engine.InsertSeparator();
    // Two records plus the separator's two items, a line of underscores and a blank, make 4. Both
    // separator items have an empty first piece, so they carry no IEN.
    EXPECT_EQ(engine.shortCount(), 4);
    EXPECT_EQ(store.item(2).FullText, QStringLiteral("^") + QString(76, u'_'));
    EXPECT_EQ(store.item(3).FullText, QStringLiteral("^ "));

    engine.InitLongList(QString());
    EXPECT_EQ(shown(4), owner.names.first());
    // an insert past the short list lands at its end
    EXPECT_EQ(engine.insert(20, QStringLiteral("3^RECENT THREE")), 4);
    EXPECT_EQ(engine.shortCount(), 5);

    // Going to the end first loads the tail of the file, so Home has to bring back the first page
    // as well as the short list.
    engine.SetFocusIndex(ListEndMarker);
    engine.SetFocusIndex(ListHomeMarker);
    EXPECT_EQ(engine.topIndex(), 0);
    EXPECT_EQ(engine.PositionThumb(), 0);
    EXPECT_EQ(engine.scrollPos(), 0);
    EXPECT_EQ(engine.caretIndex(), 0);

    // The separator goes with the short items, which leaves the first long record at index 0.
    engine.ClearTop();
    EXPECT_EQ(engine.shortCount(), 0);
    EXPECT_EQ(shown(0), owner.names.first());
}

TEST_F(LongList, ForDataUseBeforeAnyRequestAddsNothing)
{
    // Records are accepted as the answer to a request; none is pending here, so the five are
    // ignored.
    engine.ForDataUse(owner.records.mid(0, 5));
    EXPECT_EQ(store.count(), 0);
}

TEST_F(LongList, AReverseAnswerEndingInTheFirstLoadedRecordIsDropped)
{
    engine.SelectString(QStringLiteral("MET"));
    const int before = store.count();
    const QString first = store.item(0).FullText;
    // an owner that repeats the start record at the end of its reverse page
    engine.setNeedData([&](const QString &, int direction, int) {
        // The page descends as a reverse page should, but its last record is the one already at
        // the top of the store. The unchanged count shows that the whole answer is dropped, not
        // just the repeated record.
        if (direction < 0)
            engine.ForDataUse({owner.records.at(10), owner.records.at(9), first});
    });
    // With the top at item 0 nothing is loaded above it, so a line up has to ask for records
    // before the first one.
    engine.setTopIndex(0);
    int pos = 50;
    engine.ScrollTo(scLineUp, pos);
    EXPECT_EQ(store.count(), before);
    EXPECT_EQ(store.item(0).FullText, first);
}

TEST_F(LongList, AThumbReleasedWhereNothingFollowsFallsBackToTheEnd)
{
    engine.InitLongList(QString());
    int pos = 99; // "ZYM": no record follows it
    // The forward request from "ZYM" comes back empty, because the last names start with
    // "ZOLPIDEM". The engine then asks backwards from the end and moves the thumb to 100.
    engine.ScrollTo(scPosition, pos);
    EXPECT_EQ(pos, 100);
    EXPECT_EQ(owner.requests.last().start, kEnd);
    EXPECT_EQ(owner.requests.last().direction, -1);
    EXPECT_EQ(shown(store.count() - 1), owner.names.last());
}

TEST_F(LongList, AThumbReleasedMidwayStartsThereAndTheThumbFollowsTheTop)
{
    engine.InitLongList(QString());
    // Looking the position up keeps the test independent of where "MET" stands in the table.
    int pos = int(LongListEngine::ThumbTable().indexOf(QStringLiteral("MET")));
    engine.ScrollTo(scPosition, pos);
    EXPECT_EQ(owner.requests.last().start, QStringLiteral("MET"));
    EXPECT_TRUE(topText().startsWith(QStringLiteral("MET")));
    EXPECT_EQ(pos, engine.PositionThumb());
}

TEST_F(LongList, DraggingTheThumbChangesNoItems)
{
    engine.InitLongList(QString());
    const int requests = int(owner.requests.size());
    const int top = engine.topIndex();
    int pos = 40;
    engine.ScrollTo(scTrack, pos);
    EXPECT_EQ(owner.requests.size(), requests);
    EXPECT_EQ(engine.topIndex(), top);
    // The dragged value of 40 is not kept: the position is set back to the one that matches the
    // unmoved top row.
    EXPECT_EQ(pos, engine.PositionThumb());
}

TEST_F(LongList, AnOwnerThatSuppliesNothingLeavesTheBoxAtItsLoadedEnd)
{
    engine.setNeedData(nullptr);
    // These 30 items are all there is, with indexes 0 to 29. The 40 steps each way overshoot both
    // ends, so the caret must stop at 29 and at 0.
    for (int i = 0; i < 30; ++i)
        engine.add(QStringLiteral("%1^ITEM %2").arg(i).arg(i, 2, 10, QChar(u'0')));
    engine.SetFocusIndex(0);
    for (int i = 0; i < 40; ++i)
        engine.SetFocusIndex(engine.caretIndex() + 1);
    EXPECT_EQ(engine.caretIndex(), 29);
    for (int i = 0; i < 40; ++i)
        engine.SetFocusIndex(engine.caretIndex() - 1);
    EXPECT_EQ(engine.caretIndex(), 0);
}

TEST_F(LongList, NoReverseRequestIsMadeWithoutAStartText)
{
    int pos = 50;
    engine.ScrollTo(scLineUp, pos);
    // The box is empty, so there is no first record whose text could serve as the start of a
    // reverse request.
    EXPECT_TRUE(owner.requests.isEmpty());
}

TEST_F(LongList, TheLookupPieceStandsInForAMatchingStartText)
{
    engine.setLookupPiece(3);
    engine.add(QStringLiteral("1^ASPIRIN^ASA"));
    engine.InitLongList(QStringLiteral("aspirin"));
    // The short item's name matches "aspirin" regardless of case, so its third piece "ASA" is
    // searched for instead. That text is stepped back, A to @, and gets the tilde.
    EXPECT_EQ(owner.requests.last().start, QStringLiteral("AS@~"));
}

TEST_F(LongList, SetExactByIENLoadsAroundTheTextWhenTheShortListLacksIt)
{
    // Index 2345 is "HEPARIN 0230MG", in the middle of the file. Nothing is loaded yet, so the
    // record can be found only through a request built from its name.
    const QString record = owner.records.at(2345);
    const qint64 ien = record.section(u'^', 0, 0).toLongLong();
    const QString name = owner.names.at(2345);
    const int index = engine.SetExactByIEN(ien, name);
    ASSERT_GE(index, 0);
    EXPECT_EQ(store.item(index).FullText, record);
    EXPECT_EQ(engine.itemIndex(), index);
}

TEST(LongListStartText, TheLastCharacterStepsBackAndATildeFollows)
{
    EXPECT_EQ(LongListEngine::StartText(QStringLiteral("ASP")), QStringLiteral("ASO~"));
    // The character before A is @, so the step back also works for the first letter. An empty text
    // has nothing to step back and stays empty, without a tilde.
    EXPECT_EQ(LongListEngine::StartText(QStringLiteral("A")), QStringLiteral("@~"));
    EXPECT_EQ(LongListEngine::StartText(QString()), QString());
    // The scroll position runs from 0 to 100, which takes 101 entries.
    EXPECT_EQ(LongListEngine::ThumbTable().size(), 101);
    EXPECT_EQ(LongListEngine::ThumbTable().at(30), QStringLiteral("DP "));
    EXPECT_EQ(LongListEngine::ThumbTable().at(100), kEnd);
}

} // namespace
