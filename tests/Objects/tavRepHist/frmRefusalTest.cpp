/*
 * Checks the refusal form: choosing a type, finding its item, and saving type, item, date and
 * comment as one line of six caret pieces. Ticking a type either fills in a fixed item from the
 * server or leaves the item to be looked up, and itemBox holds the item's key beside the text in
 * txtItem. OK checks the entries in a set order and sends nothing until they pass. m_sRefusalIen
 * has to be set before the form runs, as it turns adding into editing, and m_bAdded tells the
 * caller whether a save succeeded. The last two tests raise server events while a lookup or a
 * message is open.
 */
#include "RepHistFixture.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/tavRepHist/frmRefusal.h"
#include "platform/ui/Prompts.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmRefusal;
using testkit::FakeCall;
using testkit::FakeReply;

class RefusalForm : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        // The vaccine file offers one vaccine; every other file one entry named by its number.
        visit.on(QStringLiteral("TAVUTL DICLKUP"), [this](const FakeCall &call) {
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            // The arguments are kept so that a test can tell which file was searched and with what
            // text. The keys returned below, 12 and 5, are the ones that later turn up in itemBox
            // and in the saves.
            lookups << argument;
            if (argument.startsWith(QLatin1String("9999999.14")))
                return FakeReply::list({QStringLiteral("12^x^MMR^measles, mumps, rubella")});
            return FakeReply::list({QStringLiteral("5^^WEIGHT^WEIGHT")});
        });
    }

    // Needs exactly one row with this text. ASSERT_EQ returns from the function it stands in, so
    // it needs a void function and ends only this helper, not the calling test.
    static void check(frmRefusal &form, const char *type)
    {
        const auto found = form.lstRefusals->findItems(QString::fromLatin1(type), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1) << type;
        // Selecting and ticking are separate states, and OK asks for both, so the row is made
        // current before it is ticked.
        form.lstRefusals->setCurrentItem(found.front());
        found.front()->setCheckState(Qt::Checked);
    }
    // Returns the ticked texts in list order, so a comparison with one name also proves that no
    // second type is ticked.
    static QStringList checked(frmRefusal &form)
    {
        QStringList out;
        for (int i = 0; i < form.lstRefusals->count(); ++i) {
            if (form.lstRefusals->item(i)->checkState() == Qt::Checked)
                out << form.lstRefusals->item(i)->text();
        }
        return out;
    }
};

TEST_F(RefusalForm, AMammogramTakesItsFixedItemAndSavesTodayInSixPieces)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Enter Refusal"));
        EXPECT_EQ(f.cmdOK->text(), QStringLiteral("&Add"));
        EXPECT_EQ(f.datRefused->value(), QStringLiteral("12/15/2026"));
        ASSERT_EQ(f.lstRefusals->count(), 10);
        check(f, "Mammogram");
        EXPECT_EQ(f.lblItem->text(), QStringLiteral("&Mammogram"));
        EXPECT_EQ(f.txtItem->text(), QStringLiteral("MAMMOGRAM"));
        EXPECT_EQ(f.itemBox()->key(), QStringLiteral("71"));
        // Moving the tick to a type without a fixed item has to clear both text and key; otherwise
        // MAMMOGRAM with key 71 could be saved as a Lab refusal.
        check(f, "Lab");
        EXPECT_EQ(checked(f), QStringList{"Lab"});
        EXPECT_TRUE(f.txtItem->text().isEmpty());
        EXPECT_TRUE(f.itemBox()->key().isEmpty());
        check(f, "Mammogram");
        QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    });
    // The fixed item is asked for at each tick of Mammogram, and Lab asks for none.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF REFLIST")), (QStringList{"Mammogram", "Mammogram"}));
    // The first piece is empty because this is a new record, and the last because there is no
    // comment.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF SET")), QStringList{"^MAMMOGRAM^71^42^12/15/2026^"});
    EXPECT_TRUE(form.m_bAdded);
}

TEST_F(RefusalForm, TypesAreSentAsTheServerStoresThem)
{
    // The names are sent in upper case, and Measurement also becomes plural, so upper-casing the
    // list text alone would not give the stored name.
    const struct
    {
        const char *type;
        const char *sent;
    } rows[] = {{"Measurement", "MEASUREMENTS"}, {"Medication/Drug", "MEDICATION/DRUG"}, {"Skin Test", "SKIN TEST"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.type);
        lookupAnswers("cmdSelect");
        frmRefusal form;
        run(form, [&](frmRefusal &f) {
            check(f, row.type);
            f.cmdItem->click();
            EXPECT_EQ(f.txtItem->text(), QStringLiteral("WEIGHT"));
            f.cmdOK->click();
        });
        // Pieces 1 and 2, counted from zero, are the type and the item key; the rest of the line
        // is left to other tests.
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVREF SET")).section(u'^', 1, 2),
                  QString::fromLatin1(row.sent) + QStringLiteral("^5"));
    }
    // Each type has a lookup mode of its own here; the mode of Measurement, 3, is checked through
    // itemBox in another test.
    EXPECT_EQ(frmRefusal::LookupMode(QStringLiteral("EKG")), 7);
    EXPECT_EQ(frmRefusal::LookupMode(QStringLiteral("Radiology Exam")), 4);
    EXPECT_EQ(frmRefusal::LookupMode(QStringLiteral("Skin Test")), 1);
}

TEST_F(RefusalForm, AStoredTypeIsFoundByItsSavedNameBeforeBySubstring)
{
    // "RADIOLOGY EXAM" contains "EXAM", so looking for substrings first could stop at type 1
    // instead of 8. "EYE EXAM" equals no saved name and so falls through to the substring search,
    // which gives 1. Case does not matter, and -1 means that no type fits.
    const struct
    {
        const char *stored;
        int type;
    } rows[] = {{"MEASUREMENTS", 5}, {"RADIOLOGY EXAM", 8}, {"EXAM", 1}, {"medication/drug", 6}, {"EYE EXAM", 1},
                {"UNKNOWN", -1}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.stored);
        EXPECT_EQ(frmRefusal::TypeForStoredName(QString::fromLatin1(row.stored)), row.type);
    }
}

TEST_F(RefusalForm, EditingLoadsTheStoredRefusalAndSavesItUnderItsNumber)
{
    // The form reads pieces 2, 4, 5, 6, 9 and 12: record number, type, item key, item name, date
    // and comment. The save below uses another order, with the record number first and without the
    // item name.
    server.refusals = {testkit::PersonalHistoryAnswers::record(
        {{2, "76"}, {4, "RADIOLOGY EXAM"}, {5, "33"}, {6, "CHEST XRAY"}, {9, "11/30/2026"}, {12, "Later"}}, 12)};
    frmRefusal form;
    form.m_sRefusalIen = QStringLiteral("76");
    run(form, [&](frmRefusal &f) {
        EXPECT_EQ(f.windowTitle(), QStringLiteral("Edit Refusal"));
        EXPECT_EQ(f.cmdOK->text(), QStringLiteral("Sa&ve"));
        EXPECT_EQ(checked(f), QStringList{"Radiology Exam"});
        EXPECT_EQ(f.txtItem->text(), QStringLiteral("CHEST XRAY"));
        EXPECT_EQ(f.datRefused->value(), QStringLiteral("11/30/2026"));
        EXPECT_EQ(f.txtRefComment->toPlainText(), QStringLiteral("Later"));
        f.cmdOK->click();
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF GET")), QStringList{"42^76"});
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVREF SET")), QStringLiteral("76^RADIOLOGY EXAM^33^42^11/30/2026^Later"));
}

TEST_F(RefusalForm, AnUnreadableDateOrAShortRecordLoadsTheRestAndALoneLineNothing)
{
    // Piece 9 cannot be read as a date. The date box then stays empty and does not fall back to
    // today, while the pieces around it load as usual.
    server.refusals = {QStringLiteral("^77^^LAB^4^CBC^^^not a date^^^Fasting")};
    frmRefusal form;
    form.m_sRefusalIen = QStringLiteral("77");
    run(form, [&](frmRefusal &f) {
        EXPECT_EQ(checked(f), QStringList{"Lab"});
        EXPECT_TRUE(f.datRefused->value().isEmpty());
        EXPECT_EQ(f.txtItem->text(), QStringLiteral("CBC"));
        EXPECT_EQ(f.txtRefComment->toPlainText(), QStringLiteral("Fasting"));
        f.reject();
    });

    // The same kind of record as a single text reply instead of a list is not taken as a refusal,
    // so the form stays blank.
    visit.onText(QStringLiteral("TAVREF GET"), QStringLiteral("^78^^LAB^4^CBC"));
    frmRefusal alone;
    alone.m_sRefusalIen = QStringLiteral("78");
    run(alone, [&](frmRefusal &f) {
        EXPECT_TRUE(checked(f).isEmpty());
        EXPECT_TRUE(f.txtItem->text().isEmpty());
        f.reject();
    });
}

TEST_F(RefusalForm, OKWarnsOfWhatIsMissingInOrder)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        // Three checks follow in order: a current row, a tick on it, and an item. Each step below
        // mends just the one before, so the next message shows which check comes next.
        f.lstRefusals->setCurrentRow(-1);
        prompts.answer(ui::IDOK, QStringLiteral("You must first select the refusal type that you wish to add"),
                       QStringLiteral("Refusal Type not Selected"));
        f.cmdOK->click();
        f.lstRefusals->setCurrentRow(3);
        prompts.answer(ui::IDOK, QStringLiteral("You must first click the checkbox for the refusal type"),
                       QStringLiteral("Refusal Type not Selected"));
        f.cmdOK->click();
        // Lab brings no fixed item, so with row and tick in order the missing item is what OK
        // reports.
        check(f, "Lab");
        prompts.answer(ui::IDOK, QStringLiteral("You must first select the Lab type that you wish to add for this patient."),
                       QStringLiteral("Item Not Selected"));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        f.reject();
    });
    EXPECT_EQ(calls("TAVREF SET"), 0);
    EXPECT_FALSE(form.m_bAdded);
}

TEST_F(RefusalForm, CommentsOfOneOrOverTwoHundredCharactersAreRefused)
{
    // An empty comment is accepted, as are 2 to 200 characters. The rows stand on both sides of
    // each limit: 1 and 2, 200 and 201.
    const struct
    {
        int length;
        const char *message; // "" accepted
    } rows[] = {{0, ""}, {1, "Comment must be longer than 1 character."}, {2, ""}, {200, ""},
                {201, "Comment cannot be longer than 200 characters."}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.length);
        frmRefusal form;
        run(form, [&](frmRefusal &f) {
            // EKG comes with its fixed item 72, so the comment is the one thing that can stop the
            // save.
            check(f, "EKG");
            f.txtRefComment->setPlainText(QString(row.length, u'x'));
            if (*row.message)
                prompts.answer(ui::IDOK, QString::fromLatin1(row.message));
            f.cmdOK->click();
            // A non-empty message means the comment was refused, so the form must still be open;
            // an accepted one has closed it. An open form has to be rejected, or run would not
            // come to an end.
            EXPECT_EQ(f.isVisible(), *row.message != 0);
            if (f.isVisible())
                f.reject();
        });
    }
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVREF SET")),
              (QStringList{"^EKG^72^42^12/15/2026^", "^EKG^72^42^12/15/2026^xx",
                           "^EKG^72^42^12/15/2026^" + QString(200, u'x')}));
}

TEST_F(RefusalForm, CaretsAndLineBreaksTypedOrPastedNeverReachTheSave)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        check(f, "EKG");
        f.txtRefComment->setFocus();
        // A caret separates the pieces of the saved line, so one inside a comment would split it.
        // Typed carets and the Return key add nothing to the text.
        QTest::keyClicks(f.txtRefComment, QStringLiteral("no^"));
        QTest::keyClick(f.txtRefComment, Qt::Key_Return);
        // In pasted text the caret and the line break after it come out as a single blank, giving
        // "thanks now".
        QApplication::clipboard()->setText(QStringLiteral(" thanks^\r\nnow"));
        QTest::keyClick(f.txtRefComment, Qt::Key_V, Qt::ControlModifier);
        EXPECT_EQ(f.txtRefComment->toPlainText(), QStringLiteral("no thanks now"));
        // The item box also cleans text set by code, but there a caret becomes a blank.
        f.txtItem->setText(QStringLiteral("EKG^X"));
        EXPECT_EQ(f.txtItem->text(), QStringLiteral("EKG X"));
        // Text and key are set together, so OK finds a chosen item and needs no lookup.
        f.itemBox()->set(f.txtItem->text(), QStringLiteral("72"));
        f.cmdOK->click();
    });
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVREF SET")), QStringLiteral("^EKG^72^42^12/15/2026^no thanks now"));
}

TEST_F(RefusalForm, ARefusedOrFailedSaveKeepsTheFormOpenAndUnsaved)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        check(f, "PAP Smear");
        visit.onText(QStringLiteral("TAVREF SET"), QStringLiteral("-1^Refusal not stored"));
        prompts.answer(ui::IDOK, QStringLiteral("Refusal not stored"));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVREF SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVREF SET"));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        // The chosen item survives both failures, so OK can be tried again without a new choice.
        EXPECT_EQ(f.itemBox()->key(), QStringLiteral("73"));
        f.reject();
    });
    EXPECT_FALSE(form.m_bAdded);
    EXPECT_EQ(calls("TAVREF SET"), 2);
}

TEST_F(RefusalForm, OnlyImmunizationClearsBeforeItsSearchAndACancelChangesNothing)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        check(f, "Measurement");
        EXPECT_EQ(f.itemBox()->mode(), 3);
        f.itemBox()->set(QStringLiteral("WEIGHT"), QStringLiteral("5"));
        QString searched;
        // The lookup is cancelled and reports the text it was opened with. That text is what the
        // item box held, and a cancel leaves both text and key as they were.
        lookupAnswers("cmdCancel", &searched);
        f.cmdItem->click();
        EXPECT_EQ(searched, QStringLiteral("WEIGHT"));
        EXPECT_EQ(f.txtItem->text(), QStringLiteral("WEIGHT"));
        EXPECT_EQ(f.itemBox()->key(), QStringLiteral("5"));

        check(f, "EKG");
        lookupAnswers("cmdCancel", &searched);
        f.cmdItem->click();
        EXPECT_EQ(searched, QStringLiteral("EKG"));
        EXPECT_EQ(f.itemBox()->key(), QStringLiteral("72"));

        check(f, "Immunization");
        f.itemBox()->set(QStringLiteral("FLU"), QStringLiteral("14"));
        // The vaccine search starts afresh; its one match is taken at once.
        f.cmdItem->click();
        // The empty piece after the file number shows that FLU was cleared before the search and
        // not used as search text.
        EXPECT_TRUE(lookups.back().startsWith(QLatin1String("9999999.14^^")));
        EXPECT_EQ(f.txtItem->text(), QStringLiteral("MMR"));
        EXPECT_EQ(f.itemBox()->key(), QStringLiteral("12"));
        EXPECT_TRUE(f.cmdOK->isDefault());
        f.reject();
    });
}

TEST_F(RefusalForm, TypingBeforeAnyTypeIsWarnedAndEmptied)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        f.lstRefusals->setCurrentRow(-1);
        f.txtItem->setFocus();
        prompts.answer(ui::IDOK, QStringLiteral("You must first select a refusal type from the above list."),
                       QStringLiteral("Type Not Selected"));
        // The message opens while the key is being handled, so the answer is queued first.
        // Afterwards the letter is gone and the focus is on the list, where a type can be picked.
        QTest::keyClicks(f.txtItem, QStringLiteral("w"));
        EXPECT_TRUE(f.txtItem->text().isEmpty());
        EXPECT_EQ(QApplication::focusWidget(), f.lstRefusals);
        f.reject();
    });
}

TEST_F(RefusalForm, DateRulesMendTheDateFirstSoASecondReportIsQuiet)
{
    frmRefusal form;
    run(form, [&](frmRefusal &f) {
        FakeDateControl &box = *dates.made.front();
        prompts.answer(ui::IDOK, QStringLiteral("The date cannot be in the future."), QStringLiteral("Invalid Historical Date"));
        box.enter(QStringLiteral("12/16/2026"));
        // One answer was queued for the future date. The form has already put today into the box,
        // so reporting the box's value again raises no second message.
        box.enter(box.Value());
        EXPECT_EQ(box.Value(), QStringLiteral("12/15/2026"));
        box.enter(QStringLiteral("12/01/2026"));
        EXPECT_EQ(box.Value(), QStringLiteral("12/01/2026"));
        f.reject();
    });
}

TEST_F(RefusalForm, TypedTextIsLookedUpAtASaveClickedWithTheMouseWhileEventsAndTimersGoOn)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Refusal"));
    QString searched;
    prompts.onForm(QStringLiteral("frmRefusal"), [&](QDialog &dialog) {
        auto &f = static_cast<frmRefusal &>(dialog);
        check(f, "Lab");
        f.txtItem->setFocus();
        QTest::keyClicks(f.txtItem, QStringLiteral("cbc"));
        // The lookup selects its entry while an event for the refusal grid arrives, so the save
        // has to carry on with the form's own entries after the grid has been reloaded.
        lookupSelectsDuringEvent(searched, QStringLiteral("REFUSAL.42.LAB"));
        QTest::mouseClick(f.cmdOK, Qt::LeftButton);
    });
    c.cmd[0]->click();
    EXPECT_EQ(searched, QStringLiteral("cbc"));
    // Key 5 comes from the lookup that the save itself started for "cbc"; nothing was chosen
    // beforehand.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVREF SET")), QStringLiteral("^LAB^5^42^12/15/2026^"));
    EXPECT_EQ(calls("TAVREF GET"), 2); // the event reloaded the grid behind the lookup
}

TEST_F(RefusalForm, AQuestionOfTheFormIsADoorForEventsAndTimers)
{
    fillEveryKind();
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Refusal"));
    prompts.onForm(QStringLiteral("frmRefusal"), [&](QDialog &dialog) {
        auto &f = static_cast<frmRefusal &>(dialog);
        // The event belongs to another kind of record than the open form. That grid is read a
        // second time behind the message, and the form stays open and saves nothing.
        prompts.answer(ui::IDOK, QStringLiteral("the refusal type that you wish to add")).during(eventBehind(QStringLiteral("TKC.42.VAST")));
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdCancel->click();
    });
    c.cmd[0]->click();
    EXPECT_EQ(calls("TAVVAST GET"), 2);
    EXPECT_EQ(calls("TAVREF SET"), 0);
}
