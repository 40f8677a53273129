/*
 * Checks the progress note dialog against a fake server holding four notes: its opening list,
 * sorting, limits, author filter and the note line it returns. SetUp fills the notes, and run()
 * queues a script for the form, opens it and hands back the chosen line. Scripts work on the open
 * dialog through its public controls; afterwards the tests compare imaging.noteQueries, which
 * records the list requests in order. In those requests the sixth piece is the author's number and
 * the seventh the limit.
 */
#include "imaging/forms/TfrmSelectNote.h"

#include "controls/lists/TzvListBox.h"
#include "imaging/forms/TfrmLookup.h"
#include "testkit/FakeClock.h"
#include "testkit/SortArrow.h"
#include "testkit/UserInput.h"
#include "tests/imaging/ImagingHost.h"

#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

using namespace zvImaging70;

namespace {

// A note line: number ^ title ^ date ^ ^ author ^ ... ^ count (piece 11).
QString note(const QString &number, const QString &title, const QString &date, const QString &author, const QString &count)
{
    // Eleven empty pieces keep the carets in place for the fields not given, so the count stays
    // piece 11 (index 10). The first note becomes "123^Title^3240105.1030^^9;PROVIDER,PAT^^^^^^3".
    QStringList pieces(11);
    pieces[0] = number;
    pieces[1] = title;
    pieces[2] = date;
    pieces[4] = author;
    pieces[10] = count;
    return pieces.join(QLatin1Char('^'));
}

class SelectNote : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        host.user()->setName(QStringLiteral("PROVIDER,PAT"));
        // The values are picked for the sorting tests: one title in small letters, two authors
        // with two notes apiece, a count of 10 against 2 and 3, and one count that is no number.
        // The dates are not in order here, so a list shown newest first has been sorted by the
        // dialog.
        imaging.notes = {
            note("123", "Title", "3240105.1030", "9;PROVIDER,PAT", "3"),
            note("124", "admission", "3240301.08", "77;SMITH,JOHN", "10"),
            note("125", "Discharge", "3231120", "9;PROVIDER,PAT", "x"),
            note("126", "Consult", "3240215.1415", "77;SMITH,JOHN", "2"),
        };
        // The second line carries markup on purpose, to show that the note text is displayed as
        // plain characters.
        imaging.noteTexts.insert(QStringLiteral("123"), {QStringLiteral("Line one"), QStringLiteral("<b>two</b>")});
    }

    QString run(std::function<void(TfrmSelectNote &)> script, bool *ok = nullptr)
    {
        // Queued before Execute, because the dialog runs its own event loop and the script is the
        // one chance to act on it.
        prompts.onForm(QStringLiteral("frmSelectNote"), [script](QDialog &dialog) { script(static_cast<TfrmSelectNote &>(dialog)); });
        QString data;
        const bool accepted = TfrmSelectNote::Execute(data);
        // Tests that care only about what happens inside the dialog leave ok out.
        if (ok)
            *ok = accepted;
        return data;
    }

    static QStringList titles(const TfrmSelectNote &form)
    {
        QStringList out;
        for (int i = 0; i < form.lvNotes->topLevelItemCount(); ++i)
            out << form.lvNotes->topLevelItem(i)->text(0);
        return out;
    }

    static void clickHeader(TfrmSelectNote &form, int column)
    {
        // Clicks the middle of the header section as a user would, so the header's own click
        // handling does the sorting. The position is in viewport coordinates, and the click has to
        // go to the viewport for them to match.
        QHeaderView *header = form.lvNotes->header();
        const QPoint at(header->sectionViewportPosition(column) + header->sectionSize(column) / 2, header->height() / 2);
        QTest::mouseClick(header->viewport(), Qt::LeftButton, {}, at);
    }
};

} // namespace

TEST_F(SelectNote, OpensOnTheUsersLastHundredSignedNotesNewestFirst)
{
    // The default locale belongs to the whole process, so it is kept here and put back after the
    // dialog; later tests would otherwise run in German.
    const QLocale saved;
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    bool ok = false;
    const QString data = run(
        [](TfrmSelectNote &form) {
            EXPECT_EQ(form.windowTitle(), QStringLiteral("Progress Notes"));
            EXPECT_EQ(form.lblFilter->text(), QStringLiteral("4 Signed Notes (All)"));
            // By date this is 3240301, 3240215, 3240105 and 3231120, which makes "Title" the item
            // at index 2 used below.
            EXPECT_EQ(titles(form), QStringList({"admission", "Consult", "Title", "Discharge"}));
            EXPECT_TRUE(form.btnLast100->isChecked());
            EXPECT_TRUE(form.btnSigned->isChecked());
            EXPECT_FALSE(form.btnUnsigned->isVisible());
            EXPECT_FALSE(form.btnUncosigned->isEnabled());
            EXPECT_FALSE(form.btnOK->isEnabled());
            EXPECT_EQ(form.lblNote->text(), QStringLiteral("No note selected"));
            QTreeWidgetItem *item = form.lvNotes->topLevelItem(2);
            // Month names stay English: the frames send this date to the server.
            EXPECT_EQ(item->text(1), QStringLiteral("Jan 05,2024"));
            EXPECT_EQ(item->text(2), QStringLiteral("PROVIDER,PAT"));
            EXPECT_EQ(item->text(3), QStringLiteral("3"));
            form.lvNotes->setCurrentItem(item);
            EXPECT_TRUE(form.btnOK->isEnabled());
            EXPECT_EQ(form.lblNote->text(), QStringLiteral("Title Jan 05,2024 Auth: PROVIDER,PAT"));
            EXPECT_EQ(form.memNote->toPlainText(), QStringLiteral("Line one\n<b>two</b>"));
            // The rectangle is in viewport coordinates, as the two clicks below need.
            const QRect row = form.lvNotes->visualItemRect(item);
            // A double click as the mouse sends it: a click, then the double click.
            QTest::mouseClick(form.lvNotes->viewport(), Qt::LeftButton, {}, row.center());
            QTest::mouseDClick(form.lvNotes->viewport(), Qt::LeftButton, {}, row.center());
        },
        &ok);
    QLocale::setDefault(saved);
    EXPECT_TRUE(ok);
    // The whole line comes back as the server sent it, not rebuilt from the columns shown.
    EXPECT_EQ(data, imaging.notes.at(0));
    EXPECT_EQ(imaging.noteQueries, QStringList{QStringLiteral("3^1^42^^^9^100")});
    // Clicking the note that is already current does not fetch its text a second time.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TIU GET RECORD TEXT")), QStringList{QStringLiteral("123")});
}

TEST_F(SelectNote, HeadersSortByTheirKeys)
{
    run([](TfrmSelectNote &form) {
        // The rows build on one another: the list opens sorted by date, newest first, and each
        // click starts from the order the row before it left. Moving a row changes what the later
        // ones should expect.
        const struct
        {
            const char *name;
            int column;
            QStringList order;
        } rows[] = {
            {"the date again: oldest first", 1, {"Discharge", "Title", "Consult", "admission"}},
            {"title, ascending, without case", 0, {"admission", "Consult", "Discharge", "Title"}},
            {"title again: descending", 0, {"Title", "Discharge", "Consult", "admission"}},
            {"author, ascending, ties kept in order", 2, {"Title", "Discharge", "Consult", "admission"}},
            {"count as a number, no number as 0", 3, {"Discharge", "Consult", "Title", "admission"}},
        };
        for (const auto &row : rows) {
            SCOPED_TRACE(row.name);
            clickHeader(form, row.column);
            EXPECT_EQ(titles(form), row.order);
        }
        // A new list keeps the order chosen.
        form.btnLast50->click();
        // The last order was by count: "x" counts as 0, then 2, 3 and 10. Sorted as text, 10 would
        // come before 2.
        EXPECT_EQ(titles(form), rows[4].order);
        form.reject();
    });
}

TEST_F(SelectNote, TheDateArrowPointsDownWhileTheNotesRunNewestFirst)
{
    run([](TfrmSelectNote &form) {
        QHeaderView *header = form.lvNotes->header();
        ASSERT_EQ(header->sortIndicatorSection(), 1);
        EXPECT_EQ(header->sortIndicatorOrder(), Qt::DescendingOrder);
        // The order and the drawn arrow are checked apart, because it is the style that turns the
        // order into the arrow the user sees.
        EXPECT_EQ(zv::testkit::shownSortArrow(header), zv::testkit::ShownArrow::Down);
        clickHeader(form, 1); // oldest first
        EXPECT_EQ(zv::testkit::shownSortArrow(header), zv::testkit::ShownArrow::Up);
        form.reject();
    });
}

TEST_F(SelectNote, LimitsAskForThatManyNotes)
{
    run([](TfrmSelectNote &form) {
        form.btnNoLimit->click();
        EXPECT_TRUE(form.btnNoLimit->isChecked());
        EXPECT_FALSE(form.btnLast100->isChecked());
        // From the keyboard alone: the button takes the focus and Space presses it.
        ASSERT_TRUE(zv::testkit::activate(&form));
        form.btnLast50->setFocus(Qt::TabFocusReason);
        ASSERT_EQ(QApplication::focusWidget(), form.btnLast50);
        QTest::keyClick(form.btnLast50, Qt::Key_Space);
        form.btnLast50->click(); // up again: no button down, the limit stays
        EXPECT_FALSE(form.btnLast50->isChecked());
        form.reject();
    });
    // Four requests: the opening 100, no limit sent as 9999999, then 50 twice, because releasing
    // the button reads the list again with the limit it had.
    EXPECT_EQ(imaging.noteQueries, QStringList({"3^1^42^^^9^100", "3^1^42^^^9^9999999", "3^1^42^^^9^50", "3^1^42^^^9^50"}));
}

TEST_F(SelectNote, AnAuthorChosenListsTheirNotes)
{
    zv::testkit::FakeClock clock;
    imaging.lookups.insert(QStringLiteral("200^50^SMI"), {QStringLiteral("1^match"), QStringLiteral("SMITH,JOHN^77")});
    // Behind the lookup's door a patient change, a server event and a clock tick arrive; the
    // note dialog stays as it was.
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &dialog) { dialog.reject(); }).during([&] {
        host.patient()->firePending();
        host.patient()->fireCommitted();
        host.session()->fireServerEvent(QStringLiteral("QUNTMAG.CHANGED.NOTE"));
        clock.advance(5000);
    });
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &dialog) {
        auto &lookup = static_cast<TfrmLookup &>(dialog);
        EXPECT_EQ(lookup.windowTitle(), QStringLiteral("Search for Author"));
        EXPECT_TRUE(lookup.edtLookup->text().isEmpty());
        zv::testkit::typeInto(lookup.edtLookup, QStringLiteral("smi"));
        QTest::keyClick(lookup.edtLookup, Qt::Key_Return);
        zv::testkit::clickWithMouse(lookup.btnOK);
    });
    run([this](TfrmSelectNote &form) {
        // A note is selected first, so that OK still being enabled after the cancelled lookup
        // shows the selection was kept.
        form.lvNotes->setCurrentItem(form.lvNotes->topLevelItem(0));
        form.btnByAuthor->click(); // cancelled
        EXPECT_EQ(imaging.noteQueries.size(), 1);
        EXPECT_EQ(form.lblFilter->text(), QStringLiteral("4 Signed Notes (All)"));
        // The click alone could leave the button down; after a cancelled lookup the buttons must
        // again show the filter in force.
        EXPECT_FALSE(form.btnByAuthor->isChecked());
        EXPECT_TRUE(form.btnSigned->isChecked());
        EXPECT_EQ(form.lvNotes->topLevelItemCount(), 4);
        EXPECT_TRUE(form.btnOK->isEnabled());

        form.btnByAuthor->click();
        EXPECT_EQ(form.lblFilter->text(), QStringLiteral("2 Notes by SMITH,JOHN"));
        // The lookup returned "77;SMITH,JOHN": the part before the semicolon becomes the ID for
        // the request, the rest the name in the label.
        EXPECT_EQ(form.AuthorID, 77);
        EXPECT_TRUE(form.btnByAuthor->isChecked());
        EXPECT_FALSE(form.btnSigned->isChecked());
        EXPECT_FALSE(form.btnOK->isEnabled()); // the new list has nothing chosen
        // Another limit keeps the author.
        form.btnLast50->click();
        EXPECT_EQ(form.lblFilter->text(), QStringLiteral("2 Notes by SMITH,JOHN"));
        form.reject();
    });
    // The cancelled lookup sent nothing. With an author chosen, the second piece goes from 1 to 4
    // and the sixth from 9 to 77, and both stay when the limit changes.
    EXPECT_EQ(imaging.noteQueries, QStringList({"3^1^42^^^9^100", "3^4^42^^^77^100", "3^4^42^^^77^50"}));
}

TEST_F(SelectNote, AnEmptyListCannotBeChosen)
{
    imaging.notes.clear();
    // Starts as true, so that false afterwards must have come from Execute.
    bool ok = true;
    const QString data = run(
        [](TfrmSelectNote &form) {
            EXPECT_EQ(form.lblFilter->text(), QStringLiteral("0 Signed Notes (All)"));
            EXPECT_FALSE(form.btnOK->isEnabled());
            // Enter must not get round the disabled OK button and close the dialog without a note.
            QTest::keyClick(&form, Qt::Key_Return);
            EXPECT_TRUE(form.isVisible());
            form.btnCancel->click();
        },
        &ok);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(data.isEmpty());
}
