/*
 * Tests the modal form that adds a historical service, from loading its super-bill items to the
 * "TAVVCPT SET" call that stores one. Most tests go through run(), which shows the form with a
 * script acting on it and then keeps the form's results for checking; a few open it through the
 * control's Add button, to see the two work together. Messages and lookups are queued on prompts
 * before the step that raises them. The fake visit logs the calls made, so a test that loops over
 * rows clears that log when it counts or compares what was sent.
 */
#include "ProcViewFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/tavProceduresViewer/frmAddProcedure.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"
#include "testkit/FakeClock.h"
#include "testkit/UserInput.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/host/ProcedureAnswers.h"

#include <QApplication>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionViewItem>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>

#include <functional>

namespace ui = zv::ui;
using KepTavProceduresViewer::frmAddProcedure;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// Adds to the viewer's fixture the lookups for procedures and places, helpers that work the form
// as a user would, and a copy of the form's results that outlives the form.
class AddHistoricalService : public ProcViewFixture
{
protected:
    void SetUp() override
    {
        ProcViewFixture::SetUp();
        // The keys are upper case, while the tests type "knee" and "chest" in lower case and still
        // expect a match.
        procedures.cptLookups.insert(QStringLiteral("KNEE"), {QStringLiteral("ARTHROCENTESIS^20610^20610^ARTHROCENTESIS MAJOR JOINT")});
        procedures.cptLookups.insert(QStringLiteral("CHEST"), {QStringLiteral("CHEST X-RAY^71020^71020^RADIOLOGIC EXAM CHEST")});
        // The facility is offered when the argument text starts with "4^"; another lookup through
        // this call gets an empty list.
        visit.on(QStringLiteral("TAVUTL DICLKUP"), [](const FakeCall &call) {
            return zv::testkit::VisitFixture::argumentText(call.params).startsWith(QLatin1String("4^"))
                       ? FakeReply::list({QStringLiteral("61^^CLINIC ANNEX")})
                       : FakeReply::list({});
        });
    }

    // Runs the form modally with the script on it, as the control does; the form is closed
    // afterwards when the script left it open.
    void run(const std::function<void(frmAddProcedure &)> &script, int prcView = 1)
    {
        frmAddProcedure form;
        form.m_iPrcView = prcView;
        // The handler is queued before the form is shown and acts on it from inside the modal
        // loop. Without the reject at its end, a form that a failed check or a refused save left
        // open would keep that loop running.
        prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
            script(form);
            if (d.isVisible())
                d.reject();
        });
        ui::runModal(form);
        // The form is destroyed when run() returns, so its results are copied out for the checks
        // that follow.
        ok = form.m_bOK;
        prcViewOut = form.m_iPrcView;
    }

public:
    // The date control made last belongs to the form now open, so this needs a form to have been
    // created first. It is public, like visitOf, because row lambdas reach it through an
    // AddHistoricalService reference, which protected access would not allow from a test's derived
    // class.
    FakeDateControl &date() { return *dates.made.back(); }
    static void pick(frmAddProcedure &form, const char *text)
    {
        // The text must match one item exactly. A failed assertion leaves only this helper, not
        // the test that called it.
        const QList<QListWidgetItem *> found = form.lstItems->findItems(QString::fromLatin1(text), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << text;
        // Makes the item current from code, without a mouse or key event; the tests of real clicks
        // use clickItem instead.
        form.lstItems->setCurrentItem(found.first());
    }
    // A date and a typed place, the least a save needs.
    void visitOf(frmAddProcedure &form, const char *day = "02/01/2024", const char *place = "St Mary")
    {
        date().enter(QString::fromLatin1(day));
        form.txtLocation->setText(QString::fromLatin1(place));
    }
    // A mouse click on an item of the list, on its tick box or on its text; a slow one has the
    // events posted meanwhile delivered between press and release.
    enum Spot { OnBox, OnText };
    static void clickItem(QListWidget *list, const char *text, Spot spot, bool slow, Qt::KeyboardModifiers keys = {})
    {
        // value(0) yields null when nothing matches, so a wrong text fails at the assertion and
        // not at a null item.
        QListWidgetItem *item = list->findItems(QString::fromLatin1(text), Qt::MatchExactly).value(0);
        ASSERT_TRUE(item) << text;
        // The tick box has no widget of its own, so its place is asked of the style, with an
        // option filled in the way the view would describe the item.
        QStyleOptionViewItem option;
        option.initFrom(list->viewport());
        option.rect = list->visualItemRect(item);
        option.features = QStyleOptionViewItem::HasCheckIndicator | QStyleOptionViewItem::HasDisplay;
        option.text = item->text();
        option.checkState = item->checkState();
        const QRect box = list->style()->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &option, list);
        // The text is hit 12 pixels to the right of the box, at the middle of the row, so that the
        // click cannot land on the tick box.
        const QPoint at = spot == OnBox ? box.center() : QPoint(box.right() + 12, option.rect.center().y());
        QTest::mousePress(list->viewport(), Qt::LeftButton, keys, at);
        // Work the form posts on the press runs here, before the release; in a quick click it
        // would run only after both. The choice has to come out the same either way.
        if (slow) {
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
        }
        QTest::mouseRelease(list->viewport(), Qt::LeftButton, keys, at);
    }
    // The items shown ticked.
    static QStringList ticked(const QListWidget *list)
    {
        QStringList out;
        for (int i = 0; i < list->count(); ++i) {
            if (list->item(i)->checkState() == Qt::Checked)
                out << list->item(i)->text();
        }
        return out;
    }
protected:
    // Presses Select without choosing a row, so the lookup's own preselected row is the one taken.
    static void chooseFirst(QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click(); }
    // The argument text of each save since the log was last cleared, in the order the calls came.
    QStringList sent() const { return visit.argumentsOf(QStringLiteral("TAVVCPT SET")); }
    // The historical service a "TAVVCPT SET" call stores as entry 7300 of visit 9001, as the
    // list shows it: the day, the place (facility 61 by name, or the text sent), the code, the
    // quantity, the narrative, with More over them.
    static QString storedBy(const FakeCall &Call, const QHash<int, QString> &More = {})
    {
        // The split counts from 0, while the pieces of a service line are numbered from 1:
        // a.value(3) is the fourth piece sent.
        const QStringList a = zv::testkit::VisitFixture::argumentText(Call.params).split(QLatin1Char('^'));
        // The date travels as a number 17000000 below yyyymmdd: 3240201 + 17000000 = 20240201,
        // which is 02/01/2024.
        const QDate day = QDate::fromString(QString::number(a.value(3).toInt() + 17000000), QStringLiteral("yyyyMMdd"));
        // A facility is sent as its number in the thirteenth piece, a typed place as text in the
        // fourteenth. The list shows a name in both cases, so 61 has to be turned back into its
        // name here.
        QHash<int, QString> p{{3, a.value(12) == QLatin1String("61") ? QStringLiteral("CLINIC ANNEX") : a.value(13)},
                              {14, a.value(4)}};
        // Laid over last, so a test can make the stored service differ from what was sent in one
        // chosen field.
        for (auto it = More.cbegin(); it != More.cend(); ++it)
            p.insert(it.key(), it.value());
        // The byte arrays behind constData() are temporaries that live until this whole statement
        // ends, which is long enough for service() to copy them into strings. Kept in a pointer
        // beyond it they would dangle.
        return service("7300", day.toString(QStringLiteral("MM/dd/yyyy")).toLatin1().constData(), a.value(1).toLatin1().constData(),
                       "CBC", a.value(10).toLatin1().constData(), "9001", p);
    }

    zv::testkit::ProcedureAnswers procedures{visit};
    // Both start at values no successful save leaves, so a test whose form never ran does not pass
    // by chance.
    bool ok = false;
    int prcViewOut = -1;
};

} // namespace

TEST_F(AddHistoricalService, ActivationLoadsTheSuperBillsAndTheFirstOnesItems)
{
    visit.userParams.insert(QStringLiteral("Caption-Facility"), QStringLiteral("&Clinic"));
    // Marks 85025 as already coded on the active visit, which is why Cbc comes up ticked below.
    bills.coded.insert(QStringLiteral("85025"), QStringLiteral("8001"));
    run([&](frmAddProcedure &form) {
        EXPECT_EQ(form.windowTitle(), "Add Historical Service");
        EXPECT_EQ(form.opt[0]->text(), "&Clinic");
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVCPTPR GETCATS")), QStringList{"^^^^^1"});
        ASSERT_EQ(form.cboCat->count(), 2);
        EXPECT_EQ(form.cboCat->currentText(), "GENERAL CLINIC");
        // The first piece is the number of the super-bill shown, here 5 for the first of the two;
        // the third is the same 456 that leads each save.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVCPTPR GETITEMS")), QStringList{"5^^456"});
        QStringList texts;
        for (int i = 0; i < form.lstItems->count(); ++i)
            texts << form.lstItems->item(i)->text() + (form.lstItems->item(i)->checkState() == Qt::Checked ? "+" : "");
        // The fixture lists the codes as 99213, 71020, 85025; the form sorts them by caption and
        // turns the capitals into title case.
        EXPECT_EQ(texts, (QStringList{"Cbc+", "Chest 2 Views", "Office Visit Est"}));
        // A tick set by the server is not a choice: no item is current until the user picks one.
        EXPECT_EQ(form.lstItems->currentItem(), nullptr);

        // Another super-bill brings its own items.
        form.cboCat->setCurrentIndex(1);
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVCPTPR GETITEMS")), "6^^456");
        ASSERT_EQ(form.lstItems->count(), 1);
        EXPECT_EQ(form.lstItems->item(0)->text(), "Flu Vaccine");
    });
}

TEST_F(AddHistoricalService, ClickingAnItemUnticksEveryOther)
{
    // Cbc begins ticked, so the test also shows that a tick which came from the server gives way
    // to the user's.
    bills.coded.insert(QStringLiteral("85025"), QStringLiteral("8001"));
    run([&](frmAddProcedure &form) {
        pick(form, "Office Visit Est");
        form.lstItems->currentItem()->setCheckState(Qt::Checked);
        // The tick has to sit on the current item and nowhere else, so each item is compared with
        // the current one.
        for (int i = 0; i < form.lstItems->count(); ++i)
            EXPECT_EQ(form.lstItems->item(i)->checkState() == Qt::Checked, form.lstItems->item(i) == form.lstItems->currentItem());
    });
}

// Compares the whole text sent. In the first row it reads: 71020 as the code, 3240201 for
// 02/01/2024, the caption as narrative in the eleventh piece, and the place in the fourteenth. The
// facility row fills the thirteenth piece with 61 and leaves the fourteenth empty.
TEST_F(AddHistoricalService, APickListItemIsStoredWithTheDateAndPlaceOfTheVisit)
{
    const struct
    {
        const char *name;
        const char *item;
        bool lookedUp; // the facility chosen by its lookup
        const char *sent;
        // The view the form hands back after the save. It goes in as 1 and comes out according to
        // the code stored: 3 for 71020, 4 for 85025, 0 for 99213.
        int prcView;
    } rows[] = {
        {"typed place", "Chest 2 Views", false, "456^71020^42^3240201^1^^^9^^^Chest 2 Views^^^St Mary s^1^1", 3},
        {"facility", "Cbc", true, "456^85025^42^3240201^1^^^9^^^Cbc^^61^^1^1", 4},
        {"office visit", "Office Visit Est", false, "456^99213^42^3240201^1^^^9^^^Office Visit Est^^^St Mary s^1^1", 0},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        if (row.lookedUp)
            prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
        run([&](frmAddProcedure &form) {
            // The caret separates pieces, so one typed into the place would shift those behind it;
            // the expected text has a space there, "St Mary s".
            visitOf(form, "02/01/2024", "St Mary^s");
            // The typed place is emptied first, so the lookup starts without a search text and the
            // place sent can only come from the facility chosen.
            if (row.lookedUp) {
                form.txtLocation->clear();
                form.cmdLocation->click();
                EXPECT_EQ(form.locationIen(), "61");
            }
            pick(form, row.item);
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(sent(), QStringList{QString::fromLatin1(row.sent)});
        EXPECT_TRUE(ok);
        EXPECT_EQ(prcViewOut, row.prcView);
    }
}

// The checks run from the visit to the procedure: date and place first, then the item or the
// narrative, depending on the tab shown. The empty first row lacks both kinds of entry and is told
// only of the visit.
TEST_F(AddHistoricalService, TheSaveChecksComeInOrderAndLeaveTheFormOpen)
{
    const struct
    {
        const char *name;
        // These lambdas capture nothing and are handed the fixture and the form, because the table
        // is built before any form exists.
        std::function<void(AddHistoricalService &, frmAddProcedure &)> fill;
        const char *box;
        bool onVisit = false; // the server ticks Cbc, an item of the active visit
    } rows[] = {
        {"nothing", [](AddHistoricalService &, frmAddProcedure &) {}, "You must first enter the location and date of the historical visit."},
        {"no date",
         [](AddHistoricalService &, frmAddProcedure &f) { f.txtLocation->setText(QStringLiteral("Home")); },
         "You must first enter the location and date of the historical visit."},
        {"no place", [](AddHistoricalService &t, frmAddProcedure &) { t.date().enter(QStringLiteral("02/01/2024")); },
         "You must first enter the location and date of the historical visit."},
        {"no item", [](AddHistoricalService &t, frmAddProcedure &f) { t.visitOf(f); }, "You must first select a pick list item to add."},
        {"ticked by the server, never clicked",
         [](AddHistoricalService &t, frmAddProcedure &f) {
             // With the visit complete, only the item can stop this save. Cbc is ticked but was
             // never made current, so it does not count as chosen.
             t.visitOf(f);
             EXPECT_EQ(f.lstItems->item(0)->checkState(), Qt::Checked);
         },
         "You must first select a pick list item to add.", true},
        {"no narrative",
         [](AddHistoricalService &t, frmAddProcedure &f) {
             t.visitOf(f);
             f.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
         },
         "You must first enter the procedure narrative to add."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // The coded services last from row to row, so they are cleared before each one; otherwise
        // the server's tick would carry over into rows that expect none.
        bills.coded.clear();
        if (row.onVisit)
            bills.coded.insert(QStringLiteral("85025"), QStringLiteral("8001"));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box));
        run([&](frmAddProcedure &form) {
            row.fill(*this, form);
            form.cmdOK->click();
            EXPECT_TRUE(form.isVisible());
        });
        // run() closes the form after the script, and a form closed that way must not report a
        // save.
        EXPECT_FALSE(ok);
        EXPECT_TRUE(sent().isEmpty());
    }
}

// The limit is 80 characters: 80 pass without a question, 81 raise it. Yes sends the first 80; No
// sends nothing and leaves the text in the box, so the user can shorten it by hand.
TEST_F(AddHistoricalService, ANarrativeAloneIsTheUncodedServiceAndALongOneIsCutOnlyWhenTheUserSays)
{
    const QString eighty = QString(80, QLatin1Char('n'));
    const struct
    {
        const char *name;
        QString narrative;
        int answer; // to the truncation question; 0 when none is asked
        QString piece11; // "" when nothing is sent
    } rows[] = {
        {"80", eighty, 0, eighty},
        {"81, cut", eighty + QLatin1Char('x'), ui::IDYES, eighty},
        {"81, kept", eighty + QLatin1Char('x'), ui::IDNO, QString()},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // The question is queued only for the rows that should raise it.
        if (row.answer)
            prompts.answer(row.answer, QStringLiteral("Narrative is longer than the allowable field length of 80 characters.\r\n\r\n"
                                                      "Do you want to truncate the narrative to 80 characters?"),
                           QStringLiteral("Narrative Too Long"));
        run([&](frmAddProcedure &form) {
            visitOf(form);
            form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
            form.txtNarrative->setPlainText(row.narrative);
            // The save is called directly here, not through the button.
            form.AutoAddProcedure();
            // The form closes exactly when something was sent, so an empty piece11 stands for a
            // form that stays open.
            EXPECT_EQ(form.isVisible(), row.piece11.isEmpty());
            if (row.piece11.isEmpty())
                EXPECT_EQ(form.txtNarrative->toPlainText(), row.narrative);
        });
        if (row.piece11.isEmpty()) {
            EXPECT_TRUE(sent().isEmpty());
            continue;
        }
        ASSERT_EQ(sent().size(), 1);
        const QStringList pieces = sent().first().split(QLatin1Char('^'));
        // An uncoded service keeps its full 16 pieces; the code's place is left empty and the
        // later pieces do not move up.
        EXPECT_EQ(pieces.size(), 16);
        EXPECT_EQ(pieces[1], ""); // the server's uncoded service
        EXPECT_EQ(pieces[10], row.piece11);
        // The caller's filter stays without a procedure number.
        EXPECT_EQ(prcViewOut, 1);
    }
}

// Three ways for a save to fail: a refusal with its reason after "-1^", a call that fails, and a
// bare "-1", for which the form words a message of its own. In each the user must be able to
// correct the entry and save again without typing it anew.
TEST_F(AddHistoricalService, ARefusedOrFailedSaveKeepsTheFormAndItsEntries)
{
    const struct
    {
        const char *name;
        FakeReply reply;
        const char *box;
    } rows[] = {
        {"refused", FakeReply::text(QStringLiteral("-1^Location not found")), "Location not found"},
        {"no reply", FakeReply::failure(QStringLiteral("Connection lost")), "Error in remote procedure call: TAVVCPT SET"},
        {"a reply of a bare -1", FakeReply::text(QStringLiteral("-1")),
         "The historical service was refused by the server (error 1), which gave no reason. Nothing was changed."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Replaces the answer set by the row before, so each save meets its own row's reply.
        visit.on(QStringLiteral("TAVVCPT SET"), [&](const FakeCall &) { return row.reply; });
        if (*row.box)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.box));
        run([&](frmAddProcedure &form) {
            visitOf(form);
            pick(form, "Cbc");
            form.cmdOK->click();
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(form.m_bOK);
            // Place, date and chosen item are checked one by one, because losing any of them would
            // force the user to enter it again.
            EXPECT_EQ(form.txtLocation->text(), "St Mary");
            EXPECT_EQ(date().Value(), "02/01/2024");
            EXPECT_EQ(form.lstItems->currentItem()->text(), "Cbc");
        });
        EXPECT_FALSE(ok);
    }
}

TEST_F(AddHistoricalService, TheDateMustLieInThePastAndNotBeforeTheBirth)
{
    // The rows sit on both sides of each limit. Today, by the server's clock, is already too late
    // and yesterday is accepted; the day before the birth is refused and the birth date itself is
    // accepted.
    const struct
    {
        const char *entered;
        const char *box; // "" when accepted
    } rows[] = {
        {"03/01/2024", "The date must be in the past."},               // the server's day
        {"03/02/2024", "The date must be in the past."},
        {"02/29/2024", ""},                                             // yesterday
        {"06/14/1960", "The date cannot be before the patient's birth date."},
        {"06/15/1960", ""},                                             // the birth date itself
    };
    run([&](frmAddProcedure &form) {
        // The control's reference date follows the server's clock, not that of the machine running
        // the form.
        EXPECT_EQ(date().askReferenceDate(), zv::TDateTime(session().ServerNow()));
        for (const auto &row : rows) {
            SCOPED_TRACE(row.entered);
            if (*row.box)
                prompts.answer(ui::IDOK, QString::fromLatin1(row.box));
            date().enter(QString::fromLatin1(row.entered));
            // A refused date leaves the value empty and does not bring back an earlier one:
            // 02/29/2024 is accepted, and after 06/14/1960 is refused the value is empty.
            EXPECT_EQ(form.pvDat->value(), *row.box ? QString() : QString::fromLatin1(row.entered));
        }
    });
}

TEST_F(AddHistoricalService, TheOtherPlaceKeepsTheLookedUpTextWithoutItsNumber)
{
    prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
    run([&](frmAddProcedure &form) {
        visitOf(form, "02/01/2024", "");
        // The lookup supplies both a name and the number 61; the rest of the test follows what
        // becomes of each.
        form.cmdLocation->click();
        const QString name = form.txtLocation->text();
        EXPECT_FALSE(name.isEmpty());
        // Changing to the other kind of place drops the number but keeps the text. A number left
        // behind would store the facility although the user now means a place by name.
        form.opt[1]->click();
        EXPECT_EQ(form.locationIen(), "");
        EXPECT_FALSE(form.cmdLocation->isVisibleTo(&form));
        EXPECT_EQ(form.txtLocation->text(), name);
        pick(form, "Cbc");
        form.cmdOK->click();
        // mid(12, 2) takes the thirteenth and fourteenth pieces: no facility number, then the name
        // as text.
        EXPECT_EQ(sent().value(0).split(QLatin1Char('^')).mid(12, 2), (QStringList{"", name}));
    });
}

TEST_F(AddHistoricalService, TheProcedureLookupFillsTheBoxAndAnEmptyNarrative)
{
    // Queued twice, once for each of the two lookups the script makes.
    prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseFirst);
    prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseFirst);
    run([&](frmAddProcedure &form) {
        form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
        form.txtCPT->setText(QStringLiteral("knee"));
        form.cmdCPT->click();
        EXPECT_EQ(form.cptIen(), "20610");
        EXPECT_EQ(form.m_sCPT, form.txtCPT->text());
        // The box was empty, so the lookup filled it from the procedure found.
        EXPECT_FALSE(form.txtNarrative->toPlainText().isEmpty());
        // With the procedure found, Enter goes to Save.
        EXPECT_TRUE(form.cmdOK->isDefault());
        // A narrative of the user's stays.
        form.txtNarrative->setPlainText(QStringLiteral("left knee"));
        form.txtCPT->setText(QStringLiteral("chest"));
        // Editing the text drops the number at once. Otherwise 20610 would still be sent for a box
        // that now reads "chest".
        EXPECT_EQ(form.cptIen(), "");
        form.cmdCPT->click();
        EXPECT_EQ(form.cptIen(), "71020");
        EXPECT_EQ(form.txtNarrative->toPlainText(), "left knee");
        visitOf(form);
        form.cmdOK->click();
    });
    EXPECT_TRUE(ok);
    // 71020 gives view 3 here too, as it does when chosen from a super-bill.
    EXPECT_EQ(prcViewOut, 3);
    EXPECT_EQ(sent().value(0).section(QLatin1Char('^'), 1, 1), "71020");
}

// Carets and line breaks are put straight into the boxes, past any filter on typing. A caret would
// add a piece to the text sent and move those behind it.
TEST_F(AddHistoricalService, CaretsAndLineBreaksNeverReachTheSave)
{
    run([&](frmAddProcedure &form) {
        visitOf(form);
        form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
        form.txtNarrative->setPlainText(QStringLiteral("pasted^ text\r\nwith lines"));
        form.txtLocation->setText(QStringLiteral("Outside^\nPlace"));
        form.cmdOK->click();
    });
    ASSERT_EQ(sent().size(), 1);
    const QStringList pieces = sent().first().split(QLatin1Char('^'));
    // Still 16 pieces, although both boxes were given a caret.
    ASSERT_EQ(pieces.size(), 16);
    EXPECT_FALSE(pieces[10].contains(QLatin1Char('\n')) || pieces[10].contains(QLatin1Char('\r')));
    // In the narrative the caret is dropped without a space in its stead: "pasted^ text" becomes
    // "pasted text".
    EXPECT_TRUE(pieces[10].startsWith(QStringLiteral("pasted text")));
    EXPECT_FALSE(pieces[13].contains(QLatin1Char('\n')));
}

// The user types the procedure and clicks Save with the mouse: the save looks the text up
// first, and the form lives through a server event and a timer tick behind that lookup.
TEST_F(AddHistoricalService, TypedTextIsLookedUpBySaveWhileTheWorldMovesOn)
{
    zv::testkit::FakeClock clock;
    makeControl();
    // The count is taken after the control is made, so its own first loads are left out of the
    // comparison at the end.
    const int before = loads();
    // The event and the tick arrive while the lookup is open inside the save, so the control
    // reloads its list underneath two modal forms.
    prompts.onForm(QStringLiteral("frmLookupProcedure"), chooseFirst).during([&] {
        session().fireServerEvent(QStringLiteral("TKC.42.CPT"));
        clock.advance(1000);
    });
    // The control creates this form itself, so the script is queued by the form's name and
    // receives a plain dialog to cast.
    prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
        auto &form = static_cast<frmAddProcedure &>(d);
        form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
        visitOf(form);
        zv::testkit::typeInto(form.txtCPT, QStringLiteral("chest"));
        zv::testkit::clickWithMouse(form.cmdOK);
        EXPECT_FALSE(form.isVisible());
    });
    control->cmd_Click(tavProcView::CmdAdd);
    EXPECT_EQ(sent().value(0).section(QLatin1Char('^'), 1, 1), "71020");
    // The control takes over the view handed back by the form, 3 for 71020, and shows it in its
    // filter.
    EXPECT_EQ(control->cboType->currentIndex(), 3);
    EXPECT_GE(loads(), before + 2); // the event behind the lookup, and the new filter
}

// Giving up the lookup gives up the save as well: text that names no procedure must not be sent as
// an uncoded service. The focus goes back to the box so the user can correct it.
TEST_F(AddHistoricalService, ALookupCancelledBySaveStopsItWithTheFocusInTheBox)
{
    prompts.onForm(QStringLiteral("frmLookupProcedure"), [](QDialog &d) { d.reject(); });
    run([&](frmAddProcedure &form) {
        form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
        visitOf(form);
        zv::testkit::typeInto(form.txtCPT, QStringLiteral("knee"));
        zv::testkit::clickWithMouse(form.cmdOK);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(form.focusWidget(), form.txtCPT);
    });
    EXPECT_TRUE(sent().isEmpty());
}

// The form keeps the patient and visit it was opened for: another one committed while it is
// open, or behind the save's question, stops the save with a word and closes the form; with
// no change it saves for them.
TEST_F(AddHistoricalService, TheSaveGoesOnlyToThePatientAndVisitTheFormWasOpenedFor)
{
    makeControl();
    const QString eightyOne(81, QLatin1Char('n'));
    const struct
    {
        const char *name;
        // The second door matters because the question runs its own event loop: a check made only
        // at the start of the save would miss a change that comes in behind it.
        bool behindQuestion; // committed behind the narrative question, else while the form is open
    } doors[] = {{"while open", false}, {"behind the question", true}};
    for (const auto &door : doors) {
        for (const Change change : changes) {
            SCOPED_TRACE(std::string(door.name) + ", " + nameOf(change));
            // The row before may have left another patient or visit in place, so the starting one
            // is brought back before the control opens the form again.
            restoreContext();
            visit.clearLog();
            // Yes is answered, so nothing but the change itself can stop this save.
            if (door.behindQuestion)
                prompts.answer(ui::IDYES, QStringLiteral("Narrative is longer")).during([&] { commit(change); });
            // The message expected for this change is queued before the form opens, as it comes up
            // inside the click on Save.
            expectTold(change);
            prompts.onForm(QStringLiteral("frmAddProcedure"), [&](QDialog &d) {
                auto &form = static_cast<frmAddProcedure &>(d);
                visitOf(form);
                form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
                form.txtNarrative->setPlainText(door.behindQuestion ? eightyOne : QStringLiteral("knee"));
                if (!door.behindQuestion)
                    commit(change);
                form.cmdOK->click();
                // The form closes in both cases, saved or stopped, since its entries belong to the
                // patient and visit it was opened for.
                EXPECT_FALSE(form.isVisible());
            });
            control->cmd_Click(tavProcView::CmdAdd);
            // Behind the question the narrative is 81 characters long and the answer is Yes, so
            // the first 80 are what should be sent.
            const QString narrative = door.behindQuestion ? eightyOne.left(80) : QStringLiteral("knee");
            EXPECT_EQ(sent(), change == Change::None
                                  ? QStringList{"456^^42^3240201^1^^^9^^^" + narrative + "^^^St Mary^1^1"}
                                  : QStringList{});
        }
    }
}

// The focus alone chooses no super-bill item: tabbing into the list leaves none chosen and
// Save says so; an arrow chooses the item it lands on, and only that one is ticked.
TEST_F(AddHistoricalService, TabbingIntoThePickListChoosesNothingAndAnArrowDoes)
{
    // Cbc carries the server's tick, so the refused save below also shows that such a tick is not
    // taken for a choice.
    bills.coded.insert(QStringLiteral("85025"), QStringLiteral("8001"));
    prompts.answer(ui::IDOK, QStringLiteral("You must first select a pick list item to add."), QStringLiteral("Item Not Selected"));
    run([&](frmAddProcedure &form) {
        visitOf(form);
        // Key events reach the focus widget of an active window, so the form is activated before
        // any Tab is sent.
        ASSERT_TRUE(zv::testkit::activate(&form));
        form.cboCat->setFocus();
        QTest::keyClick(form.cboCat, Qt::Key_Tab);
        ASSERT_TRUE(form.lstItems->hasFocus());
        EXPECT_EQ(form.lstItems->currentItem(), nullptr);
        EXPECT_EQ(form.chosenItem(), nullptr);
        zv::testkit::clickWithMouse(form.cmdOK);
        EXPECT_TRUE(form.isVisible());
        EXPECT_TRUE(sent().isEmpty());

        // The click on Save took the focus to the button, so the list needs it back before the
        // arrows.
        form.lstItems->setFocus();
        // With no current item, the first Down lands on the top one, Cbc; the second moves on to
        // Chest 2 Views and takes the tick along.
        QTest::keyClick(form.lstItems, Qt::Key_Down);
        ASSERT_TRUE(form.chosenItem());
        EXPECT_EQ(form.chosenItem()->text(), "Cbc");
        QTest::keyClick(form.lstItems, Qt::Key_Down);
        EXPECT_EQ(ticked(form.lstItems), QStringList{"Chest 2 Views"});
        zv::testkit::clickWithMouse(form.cmdOK);
        EXPECT_FALSE(form.isVisible());
    });
    EXPECT_EQ(sent(), QStringList{"456^71020^42^3240201^1^^^9^^^Chest 2 Views^^^St Mary^1^1"});
}

// The choice is what the list shows: the one selected item, and it alone ticked. A click on an
// item's box or its text, or Space, chooses it (the server's ticks of the active visit's items
// go); unticking or Ctrl+clicking the chosen item leaves none, and Save then says so.
TEST_F(AddHistoricalService, TheChosenItemIsTheOneTheListShowsSelectedAndTicked)
{
    const struct
    {
        const char *name;
        // Each action gets just the list, so it can do no more than a user with mouse and keyboard
        // could; the loop makes the same checks after each.
        std::function<void(QListWidget *)> act;
        const char *chosen; // "" for none
    } rows[] = {
        {"its box, quick", [](QListWidget *l) { clickItem(l, "Office Visit Est", OnBox, false); }, "Office Visit Est"},
        {"its box, slow", [](QListWidget *l) { clickItem(l, "Office Visit Est", OnBox, true); }, "Office Visit Est"},
        {"its text", [](QListWidget *l) { clickItem(l, "Office Visit Est", OnText, false); }, "Office Visit Est"},
        {"Space on the item the arrow reached",
         [](QListWidget *l) {
             // Three Downs from no current item pass Cbc and Chest 2 Views and reach Office Visit
             // Est. Space is pressed twice to show that it chooses and does not toggle: a toggle
             // would leave the item unticked after one of the presses.
             l->setFocus();
             for (int i = 0; i < 3; ++i)
                 QTest::keyClick(l, Qt::Key_Down);
             QTest::keyClick(l, Qt::Key_Space);
             QTest::keyClick(l, Qt::Key_Space);
         },
         "Office Visit Est"},
        {"the chosen item's box clicked again",
         [](QListWidget *l) {
             // The first click chooses the item and the second unticks it. The second is the slow
             // one, so events posted on the press must not put the choice back before the release.
             clickItem(l, "Office Visit Est", OnBox, false);
             clickItem(l, "Office Visit Est", OnBox, true);
         },
         ""},
        {"the chosen item Ctrl+clicked",
         [](QListWidget *l) {
             // The plain click selects the item; Ctrl+click then takes it out of the selection,
             // and its tick must go with it.
             clickItem(l, "Chest 2 Views", OnText, false);
             clickItem(l, "Chest 2 Views", OnText, false, Qt::ControlModifier);
         },
         ""},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // A save codes the service on the fake visit: each row starts from Cbc alone.
        bills.coded.clear();
        bills.coded.insert(QStringLiteral("85025"), QStringLiteral("8001"));
        // The message is expected only where nothing is chosen; the other rows save without a
        // word.
        if (!*row.chosen)
            prompts.answer(ui::IDOK, QStringLiteral("You must first select a pick list item to add."));
        run([&](frmAddProcedure &form) {
            visitOf(form);
            ASSERT_TRUE(zv::testkit::activate(&form));
            // The starting point is confirmed first, so an empty list of ticks after an action is
            // that action's doing.
            EXPECT_EQ(ticked(form.lstItems), QStringList{"Cbc"});
            row.act(form.lstItems);
            // Ticks and the form's own choice are checked separately, because the save goes by the
            // choice while the user goes by the ticks.
            EXPECT_EQ(ticked(form.lstItems), *row.chosen ? QStringList{QString::fromLatin1(row.chosen)} : QStringList{});
            EXPECT_EQ(form.chosenItem() ? form.chosenItem()->text() : QString(), QString::fromLatin1(row.chosen));
            zv::testkit::clickWithMouse(form.cmdOK);
            EXPECT_EQ(form.isVisible(), !*row.chosen);
        });
        EXPECT_EQ(sent().size(), *row.chosen ? 1 : 0);
        if (*row.chosen)
            EXPECT_EQ(sent().value(0).section(u'^', 1, 1), "99213");
    }
}

// Tab runs from the tabs through the page shown, the visit's date and place and the buttons,
// back to the tabs: the tab widget in the chain kept the focus going round on its bar.
TEST_F(AddHistoricalService, TabRunsFromTheTabsThroughThePageAndTheVisit)
{
    // The first chain runs all the way round to the tab bar. The second stops at the date, where
    // the part shared by both pages begins.
    const struct
    {
        int page;
        QStringList chain;
    } rows[] = {
        {frmAddProcedure::PickListTab,
         {"cboCat", "lstItems", "txtDate", "txtLocation", "cmdLocation", "opt(0)", "cmdOK", "cmdCancel", "qt_tabwidget_tabbar"}},
        {frmAddProcedure::ProcedureTab, {"txtCPT", "cmdCPT", "txtNarrative", "txtDate"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.page);
        run([&](frmAddProcedure &form) {
            ASSERT_TRUE(zv::testkit::activate(&form));
            form.SSTab1->setCurrentIndex(row.page);
            // The focus is put on the bar itself, so the first Tab shows whether it leaves the bar
            // for the page.
            form.SSTab1->tabBar()->setFocus(Qt::TabFocusReason);
            QStringList chain;
            for (qsizetype i = 0; i < row.chain.size(); ++i) {
                // The key goes to whichever widget has the focus at that moment, so each step
                // starts where the last one landed.
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
                // "qt_tabwidget_tabbar" is the object name Qt itself gives the bar of a tab
                // widget; the other names are the form's.
                chain << QApplication::focusWidget()->objectName();
            }
            EXPECT_EQ(chain, row.chain);
        });
    }
}

// The narrative takes " " to "]" and "_" to "~" only, typed or pasted; Enter adds no line.
TEST_F(AddHistoricalService, TheNarrativeKeepsToPlainSevenBitText)
{
    run([&](frmAddProcedure &form) {
        form.SSTab1->setCurrentIndex(frmAddProcedure::ProcedureTab);
        ASSERT_TRUE(zv::testkit::activate(&form));
        form.txtNarrative->setFocus();
        // The accented letter and the fraction are dropped and the space between them stays,
        // giving "Kne " with its trailing space.
        zv::testkit::typeText(form.txtNarrative, QString::fromUtf8("Knée ½"));
        QTest::keyClick(form.txtNarrative, Qt::Key_Return);
        // The caret lies between "]" and "_", in the gap of the range allowed, so "a^b~]_" arrives
        // as "ab~]_".
        QTest::keyClicks(form.txtNarrative, QStringLiteral("a^b~]_"));
        EXPECT_EQ(form.txtNarrative->toPlainText(), "Kne ab~]_");
        // insertPlainText stands for a paste. The line break turns into a single space and the
        // degree sign is dropped, so " x" is added.
        form.txtNarrative->insertPlainText(QString::fromUtf8("\r\n°x"));
        EXPECT_EQ(form.txtNarrative->toPlainText(), "Kne ab~]_ x");
    });
}

// The save's reply is lost: the patient's services are read again for a new one holding what
// the save sent. Found, the form closes as saved; not found, it stays for another Save, which stores
// once; unreadable, it closes unsaved. Each time the control is told to read its list again.
TEST_F(AddHistoricalService, ASaveWhoseReplyIsLostIsLookedForAndNeverStoredTwice)
{
    QString stored;
    const struct
    {
        // stores says whether the first save reaches the file and readFails whether the reading
        // after it fails. stays and saved are what the form should make of it; a form that stays
        // ends as saved through its second Save.
        const char *name;
        bool stores;
        bool readFails;
        const char *told;
        bool stays;
        bool saved;
    } rows[] = {
        {"stored", true, false, "The server did not answer, but the historical service Cbc is on file.", false, true},
        {"not stored", false, false, "the historical service Cbc is not on file: nothing was stored.", true, true},
        {"unreadable", true, true, "cannot be told whether the historical service Cbc was stored", false, false},
    };
    // The service list as the fixture made it, put back for each row so that an entry stored by
    // one is not found by the next.
    const QStringList start = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = start;
        visit.clearLog();
        prompts.clearShown();
        int runs = 0;
        visit.on(QStringLiteral("TAVVCPT SET"), [&](const FakeCall &call) {
            stored = storedBy(call);
            // A row that does not store drops its first save only: runs becomes 1 and nothing is
            // added, then 2 on the second Save, and the service goes on file. The count is not
            // touched when the row stores, as the left side already decides.
            if (row.stores || ++runs > 1)
                server.services << stored;
            return FakeReply::text(QStringLiteral("7300"));
        });
        // The handler above still runs; it is the answer that does not reach the form. The later
        // count of reads relies on the second save getting its answer.
        session().loseReplies(QStringLiteral("TAVVCPT SET"));
        // The first read is of the services before the save.
        if (row.readFails)
            visit.answerNth(QStringLiteral("TAVVCPT GET"), 2, FakeReply::failure(QStringLiteral("down")));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        bool stayed = false;
        bool readAgain = false;
        run([&](frmAddProcedure &form) {
            visitOf(form);
            pick(form, "Cbc");
            form.cmdOK->click();
            // Both flags are copied before the second Save, which may change them.
            stayed = form.isVisible();
            readAgain = form.m_bReadAgain;
            if (stayed)
                form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(stayed, row.stays);
        EXPECT_TRUE(readAgain);
        EXPECT_EQ(ok, row.saved);
        // Two saves are right only where the first was found not to be stored; a repeat in another
        // row could put the service on file twice.
        EXPECT_EQ(sent().size(), row.stays ? 2 : 1);
        // Before each save and after the lost one.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")),
                  QStringList(row.stays ? 3 : 2, QStringLiteral("42^250^^All")));
        // However many saves were sent, the server ends with a single copy of the service.
        EXPECT_EQ(server.services.count(stored), 1);
    }
}

// The save's reply goes with the connection (No to reconnecting): nothing can be read, and the
// box offers the sign-on. Signed on from it, the services are read at once: found, the form
// closes as saved; not run, it stays for another Save, which stores once. Not signed on, the
// form closes unsaved, as before.
TEST_F(AddHistoricalService, ASaveLostWithTheConnectionIsLookedForOnceSignedOnFromItsBox)
{
    QString stored;
    const struct
    {
        const char *name;
        bool stores;
        // Whether the user signs on again from the box. Without it the services cannot be read, so
        // the form closes unsaved even though the service is on file.
        bool signsOn;
        const char *thenTold;
        bool stays;
        bool saved;
    } rows[] = {
        {"stored, signed on", true, true, "The server did not answer, but the historical service Cbc is on file.", false, true},
        {"not run, signed on", false, true, "the historical service Cbc is not on file: nothing was stored.", true, true},
        {"stored, the box answered OK", true, false, "", false, false},
    };
    const QStringList start = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = start;
        visit.clearLog();
        prompts.clearShown();
        // The row before may have ended with the connection gone, so each row starts by setting it
        // up again.
        session().setConnectionState(1);
        zv::testkit::LentSignOn lent(session());
        int runs = 0;
        visit.on(QStringLiteral("TAVVCPT SET"), [&](const FakeCall &call) {
            stored = storedBy(call);
            if (row.stores || ++runs > 1)
                server.services << stored;
            return FakeReply::text(QStringLiteral("7300"));
        });
        session().loseReplies(QStringLiteral("TAVVCPT SET"));
        // With this set, the lost reply takes the connection with it, so the reading that would
        // settle the matter cannot be made straight away.
        session().setConnectionGoesWithLostReply(true);
        // Retry is the answer that signs on from the box; OK leaves the connection down.
        prompts.answer(row.signsOn ? ui::IDRETRY : ui::IDOK,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether the historical service Cbc was stored"));
        // The second message tells what the reading found, so it is queued only where a sign-on
        // makes that reading possible.
        if (*row.thenTold)
            prompts.answer(ui::IDOK, QString::fromLatin1(row.thenTold));
        bool stayed = false;
        run([&](frmAddProcedure &form) {
            visitOf(form);
            pick(form, "Cbc");
            form.cmdOK->click();
            // Switched off before the second Save, which has to go through on a connection that
            // stays up.
            session().setConnectionGoesWithLostReply(false);
            stayed = form.isVisible();
            if (stayed)
                form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
        // One sign-on from the box is enough, and a box answered with OK must not cause one.
        EXPECT_EQ(lent.signs(), row.signsOn ? 1 : 0);
        EXPECT_EQ(stayed, row.stays);
        EXPECT_EQ(ok, row.saved);
        EXPECT_EQ(sent().size(), row.stays ? 2 : 1);
        // In the last row the service is on file although the form reported no save: unsaved means
        // not known to be stored, not known to be missing.
        EXPECT_EQ(server.services.count(stored), 1);
        // A message still queued here would mean the form skipped a step it was expected to take.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
    session().setConnectionState(1);
}

// After a lost reply, a new service is the save's only when it shows every field sent as sent:
// another day, place, narrative or quantity is no store of this one; a service the patient
// held before the save is not taken for it; a provider the list does not name leaves a new
// one whole; without the list before, a match cannot be told from an older one.
TEST_F(AddHistoricalService, ALostSaveIsOnFileOnlyWithEveryFieldItSent)
{
    // Gives the user a name that the first row puts in piece 15 of the stored service, so there
    // the provider can be compared too.
    host.user()->setName(QStringLiteral("PROVIDER,ONE"));
    const struct
    {
        const char *name;
        // Pieces laid over the service as sent, by number: {14, "2"} stores a quantity of 2 where
        // 1 was sent, and the form must not take that entry for its own.
        QHash<int, QString> stored; // over what was sent
        bool stores;
        // Puts a twin on file before the save: same day, code, narrative and place, with another
        // entry and visit number.
        bool heldBefore; // an entry like it, on file before the save
        bool beforeFails;
        const char *told;
    } rows[] = {
        {"as sent", {{15, "PROVIDER,ONE"}}, true, false, false, "but the historical service Cbc is on file."},
        {"provider not listed", {}, true, false, false, "but the historical service Cbc is on file."},
        {"another day", {{1, "02/02/2024"}}, true, false, false, "the historical service Cbc is not on file"},
        {"another place", {{3, "ST JUDE"}}, true, false, false, "the historical service Cbc is not on file"},
        {"another narrative", {{6, "BLOOD COUNT"}}, true, false, false, "the historical service Cbc is not on file"},
        {"another quantity", {{14, "2"}}, true, false, false, "the historical service Cbc is not on file"},
        {"held before only", {}, false, true, false, "the historical service Cbc is not on file"},
        {"held before, no list before", {}, false, true, true, "cannot be told whether the historical service Cbc was stored"},
    };
    const QStringList start = server.services;
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.services = start;
        // Entry 7299 agrees with the save in the fields compared. What marks it as older is that
        // the reading made before the save already holds it.
        if (row.heldBefore)
            server.services << service("7299", "02/01/2024", "85025", "CBC", "Cbc", "9000", {{3, "St Mary"}});
        visit.clearLog();
        prompts.clearShown();
        visit.on(QStringLiteral("TAVVCPT SET"), [&](const FakeCall &call) {
            if (row.stores)
                server.services << storedBy(call, row.stored);
            return FakeReply::text(QStringLiteral("7300"));
        });
        session().loseReplies(QStringLiteral("TAVVCPT SET"));
        // The first reading is the one made before the save. When it fails, 7299 shows up
        // afterwards with nothing to tell whether it is new, so the form has to say that it does
        // not know.
        if (row.beforeFails)
            visit.answerNth(QStringLiteral("TAVVCPT GET"), 1, FakeReply::failure(QStringLiteral("down")));
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        run([&](frmAddProcedure &form) {
            visitOf(form);
            pick(form, "Cbc");
            form.cmdOK->click();
        });
        EXPECT_EQ(sent().size(), 1);
        // One save and one message: the form neither repeats the save by itself nor follows its
        // verdict with a second box.
        EXPECT_EQ(prompts.messages().size(), 1);
    }
}
