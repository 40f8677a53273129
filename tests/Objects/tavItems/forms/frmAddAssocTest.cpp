/*
 * Drives the form that adds a super-bill item and its associated entries to a visit, against a
 * scripted server, and checks which stores go out, in what order and with what arguments. A test
 * sets the association list, runs the form through execute() and then reads the call log. Where
 * the form is to open, a script queued beforehand works its grid and buttons. AddAssocVisit adds
 * lists that the stores fill and the reads return, so that a store whose reply was lost can be
 * looked up. Handlers, prompts and log belong to the fixture, so tests that loop over cases reset
 * what they need.
 */
#include "../../SharedFixture.h"
#include "../../forms/FakeDateControl.h"

#include "Objects/tavItems/forms/ItemStores.h"
#include "Objects/tavItems/forms/frmAddAssoc.h"
#include "Objects/tavItems/forms/frmAddPatEd2.h"
#include "Objects/vaccination/frmVaccination.h"
#include "platform/grid/Grid.h"
#include "testkit/UserInput.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/host/VisitFixture.h"

#include <QApplication>
#include <QHash>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>

#include <functional>
#include <optional>
#include <utility>

using namespace zv;
using KepTavItems::frmAddAssoc;
using testkit::FakeCall;
using testkit::FakeReply;

namespace {

// One association line: entry^record^type text^auto^default^nodups^^^^^TypeID.
QString line(const char *ien, const QString &record, int typeId, const char *autoAdd = "1", const char *byDefault = "0",
             const char *noDups = "")
{
    // With the default flags a row is added without asking; "0" for auto makes it optional, and
    // the default flag then sets its tick. For example line("250", "DIABETES", 0, "0", "1") gives
    // 250^DIABETES^Type 0^0^1^^^88^^^0, with the type code in piece 11.
    return QStringList{QString::fromLatin1(ien), record, QStringLiteral("Type %1").arg(typeId), QString::fromLatin1(autoAdd),
                       QString::fromLatin1(byDefault), QString::fromLatin1(noDups), {}, QStringLiteral("88"), {}, {},
                       QString::number(typeId)}
        .join(QLatin1Char('^'));
}

// The first line of a reply is the item itself, and the lines after it are its associations. Its
// record, 55, and its text turn up in the item's own TAVVCPT SET, which goes out last.
const QString item = line("55", QStringLiteral("99213 OFFICE VISIT"), 2);

} // namespace

// Signs a user on, opens a visit and gives helpers to set the association list, run the form and
// read back what it stored. The tests share no state beyond the owed stores, which outlive a form
// and are dropped in TearDown.
class AddAssoc : public SharedFixture
{
protected:
    void SetUp() override
    {
        // The base fixture goes first. The values set after it come back in the expected store
        // arguments: patient 77, user 42 and visit 900.
        SharedFixture::SetUp();
        host.patient()->setDFN(77);
        host.user()->setHandle(42);
        host.user()->setName(QStringLiteral("DOCTOR,ONE"));
        host.encounter()->setVisitIEN(900);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
    }
    void TearDown() override
    {
        // What a test left owed is no other test's.
        KepTavItems::forgetItemStore(QStringLiteral("900"), QStringLiteral("4"), QStringLiteral("17"));
        // The base is torn down last, after the owed store of this visit and item has been
        // forgotten.
        SharedFixture::TearDown();
    }

    // Sets the whole reply, the item's line included, and replaces the list set before, so a loop
    // can call it for each case.
    void associations(const QStringList &lines) { visit.onList(QStringLiteral("TAVCPTPR GETASSOC"), lines); }
    bool execute(frmAddAssoc &form, qint32 &entry, std::function<void(frmAddAssoc &)> script = {})
    {
        // The script has to be queued before Execute, which returns only when the form is done.
        // Without a script nothing is queued, which suits the cases where the form must not open.
        if (script) {
            prompts.onForm(QStringLiteral("frmAddAssoc"),
                           [script](QDialog &dialog) { script(static_cast<frmAddAssoc &>(dialog)); });
        }
        // The two numbers go to the server as 4^17 when the associations are asked for. TearDown
        // uses the same pair to forget an owed store, so the two places must agree.
        return form.Execute(QStringLiteral("4"), QStringLiteral("17"), entry);
    }
    bool formShown() const
    {
        // The record of shown forms lasts until prompts.clearShown(), so a loop that asks this for
        // each case has to clear it in between.
        for (const auto &shown : prompts.shown()) {
            if (shown.text == QLatin1String("frmAddAssoc"))
                return true;
        }
        return false;
    }
    QStringList stores() const
    {
        // Keeps the order of the calls and their repeats, so a comparison with a list checks the
        // sequence and that nothing was sent twice. Reads end in GET and are left out.
        QStringList out;
        for (const QString &name : visit.calledNames()) {
            if (name.endsWith(QLatin1String(" SET")))
                out << name;
        }
        return out;
    }

    // Built on the session of the base fixture's host, which exists by then because base members
    // are constructed first.
    testkit::VisitFixture visit{*host.session()};
    FakeDateClass dates;
};

TEST_F(AddAssoc, StoresFixedRowsWithoutShowingAndGivesTheModifiersToTheItem)
{
    // Entry numbers are handed out from here: the diagnosis takes 7001 and the item 7002, the
    // number Execute must give back.
    visit.nextEntry = 7001;
    associations({item, line("25", QStringLiteral("25 SIGNIFICANT"), 5), line("250", QStringLiteral("DIABETES"), 0),
                  line("59", QStringLiteral("59 DISTINCT"), 5)});
    frmAddAssoc form;
    // Starts at a value no store returns, so the later check proves that Execute set it.
    qint32 entry = -1;
    EXPECT_TRUE(execute(form, entry));
    EXPECT_FALSE(formShown());
    // The two modifiers, type 5, have no store of their own. They travel in the item's store,
    // which is why it comes after the associations.
    EXPECT_EQ(stores(), (QStringList{QStringLiteral("TAVVPOV SET"), QStringLiteral("TAVVCPT SET")}));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV SET")), QStringLiteral("^900^`250^77^DIABETES^^^^^^^S"));
    // The first modifier, 25, is piece 7 and the second, 59, is piece 12. Piece 9 is X for the
    // item itself, where an associated CPT code sends N.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT SET")),
              QStringLiteral("900^55^77^^^^25^42^X^^99213 OFFICE VISIT^59"));
    EXPECT_EQ(entry, 7002);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVCPTPR GETASSOC")), QStringList{QStringLiteral("4^17")});
}

TEST_F(AddAssoc, SendsEachTypeItsOwnArgument)
{
    // One association of each type with the exact argument it must send. The no-duplicates flag
    // adds a piece only when it is "1": for a CPT code that is piece 17, while "0" sends the same
    // text as a blank flag. Types without a store are passed over and do not stop the item.
    struct Row
    {
        const char *name;
        QString line;
        const char *procedure; // "" stores nothing
        QString argument;
    };
    const Row rows[] = {
        {"ICD procedure", line("31", QStringLiteral("BIOPSY"), 1), "TAVVPRC SET", QStringLiteral("^31^900^77")},
        {"CPT association", line("66", QStringLiteral("90471 ADMIN"), 2), "TAVVCPT SET",
         QStringLiteral("900^66^77^^^^^42^N^^90471 ADMIN^")},
        {"CPT without duplicates", line("66", QStringLiteral("90471 ADMIN"), 2, "1", "0", "1"), "TAVVCPT SET",
         QStringLiteral("900^66^77^^^^^42^N^^90471 ADMIN^^^^^^1")},
        {"CPT with duplicates allowed", line("66", QStringLiteral("90471 ADMIN"), 2, "1", "0", "0"), "TAVVCPT SET",
         QStringLiteral("900^66^77^^^^^42^N^^90471 ADMIN^")},
        {"skin test", line("8", QStringLiteral("PPD"), 3), "TAVVSK SET", QStringLiteral("900^^77^8^^^^^^^^^42")},
        {"health factor", line("21", QStringLiteral("SMOKER"), 6), "TAVVHF SET", QStringLiteral("21^^900^^42")},
        {"transaction code", line("14", QStringLiteral("T1"), 9, "1", "0", "1"), "TAVVTC SET", QStringLiteral("^14^900^77^1")},
        {"type 4", line("3", QStringLiteral("NOTHING"), 4), "", {}},
        {"unknown type", line("3", QStringLiteral("NOTHING"), 12), "", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The log is shared by the rows, and stores() would otherwise list the calls of earlier
        // ones too.
        visit.clearLog();
        associations({item, row.line});
        frmAddAssoc form;
        qint32 entry = 0;
        EXPECT_TRUE(execute(form, entry));
        // The item's own TAVVCPT SET closes the list in either case, even when the association
        // stores nothing.
        const QStringList expected = *row.procedure
            ? QStringList{QString::fromLatin1(row.procedure), QStringLiteral("TAVVCPT SET")}
            : QStringList{QStringLiteral("TAVVCPT SET")};
        EXPECT_EQ(stores(), expected);
        if (*row.procedure) {
            // The first call is taken, not the last: an associated CPT code and the item both use
            // TAVVCPT SET, and the association goes first.
            EXPECT_EQ(visit.argumentsOf(QString::fromLatin1(row.procedure)).front(), row.argument);
        }
    }
}

TEST_F(AddAssoc, CutsTheDiagnosisNarrativeAndKeepsCaretsOut)
{
    // The narrative is 300 characters long, of which 240 may be sent.
    associations({item, line("250", QString(300, QLatin1Char('D')), 0)});
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry));
    const QStringList pieces = visit.lastArgument(QStringLiteral("TAVVPOV SET")).split(QLatin1Char('^'));
    // Twelve pieces is the full diagnosis argument. A caret let through in a text would add one
    // and shift the pieces behind it.
    ASSERT_EQ(pieces.size(), 12);
    // Index 4 is piece 5, the narrative.
    EXPECT_EQ(pieces[4].size(), 240);
}

TEST_F(AddAssoc, WarnsOfEachModifierPastTwo)
{
    // Four modifiers are two too many: 25 and 59 fill the item's two places, while 76 and 77 are
    // dropped with one box each.
    associations({item, line("25", QStringLiteral("25"), 5), line("59", QStringLiteral("59"), 5),
                  line("76", QStringLiteral("76"), 5), line("77", QStringLiteral("77"), 5)});
    // The two answers are used up in turn, one for each dropped modifier, and each is matched on a
    // part of the box's text.
    prompts.answer(ui::IDOK, QStringLiteral("There is a maximum of 2 modifiers allowed."), QStringLiteral("Modifier Limit Exceeded"));
    prompts.answer(ui::IDOK, QStringLiteral("Additional modifiers will be ignored."), QStringLiteral("Modifier Limit Exceeded"));
    frmAddAssoc form;
    qint32 entry = 0;
    // Dropping modifiers is no failure: the item is stored with the first two.
    EXPECT_TRUE(execute(form, entry));
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT SET")),
              QStringLiteral("900^55^77^^^^25^42^X^^99213 OFFICE VISIT^59"));
}

TEST_F(AddAssoc, AsksAboutOptionalRowsAndStoresOnlyTheTickedOnes)
{
    // One optional row is enough to make the form open. The flags differ so that both starting
    // ticks are seen: the two diagnoses start ticked and the health factor does not.
    associations({item, line("250", QStringLiteral("DIABETES"), 0, "0", "1"),
                  line("401", QStringLiteral("HYPERTENSION"), 0, "0", "1"), line("21", QStringLiteral("SMOKER"), 6, "0", "0")});
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry, [](frmAddAssoc &f) {
        using grid::CheckState;
        // Row 1 is the item, whose tick is gray because it is not up for choice. The associations
        // follow from row 2 in the order of the reply.
        EXPECT_EQ(f.fgAssoc->cellChecked(1, frmAddAssoc::ColAdd), CheckState::Grayed);
        EXPECT_EQ(f.fgAssoc->cellChecked(2, frmAddAssoc::ColAdd), CheckState::Checked);
        EXPECT_EQ(f.fgAssoc->cellChecked(4, frmAddAssoc::ColAdd), CheckState::Unchecked);
        EXPECT_EQ(f.lblItemName->text(), QStringLiteral("99213 OFFICE VISIT"));
        // Row, column and whether an edit is refused. The item's row cannot be changed at all, and
        // an optional row only in column 0, whether it is ticked or not.
        const std::tuple<int, int, bool> cells[] = {{1, 0, true}, {2, 0, false}, {2, 2, true}, {4, 0, false}};
        for (const auto &[row, col, refused] : cells) {
            bool cancel = false;
            // Raising the signal by hand asks the form's handler the same question the grid asks
            // before an edit; the answer comes back in cancel.
            Q_EMIT f.fgAssoc->beforeEdit(row, col, &cancel);
            EXPECT_EQ(cancel, refused) << row << "," << col;
        }
        // Unticks HYPERTENSION, so of the two diagnoses only DIABETES may be sent.
        f.fgAssoc->setCellChecked(3, frmAddAssoc::ColAdd, CheckState::Unchecked);
        f.cmdOK->click();
    }));
    EXPECT_TRUE(formShown());
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")).size(), 1);
    EXPECT_TRUE(visit.lastArgument(QStringLiteral("TAVVPOV SET")).contains(QLatin1String("`250")));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF SET")), 0);
}

// The form opens in its list, not on Save: Down goes to the next entry and Space unticks
// it, where from Save they would have reached and pressed Cancel.
TEST_F(AddAssoc, OpensInTheListSoDownAndSpaceTickAnEntry)
{
    associations({item, line("250", QStringLiteral("DIABETES"), 0, "0", "1"),
                  line("401", QStringLiteral("HYPERTENSION"), 0, "0", "1")});
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry, [](frmAddAssoc &f) {
        // Qt reports a focus widget only for the active window, so the check below would fail on a
        // form that is merely shown.
        ASSERT_TRUE(testkit::activate(&f));
        EXPECT_EQ(QApplication::focusWidget(), f.fgAssoc);
        // The list opens on row 1, the item, so one Down reaches row 2, DIABETES.
        QTest::keyClick(f.fgAssoc, Qt::Key_Down);
        QTest::keyClick(f.fgAssoc, Qt::Key_Space);
        // Had the keys gone to the buttons, Cancel would have closed the form by now.
        ASSERT_TRUE(f.isVisible());
        EXPECT_EQ(f.fgAssoc->cellChecked(2, frmAddAssoc::ColAdd), grid::CheckState::Unchecked);
        QTest::keyClick(f.fgAssoc, Qt::Key_Return); // Save, the default button
    }));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")).size(), 1);
    // DIABETES was unticked, which leaves HYPERTENSION as the one diagnosis sent.
    EXPECT_TRUE(visit.lastArgument(QStringLiteral("TAVVPOV SET")).contains(QLatin1String("`401")));
}

TEST_F(AddAssoc, AFailedStoreKeepsTheFormOpenAndARetryStoresNothingTwice)
{
    // The diagnosis needs no choice but the health factor does, so the form opens and the failure
    // happens on its Save.
    associations({item, line("250", QStringLiteral("DIABETES"), 0), line("21", QStringLiteral("SMOKER"), 6, "0", "1")});
    int attempts = 0;
    // The first store is refused with an error reply, the next one succeeds. The count lives in
    // the test and is captured by reference, so it carries over from one Save to the next.
    visit.on(QStringLiteral("TAVVHF SET"), [&](const FakeCall &) {
        return ++attempts == 1 ? FakeReply::text(QStringLiteral("-1^Factor is inactive")) : FakeReply::text(QStringLiteral("1"));
    });
    prompts.answer(ui::IDOK, QStringLiteral("Factor is inactive"), QStringLiteral("Error"));
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry, [](frmAddAssoc &f) {
        // The diagnosis is stored, then the health factor is refused. The form has to stay open so
        // that the rest can be tried again.
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdOK->click();
    }));
    // One diagnosis for two presses of Save: the second press skips what the first one stored. The
    // item is sent once too, as the first press never got that far.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF SET")), 2);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
}

// An item with nothing to choose stored in one go, each store failing in turn (a failed call,
// an error reply): what was stored stays; when something was, the form opens marking it, Save
// sends only the rest and Cancel names what stays on the visit; with nothing stored the tick
// is taken back and a new one starts afresh.
TEST_F(AddAssoc, EachStoreFailingInTurnKeepsWhatWasStoredAndARetrySendsOnlyTheRest)
{
    // None of the rows is optional, so the form would not open at all if no store failed.
    const QStringList rows3 = {item, line("250", QStringLiteral("DIABETES"), 0), line("21", QStringLiteral("SMOKER"), 6)};
    const QString pov = QStringLiteral("TAVVPOV SET");
    const QString hf = QStringLiteral("TAVVHF SET");
    const QString cpt = QStringLiteral("TAVVCPT SET");
    // A failed call shows a box that names the call, while a refusal shows the text after "-1^".
    // The list of stores sent tells the two ways out apart: after Save the failed store appears
    // twice and the rest follow, after Cancel the list ends at the failure.
    const struct
    {
        const char *name;
        QString failing;
        FakeReply reply;
        const char *box;  // the failure's box
        bool retry;       // in the form that opens: Save, else Cancel
        bool result;
        QStringList sent; // every store, in order
        const char *stands; // the box at Cancel, "" for none
    } cases[] = {
        {"the diagnosis fails", pov, FakeReply::failure(QStringLiteral("link down")), "TAVVPOV SET", false, false, {pov}, ""},
        {"the health factor is refused, then Save", hf, FakeReply::text(QStringLiteral("-1^Factor is inactive")),
         "Factor is inactive", true, true, {pov, hf, hf, cpt}, ""},
        {"the health factor fails, then Cancel", hf, FakeReply::failure(QStringLiteral("link down")), "TAVVHF SET", false,
         false, {pov, hf}, "These entries of it were stored and stay on the visit:\r\n\r\n--> DIABETES (Type 0)"},
        {"the item is refused, then Save", cpt, FakeReply::text(QStringLiteral("-1^Code is inactive")), "Code is inactive",
         true, true, {pov, hf, cpt, cpt}, ""},
        {"the item fails, then Cancel", cpt, FakeReply::failure(QStringLiteral("link down")), "TAVVCPT SET", false, false,
         {pov, hf, cpt},
         "99213 OFFICE VISIT was not added to the visit. These entries of it were stored and stay on the visit:\r\n\r\n"
         "--> DIABETES (Type 0)\r\n--> SMOKER (Type 6)"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        associations(rows3);
        // Only the first call of the failing store gets this reply, so a retry meets the normal
        // answer and can succeed.
        visit.answerNth(c.failing, 1, c.reply);
        prompts.answer(ui::IDOK, QString::fromLatin1(c.box));
        // The box listing what stays on the visit comes up only at Cancel, and only when something
        // was stored.
        if (*c.stands)
            prompts.answer(ui::IDOK, QString::fromLatin1(c.stands), QStringLiteral("Item Not Added"));
        // The diagnosis is the first store. When it fails nothing is on the visit yet, so there is
        // nothing to mark and the form stays away.
        const bool opens = c.failing != pov;
        frmAddAssoc form;
        qint32 entry = 0;
        const bool result = execute(form, entry, opens ? std::function<void(frmAddAssoc &)>([&c](frmAddAssoc &f) {
            EXPECT_TRUE(f.lblRetry->isVisible());
            // Row 2 is the diagnosis, which is stored by the time the form opens in any of these
            // cases.
            EXPECT_EQ(f.fgAssoc->textMatrix(2, frmAddAssoc::ColDataType), QStringLiteral("Type 0 (stored)"));
            (c.retry ? f.cmdOK : f.cmdCancel)->click();
        })
                                                       : std::function<void(frmAddAssoc &)>());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(formShown(), opens);
        EXPECT_EQ(stores(), c.sent);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Without this, formShown() would still see the form of an earlier case.
        prompts.clearShown();
    }
}

TEST_F(AddAssoc, FailsWhenNothingCanBeListedOrStored)
{
    // Each row fails at one point: no list to work from, or an item that is the only thing to
    // store and is not taken. An empty list fails without a box, an error reply shows one titled
    // "Error" and a failed call one titled "System Error".
    struct Row
    {
        const char *name;
        FakeReply associations;
        FakeReply cpt;
        const char *box;
    };
    const Row rows[] = {
        {"no associations", FakeReply::text(QString()), FakeReply::text(QStringLiteral("1")), ""},
        {"error reply", FakeReply::text(QStringLiteral("-1^Super-bill is inactive")), FakeReply::text(QStringLiteral("1")), "Error"},
        {"failed list call", FakeReply::failure(QStringLiteral("connection lost")), FakeReply::text(QStringLiteral("1")),
         "System Error"},
        {"item refused, nothing shown", FakeReply::list({item}), FakeReply::text(QStringLiteral("-1^Code is inactive")), "Error"},
        {"item call failed", FakeReply::list({item}), FakeReply::failure(QStringLiteral("connection lost")), "System Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Both handlers are replaced in each row, so no reply of the row before lives on.
        visit.on(QStringLiteral("TAVCPTPR GETASSOC"), [&row](const FakeCall &) { return row.associations; });
        visit.on(QStringLiteral("TAVVCPT SET"), [&row](const FakeCall &) { return row.cpt; });
        if (*row.box)
            prompts.answer(ui::IDOK, {}, QString::fromLatin1(row.box));
        frmAddAssoc form;
        // Starts at 5 to show that a failure sets the entry back to 0 and does not leave the
        // caller's old number.
        qint32 entry = 5;
        EXPECT_FALSE(execute(form, entry));
        EXPECT_EQ(entry, 0);
    }
    // Nothing was stored in any row, so there was no part-stored item to open the form for.
    EXPECT_FALSE(formShown());
}

TEST_F(AddAssoc, AnItemAlreadyOnTheVisitCountsAsStored)
{
    // Makes the server answer the item's store with the number of an entry that is there already.
    // That number has to be returned like a new one.
    visit.cptDuplicateEntry = QStringLiteral("6100");
    associations({item});
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry));
    EXPECT_EQ(entry, 6100);
}

TEST_F(AddAssoc, AnImmunizationOpensTheVaccinationFormForTheVaccineOnly)
{
    // The diagnosis stands before the vaccine, so the first Save stores it before the vaccination
    // form opens.
    associations({item, line("250", QStringLiteral("DIABETES"), 0, "0", "1"), line("12", QStringLiteral("MMR"), 7, "0", "1")});
    int vaccinations = 0;
    // Handlers for the same form are used in the order they were queued: this one cancels, the
    // next one saves.
    prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &dialog) {
        auto &form = static_cast<zvVaccination::frmVaccination &>(dialog);
        // The form comes filled in with the vaccine of the row, 12 MMR, and the button to pick
        // another is disabled.
        EXPECT_TRUE(form.m_bCurrentOnly);
        EXPECT_EQ(form.m_sImmIEN, QStringLiteral("12"));
        EXPECT_EQ(form.txtVac->text(), QStringLiteral("MMR"));
        EXPECT_FALSE(form.cmdVac->isEnabled());
        // Cancelled first, saved on the second Save.
        ++vaccinations;
        form.cmdCancel->click();
    });
    prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &dialog) {
        ++vaccinations;
        static_cast<zvVaccination::frmVaccination &>(dialog).cmdAdd->click();
    });
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry, [this](frmAddAssoc &f) {
        // The cancelled vaccination counts as a failed store: the form stays open and the item is
        // held back.
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
        f.cmdOK->click();
    }));
    EXPECT_EQ(vaccinations, 2);
    // Stored during the first Save and not sent again by the second, although the vaccination
    // between them was cancelled.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
}

TEST_F(AddAssoc, AnEducationTopicOpensTheEventFormWhateverItsOutcome)
{
    // The topic needs no choice, so its event form opens straight from Execute and the association
    // form itself stays hidden.
    associations({item, line("301", QStringLiteral("DIABETES-DIET"), 8)});
    prompts.onForm(QStringLiteral("frmAddPatEd2"), [](QDialog &dialog) {
        auto &form = static_cast<KepTavItems::frmAddPatEd2 &>(dialog);
        EXPECT_EQ(form.m_sVien, QStringLiteral("900"));
        EXPECT_EQ(form.m_sEDTien, QStringLiteral("301"));
        EXPECT_EQ(form.txtEd->text(), QStringLiteral("DIABETES-DIET"));
        // Unlike a cancelled vaccination, a cancelled topic does not hold the item back: Execute
        // still succeeds and the item is stored without an education entry.
        form.cmdCancel->click();
    });
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPED SET")), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
}

TEST_F(AddAssoc, TheTitleBarCloseIsCancel)
{
    associations({item, line("250", QStringLiteral("DIABETES"), 0, "0", "1")});
    frmAddAssoc form;
    qint32 entry = 0;
    // Closing the window must return false and send nothing, even though the diagnosis was ticked.
    EXPECT_FALSE(execute(form, entry, [](frmAddAssoc &f) { f.close(); }));
    EXPECT_TRUE(stores().isEmpty());
}

namespace {

// How a lost reply went: the server ran the store or not, and the read-back of the visit's
// entries works or fails.
struct LostStore
{
    const char *name;
    // When true, the entry is on the visit although the form never got the reply.
    bool ran;
    // When true, the next read of the visit fails, so the form cannot tell which of the two
    // happened.
    bool readFails;
};

} // namespace

// The visit's diagnoses, health factors and services as the stores leave them, listed back
// as the server lists them.
class AddAssocVisit : public AddAssoc
{
protected:
    void SetUp() override
    {
        AddAssoc::SetUp();
        // Builds a record of 20 pieces, puts a new entry number where that kind of list keeps it,
        // and returns the number as the store's reply. Pieces are numbered from 1 here, so piece
        // 17 goes to index 16.
        const auto add = [this](QStringList &list, const QHash<int, QString> &pieces) {
            QStringList p(20);
            for (auto it = pieces.cbegin(); it != pieces.cend(); ++it)
                p[it.key() - 1] = it.value();
            const QString key = QString::number(visit.nextEntry++);
            for (int n : keyPieces.value(&list))
                p[n - 1] = key;
            list << p.join(u'^');
            return key;
        };
        // The entry number is piece 1 of a diagnosis, 7 of a health factor and 11 of a service.
        // The lists are known by address, so a test has to clear or refill these members rather
        // than use others. Filling the table after add is defined does no harm, since add reads it
        // only when called.
        keyPieces = {{&povs, {1}}, {&factors, {7}}, {&services, {11}}};
        // A diagnosis as the server lists it: its narrative, and "PRIMARY" only for the primary.
        storeAs(QStringLiteral("TAVVPOV SET"), [=, this](const QStringList &a) {
            // The argument is indexed from 0 and the record from 1. From ^900^`250^77^DIABETES and
            // so on, index 2 without its backquote gives 250 in piece 17 and index 4 gives
            // DIABETES in piece 7. The S sent in the last place leaves piece 16 empty.
            return add(povs, {{17, a.value(2).mid(1)}, {7, a.value(4)}, {16, a.value(11) == QLatin1String("P") ? QStringLiteral("PRIMARY") : QString()}});
        });
        storeAs(QStringLiteral("TAVVHF SET"), [=, this](const QStringList &a) {
            // From 21^^900^^42 the factor 21 goes to piece 8 and the visit 900 to piece 6.
            return add(factors, {{6, a.value(2)}, {8, a.value(0)}});
        });
        // A service as the server lists it: the code, narrative, principal flag ("X" leaves it
        // to the server), modifiers and provider by name.
        storeAs(QStringLiteral("TAVVCPT SET"), [=, this](const QStringList &a) {
            // The listing does not repeat the argument as sent: modifier 25 comes back as 25~MOD,
            // the flag X as Y, N as an empty piece, and user 42 as DOCTOR,ONE. Whoever compares an
            // entry with a store has to allow for these forms.
            return add(services, {{13, a.value(1)},
                                  {6, a.value(10)},
                                  {8, a.value(8) == QLatin1String("N") ? QString() : QStringLiteral("Y")},
                                  {9, a.value(6).isEmpty() ? QString() : a.value(6) + QStringLiteral("~MOD")},
                                  {10, a.value(11).isEmpty() ? QString() : a.value(11) + QStringLiteral("~MOD")},
                                  {15, a.value(7) == QString::number(host.user()->Handle()) ? host.user()->Name() : a.value(7)}});
        });
        // The reads serve the very lists the stores append to, so an entry shows up in the next
        // read.
        readAs(QStringLiteral("TAVVPOV GET"), povs);
        readAs(QStringLiteral("TAVVHF GET"), factors);
        readAs(QStringLiteral("TAVVCPT GET"), services);
    }
    // Installs a store that does its work and returns the new number, or loses its reply when the
    // test asked for that.
    void storeAs(const QString &Rpc, std::function<QString(const QStringList &)> Store)
    {
        visit.on(Rpc, [this, Rpc, Store](const FakeCall &call) {
            const QStringList a = testkit::VisitFixture::argumentText(call.params).split(u'^');
            if (Rpc == losing && lostCase) {
                // Taking the case out leaves lostCase empty, so one reply is lost and a retry of
                // the same store is answered normally.
                const LostStore c = *std::exchange(lostCase, std::nullopt);
                // The entry is added but its number is thrown away, just as the caller would never
                // see it.
                if (c.ran)
                    Store(a);
                // Set on either path, so a case that can be read also clears a failure left over
                // from before.
                failReads = c.readFails ? 1 : 0;
                return FakeReply::lost();
            }
            return FakeReply::text(Store(a));
        });
    }
    // The list is held by reference and read at each call, so it has to outlive the handler; the
    // fixture's own members do.
    void readAs(const QString &Rpc, const QStringList &List)
    {
        visit.on(Rpc, [this, &List](const FakeCall &) {
            // One counter serves all three reads: with 1 set, whichever list is asked for first
            // fails and later reads work again.
            if (failReads > 0) {
                --failReads;
                return FakeReply::failure(QStringLiteral("link down"));
            }
            return FakeReply::list(List);
        });
    }
    // How often the visit holds the record: a diagnosis, health factor or CPT code.
    int held(const QString &Record) const
    {
        // The sections count from 0, so 16, 7 and 12 are pieces 17, 8 and 13, where the stores
        // above put the record. The three kinds are added up, which is sound only while a test
        // gives them different record numbers, such as 250, 21 and 55.
        int n = 0;
        for (const QString &line : povs)
            n += line.section(u'^', 16, 16) == Record;
        for (const QString &line : factors)
            n += line.section(u'^', 7, 7) == Record;
        for (const QString &line : services)
            n += line.section(u'^', 12, 12) == Record;
        return n;
    }

    QStringList povs, factors, services;
    QHash<const QStringList *, QList<int>> keyPieces;
    // Names one store; the others keep answering even while lostCase is set.
    QString losing;                       // the store whose next reply is lost
    std::optional<LostStore> lostCase;
    int failReads = 0;
};

// An item stored in one go whose store's reply is lost: the visit is read back, and a store
// that took counts as stored, one that did not is told so and a retry sends it once, and one
// that cannot be told ends the tick (the control reads its list again), naming only what is
// known to stand. No entry is ever on the visit twice.
TEST_F(AddAssocVisit, AStoreWhoseReplyIsLostIsReadBackAndNeverStoredTwice)
{
    const QString pov = QStringLiteral("TAVVPOV SET");
    const QString hf = QStringLiteral("TAVVHF SET");
    const QString cpt = QStringLiteral("TAVVCPT SET");
    // The three outcomes of a read-back: the entry is found, it is not found, or the read itself
    // fails. In the last one the store did run, so sending it again would put the entry on the
    // visit twice.
    const LostStore ran{"stored", true, false}, notRan{"not stored", false, false}, unclear{"unreadable", true, true};
    // A store found on file goes on as if it had been answered, so each call is sent once and no
    // form opens. One not found opens the form if something else was stored before it. An
    // unreadable one ends there with nothing sent after it, because a retry might double the
    // entry.
    const struct
    {
        const char *name;
        QString losing;
        LostStore lost;
        QStringList told; // parts of the boxes, in order
        bool opens;       // the form opens for a retry, which is saved
        bool result;
        QStringList sent;
    } cases[] = {
        {"the diagnosis, stored", pov, ran, {"but DIABETES (Type 0) is on file"}, false, true, {pov, hf, cpt}},
        {"the diagnosis, not stored", pov, notRan, {"DIABETES (Type 0) is not on file: nothing was stored"}, false, false, {pov}},
        {"the health factor, not stored", hf, notRan, {"SMOKER (Type 6) is not on file"}, true, true, {pov, hf, hf, cpt}},
        {"the health factor, unreadable", hf, unclear,
         {"cannot be told whether SMOKER (Type 6) was stored. The list is read again: check it before you add anything "
          "again.\r\n\r\nNot sent until that is known: the item's own entry, 99213 OFFICE VISIT (Type 2).",
          "99213 OFFICE VISIT is not on the visit yet. These entries of it were stored and stay on the visit:\r\n\r\n"
          "--> DIABETES (Type 0)"},
         false, false, {pov, hf}},
        {"the item, stored", cpt, ran, {"but 99213 OFFICE VISIT (Type 2) is on file"}, false, true, {pov, hf, cpt}},
        {"the item, not stored", cpt, notRan, {"99213 OFFICE VISIT (Type 2) is not on file"}, true, true, {pov, hf, cpt, cpt}},
        {"the item, unreadable", cpt, unclear,
         {"cannot be told whether 99213 OFFICE VISIT (Type 2) was stored",
          "It cannot be told whether 99213 OFFICE VISIT was added to the visit. These entries of it were stored and stay on "
          "the visit:\r\n\r\n--> DIABETES (Type 0)\r\n--> SMOKER (Type 6)"},
         false, false, {pov, hf, cpt}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        prompts.clearShown();
        // The lists are emptied along with the log, or the entries of the last case would count as
        // already on the visit.
        povs.clear();
        factors.clear();
        services.clear();
        associations({item, line("250", QStringLiteral("DIABETES"), 0), line("21", QStringLiteral("SMOKER"), 6)});
        losing = c.losing;
        lostCase = c.lost;
        // Queued in the order the boxes come up, each matched on a part of its text.
        for (const QString &told : c.told)
            prompts.answer(ui::IDOK, told);
        frmAddAssoc form;
        qint32 entry = 0;
        const std::function<void(frmAddAssoc &)> retry = [](frmAddAssoc &f) {
            EXPECT_TRUE(f.lblRetry->isVisible());
            // A gray tick is one the user cannot take back, as for the item's own row.
            EXPECT_EQ(f.fgAssoc->cellChecked(2, frmAddAssoc::ColAdd), grid::CheckState::Grayed) << "stored: stays ticked";
            f.cmdOK->click();
        };
        const bool result = execute(form, entry, c.opens ? retry : std::function<void(frmAddAssoc &)>());
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(formShown(), c.opens);
        EXPECT_EQ(stores(), c.sent);
        // At most once, not exactly once: cases that end early leave some of the three off the
        // visit.
        for (const char *record : {"250", "21", "55"})
            EXPECT_LE(held(QString::fromLatin1(record)), 1) << record << " on the visit once at most";
        if (c.result) {
            EXPECT_EQ(held(QStringLiteral("55")), 1);
            // Index 10 is piece 11, the entry number of a service. When the reply was lost, the
            // form can have this number only from the read-back.
            EXPECT_EQ(QString::number(entry), services.last().section(u'^', 10, 10)) << "the item's own entry";
        }
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// A health factor's store whose reply goes with the connection (No to reconnecting): nothing can
// be read, and the box offers the sign-on. Signed on from it, the visit is read at once and the
// tick goes on from what it holds: stored, the item's own entry follows; not run, the form opens
// for a retry, which stores it once.
TEST_F(AddAssocVisit, AStoreLostWithTheConnectionIsReadBackOnceSignedOnFromItsBox)
{
    const QString pov = QStringLiteral("TAVVPOV SET");
    const QString hf = QStringLiteral("TAVVHF SET");
    const QString cpt = QStringLiteral("TAVVCPT SET");
    for (const bool ran : {true, false}) {
        SCOPED_TRACE(ran ? "stored" : "not run");
        visit.clearLog();
        prompts.clearShown();
        povs.clear();
        factors.clear();
        services.clear();
        associations({item, line("250", QStringLiteral("DIABETES"), 0), line("21", QStringLiteral("SMOKER"), 6)});
        // Each case starts connected, since the case before it lost its connection on the way.
        session().setConnectionState(1);
        // Lends the form a sign-on to use from the box and counts how often it is used.
        testkit::LentSignOn lent(session());
        // From here a lost reply takes the connection with it, so the read-back cannot even be
        // tried until the user has signed on.
        session().setConnectionGoesWithLostReply(true);
        losing = hf;
        // The read is not marked as failing: the missing connection blocks it at first, and after
        // the sign-on it must work.
        lostCase = ran ? LostStore{"stored", true, false} : LostStore{"not run", false, false};
        // Retry in this box is the sign-on. The box after it comes from the read that follows and
        // tells what was found.
        prompts.answer(ui::IDRETRY, QStringLiteral("the connection to it is gone, so it cannot be told now whether SMOKER (Type 6) was stored"));
        prompts.answer(ui::IDOK, ran ? QStringLiteral("but SMOKER (Type 6) is on file") : QStringLiteral("SMOKER (Type 6) is not on file"));
        frmAddAssoc form;
        qint32 entry = 0;
        const std::function<void(frmAddAssoc &)> retry = [](frmAddAssoc &f) { f.cmdOK->click(); };
        const bool result = execute(form, entry, ran ? std::function<void(frmAddAssoc &)>() : retry);
        // Switched back before the checks, so the next case can set up its session without it.
        session().setConnectionGoesWithLostReply(false);
        EXPECT_TRUE(result);
        EXPECT_EQ(lent.signs(), 1);
        EXPECT_EQ(formShown(), !ran);
        // The health factor is sent a second time only when the first one never ran.
        EXPECT_EQ(stores(), ran ? (QStringList{pov, hf, cpt}) : (QStringList{pov, hf, hf, cpt}));
        for (const char *record : {"250", "21", "55"})
            EXPECT_EQ(held(QString::fromLatin1(record)), 1) << record << " on the visit once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
    // Leaves the session connected for the teardown.
    session().setConnectionState(1);
}

// The diagnosis's store reached the server and was never run, and meanwhile another user put
// the same code on the visit under another narrative: that entry is no sign the tick's store
// took (every field sent is compared), so it is told not on file and nothing goes after it.
TEST_F(AddAssocVisit, AnotherEntryOfTheSameCodeIsNotTakenForANeverRunStore)
{
    associations({item, line("250", QStringLiteral("DIABETES"), 0), line("21", QStringLiteral("SMOKER"), 6)});
    // Replaces the store with one that puts in a foreign entry and loses the reply. The entry has
    // the same code, 250 in piece 17, but another narrative in piece 7.
    visit.on(QStringLiteral("TAVVPOV SET"), [&](const FakeCall &) {
        povs << QStringLiteral("3002^^^^250.00^DIABETES^SOMEONE ELSE'S WORDING^^^^^^^^^^250");
        return FakeReply::lost();
    });
    prompts.answer(ui::IDOK, QStringLiteral("DIABETES (Type 0) is not on file: nothing was stored"));
    frmAddAssoc form;
    qint32 entry = 0;
    // Nothing of the tick was stored, so it is taken back without a form for a retry.
    EXPECT_FALSE(execute(form, entry, {}));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVHF SET")), 0);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.messages().join(u'|').toStdString();
}

// A shown form whose Save fails part-way marks what it stored: those rows stay ticked and
// cannot be unticked (they are on the visit), and the next Save stores only the rest.
TEST_F(AddAssocVisit, APartSaveMarksWhatItStoredAndAnUntickedRowIsNoneOfThose)
{
    associations({item, line("250", QStringLiteral("DIABETES"), 0, "0", "1"), line("21", QStringLiteral("SMOKER"), 6, "0", "1")});
    // Only the first health factor store is refused. The default handler would take a second one,
    // so its absence from the log below is the user's choice and not another failure.
    visit.answerNth(QStringLiteral("TAVVHF SET"), 1, FakeReply::text(QStringLiteral("-1^Factor is inactive")));
    prompts.answer(ui::IDOK, QStringLiteral("Factor is inactive"));
    frmAddAssoc form;
    qint32 entry = 0;
    EXPECT_TRUE(execute(form, entry, [](frmAddAssoc &f) {
        // The first Save stores the diagnosis and stops at the health factor; the item has not
        // been sent.
        f.cmdOK->click();
        ASSERT_TRUE(f.isVisible());
        EXPECT_TRUE(f.lblRetry->isVisible());
        EXPECT_EQ(f.fgAssoc->textMatrix(2, frmAddAssoc::ColDataType), QStringLiteral("Type 0 (stored)"));
        EXPECT_EQ(f.fgAssoc->cellChecked(2, frmAddAssoc::ColAdd), grid::CheckState::Grayed);
        // Both rows were optional when the form opened, so this refusal comes from the store and
        // not from the row's flags.
        bool cancel = false;
        Q_EMIT f.fgAssoc->beforeEdit(2, frmAddAssoc::ColAdd, &cancel);
        EXPECT_TRUE(cancel) << "the stored diagnosis cannot be unticked";
        // The row that failed carries no mark and can still be changed.
        EXPECT_EQ(f.fgAssoc->textMatrix(3, frmAddAssoc::ColDataType), QStringLiteral("Type 6"));
        // The health factor is left out after all.
        f.fgAssoc->setCellChecked(3, frmAddAssoc::ColAdd, grid::CheckState::Unchecked);
        f.cmdOK->click();
    }));
    // The single health factor call is the refused one from the first Save. The second Save sent
    // the item alone.
    EXPECT_EQ(stores(), (QStringList{"TAVVPOV SET", "TAVVHF SET", "TAVVCPT SET"}));
    EXPECT_EQ(held(QStringLiteral("250")), 1);
    EXPECT_EQ(held(QStringLiteral("21")), 0);
    EXPECT_EQ(held(QStringLiteral("55")), 1);
}

// An associated entry whose code the visit holds already (same code, same kind) is offered
// unticked and marked, whatever its flags: it goes on again only when the user ticks it and
// says Yes to the question (No is the default). A code the visit does not hold keeps its own
// default, and so does every row when the visit's entries cannot be read.
TEST_F(AddAssocVisit, AnEntryTheVisitHoldsIsShownAsThereAndStoredAgainOnlyWhenTheUserSaysSo)
{
    // The held row, 401, is followed from what the list offers to what ends up on the visit. An
    // answer of 0 means that no question may come up.
    const struct
    {
        const char *name;
        const char *autoAdd;
        const char *byDefault;
        bool tick;      // the user ticks the held row
        int answer;     // to "... is already on this visit. Add it again?"
        bool readFails; // the visit's diagnoses cannot be read
        int stored;     // 401.9 stored again
    } cases[] = {
        {"default to add, left as offered", "0", "1", false, 0, false, 0},
        {"always added, left as offered", "1", "0", false, 0, false, 0},
        {"ticked, then No", "0", "1", true, ui::IDNO, false, 0},
        {"ticked, then Yes", "0", "1", true, ui::IDYES, false, 1},
        {"the visit unread: the default holds", "0", "1", false, 0, true, 1},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        // The entry has code 401 in piece 17, but its narrative is not the text of the
        // association. It still counts as held: for this question the code and the kind decide,
        // not the wording.
        povs = {QStringLiteral("3001^^^^401.9^ESSENTIAL HYPERTENSION^HYPERTENSION, WELL CONTROLLED^^^^^^^^^^401")};
        // An error reply to the read means that the form cannot know what is there, so it must not
        // mark anything.
        if (c.readFails)
            visit.on(QStringLiteral("TAVVPOV GET"), [](const FakeCall &) { return FakeReply::text(QStringLiteral("-1^Locked")); });
        else
            readAs(QStringLiteral("TAVVPOV GET"), povs);
        // 401 is row 2 and 250 row 3. The second one is optional, so the form opens even when 401
        // is flagged to be added without asking.
        associations({item, line("401", QStringLiteral("ESSENTIAL HYPERTENSION"), 0, c.autoAdd, c.byDefault),
                      line("250", QStringLiteral("DIABETES"), 0, "0", "1")});
        if (c.tick) {
            prompts.answer(c.answer, QStringLiteral("ESSENTIAL HYPERTENSION (Type 0) is already on this visit. Add it again?"),
                           QStringLiteral("Entry Already on the Visit"));
        }
        frmAddAssoc form;
        qint32 entry = 0;
        EXPECT_TRUE(execute(form, entry, [&c](frmAddAssoc &f) {
            using grid::CheckState;
            if (!c.readFails) {
                EXPECT_EQ(f.fgAssoc->cellChecked(2, frmAddAssoc::ColAdd), CheckState::Unchecked);
                EXPECT_EQ(f.fgAssoc->textMatrix(2, frmAddAssoc::ColDataType), QStringLiteral("Type 0 (on the visit)"));
                bool cancel = false;
                Q_EMIT f.fgAssoc->beforeEdit(2, frmAddAssoc::ColAdd, &cancel);
                // Being on the visit does not lock the row, unlike having been stored by this
                // form.
                EXPECT_FALSE(cancel) << "the user may still tick it";
            }
            // The visit does not hold 250, so its default tick stands in each case.
            EXPECT_EQ(f.fgAssoc->cellChecked(3, frmAddAssoc::ColAdd), CheckState::Checked);
            if (c.tick)
                f.fgAssoc->setCellChecked(2, frmAddAssoc::ColAdd, CheckState::Checked);
            f.cmdOK->click();
        }));
        // One entry was there from the start; a second appears after Yes, or when the visit could
        // not be read and the default tick stood.
        EXPECT_EQ(held(QStringLiteral("401")), 1 + c.stored);
        EXPECT_EQ(held(QStringLiteral("250")), 1);
        // The item goes on the visit whatever was decided about the held row, even after No.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        prompts.clearShown();
    }
}

// After a lost reply, a new entry of the item's code is its store only when it holds every field
// the store sent: another narrative or modifier is someone else's entry, and the tick, having
// stored nothing, is taken back.
TEST_F(AddAssocVisit, ALostStoreIsOnFileOnlyWithEveryFieldItSent)
{
    // The store sends the narrative 99213 OFFICE VISIT and modifier 25. The first row matches
    // both, and each of the others differs in one of them, a missing modifier included.
    const struct
    {
        const char *name;
        QHash<int, QString> other; // the entry of code 55 that appears meanwhile
        const char *told;
        bool stored; // taken for the store
    } rows[] = {
        {"as sent", {{6, "99213 OFFICE VISIT"}, {8, "Y"}, {9, "25~MOD"}}, "but 99213 OFFICE VISIT (Type 2) is on file", true},
        {"another narrative", {{6, "NURSE VISIT"}, {8, "Y"}, {9, "25~MOD"}}, "99213 OFFICE VISIT (Type 2) is not on file", false},
        {"another modifier", {{6, "99213 OFFICE VISIT"}, {8, "Y"}, {9, "59~MOD"}}, "99213 OFFICE VISIT (Type 2) is not on file", false},
        {"no modifier", {{6, "99213 OFFICE VISIT"}, {8, "Y"}}, "99213 OFFICE VISIT (Type 2) is not on file", false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        prompts.clearShown();
        services.clear();
        // The modifier has no store of its own, so the item's store is the only one and a false
        // match would show at once.
        associations({item, line("25", QStringLiteral("SIGNIFICANT E/M"), 5)});
        // The normal handler is kept to answer later calls and to be put back at the end of the
        // row.
        const auto store = visit.handler(QStringLiteral("TAVVCPT SET"));
        visit.on(QStringLiteral("TAVVCPT SET"), [&, store, first = true](const FakeCall &call) mutable {
            // True only on the first call, which goes on to lose its reply; a second call would
            // reach the normal handler and show up in the count below.
            if (!std::exchange(first, false))
                return store(call);
            // The entry is put together here instead of by the store, so that it can differ from
            // what was sent. The entry number goes in piece 11 and the code in piece 13, as in a
            // service the store would add.
            QHash<int, QString> p = row.other;
            p.insert(11, QString::number(visit.nextEntry++));
            p.insert(13, QStringLiteral("55"));
            QStringList pieces(20);
            for (auto it = p.cbegin(); it != p.cend(); ++it)
                pieces[it.key() - 1] = it.value();
            services << pieces.join(u'^');
            return FakeReply::lost();
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told));
        frmAddAssoc form;
        qint32 entry = 0;
        // Taken for the store, the tick succeeds; otherwise it fails with nothing to undo.
        EXPECT_EQ(execute(form, entry), row.stored);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
        // A foreign entry's number must not be handed out as the item's, so a failed match gives
        // 0.
        EXPECT_EQ(entry, row.stored ? services.last().section(u'^', 10, 10).toInt() : 0) << "the item's own entry";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Without this the next row would wrap this row's handler and pick up its entry as well.
        visit.on(QStringLiteral("TAVVCPT SET"), store);
    }
}

// An unclear store of an associated entry names what it did not send and keeps it owed; Resume
// sends only what is missing: nothing while the entry cannot be looked for (still owed, not a
// word), the entry again when it is not on the visit, and the item's own entry last.
TEST_F(AddAssocVisit, AnUnclearStoreIsOwedAndTheResumeSendsOnlyWhatIsMissing)
{
    const QString pov = QStringLiteral("TAVVPOV SET");
    const QString hf = QStringLiteral("TAVVHF SET");
    const QString cpt = QStringLiteral("TAVVCPT SET");
    // The health factor's reply is lost in each row. The rows differ in whether it ran and in what
    // keeps the form from finding out: the connection is gone, or the read-back fails. The calls
    // listed are those of the first attempt and the resumes together.
    const struct
    {
        const char *name;
        bool ran;
        bool gone;           // No to reconnecting; else the read-back is lost too
        int unreadResumes;   // resumes that cannot read the entries yet
        QStringList sent;    // in all
    } rows[] = {
        {"ran, no reconnection", true, true, 0, {pov, hf, cpt}},
        {"never ran, no reconnection", false, true, 0, {pov, hf, hf, cpt}},
        {"ran, read-back lost, then a resume's read lost too", true, false, 1, {pov, hf, cpt}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        visit.clearLog();
        prompts.clearShown();
        povs.clear();
        factors.clear();
        services.clear();
        associations({item, line("250", QStringLiteral("DIABETES"), 0), line("21", QStringLiteral("SMOKER"), 6)});
        losing = hf;
        // With the connection gone no read needs to fail on its own. Otherwise the first read-back
        // is made to fail.
        lostCase = LostStore{row.name, row.ran, !row.gone};
        // Kept so that the wrapper below can be taken off again at the end of the row.
        const auto gone = visit.handler(hf);
        if (row.gone) {
            visit.on(hf, [&, gone](const FakeCall &call) {
                const FakeReply reply = gone(call);
                // The connection is dropped just as the reply is lost, before the form can read
                // anything.
                if (reply.isLost())
                    session().setConnectionState(0);
                return reply;
            });
        }
        // This box says that the store is unclear; the one after it names the diagnosis as the
        // only entry known to stand.
        prompts.answer(ui::IDOK, QStringLiteral("SMOKER (Type 6) was stored"));
        prompts.answer(ui::IDOK, QStringLiteral("99213 OFFICE VISIT is not on the visit yet. These entries of it were stored and "
                                                "stay on the visit:\r\n\r\n--> DIABETES (Type 0)"));
        {
            // This form is gone before the resume begins, so what is owed has to be kept outside
            // it.
            frmAddAssoc form;
            qint32 entry = 0;
            EXPECT_FALSE(execute(form, entry));
        }
        // One owed item, not one for each entry: the unclear health factor and the unsent item
        // belong to the same addition.
        ASSERT_EQ(KepTavItems::owedItemStores(QStringLiteral("900")).size(), 1);
        // Nothing was sent after the unclear store.
        EXPECT_EQ(stores(), (QStringList{pov, hf}));
        session().setConnectionState(1);
        for (int i = 0; i < row.unreadResumes; ++i) {
            // The one read this resume tries will fail. No answer is queued for a box, as the
            // resume has nothing to tell yet.
            failReads = 1;
            frmAddAssoc form;
            qint32 entry = 0;
            // Starts true so that the check below proves Resume cleared it. The caller needs it to
            // tell "could not look" from "looked and failed".
            bool read = true;
            EXPECT_FALSE(form.Resume(KepTavItems::owedItemStores(QStringLiteral("900")).value(0), entry, &read));
            EXPECT_FALSE(read);
            EXPECT_EQ(KepTavItems::owedItemStores(QStringLiteral("900")).size(), 1) << "still owed";
        }
        // The closing box comes when the last missing entry is on the visit, whether it had to be
        // sent or was found there.
        prompts.answer(ui::IDOK, QStringLiteral("the addition of 99213 OFFICE VISIT to the visit is finished now from what the "
                                                "visit holds: 99213 OFFICE VISIT is on the visit."),
                       QStringLiteral("Item Added"));
        frmAddAssoc form;
        qint32 entry = 0;
        // Starts false this time, for the same proof the other way round.
        bool read = false;
        EXPECT_TRUE(form.Resume(KepTavItems::owedItemStores(QStringLiteral("900")).value(0), entry, &read));
        EXPECT_TRUE(read);
        // A finished item is no longer owed, so a later resume cannot send it again.
        EXPECT_TRUE(KepTavItems::owedItemStores(QStringLiteral("900")).isEmpty());
        EXPECT_EQ(stores(), row.sent);
        // Exactly once in each row: sending the factor again without looking would give two where
        // it had run, and not sending it would give none where it had not.
        for (const char *record : {"250", "21", "55"})
            EXPECT_EQ(held(QString::fromLatin1(record)), 1) << record << " on the visit once";
        EXPECT_EQ(QString::number(entry), services.last().section(u'^', 10, 10)) << "the item's own entry";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // Takes the wrapper off, so the next row does not drop the connection twice or when it
        // should stay.
        visit.on(hf, gone);
    }
}
