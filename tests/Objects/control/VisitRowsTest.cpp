/*
 * Checks which grid rows are marked as the active visit's, which commands a row allows and who may
 * delete an entry. The fixture fills the fake host and then the grid; a test adds rows, calls one
 * shared function and reads colour, bold or flags back. The functions take patient, visit, user
 * and rights from the host and not as arguments, so a test changes the host between calls to have
 * the same rows judged anew.
 */
#include "Objects/shared/control/VisitRows.h"

#include "../SharedFixture.h"

#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/Contrast.h"

#include <QColor>

using namespace modShared;

namespace {

const QColor blue(0, 0, 255);
const QColor own; // the grid's own text colour, from its palette

// Numbered from 0, so ColumnCount is 3 and gives the grid its width in SetUp.
enum { ColVisitIen, ColDate, ColLocked, ColumnCount };

} // namespace

// Patient 7 at visit 123 of 15 January 2024, user 12, and a grid of visit IEN, date and lock.
class VisitRowsTest : public SharedFixture
{
protected:
    void SetUp() override
    {
        // Set before the base SetUp runs, so that whatever it does already finds this patient,
        // visit and user.
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        // The visit has a time, 9:00, while most rows hold a bare date: a match has to be by day,
        // not by moment.
        host.encounter()->setVisitDate(zv::com::toOleDate(QDateTime(QDate(2024, 1, 15), QTime(9, 0))));
        host.user()->setHandle(12);
        SharedFixture::SetUp();
        grid.setCols(ColumnCount);
    }

    // Returns the new row's number, by which a test names the row later. The first row added is 1,
    // not 0, as the checks at i + 1 rely on.
    int addRow(const char *visitIen, const char *date, const char *locked = "")
    {
        return grid.addRow({QString::fromLatin1(visitIen), QString::fromLatin1(date), QString::fromLatin1(locked)});
    }

    zv::grid::Grid grid;
};

TEST_F(VisitRowsTest, AnEntryIsTheVisitsByItsIenAndARefusalByTheVisitsDay)
{
    // A visit IEN decides alone where there is one: 123 is marked though its date is in 2020, and
    // 99 is not though its day is the visit's. The date counts just for rows with an empty IEN,
    // where 23:59 still matches the visit of 9:00.
    struct Row
    {
        const char *name;
        const char *visitIen;
        const char *date;
        bool blue;
    } rows[] = {
        {"the visit's entry", "123", "01/01/2020", true},
        {"another visit's entry on the visit's day", "99", "01/15/2024", false},
        {"a refusal on the visit's day", "", "01/15/2024", true},
        {"a refusal on another day", "", "01/14/2024", false},
        {"a refusal with a date and time of the visit's day", "", "01/15/2024 23:59", true},
        {"a refusal with an unreadable date", "", "SOMETIME", false},
        {"a refusal without a date", "", "", false},
    };
    for (const Row &row : rows)
        addRow(row.visitIen, row.date);
    HighlightActiveVisitRows(grid, ColVisitIen, ColDate);
    for (int i = 0; i < int(std::size(rows)); ++i) {
        SCOPED_TRACE(rows[i].name);
        EXPECT_EQ(grid.cellForeColor(i + 1, ColDate), rows[i].blue ? blue : own);
        // The call is told of the IEN and date columns, yet the mark must reach the lock column
        // too.
        EXPECT_EQ(grid.cellForeColor(i + 1, ColLocked), rows[i].blue ? blue : own);
        // Told apart by more than the colour.
        EXPECT_EQ(grid.cellBold(i + 1, ColDate), rows[i].blue);
    }

    // Without a visit no refusal is the visit's, and a row shown as the visit's before is not.
    host.encounter()->setVisitIEN(0);
    // Rows 1, 3 and 5 are still blue and bold from the first call, so this one must take marks
    // away as well as leave them out.
    HighlightActiveVisitRows(grid, ColVisitIen, ColDate);
    for (int row = 1; row < grid.rows(); ++row) {
        EXPECT_EQ(grid.cellForeColor(row, ColDate), own) << row;
        EXPECT_FALSE(grid.cellBold(row, ColDate)) << row;
    }
}

TEST_F(VisitRowsTest, WithoutAVisitNoRowIsTheVisitsNotEvenOneOfVisitZero)
{
    // With the visit IEN at 0 this text equals the host's, so comparing the two alone would mark
    // the row; zero has to be ruled out first.
    addRow("0", "01/15/2024");
    addRow("", "01/15/2024");
    host.encounter()->setVisitIEN(0);
    HighlightActiveVisitRows(grid, ColVisitIen, ColDate);
    EXPECT_EQ(grid.cellForeColor(1, ColDate), own);
    EXPECT_EQ(grid.cellForeColor(2, ColDate), own);
    // Nor without an encounter at all.
    HostEncounter.reset();
    // The call must stand a null encounter, not just one without a visit.
    HighlightActiveVisitRows(grid, ColVisitIen, ColDate);
    EXPECT_EQ(grid.cellForeColor(1, ColDate), own);
    EXPECT_EQ(grid.cellForeColor(2, ColDate), own);
}

TEST_F(VisitRowsTest, TheVisitsRowsAndTheOthersReadInLightAndDarkPalettes)
{
    const int visits = addRow("123", "01/15/2024");
    const int refusal = addRow("", "01/15/2024");
    const int other = addRow("99", "01/10/2024");
    // The grid stands in no window or layout that would size it, so it gets its size here.
    grid.resize(500, 200);
    HighlightActiveVisitRows(grid, ColVisitIen, ColDate);
    // The callback gets each text with its row and the ink it is drawn in, so the mark is judged
    // by what is seen and not by the colour stored in the cell.
    zv::testkit::expectGridReadableInEveryPalette(grid, [&](int row, const zv::testkit::RowText &text) {
        EXPECT_EQ(zv::testkit::blueInk(text.ink), row == visits || row == refusal) << text.ink.name().toStdString();
        EXPECT_EQ(grid.cellBold(row, ColDate), row != other);
    });
}

TEST_F(VisitRowsTest, TheCommandsFollowThePatientTheRightsTheVisitAndTheRow)
{
    const int open = addRow("123", "01/15/2024");
    const int locked = addRow("123", "01/15/2024", "1");
    const int noVisit = addRow("", "01/15/2024");
    // Adding needs a patient, the right to edit and a ready visit, but no row. Editing needs a
    // patient, the right and an unlocked row, and does without a ready visit. Detail needs just a
    // row with a visit IEN, so it is left even with no patient.
    struct Row
    {
        const char *name;
        int row; // -1 for none
        int dfn;
        bool ready;              // the visit is ready for lists
        const char *security;    // "" may edit
        const char *expected;    // add, edit, detail
    } rows[] = {
        {"no row", -1, 7, true, "", "100"},
        {"an open row", open, 7, true, "", "111"},
        {"a locked row", locked, 7, true, "", "101"},
        {"a row without a visit", noVisit, 7, true, "", "110"},
        {"no patient", open, 0, true, "", "001"},
        {"no visit ready for lists", open, 7, false, "", "011"},
        {"no right to edit", open, 7, true, "You have the 'TAVZ VIEW ONLY' security key", "001"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(row.dfn);
        // The answer is stored for user 12, the handle set in SetUp. Patient, readiness, right and
        // row are all set on each pass, so no case leans on the one before.
        host.encounter()->setPrepareResult(12, row.ready);
        SecurityMessage = QString::fromLatin1(row.security);
        grid.setRow(row.row);
        const VisitRowCommands commands = CurrentVisitRowCommands(grid, ColLocked, ColVisitIen);
        // Joined into one text such as "101", a failure shows all three flags at once.
        const QString got = QString(QChar(commands.add ? '1' : '0')) + QChar(commands.edit ? '1' : '0')
                            + QChar(commands.detail ? '1' : '0');
        EXPECT_EQ(got, QString::fromLatin1(row.expected));
    }
}

TEST_F(VisitRowsTest, AnEntryIsDeletedByWhoeverGaveItOrTheVisitsPrimaryProvider)
{
    // The user is 12. An entry passes if administeredBy is 12 or empty, or if the reply's piece
    // before the caret is 12, as in the third case. An empty reply or one starting with -1 names
    // no provider and gives nobody the right.
    struct Row
    {
        const char *name;
        const char *administeredBy;
        const char *primary; // the primary-provider call's reply
        bool allowed;
    } rows[] = {
        {"another's entry", "40", "30^DR X", false},
        {"the user's own", "12", "30^DR X", true},
        {"the primary provider's visit", "40", "12^DEMO,USER", true},
        {"nobody named", "", "30^DR X", true},
        {"no primary provider known", "40", "", false},
        {"an error reply", "40", "-1^No visit", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(MayDeleteEntry(QString::fromLatin1(row.administeredBy), QString::fromLatin1(row.primary)), row.allowed);
    }
}
