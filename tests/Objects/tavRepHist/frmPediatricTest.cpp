/*
 * Checks the birth measurements form from its static validators up to whole saves through the
 * control. Entries are tested when the focus leaves a box and again at OK, and a save then sends
 * one line of seven caret pieces. The unit of the weight lives in the text of lblWt, which is set
 * from a user parameter at opening, changed by keys typed into the weight box, and stored again
 * after a successful save with a weight. The fixture supplies the server answers, the prompt queue
 * and the lookup results, so these must be set up before the action that uses them.
 */
#include "RepHistFixture.h"

#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/tavRepHist/frmPediatric.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QTest>

using namespace zv;
using KEPtavRepHist::frmPediatric;
using testkit::FakeCall;
using testkit::FakeReply;
using testkit::PersonalHistoryAnswers;

namespace {
const QString badWeight = QStringLiteral("Invalid birth weight, please see example on form.");
const QString kg = QStringLiteral("(kg)");
const QString grams = QStringLiteral("(grams)");
const QString lbs = QStringLiteral("(lbs oz)");
} // namespace

class BirthMeasurementsForm : public RepHistFixture
{
protected:
    void SetUp() override
    {
        RepHistFixture::SetUp();
        // Several tests ask hasFocus(), which Qt answers with true only for a widget in the active
        // window.
        activateForms = true;
        lookupsFind(QStringLiteral("17^^DOE,MARY^DOE,MARY"));
    }
    // 7 lbs 8 oz, 3.4 kg, 3402 g; second child, formula at 3 months; mother 17.
    void storeMeasurements()
    {
        // The keys are piece numbers and the last argument is the length of the record. Piece 14
        // joins the mother's name and number with a bar; the form shows the name in txtPat and
        // keeps 17 as the key of motherBox.
        server.birthMeasurements = PersonalHistoryAnswers::record(
            {{1, "7"}, {2, "8"}, {3, "3.4"}, {4, "3402"}, {10, "2"}, {11, "3M"}, {14, "DOE,MARY|17"}}, 14);
    }
};

TEST_F(BirthMeasurementsForm, WeightsAreCheckedInTheUnitOfTheLabel)
{
    // Pounds need two numbers, parted by a blank or a hyphen: 1 and 25 pounds fail, 16.5 ounces
    // pass and 17 fail. A typed suffix outranks the label, so "3.2k" passes under (lbs oz).
    // Kilograms fail at 0.907 and 10, grams at 907 and 10000. An empty weight is valid, and
    // exponent or hex notation is not.
    const struct
    {
        const QString &label;
        const char *text;
        bool valid;
    } rows[] = {
        {lbs, "7 2", true},     {lbs, "7-2", true},     {lbs, "1 15", false},  {lbs, "25 0", false}, {lbs, "7 17", false},
        {lbs, "7 16.5", true},  {lbs, "7", false},      {lbs, "7 2 3", false}, {lbs, "", true},      {lbs, " 8  0 ", true},
        {lbs, "3.2k", true},    {lbs, "1e2 2", false},  {kg, "3.2", true},     {kg, "0.907K", false}, {kg, "10K", false},
        {kg, "9.99K", true},    {kg, "7 2", false},     {kg, "1,5", false},    {grams, "908G", true}, {grams, "907G", false},
        {grams, "10000G", false}, {grams, "3200", true}, {grams, "&H10", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE((row.label + QLatin1Char(' ') + QLatin1String(row.text)).toStdString());
        EXPECT_EQ(frmPediatric::IsValidWeight(row.label, QString::fromLatin1(row.text)), row.valid);
    }
    // The piece is trimmed and upper-cased, and gets the letter of the label unless it has one, so
    // " 3.2k " does not become "3.2KK". An empty weight stays empty instead of turning into a lone
    // "K".
    EXPECT_EQ(frmPediatric::WeightPiece(kg, QStringLiteral("3.2")), QStringLiteral("3.2K"));
    EXPECT_EQ(frmPediatric::WeightPiece(kg, QStringLiteral(" 3.2k ")), QStringLiteral("3.2K"));
    EXPECT_EQ(frmPediatric::WeightPiece(grams, QStringLiteral("3200")), QStringLiteral("3200G"));
    EXPECT_EQ(frmPediatric::WeightPiece(lbs, QStringLiteral("7 2")), QStringLiteral("7 2"));
    EXPECT_EQ(frmPediatric::WeightPiece(kg, QString()), QString());
}

TEST_F(BirthMeasurementsForm, OrderAndFeedingAgesTakeTheirNumbers)
{
    // A birth order runs from 1 to 25. A feeding age is a whole number, accepted here up to 998,
    // followed by a unit letter in either case. Outer blanks are ignored, and empty text passes
    // both checks because neither entry is required.
    const struct
    {
        const char *text;
        bool order;
        bool age;
    } rows[] = {
        {"1", true, false},  {"25", true, false}, {"0", false, false},  {"26", false, false}, {"3M", false, true},
        {"998D", false, true}, {"0M", false, false}, {"999D", false, false}, {"3X", false, false}, {"M", false, false},
        {"2w", false, true}, {" 1y ", false, true}, {"1e2D", false, false}, {"", true, true},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        EXPECT_EQ(frmPediatric::IsValidBirthOrder(QString::fromLatin1(row.text)), row.order);
        EXPECT_EQ(frmPediatric::IsValidFeedingAge(QString::fromLatin1(row.text)), row.age);
    }
}

TEST_F(BirthMeasurementsForm, TheStoredWeightShowsInTheUserUnit)
{
    storeMeasurements();
    // Parameter "1" picks kilograms and "2" grams; anything else, even "x", falls back to pounds
    // and ounces. The record holds the weight in all three units, so the form picks the matching
    // piece and converts nothing.
    const struct
    {
        const char *param;
        const char *label;
        const char *weight;
    } rows[] = {{"", "(lbs oz)", "7-8"}, {"0", "(lbs oz)", "7-8"}, {"1", "(kg)", "3.4K"}, {"2", "(grams)", "3402G"},
                {"x", "(lbs oz)", "7-8"}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.param);
        // Read afresh, not from the session's cache.
        modShared::HostSession->SetProperty(modShared::UserParamKey(QStringLiteral("RepHist-PedWtOpt")), com::Variant());
        // The parameter has to be in place before the form opens, as that is when the label and
        // the weight are chosen.
        visit.userParams[QStringLiteral("RepHist-PedWtOpt")] = QString::fromLatin1(row.param);
        frmPediatric form;
        run(form, [&](frmPediatric &f) {
            EXPECT_EQ(f.lblWt->text(), QString::fromLatin1(row.label));
            EXPECT_EQ(f.txt[0]->text(), QString::fromLatin1(row.weight));
            EXPECT_EQ(f.txt[1]->text(), QStringLiteral("2"));
            EXPECT_EQ(f.txt[2]->text(), QStringLiteral("3M"));
            EXPECT_EQ(f.txtPat->text(), QStringLiteral("DOE,MARY"));
            EXPECT_EQ(f.motherBox()->key(), QStringLiteral("17"));
            f.reject();
        });
    }
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVBMSR GET")), QStringLiteral("42"));
    EXPECT_EQ(calls("TAVBMSR SET"), 0);
}

TEST_F(BirthMeasurementsForm, AKeyTypedIntoTheWeightSetsTheUnitLabel)
{
    frmPediatric form;
    run(form, [&](frmPediatric &f) {
        EXPECT_EQ(f.lblWt->text(), QStringLiteral("(lbs oz)"));
        // The rows share one form, so each starts from the label the row before it left. A small m
        // or a blank gives (lbs-oz), with a hyphen where the opening label has a blank, while "M9"
        // leaves (grams) standing. Keys typed into txt[2] do not touch the label, though "3M k"
        // holds both a blank and a k.
        const struct
        {
            QWidget *box;
            const char *keys;
            const char *label;
        } rows[] = {{f.txt[0], "3.2k", "(kg)"},     {f.txt[0], "G", "(grams)"},  {f.txt[0], "m", "(lbs-oz)"},
                    {f.txt[0], "K", "(kg)"},        {f.txt[0], " ", "(lbs-oz)"}, {f.txt[0], "g", "(grams)"},
                    {f.txt[0], "M9", "(grams)"},    {f.txt[2], "3M k", "(grams)"}};
        for (const auto &row : rows) {
            SCOPED_TRACE(row.keys);
            QTest::keyClicks(row.box, QString::fromLatin1(row.keys));
            EXPECT_EQ(f.lblWt->text(), QString::fromLatin1(row.label));
        }
        f.reject();
    });
}

TEST_F(BirthMeasurementsForm, ASaveSendsSevenUpperCasePiecesAndTheUnitOfAWeight)
{
    frmPediatric form;
    run(form, [&](frmPediatric &f) {
        f.txt[0]->setFocus();
        QTest::keyClicks(f.txt[0], QStringLiteral("3.2k"));
        f.txt[1]->setText(QStringLiteral(" 2 "));
        f.txt[2]->setText(QStringLiteral("3m"));
        f.txt[4]->setText(QStringLiteral("6 x"));
        prompts.answer(ui::IDOK, QStringLiteral("Invalid feeding choice entry"));
        // The bad age stops the save and the focus goes to the box at fault, although the other
        // entries are good.
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
        EXPECT_TRUE(f.txt[4]->hasFocus());
        f.reject();
    });
    // "6 x" is no age: the save stopped there.
    EXPECT_EQ(calls("TAVBMSR SET"), 0);

    frmPediatric again;
    run(again, [&](frmPediatric &f) {
        // setText types no keys, so the label is set by hand. It is what turns the plain "3.2"
        // into "3.2K" in the line sent.
        f.lblWt->setText(kg);
        f.txt[0]->setText(QStringLiteral("3.2"));
        f.txt[1]->setText(QStringLiteral(" 2 "));
        f.txt[2]->setText(QStringLiteral("3m"));
        f.motherBox()->set(QStringLiteral("DOE,MARY"), QStringLiteral("17"));
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVBMSR SET")), QStringList{"42^3.2K^2^3M^^^17"});
    // The value 1 is the one that opens the form in kilograms next time.
    EXPECT_EQ(visit.savedParams, QStringList{"RepHist-PedWtOpt^1"});
    EXPECT_EQ(again.result(), QDialog::Accepted);
}

TEST_F(BirthMeasurementsForm, AnEmptyWeightSendsAnEmptyPieceAndLeavesTheUnitAlone)
{
    visit.userParams[QStringLiteral("RepHist-PedWtOpt")] = QStringLiteral("2");
    frmPediatric form;
    run(form, [&](frmPediatric &f) {
        EXPECT_EQ(f.lblWt->text(), grams);
        f.txt[1]->setText(QStringLiteral("1"));
        f.cmdAdd->click();
    });
    // The empty pieces are still sent, since the server tells the entries apart by position. The
    // weight piece has no "G" although the label says grams, and without a weight the unit
    // parameter is not written.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVBMSR SET")), QStringList{"42^^1^^^^"});
    EXPECT_TRUE(visit.savedParams.isEmpty());
}

TEST_F(BirthMeasurementsForm, ABadEntryKeepsTheFocusAndOkChecksEveryBoxAgain)
{
    // In the first row "7" fails because the form opens in pounds and the ounces are missing.
    const struct
    {
        int box;
        const char *text;
        const char *message;
    } rows[] = {{0, "7", "Invalid birth weight, please see example on form."},
                {1, "26", "Invalid birth order - answer must be between 1 and 25."},
                {3, "999D", "Invalid feeding choice entry, please see explanation on form."}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.text);
        frmPediatric form;
        run(form, [&](frmPediatric &f) {
            f.txt[row.box]->setFocus();
            QTest::keyClicks(f.txt[row.box], QString::fromLatin1(row.text));
            prompts.answer(ui::IDOK, QString::fromLatin1(row.message), QStringLiteral("Invalid Entry"));
            f.txtPat->setFocus();
            // Events are run before the check, so that a focus change the form may have posted has
            // taken effect.
            QCoreApplication::processEvents();
            EXPECT_TRUE(f.txt[row.box]->hasFocus());
            // Leaving for Cancel checks nothing.
            f.cmdCancel->setFocus();
            QCoreApplication::processEvents();
            // click() does not move the focus, so this second message comes from the check OK
            // makes itself and not from leaving a box.
            prompts.answer(ui::IDOK, QString::fromLatin1(row.message), QStringLiteral("Invalid Entry"));
            f.cmdAdd->click();
            EXPECT_TRUE(f.isVisible());
            f.cmdCancel->click();
        });
    }
    EXPECT_EQ(calls("TAVBMSR SET"), 0);
}

TEST_F(BirthMeasurementsForm, ARefusedOrFailedSaveKeepsTheEntriesOpen)
{
    frmPediatric form;
    run(form, [&](frmPediatric &f) {
        f.txt[0]->setText(QStringLiteral("7 2"));
        visit.onText(QStringLiteral("TAVBMSR SET"), QStringLiteral("-1^Record locked"));
        prompts.answer(ui::IDOK, QStringLiteral("Record locked"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        visit.onFailure(QStringLiteral("TAVBMSR SET"), QStringLiteral("link down"));
        prompts.answer(ui::IDOK, QStringLiteral("TAVBMSR SET"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.txt[0]->text(), QStringLiteral("7 2"));
        f.cmdCancel->click();
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVBMSR SET")), (QStringList{"42^7 2^^^^^", "42^7 2^^^^^"}));
    // The unit parameter is not written for a refused or failed save, although a weight was
    // entered.
    EXPECT_TRUE(visit.savedParams.isEmpty());
}

TEST_F(BirthMeasurementsForm, AShortOrRefusedReplyLoadsWhatThereIs)
{
    // Pounds and ounces are joined with a hyphen even when the ounces piece is absent, which makes
    // "7" show as "7-". A refusal shows its text and then opens an empty form.
    const struct
    {
        const char *reply;
        const char *weight;
    } rows[] = {{"7", "7-"}, {"-1^No measurements", ""}, {"", ""}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.reply);
        server.birthMeasurements = QString::fromLatin1(row.reply);
        // For the empty reply, reply[0] is the terminating null, so the test is valid there and no
        // answer is queued.
        if (row.reply[0] == '-')
            prompts.answer(ui::IDOK, QStringLiteral("No measurements"));
        frmPediatric form;
        run(form, [&](frmPediatric &f) {
            EXPECT_EQ(f.txt[0]->text(), QString::fromLatin1(row.weight));
            EXPECT_EQ(f.txtPat->text(), QString());
            f.reject();
        });
    }
}

TEST_F(BirthMeasurementsForm, TheMotherIsSearchedAsTypedAtAMouseSaveWhileEventsAndTimersGoOn)
{
    fillEveryKind();
    host.patient()->setAge(2);
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Birth Measurements"));
    // Declared outside the handler because it is filled during the lookup and read after the form
    // has closed.
    QString searched;
    prompts.onForm(QStringLiteral("frmPediatric"), [&](QDialog &dialog) {
        auto &f = static_cast<frmPediatric &>(dialog);
        f.txtPat->setFocus();
        // The stored mother is selected so that the typing replaces her name; otherwise the search
        // text would hold both.
        f.txtPat->selectAll();
        QTest::keyClicks(f.txtPat, QStringLiteral("doe"));
        lookupSelectsDuringEvent(searched, QStringLiteral("TKC.42.BMSR"));
        // A mouse press can take the focus from txtPat, which click() would not do. The search
        // must be finished before the line is built, or the save would lack the key 17.
        QTest::mouseClick(f.cmdAdd, Qt::LeftButton);
    });
    ASSERT_TRUE(c.cmd[0]->isEnabled()) << "the provider key, held without the pediatric key, lets the user add";
    c.cmd[0]->click();
    EXPECT_EQ(searched, QStringLiteral("doe"));
    ASSERT_EQ(lookups.size(), 1);
    EXPECT_EQ(lookups.front().section(u'^', 0, 1), QStringLiteral("2^DOE")); // the patient file
    // The weight goes back as it was shown, with its hyphen, and the last piece is the key the
    // lookup returned.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVBMSR SET")), QStringLiteral("42^7-8^1^^^^17"));
    EXPECT_EQ(calls("TAVBMSR GET"), 3); // the grid's, the form's, the event's
    EXPECT_EQ(host.encounter()->prepareCalls().count(44), 0);
}

TEST_F(BirthMeasurementsForm, ACheckQuestionIsADoorForEventsAndTimers)
{
    fillEveryKind();
    host.patient()->setAge(2);
    Ctrl &c = makeControl();
    chooseType(QStringLiteral("Birth Measurements"));
    prompts.onForm(QStringLiteral("frmPediatric"), [&](QDialog &dialog) {
        auto &f = static_cast<frmPediatric &>(dialog);
        f.txt[1]->setText(QStringLiteral("0"));
        // The event is raised while the message is open. It reloads the grid, which gives the
        // third read below, and the form is still there afterwards.
        prompts.answer(ui::IDOK, QStringLiteral("Invalid birth order")).during(eventBehind(QStringLiteral("TKC.42.BMSR")));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdCancel->click();
    });
    c.cmd[0]->click();
    EXPECT_EQ(calls("TAVBMSR GET"), 3);
    EXPECT_EQ(calls("TAVBMSR SET"), 0);
}
