#include "ItemsControlFixture.h"

#include "testkit/TabStops.h"
#include "testkit/UserInput.h"
#include "testkit/WaitFor.h"

#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QMouseEvent>
#include <QScrollBar>
#include <QTest>

using namespace zv;
using testkit::FakeReply;

using SuperBillControl = ItemsControlFixture;

TEST_F(SuperBillControl, ShowListsTheVisitsSuperBillsAndTheirItems)
{
    create();
    EXPECT_EQ(texts(lstCat), QStringList{"Well Child"});
    EXPECT_EQ(lstCat->currentRow(), 0);
    EXPECT_EQ(texts(lstItems), (QStringList{"DTAP", "Mmr vaccine", "Well child visit"}));
    EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"}); // coded on the visit
    EXPECT_EQ(logOf(QStringLiteral("GETCATS")), QStringList{"^12^42^^"});
    EXPECT_EQ(logOf(QStringLiteral("GETITEMS")), QStringList{"5^6^900^"});
    EXPECT_EQ(session().registeredEvents(), (QStringList{"VISIT.900.CPT", "TKC.7.VST", "REFRESH"}));
    EXPECT_FALSE(control->RequireCACKey());
    EXPECT_EQ(child<QLineEdit>("txNumCols")->text(), QStringLiteral("2"));
    EXPECT_TRUE(child<QLabel>("AppIcon")->toolTip().contains(QStringLiteral("tav Items")));

    // Show All adds the super-bills not related to this visit.
    child<QCheckBox>("chkShowAll")->click();
    EXPECT_EQ(texts(lstCat), (QStringList{"Well Child", "Urgent Care"}));
    EXPECT_EQ(logOf(QStringLiteral("GETCATS")).last(), QStringLiteral("^12^42^^1"));
    lstCat->setCurrentRow(1);
    EXPECT_EQ(texts(lstItems), QStringList{"ER VISIT"});
}

TEST_F(SuperBillControl, TheStoredDisplayOptionShapesTheEntries)
{
    params.insert(QStringLiteral("CptPL-DispOpt"), QStringLiteral("2"));
    create();
    EXPECT_TRUE(child<QCheckBox>("chk(2)")->isChecked());
    EXPECT_EQ(logOf(QStringLiteral("GETITEMS")).last(), QStringLiteral("5^6^900^1"));
    EXPECT_EQ(texts(lstItems), (QStringList{"1: Well child visit", "2: Mmr vaccine", "3: DTAP"}));

    saved.clear();
    child<QCheckBox>("chk(0)")->click(); // Code and Freq. Rank both shown: the rank comes first
    EXPECT_EQ(saved, QStringList{"CptPL-DispOpt^0"});
    EXPECT_EQ(texts(lstItems), (QStringList{"1: 99392 - Well child visit", "2: 90707 - Mmr vaccine", "3: 90700 - DTAP"}));
    EXPECT_EQ(ticked(), QStringList{"2: 90707 - Mmr vaccine"});

    saved.clear();
    child<QCheckBox>("chk(1)")->click(); // Description: never kept, one column not stored
    EXPECT_EQ(saved, QStringList{"CptPL-DispOpt^9"});
    EXPECT_EQ(child<QLineEdit>("txNumCols")->text(), QStringLiteral("1"));
    EXPECT_TRUE(texts(lstItems).contains(QStringLiteral("1: 99392 - Preventive visit, age 1-4")));
}

TEST_F(SuperBillControl, TheStoredColumnCountIsHeldWithinOneToNine)
{
    struct Row
    {
        const char *value;
        const char *columns;
    } rows[] = {{"0", "1"}, {"12", "9"}, {"x", "1"}, {"3", "3"}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.value);
        session().SetProperty(QStringLiteral("TAVParam_CptPL_Cols"), com::Variant(QString::fromLatin1(row.value)));
        params.insert(QStringLiteral("CptPL-Cols"), QString::fromLatin1(row.value));
        if (!site.control())
            create();
        else
            child<QCheckBox>("chk(2)")->click(); // any reload reads it again
        EXPECT_EQ(child<QLineEdit>("txNumCols")->text(), QString::fromLatin1(row.columns));
    }
    // The up-down control stores what the user sets.
    saved.clear();
    child<QScrollBar>("udNumCols")->setValue(4);
    EXPECT_EQ(saved, QStringList{"CptPL-Cols^4"});
    EXPECT_EQ(child<QLineEdit>("txNumCols")->text(), QStringLiteral("4"));
}

// Tab reads the control as laid out: the display options and Cols along the top, then the
// lists, then Show All under them. Cols takes the arrows, Up adding a column as its up arrow.
TEST_F(SuperBillControl, TabFollowsTheLayoutAndColsTakesTheArrows)
{
    create();
    EXPECT_EQ(testkit::tabStops(*site.widget()),
              (QStringList{"cmd", "chk(2)", "chk(0)", "chk(1)", "udNumCols", "lstCat", "lstItems", "chkShowAll"}));
    auto *cols = child<QScrollBar>("udNumCols");
    cols->setFocus();
    saved.clear();
    QTest::keyClick(cols, Qt::Key_Up);
    EXPECT_EQ(child<QLineEdit>("txNumCols")->text(), QStringLiteral("3"));
    QTest::keyClick(cols, Qt::Key_Down);
    EXPECT_EQ(child<QLineEdit>("txNumCols")->text(), QStringLiteral("2"));
    EXPECT_EQ(saved, (QStringList{"CptPL-Cols^3", "CptPL-Cols^2"}));
}

// Tab into the items marks the first one for the focus and chooses none; the first Down then
// chooses the marked item, as in every list, instead of passing over it.
TEST_F(SuperBillControl, TheFirstDownInTheItemsChoosesTheItemTheFocusMarks)
{
    create();
    ASSERT_TRUE(testkit::activate(site.widget()->window()));
    lstCat->setFocus(Qt::TabFocusReason);
    QTest::keyClick(lstCat, Qt::Key_Tab);
    ASSERT_TRUE(lstItems->hasFocus());
    const int marked = lstItems->currentRow();
    ASSERT_GE(marked, 0);
    EXPECT_TRUE(lstItems->selectedItems().isEmpty());
    QTest::keyClick(lstItems, Qt::Key_Down);
    ASSERT_EQ(lstItems->selectedItems().size(), 1);
    EXPECT_EQ(lstItems->row(lstItems->selectedItems().first()), marked);
    QTest::keyClick(lstItems, Qt::Key_Down);
    EXPECT_EQ(lstItems->currentRow(), marked + 1);
    EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"}); // moving ticks nothing
}

TEST_F(SuperBillControl, AVisitEventRefreshesOnlyTheProcedureItNames)
{
    create();
    answers.log.clear();
    answers.coded.insert(QStringLiteral("52"), QStringLiteral("7100"));
    answers.coded.insert(QStringLiteral("51"), QStringLiteral("7101"));
    QListWidgetItem *dtap = itemNamed(QStringLiteral("DTAP"));
    session().fireServerEvent(QStringLiteral("VISIT.900.CPT"), QStringLiteral("^^^52"));
    ASSERT_TRUE(testkit::waitFor([&] { return dtap->checkState() == Qt::Checked; }));
    EXPECT_EQ(itemNamed(QStringLiteral("DTAP")), dtap); // in place, not rebuilt
    EXPECT_EQ(ticked(), (QStringList{"DTAP", "Mmr vaccine"}));
    EXPECT_EQ(logOf(QStringLiteral("GETITEMS")).size(), 1);

    // A procedure not on the list changes nothing; an empty piece reloads everything.
    session().fireServerEvent(QStringLiteral("VISIT.900.CPT"), QStringLiteral("^^^77"));
    ASSERT_TRUE(testkit::waitFor([&] { return logOf(QStringLiteral("GETITEMS")).size() == 2; }));
    EXPECT_EQ(ticked(), (QStringList{"DTAP", "Mmr vaccine"}));
    session().fireServerEvent(QStringLiteral("VISIT.900.CPT"), QString());
    ASSERT_TRUE(testkit::waitFor([&] { return ticked().size() == 3; }));
    session().fireServerEvent(QStringLiteral("REFRESH"));
    ASSERT_TRUE(testkit::waitFor([&] { return logOf(QStringLiteral("GETITEMS")).size() == 4; }));
}

// A load is no user command: one asked for while an items load waits in the host's Prepare is
// only marked, the running load gives way, and the list is read once, for what holds then. A
// procedure's refresh joins the running load; an items load asked for after a super-bills
// load leaves that one to run (it ends by loading the items).
TEST_F(SuperBillControl, ALoadAskedForBehindTheHostsPrepareRunsOnceInPlaceOfTheRunningOne)
{
    const struct
    {
        const char *name;
        std::function<void()> behind; // while the running items load is in Prepare
        QStringList bills;            // the super-bills' loads afterwards
    } rows[] = {
        {"another items load", [&] { session().fireServerEvent(QStringLiteral("REFRESH")); }, {}},
        {"a procedure's refresh", [&] { session().fireServerEvent(QStringLiteral("VISIT.900.CPT"), QStringLiteral("^^^52")); },
         {}},
        {"a super-bills load, then an items load",
         [&] {
             host.encounter()->setLocationIEN(13);
             host.encounter()->fireCommitted();
             session().fireServerEvent(QStringLiteral("REFRESH"));
         },
         {"^13^42^^"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.encounter()->setLocationIEN(12);
        create();
        answers.log.clear();
        answers.coded.insert(QStringLiteral("52"), QStringLiteral("7100"));
        bool ran = false;
        host.encounter()->duringPrepare(
            [&] {
                ran = true;
                row.behind();
            },
            12);
        session().fireServerEvent(QStringLiteral("REFRESH"));
        ASSERT_TRUE(testkit::waitFor([&] { return ran && !logOf(QStringLiteral("GETITEMS")).isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(logOf(QStringLiteral("GETCATS")), row.bills);
        EXPECT_EQ(logOf(QStringLiteral("GETITEMS")), QStringList{"5^6^900^"});
        EXPECT_EQ(texts(lstItems), (QStringList{"DTAP", "Mmr vaccine", "Well child visit"}));
        EXPECT_EQ(ticked(), (QStringList{"DTAP", "Mmr vaccine"}));
        answers.coded.remove(QStringLiteral("52"));
        site.terminate();
    }
}

TEST_F(SuperBillControl, APatientChangeEmptiesBothListsAndMovesItsEvents)
{
    create();
    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    EXPECT_EQ(lstCat->count(), 0);
    EXPECT_EQ(lstItems->count(), 0);
    EXPECT_EQ(session().registeredEvents(), (QStringList{"VISIT.900.CPT", "REFRESH", "TKC.8.VST"}));

    // The next encounter change loads them again, for the new visit.
    host.encounter()->setVisitIEN(901);
    host.encounter()->fireCommitted();
    EXPECT_EQ(texts(lstCat), QStringList{"Well Child"});
    EXPECT_EQ(logOf(QStringLiteral("GETITEMS")).last(), QStringLiteral("5^6^901^"));
    EXPECT_TRUE(session().registeredEvents().contains(QStringLiteral("VISIT.901.CPT")));
    EXPECT_FALSE(session().registeredEvents().contains(QStringLiteral("VISIT.900.CPT")));
}

TEST_F(SuperBillControl, ContextChangesBeforeTheFirstShowingAreIgnored)
{
    QWidget *widget = site.create(itemsids::tavItemsProgId(), &window);
    ASSERT_NE(widget, nullptr);
    host.encounter()->fireCommitted();
    EXPECT_TRUE(logOf(QStringLiteral("GETCATS")).isEmpty());
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(SuperBillControl, ARefusedTickIsUndoneWithoutAFrequencyCall)
{
    struct Row
    {
        const char *name;
        const char *security;
        bool visitReady;
        const char *box;
        const char *caption;
    } rows[] = {
        {"no edit permission", "1|0|1|1^0~", true, "You have the 'TAVZ VIEW ONLY' security key", "Insufficient Permissions"},
        {"no active visit", "1|0|0|1^0~", false, "Cannot add the item because an active visit has not been selected.",
         "Active Visit Not Selected"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        securityReply = QString::fromLatin1(row.security);
        host.encounter()->setPrepareResult(44, row.visitReady);
        create();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.caption));
        tick(QStringLiteral("DTAP"));
        EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"});
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.caption));
        tick(QStringLiteral("Mmr vaccine")); // unticking is refused alike
        EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"});
        EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());
        EXPECT_TRUE(prompts.unused().isEmpty());
        site.terminate();
        answers.log.clear();
    }
}

// Each question of a tick lets the server's events in. The entry is found again afterwards by
// its key; when a reload took it away, or showed it as the server has it, the tick is over
// and nothing more is asked or stored.
TEST_F(SuperBillControl, AReloadBehindAnyQuestionOfATickEndsTheTickQuietly)
{
    enum Door { PermissionBox, Prepare, PrepareWithoutVisit, VisitWarning };
    enum Reload { Refresh, ItemRemoved, VisitPicked };
    struct Row
    {
        const char *name;
        Door door;
        Reload reload;
    } rows[] = {
        {"permission box, refreshed", PermissionBox, Refresh},
        {"permission box, item removed", PermissionBox, ItemRemoved},
        {"Prepare, refreshed", Prepare, Refresh},
        {"Prepare, item removed", Prepare, ItemRemoved},
        {"Prepare, another visit picked", Prepare, VisitPicked},
        {"Prepare without a visit, refreshed", PrepareWithoutVisit, Refresh},
        {"visit warning, refreshed", VisitWarning, Refresh},
        {"visit warning, item removed", VisitWarning, ItemRemoved},
    };
    const QStringList items = answers.bills[0].items;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        answers.bills[0].items = items;
        host.encounter()->setVisitIEN(900);
        securityReply = QString::fromLatin1(row.door == PermissionBox ? "1|0|1|1^0~" : "1|0|0|1^0~");
        host.encounter()->setPrepareResult(44, row.door == Prepare);
        create();
        const auto reload = [&] {
            switch (row.reload) {
            case Refresh:
                session().fireServerEvent(QStringLiteral("REFRESH"));
                break;
            case ItemRemoved:
                answers.bills[0].items.removeAt(1); // DTAP
                session().fireServerEvent(QStringLiteral("REFRESH"));
                break;
            case VisitPicked:
                host.encounter()->setVisitIEN(901);
                host.encounter()->fireCommitted();
                break;
            }
        };
        if (row.door == PermissionBox)
            prompts.answer(ui::IDOK, QStringLiteral("You have the 'TAVZ VIEW ONLY' security key"), QStringLiteral("Insufficient Permissions"))
                .during(reload);
        else if (row.door == VisitWarning)
            prompts.answer(ui::IDOK, QStringLiteral("an active visit has not been selected"), QStringLiteral("Active Visit Not Selected"))
                .during(reload);
        else
            host.encounter()->duringPrepare(reload, 44);
        // Another visit committed while the host prepared is a change the user hears of.
        if (row.reload == VisitPicked)
            prompts.answer(ui::IDOK, QStringLiteral("The visit changed while the visit was prepared; nothing was changed."),
                           QStringLiteral("Patient Changed"));
        answers.log.clear();
        tick(QStringLiteral("DTAP"));

        EXPECT_EQ(logOf(QStringLiteral("GETITEMS")).size(), 1); // the reload, nothing after it
        EXPECT_EQ(texts(lstItems).contains(QStringLiteral("DTAP")), row.reload != ItemRemoved);
        EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"});
        EXPECT_TRUE(logOf(QStringLiteral("GETASSOC")).isEmpty()); // no store form
        EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());
        EXPECT_TRUE(prompts.unused().isEmpty());
        EXPECT_EQ(prompts.messages().size(), row.door == PermissionBox || row.door == VisitWarning || row.reload == VisitPicked ? 1 : 0);
        prompts.clearShown();
        site.terminate();
    }
}

TEST_F(SuperBillControl, AMarkChangedWithNoCurrentEntryIsPutBack)
{
    create();
    lstItems->setCurrentRow(-1);
    QListWidgetItem *dtap = itemNamed(QStringLiteral("DTAP"));
    dtap->setCheckState(Qt::Checked);
    EXPECT_EQ(dtap->checkState(), Qt::Unchecked);
    EXPECT_TRUE(logOf(QStringLiteral("GETASSOC")).isEmpty());
    EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());
}

TEST_F(SuperBillControl, TheSuperBillsButtonOpensTheManagerOnTheSelectedBill)
{
    create();
    control->SetRequireCACKey(true);
    prompts.answer(ui::IDOK, QStringLiteral("You do not have the 'TAVZ CAC' security key, thus you cannot edit the pick lists."),
                   QStringLiteral("Insufficient Permissions"));
    child<QPushButton>("cmd")->click();

    control->SetRequireCACKey(false);
    answers.log.clear();
    prompts.onForm(QStringLiteral("frmManageCPT"), [&](QDialog &dialog) {
        // The manager is the library's own: it is seen through its controls only.
        auto *bills = dialog.findChild<QComboBox *>(QStringLiteral("cboCategory"));
        ASSERT_NE(bills, nullptr);
        EXPECT_EQ(bills->currentData().toInt(), 5);
        dialog.reject();
    });
    child<QPushButton>("cmd")->click();
    // The manager asked for the bills the user may edit, then the control reloaded its own.
    EXPECT_EQ(logOf(QStringLiteral("GETCATS")), (QStringList{"^^^42^0^2", "^12^42^^"}));
    EXPECT_EQ(lstCat->currentRow(), 0);
}

TEST_F(SuperBillControl, TerminateUnregistersItsEventsAndClosesOnlyItsOwnForms)
{
    create();
    QDialog other(&window);
    other.show();
    bool managerClosed = false;
    prompts.onForm(QStringLiteral("frmManageCPT"), [&](QDialog &dialog) {
        site.terminate();
        managerClosed = !dialog.isVisible();
    });
    child<QPushButton>("cmd")->click();
    EXPECT_TRUE(managerClosed);
    EXPECT_TRUE(other.isVisible());
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_EQ(host.patient()->sinkCount(), 0);
    EXPECT_EQ(host.encounter()->sinkCount(), 0);
    // Events for the control now go nowhere.
    session().fireServerEvent(QStringLiteral("REFRESH"));
    QCoreApplication::processEvents();
}

TEST_F(SuperBillControl, APressBesideTheEntriesLeavesNoneCurrentAndTheTipFollowsThePointer)
{
    create();
    lstItems->setCurrentRow(0);
    const QRect last = lstItems->visualItemRect(lstItems->item(lstItems->count() - 1));
    const QPoint beside(last.left() + 5, last.bottom() + 20);
    QTest::mousePress(lstItems->viewport(), Qt::LeftButton, {}, beside);
    EXPECT_EQ(lstItems->currentRow(), -1);
    QTest::mouseRelease(lstItems->viewport(), Qt::LeftButton, {}, beside);

    const QRect first = lstItems->visualItemRect(lstItems->item(0));
    QTest::mouseMove(lstItems->viewport(), first.center());
    QMouseEvent move(QEvent::MouseMove, QPointF(first.center()), QPointF(lstItems->viewport()->mapToGlobal(first.center())),
                     Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QCoreApplication::sendEvent(lstItems->viewport(), &move);
    EXPECT_EQ(lstItems->toolTip(), QStringLiteral("Diphtheria, tetanus, pertussis vaccine"));
}
