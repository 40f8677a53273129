// The patient education control, and the learning health factors its entry form records, as
// their user meets them in zvDemoHost on the demo server: made by ProgID, the demo data loaded,
// an entry added, edited and deleted through the real forms from the keyboard, and the
// server's events coming back over the broker.

#include "DemoScenario.h"

#include "common/host/ILYS_SessionEvents.h"
#include "host/DemoSession.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QPushButton>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTabWidget>
#include <QTest>
#include <QTimer>

namespace {

const QString educationControl = QStringLiteral("KepTavPatientEd.tavPatEd");
// Column of the fgData grid that holds the topic; row lookups and cell reads both go through it,
// so it has to follow the control's column order.
constexpr int colEducationTopic = 1;

// The helpers here read the grid, a list box or the demo server's records. In each test the form
// handlers and message answers are queued on prompts before the key press that needs them, because
// the forms open and close while that press is still being handled.
class EducationScenarioTest : public DemoScenario
{
protected:
    static int rowOf(const zv::grid::Grid *grid, const QString &topic)
    {
        // A topic that is not found gives 0, which is also the header row. Callers therefore test
        // for more than 0 to mean listed and exactly 0 to mean gone; a result passed straight to
        // setRow gives no warning when the topic is missing.
        return std::max(0, grid->findRow(topic, colEducationTopic));
    }
    static QStringList items(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
    // The patient's education events on the server with that comment.
    int storedWith(const QString &comment)
    {
        int n = 0;
        // Pieces count from zero, so this compares the eighth caret piece, and each match adds 1.
        // The comparison is for the whole text: "Planned meals for a week" does not count an event
        // whose comment is "Planned meals for two weeks".
        for (const QString &event : demo.education().events(7))
            n += event.section(QLatin1Char('^'), 7, 7) == comment;
        return n;
    }
    // A double click on the item, from the event loop as the user's comes (a form opened from
    // inside a simulated click's delivery takes no simulated keys); true once it was handled.
    static bool doubleClick(QListWidget *list, int row)
    {
        bool done = false;
        // The list is the timer's context object, so the call is dropped if the list is destroyed
        // first.
        QTimer::singleShot(0, list, [list, row, &done] {
            // The row is made current before the signal, so a slot that reads the current row and
            // one that uses the passed item see the same entry.
            list->setCurrentRow(row);
            Q_EMIT list->itemDoubleClicked(list->item(row));
            // Set only after the emit returns. When the slot runs a form to its end, the wait
            // therefore lasts until that form has closed.
            done = true;
        });
        return zv::testkit::waitFor([&done] { return done; });
    }
};

} // namespace

TEST_F(EducationScenarioTest, AnEventByDiseaseAndTopicIsAddedEditedAndDeletedFromTheKeyboard)
{
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    // The header and two events. The same count is expected at the end, once the added event has
    // been deleted.
    ASSERT_EQ(grid->rows(), 3);

    // Add: the topic by "Disease & Topic Entry", the disease one of the visit's diagnoses.
    QString topic;
    // The selector opens first and the entry form follows when it is accepted, so both handlers
    // are queued before the single Add key.
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &selector) {
        // A failed ASSERT inside a handler leaves only that handler; the test body carries on
        // after the key press that opened the form.
        ASSERT_TRUE(activate(&selector));
        ASSERT_TRUE(pressButton(&selector, Qt::Key_D));
        EXPECT_EQ(focusName(), QStringLiteral("txtIcd"));
        auto *diagnoses = child<QListWidget>(&selector, "lstDx");
        ASSERT_GT(diagnoses->count(), 0);
        press(&selector, Qt::Key_V, Qt::AltModifier);
        EXPECT_EQ(focusName(), QStringLiteral("lstDx"));
        press(&selector, Qt::Key_Down);
        // Moving through the list is enough to choose: the diagnosis text must already stand in
        // the entry box without a further key.
        EXPECT_EQ(child<QLineEdit>(&selector, "txtIcd")->text(), diagnoses->item(diagnoses->currentRow())->text());
        press(&selector, Qt::Key_S, Qt::AltModifier);
        EXPECT_EQ(focusName(), QStringLiteral("lstTopic"));
        press(&selector, Qt::Key_Down); // the second topic
        EXPECT_TRUE(pressButton(&selector, Qt::Key_O));
    });
    // The topic is captured by reference because the test body needs it after the form has gone,
    // to find the new row in the grid.
    prompts.onForm(QStringLiteral("frmAddPatEd"), [&topic](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        topic = child<QLineEdit>(&form, "txtEd")->text();
        // Only the ending is fixed, by the second topic chosen above; what comes before it depends
        // on the diagnosis that Down landed on.
        EXPECT_TRUE(topic.endsWith(QStringLiteral("-Exercise"))) << topic.toStdString();
        press(&form, Qt::Key_L, Qt::AltModifier);
        type(QStringLiteral("25"));
        press(&form, Qt::Key_E, Qt::AltModifier);
        type(QStringLiteral("Planned meals for a week"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
        // A hidden form shows that the entry was accepted, as opposed to the form staying open for
        // correction.
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    // Empty only if each queued form and answer was really met, so a form that never opened cannot
    // pass unnoticed.
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_EQ(storedWith(QStringLiteral("Planned meals for a week")), 1);
    // Choosing by disease goes through this call; choosing by procedure uses SETPXTOP, checked in
    // its own test.
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SETDXTOP")), 1);
    ASSERT_GT(rowOf(grid, topic), 0);
    // The server's event for the patient reloads the list once more.
    const int getsAfterAdd = calls(QStringLiteral("TAVVPED GET"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVVPED GET")) > getsAfterAdd; }));
    EXPECT_GT(rowOf(grid, topic), 0);

    // Edit: the comment changed.
    grid->setFocus();
    // The row is looked up again instead of remembered, since the reload has rebuilt the list.
    grid->setRow(rowOf(grid, topic));
    prompts.onForm(QStringLiteral("frmAddPatEd"), [](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        press(&form, Qt::Key_E, Qt::AltModifier);
        // Selects the old comment so that typing replaces it; without this the new text would be
        // mixed into the old.
        press(&form, Qt::Key_A, Qt::ControlModifier);
        type(QStringLiteral("Planned meals for two weeks"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_S));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_EQ(storedWith(QStringLiteral("Planned meals for two weeks")), 1);
    // Together with the count of 1 above, this shows that the event was changed in place and not
    // stored a second time beside the old one.
    EXPECT_EQ(storedWith(QStringLiteral("Planned meals for a week")), 0);
    const int getsAfterEdit = calls(QStringLiteral("TAVVPED GET"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVVPED GET")) > getsAfterEdit; }));

    // Delete: asked first.
    grid->setRow(rowOf(grid, topic));
    // The answer must be queued first, because the question comes up while the Delete key press is
    // being handled.
    prompts.answer(zv::ui::IDYES);
    ASSERT_TRUE(pressButton(control, Qt::Key_D));
    EXPECT_EQ(storedWith(QStringLiteral("Planned meals for two weeks")), 0);
    const int getsAfterDelete = calls(QStringLiteral("TAVVPED GET"));
    ASSERT_TRUE(pollUntil([&] { return calls(QStringLiteral("TAVVPED GET")) > getsAfterDelete; }));
    EXPECT_EQ(grid->rows(), 3);
    EXPECT_EQ(rowOf(grid, topic), 0);
}

TEST_F(EducationScenarioTest, ALearningHealthFactorIsAddedEditedAndDeletedThroughTheEducationForm)
{
    // The listener is registered before the control is opened, so no change made through the forms
    // can be announced before it listens. The same object is passed again to unregister it at the
    // end.
    auto ear = std::make_shared<EventEar>();
    host->session()->RegisterEvent(QStringLiteral("TKC.7.HF"), ear);
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_EQ(grid->rows(), 3);
    grid->setFocus();
    grid->setRow(rowOf(grid, QStringLiteral("Dm-Diet")));

    // Picks the factor BLIND using the keyboard alone, leaving the form open for the caller to add
    // a comment and save. It relies on the list being freshly opened, with its first category
    // closed.
    const auto chooseBlind = [](QDialog &hf) {
        ASSERT_TRUE(activate(&hf));
        auto *factors = child<zv::grid::Grid>(&hf, "fgHF");
        ASSERT_GT(factors->rows(), 3);
        factors->setFocus();
        // The list starts with the focus on the first category, closed, and nothing chosen.
        EXPECT_EQ(factors->textMatrix(factors->currentRow(), 0), QStringLiteral("BARRIERS TO LEARNING"));
        // currentRow is where the focus stands and row is what is chosen; -1 means nothing is
        // chosen, even though a row has the focus.
        EXPECT_EQ(factors->row(), -1);
        press(&hf, Qt::Key_Right); // opened
        // With nothing chosen yet, the first Down takes the focused row itself; only the next Down
        // moves on. Column 0 names the category and column 3 the factor.
        press(&hf, Qt::Key_Down);  // the category the focus marks is chosen
        EXPECT_EQ(factors->textMatrix(factors->row(), 0), QStringLiteral("BARRIERS TO LEARNING"));
        press(&hf, Qt::Key_Down); // its first factor
        EXPECT_EQ(factors->textMatrix(factors->row(), 3), QStringLiteral("BLIND"));
    };
    // The factor form is opened three times from within this handler. Each opening gets its own
    // handler, queued just before it, so the add, edit and delete steps stay in order.
    prompts.onForm(QStringLiteral("frmAddPatEd"), [&](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        auto *factors = child<QListWidget>(&form, "lstHF");
        EXPECT_EQ(items(factors), (QStringList{QStringLiteral("Receptive"), QStringLiteral("Read")}));

        // Add, from the keyboard.
        prompts.onForm(QStringLiteral("frmAddHF"), [&](QDialog &hf) {
            chooseBlind(hf);
            press(&hf, Qt::Key_M, Qt::AltModifier);
            type(QStringLiteral("USES LARGE PRINT"));
            EXPECT_TRUE(pressButton(&hf, Qt::Key_A));
            EXPECT_FALSE(hf.isVisible());
        });
        EXPECT_TRUE(pressButton(&form, Qt::Key_H));
        EXPECT_EQ(items(factors), (QStringList{QStringLiteral("Receptive"), QStringLiteral("Read"), QStringLiteral("Blind")}));
        // The second piece is empty for a new entry; the edit below sends the entry's own
        // identifier in that place.
        EXPECT_TRUE(argumentsOf(QStringLiteral("TAVVHF SET")).value(0).startsWith(QStringLiteral("101^^456^^9^^USES LARGE PRINT")));

        // Edit: the stored entry opens with its comment; a new comment is saved.
        prompts.onForm(QStringLiteral("frmAddHF"), [](QDialog &hf) {
            ASSERT_TRUE(activate(&hf));
            EXPECT_EQ(child<QTabWidget>(&hf, "SSTab1")->tabText(0), QStringLiteral("Edit &Health Factor"));
            auto *comment = child<QPlainTextEdit>(&hf, "txtComment");
            EXPECT_EQ(comment->toPlainText(), QStringLiteral("USES LARGE PRINT"));
            press(&hf, Qt::Key_M, Qt::AltModifier);
            press(&hf, Qt::Key_A, Qt::ControlModifier);
            type(QStringLiteral("READS LARGE PRINT ONLY"));
            EXPECT_TRUE(pressButton(&hf, Qt::Key_S));
            EXPECT_FALSE(hf.isVisible());
        });
        // Row 2 counts from zero: it is Blind, the third item, behind Receptive and Read.
        ASSERT_TRUE(doubleClick(factors, 2));
        ASSERT_EQ(factors->count(), 3);
        // Taken from the second SET call. The comparison that follows puts this value back into
        // the expected text, so it proves the other pieces only; the value itself is tested by
        // being non-empty and by matching the DEL argument later.
        const QString entry = argumentsOf(QStringLiteral("TAVVHF SET")).value(1).section(QLatin1Char('^'), 1, 1);
        EXPECT_FALSE(entry.isEmpty());
        EXPECT_EQ(argumentsOf(QStringLiteral("TAVVHF SET")).value(1),
                  QStringLiteral("101^%1^456^^9^^READS LARGE PRINT ONLY").arg(entry));

        // Delete, from the same form, after the question.
        prompts.onForm(QStringLiteral("frmAddHF"), [this](QDialog &hf) {
            ASSERT_TRUE(activate(&hf));
            prompts.answer(zv::ui::IDYES, QStringLiteral("delete the health factor"), QStringLiteral("Delete Health Factor?"));
            EXPECT_TRUE(pressButton(&hf, Qt::Key_D));
            EXPECT_FALSE(hf.isVisible());
        });
        ASSERT_TRUE(doubleClick(factors, 2));
        EXPECT_EQ(items(factors), (QStringList{QStringLiteral("Receptive"), QStringLiteral("Read")}));
        // Comparing the whole list also proves that the delete was sent exactly once.
        EXPECT_EQ(argumentsOf(QStringLiteral("TAVVHF DEL")), QStringList{entry});

        EXPECT_TRUE(pressButton(&form, Qt::Key_C));
        EXPECT_FALSE(form.isVisible());
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_E));
    EXPECT_TRUE(prompts.unused().isEmpty());
    // The server holds three factors for the patient while the form listed two, so this count
    // cannot be swapped for the form's. The added factor is gone again.
    EXPECT_EQ(demo.healthFactors().healthFactors(7).size(), 3);
    // Each change was announced to the patient's health-factor listeners over the broker.
    ASSERT_TRUE(pollUntil([&] { return ear->heard.size() == 3; }));
    EXPECT_EQ(ear->heard, QStringList(3, QStringLiteral("TKC.7.HF")));
    host->session()->UnregisterEvent(QStringLiteral("TKC.7.HF"), ear);
}

TEST_F(EducationScenarioTest, AnEventByServiceAndTopicNamesTheTopicAfterTheVisitsProcedure)
{
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    QString topic;
    prompts.onForm(QStringLiteral("frmLookupEd"), [](QDialog &selector) {
        ASSERT_TRUE(activate(&selector));
        ASSERT_TRUE(pressButton(&selector, Qt::Key_R)); // "Procedure & Topic Entry"
        EXPECT_EQ(focusName(), QStringLiteral("txtIcd"));
        // The same list box that shows diagnoses in the disease entry is filled with procedures
        // here.
        auto *services = child<QListWidget>(&selector, "lstDx");
        ASSERT_GT(services->count(), 0); // the visit's procedures
        press(&selector, Qt::Key_V, Qt::AltModifier);
        press(&selector, Qt::Key_Down);
        press(&selector, Qt::Key_S, Qt::AltModifier);
        press(&selector, Qt::Key_Down);
        EXPECT_TRUE(pressButton(&selector, Qt::Key_O));
    });
    prompts.onForm(QStringLiteral("frmAddPatEd"), [&topic](QDialog &form) {
        ASSERT_TRUE(activate(&form));
        topic = child<QLineEdit>(&form, "txtEd")->text();
        press(&form, Qt::Key_E, Qt::AltModifier);
        type(QStringLiteral("Walk after the visit"));
        EXPECT_TRUE(pressButton(&form, Qt::Key_A));
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_EQ(calls(QStringLiteral("TAVVPED SETPXTOP")), 1);
    // The topic joins the procedure's name and the second topic, as in "Cpt ...-Exercise"; the
    // middle is left open because it depends on the visit.
    EXPECT_TRUE(topic.startsWith(QStringLiteral("Cpt ")) && topic.endsWith(QStringLiteral("-Exercise"))) << topic.toStdString();
    EXPECT_EQ(storedWith(QStringLiteral("Walk after the visit")), 1);
}

TEST_F(EducationScenarioTest, ThePickListManagerRenamesAnItemAndResetsTheFrequenciesOnTheServer)
{
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    // Filled while the selector is still open, because the list box belongs to that form and may
    // not be read after it.
    QStringList afterwards;
    prompts.onForm(QStringLiteral("frmLookupEd"), [&](QDialog &selector) {
        ASSERT_TRUE(activate(&selector));
        ASSERT_TRUE(pressButton(&selector, Qt::Key_P)); // the pick lists
        auto *picks = child<QListWidget>(&selector, "lstItems");
        // value(0) yields an empty string for an empty list, so the check fails cleanly instead of
        // reading past the end.
        EXPECT_EQ(items(picks).value(0), QStringLiteral("Dm-Diet"));

        // The forms nest: Add opens the selector, K the manager, and R the rename form. Each
        // handler is queued inside the one for the form that opens it.
        prompts.onForm(QStringLiteral("frmManageEd"), [this](QDialog &manager) {
            ASSERT_TRUE(activate(&manager));
            auto *grid = child<zv::grid::Grid>(&manager, "fgItems");
            ASSERT_EQ(grid->rows(), 4); // DIABETES CARE's three topics under the header
            grid->setFocus();
            grid->setRow(1);
            prompts.onForm(QStringLiteral("frmRename"), [](QDialog &rename) {
                ASSERT_TRUE(activate(&rename));
                auto *name = child<QLineEdit>(&rename, "txtName");
                name->setFocus();
                press(&rename, Qt::Key_A, Qt::ControlModifier);
                type(QStringLiteral("DM-EATING WELL"));
                EXPECT_TRUE(pressButton(&rename, Qt::Key_O));
            });
            EXPECT_TRUE(pressButton(&manager, Qt::Key_R));
            // The second piece names the one item renamed; in the frequency reset below it stays
            // empty and the last piece carries the new value 0.
            EXPECT_EQ(argumentsOf(QStringLiteral("TAVEDTPR SETNAME")), QStringList{QStringLiteral("1^1^DM-EATING WELL")});
            prompts.answer(zv::ui::IDYES, QStringLiteral("reset the frequency values"), QStringLiteral("Reset Frequency Values"));
            EXPECT_TRUE(pressButton(&manager, Qt::Key_Z));
            EXPECT_EQ(argumentsOf(QStringLiteral("TAVEDTPR SETFREQ")), QStringList{QStringLiteral("1^^^0")});
            // Closing the manager lets the K press in the selector return, after which the
            // reloaded list can be read.
            manager.close();
        });
        EXPECT_TRUE(pressButton(&selector, Qt::Key_K));
        afterwards = items(picks);
        // The selector is left without choosing a topic, so no handler is queued for the entry
        // form.
        EXPECT_TRUE(pressButton(&selector, Qt::Key_C));
    });
    ASSERT_TRUE(pressButton(control, Qt::Key_A));
    EXPECT_TRUE(prompts.unused().isEmpty());
    // The selector reloaded its list from the server: the renamed item, every frequency 0
    // (so in name order).
    EXPECT_TRUE(afterwards.contains(QStringLiteral("Dm-Eating Well"))) << afterwards.join(QLatin1Char('|')).toStdString();
    // Presence is tested instead of position, because the reset changes the order: "Dm-Diet" led
    // the list before, and equal frequencies leave it sorted by name.
    EXPECT_FALSE(afterwards.contains(QStringLiteral("Dm-Diet")));
}

// Tab into the list marks its first row and chooses nothing; the first Down chooses that row
// (not the next one), and the commands follow it.
TEST_F(EducationScenarioTest, TheFirstDownInTheListChoosesTheRowTheFocusMarks)
{
    QWidget *control = open(educationControl);
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    auto *edit = child<QPushButton>(control, "cmd(1)");
    ASSERT_TRUE(grid && edit);
    ASSERT_EQ(grid->rows(), 3);
    child<QPushButton>(control, "cmd(0)")->setFocus();
    // At most eight Tabs, so a grid that has dropped out of the tab order fails the assertion
    // below instead of looping for ever.
    for (int i = 0; i < 8 && !grid->hasFocus(); ++i)
        press(control, Qt::Key_Tab);
    ASSERT_TRUE(grid->hasFocus()) << focusName().toStdString();
    EXPECT_EQ(grid->row(), -1);
    // Edit stays disabled while no row is chosen, although the grid already has the focus.
    EXPECT_FALSE(edit->isEnabled());
    // Row 1 is the first event under the header. Its topic is noted before any Down so the chosen
    // row can be compared by content as well as by number.
    const QString first = grid->textMatrix(1, colEducationTopic);

    press(control, Qt::Key_Down);
    EXPECT_EQ(grid->row(), 1);
    EXPECT_EQ(grid->textMatrix(grid->row(), colEducationTopic), first);
    EXPECT_TRUE(edit->isEnabled());
    press(control, Qt::Key_Down);
    // From here Down moves normally, from row 1 to row 2, the last of the three rows.
    EXPECT_EQ(grid->row(), 2);
}
