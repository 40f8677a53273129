/*
 * Drives the diagnosis form with clicks, keys and values and checks what it sends, which boxes it
 * raises and whether it closes. A test usually queues its boxes and child forms, prepares the
 * replies, then passes execute a script that runs while the modal form is up, and compares the
 * logged calls afterwards. Saving a new diagnosis is a chain: TAVVPOV SET for the diagnosis,
 * TAVVPOV GETICD and another SET for an extra code, then TAVVPRV SETVPRV for the provider. Several
 * tests break that chain at one link and check that the next Save sends only the rest.
 */
#include "VPovFixture.h"

#include "../FailingStep.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/tavVPOV/frmAddPov.h"
#include "common/components/_tavZvDat.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/AccessibleTree.h"
#include "testkit/UserInput.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollBar>
#include <QTest>

#include <functional>

using KepTavVPOV::frmAddPov;
namespace ui = zv::ui;

namespace {

// Gives a fresh form to each call of execute. The form is a local there, so a script must copy out
// whatever the test wants to check later, as stayedOpen does in several tests.
class DiagnosisEntry : public VPovFixture
{
protected:
    // Named storage for the arguments of Execute, which can write back to them: the injury edit
    // test passes autoAdd as true and finds it false. The defaults open the form for a new
    // diagnosis with Primary ticked.
    struct Call
    {
        QString narrative, icd, vpov, icdIen;
        bool autoAdd = false;
        bool prim = true;
    };

    // Execute with the values; script runs on the shown form (it must close it).
    bool execute(Call &call, std::function<void(frmAddPov &)> script)
    {
        frmAddPov form;
        // With no script nothing is queued for the form, which suits a test where it must not
        // appear at all.
        if (script)
            prompts.onForm(QStringLiteral("frmAddPov"), [&](QDialog &) { script(form); });
        return form.Execute(call.narrative, call.icd, call.vpov, call.icdIen, call.autoAdd, call.prim);
    }
    // For new diagnoses whose test does not look at what Execute wrote back.
    bool execute(std::function<void(frmAddPov &)> script)
    {
        Call call;
        return execute(call, std::move(script));
    }
    // click() emits clicked without moving the focus, so leaving a text box plays no part in this
    // Save. The test that uses the mouse covers that path.
    static void save(frmAddPov &form) { form.cmdOK->click(); }
    // Ends a script whose Save may have been refused. Execute returns only after the form has
    // closed, so an open form would hold up the test.
    static void cancelIfOpen(frmAddPov &form)
    {
        if (form.isVisible())
            form.cmdCancel->click();
    }
};

} // namespace

// The typed text goes to the lookup in capitals, and the chosen row comes back as a name in title
// case with its entry number. The number is what gets stored, as `77 in the third piece of the
// argument, while the name fills the empty narrative.
TEST_F(DiagnosisEntry, AddThroughTheIcdLookupStoresTheDiagnosisAndMakesTheUserPrimaryProvider)
{
    // The key is in capitals because the form sends "diabetes" as DIABETES. In the answer the
    // second piece is the entry number and the third the name.
    server.lookups.insert(QStringLiteral("DIABETES"), {QStringLiteral("DM^77^DIABETES MELLITUS^250.00")});
    // Queued ahead because the click on cmdIcd shows the lookup modally and returns only after a
    // row is chosen.
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &dialog) {
        auto &lookup = static_cast<modShared::frmLookupPov &>(dialog);
        // The single answer stands in row 1, not row 0.
        lookup.fgLookup->setRow(1);
        lookup.cmdSelect->click();
    });
    const bool saved = execute([&](frmAddPov &form) {
        EXPECT_EQ(form.windowTitle(), "Add POV for Current Visit");
        EXPECT_TRUE(form.chkPrimary->isChecked());
        // Enter first runs the lookup; once a diagnosis is held, the default moves to Save, as
        // checked after the click.
        EXPECT_TRUE(form.cmdIcd->isDefault());
        form.txtIcd->setText(QStringLiteral("diabetes"));
        form.cmdIcd->click();
        EXPECT_EQ(form.txtIcd->text(), "Diabetes Mellitus");
        EXPECT_EQ(form.icdTag(), "77");
        EXPECT_EQ(form.txtNarrative->toPlainText(), "Diabetes Mellitus");
        EXPECT_TRUE(form.cmdOK->isDefault());
        save(form);
    });
    EXPECT_TRUE(saved);
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV GETCODE")), QStringList{""});
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVICDLK ICDLKUP")), "DIABETES^1^12/15/2026^F^1^0");
    // The P in the twelfth piece marks the diagnosis as primary, and the two @ stand where an
    // injury date and an onset date would go.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")), QStringList{"^123^`77^7^Diabetes Mellitus^^^^^^^P^@^@^"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")), QStringList{"123^7^9^P^"});
}

TEST_F(DiagnosisEntry, ALongNameTheLookupGivesFillsTheNarrativeAsFarAsItFitsAndTheSaveAsksNothing)
{
    // 83 characters, three more than the narrative takes, so the final "led" is cut and
    // "Uncontrol" remains.
    const QString name = QStringLiteral("DIABETES MELLITUS TYPE II WITH OPHTHALMIC MANIFESTATIONS NOT STATED AS UNCONTROLLED");
    server.lookups.insert(QStringLiteral("DIABETES"), {QStringLiteral("DM^78^") + name + QStringLiteral("^250.50")});
    prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &dialog) {
        auto &lookup = static_cast<modShared::frmLookupPov &>(dialog);
        lookup.fgLookup->setRow(1);
        lookup.cmdSelect->click();
    });
    const QString fits = QStringLiteral("Diabetes Mellitus Type II With Ophthalmic Manifestations Not Stated As Uncontrol");
    // Checks the expected text itself, so a miscounted literal is not mistaken for a wrong cut by
    // the form.
    ASSERT_EQ(fits.size(), 80);
    const bool saved = execute([&](frmAddPov &form) {
        form.txtIcd->setText(QStringLiteral("diabetes"));
        form.cmdIcd->click();
        EXPECT_EQ(form.txtNarrative->toPlainText(), fits);
        // No answer is queued for the "Narrative Too Long" box: a name already cut to 80
        // characters must not raise it.
        save(form);
    });
    EXPECT_TRUE(saved);
    // section counts from 0, so 4 is the fifth piece, the narrative.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV SET")).section(QLatin1Char('^'), 4, 4), fits);
}

TEST_F(DiagnosisEntry, AVisitWithAnotherPrimaryProviderAsksAndYesForcesTheChange)
{
    // Makes the server refuse the first provider request. Yes sends it again with 1 in the last
    // piece to force the change; No leaves it at the one request and shows the server's message.
    server.primaryTaken = true;
    struct Row
    {
        const char *name;
        int answer;
        QStringList calls;
    };
    const Row rows[] = {{"yes", ui::IDYES, {"123^7^9^P^", "123^7^9^P^1"}}, {"no", ui::IDNO, {"123^7^9^P^"}}};
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The log would otherwise still hold the "yes" row's two requests when the "no" row is
        // compared.
        visit.clearLog();
        prompts.answer(row.answer, QStringLiteral("Are you the primary provider for this visit?"),
                       QStringLiteral("Change Primary Provider?"));
        if (row.answer == ui::IDNO) // the server's message once more, as an error
            prompts.answer(ui::IDOK, server.primaryTakenMessage, QStringLiteral("Error"));
        const bool saved = execute([](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Cough"));
            save(form);
        });
        EXPECT_TRUE(saved); // the diagnosis is stored either way
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")), row.calls);
    }
}

// The main store is the first link of the chain. Whether the call fails outright or the reply
// starts with -1, neither the extra code nor the provider may follow, since both belong to a
// diagnosis that is not there.
TEST_F(DiagnosisEntry, AFailedOrRefusedMainSaveKeepsTheFormOpenAndStoresNothingMore)
{
    struct Row
    {
        const char *name;
        // A function, so that a row's reply for TAVVPOV SET is put in place only when its turn
        // comes.
        std::function<void()> setUp;
        const char *box;
        const char *title;
    };
    const Row rows[] = {
        {"failed call", [this] { visit.onFailure(QStringLiteral("TAVVPOV SET"), QStringLiteral("connection lost")); },
         "connection lost", "System Error"},
        {"error reply", [this] { visit.onText(QStringLiteral("TAVVPOV SET"), QStringLiteral("-1^Visit is locked")); },
         "Visit is locked", "Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        row.setUp();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.box), QString::fromLatin1(row.title));
        bool stayedOpen = false;
        const bool saved = execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
            form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
            // The second code would cause a TAVVPOV GETICD after a successful store, which gives
            // the count of 0 below its meaning.
            form.m_sICDcode = QStringLiteral("493.90/493.91");
            save(form);
            stayedOpen = form.isVisible();
            // The entries survive the refusal, so the user can save again without typing them
            // anew.
            EXPECT_EQ(form.txtNarrative->toPlainText(), "Asthma");
            cancelIfOpen(form);
        });
        EXPECT_FALSE(saved);
        EXPECT_TRUE(stayedOpen);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GETICD")), 0);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 0);
    }
}

// Two boxes come up, first the failed call and then the form's own account of what is stored and
// what is not. The form must stay open because Save is the way to repeat the provider step.
TEST_F(DiagnosisEntry, AProviderStepWithoutAReplyKeepsTheFormOpenAndSaysSo)
{
    visit.onFailure(QStringLiteral("TAVVPRV SETVPRV"), QStringLiteral("link down"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVVPRV SETVPRV"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("The diagnosis is stored, but not the change of the visit's primary provider. Press Save"),
                   QStringLiteral("Primary Provider Not Set"));
    bool stayedOpen = false;
    const bool saved = execute([&](frmAddPov &form) {
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        save(form);
        // Read between the two Saves; after the second one the form is closed.
        stayedOpen = form.isVisible();
        // Again: the stored diagnosis is not sent a second time, only the provider step.
        visit.onText(QStringLiteral("TAVVPRV SETVPRV"), QStringLiteral("1"));
        save(form);
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_TRUE(saved);
    // One store over two Saves, but two provider requests with the same argument.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")), QStringList{"^123^`45^7^Asthma^^^^^^^P^@^@^"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRV SETVPRV")), (QStringList{"123^7^9^P^", "123^7^9^P^"}));
}

// The checks run in the order empty narrative, length, active visit, first character, and the
// first one that refuses ends the Save. The third row passes through two of them: Yes cuts 81
// characters to 80, and only then does the missing visit stop it.
TEST_F(DiagnosisEntry, TheSaveChecksComeInOrderAndEachStopsBeforeAnythingIsStored)
{
    struct Row
    {
        const char *name;
        QString narrative;
        bool visitReady;
        QList<std::pair<int, const char *>> answers; // answer, then the title of each box
    };
    // One character over the limit; the Save after the loop tests exactly 80.
    const QString eightyOne(81, QLatin1Char('a'));
    const Row rows[] = {
        {"empty narrative", QString(), true, {{ui::IDOK, "Missing Narrative"}}},
        {"too long, No", eightyOne, true, {{ui::IDNO, "Narrative Too Long"}}},
        {"too long, Yes, no visit", eightyOne, false, {{ui::IDYES, "Narrative Too Long"}, {ui::IDOK, "Active Visit Not Selected"}}},
        {"no visit before the first character", QStringLiteral("-x"), false, {{ui::IDOK, "Active Visit Not Selected"}}},
        {"first character a blank", QStringLiteral(" Flu"), true, {{ui::IDOK, "Erroneous Data"}}},
        {"first character a bracket", QStringLiteral("[Flu"), true, {{ui::IDOK, "Erroneous Data"}}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        // The titles are gathered from the shown list, so boxes of the row before must be gone.
        prompts.clearShown();
        host.encounter()->setPrepareResult(44, row.visitReady);
        // Queued with an empty text, as this test compares titles and their order.
        for (const auto &[answer, title] : row.answers)
            prompts.answer(answer, QString(), QString::fromLatin1(title));
        // Stays at -1 if the form was never shown, which the check for 80 would then catch.
        int narrativeLength = -1;
        execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(row.narrative);
            save(form);
            narrativeLength = int(form.txtNarrative->toPlainText().size());
            cancelIfOpen(form);
        });
        QStringList titles;
        // The list can hold other kinds of entries than message boxes, so only those of kind
        // "message" are compared.
        for (const auto &shown : prompts.shown())
            if (shown.kind == QLatin1String("message"))
                titles << shown.caption;
        QStringList expected;
        for (const auto &[answer, title] : row.answers)
            expected << QString::fromLatin1(title);
        EXPECT_EQ(titles, expected);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 0);
        // Yes has already shortened the text in the form, although the missing visit then stopped
        // the Save.
        if (row.answers.first().first == ui::IDYES)
            EXPECT_EQ(narrativeLength, 80);
    }
    // Exactly 80 characters asks nothing.
    host.encounter()->setPrepareResult(44, true);
    // 80 is still allowed, and no box is queued here. The last row cleared the log and stored
    // nothing, so the count of 1 belongs to this Save.
    execute([](frmAddPov &form) {
        form.txtNarrative->setPlainText(QString(80, QLatin1Char('b')));
        save(form);
    });
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 1);
}

// Pieces are separated by carets: 2 visit, 3 diagnosis, 4 patient, 5 narrative, 6 stage, 7
// modifier, 8 association, 9 first visit or revisit, 10 injury cause, 11 place, 12 P or S, 13
// injury date, 14 onset date. An empty date goes as @, the other empty entries as nothing. Moving
// one piece shifts the meaning of those after it.
TEST_F(DiagnosisEntry, TheSaveArgumentCarriesEachEntryAsTheServerReadsIt)
{
    struct Row
    {
        const char *name;
        std::function<void(frmAddPov &)> fill;
        QString expected;
    };
    // The third piece depends on the diagnosis box. An empty box gives .9999, a held entry a
    // backquote and its number, and typed text the part before " - ": "487.1 - Flu" gives 487.1,
    // and " - Flu" gives nothing.
    const Row rows[] = {
        {"empty box: uncoded", [](frmAddPov &) {}, "^123^.9999^7^Flu^^^^^^^P^@^@^"},
        {"held entry", [](frmAddPov &f) { f.setIcd("Flu", "61"); }, "^123^`61^7^Flu^^^^^^^P^@^@^"},
        {"typed code", [](frmAddPov &f) { f.txtIcd->setText("487.1 - Flu"); }, "^123^487.1^7^Flu^^^^^^^P^@^@^"},
        {"typed text without a code", [](frmAddPov &f) { f.txtIcd->setText(" - Flu"); }, "^123^^7^Flu^^^^^^^P^@^@^"},
        {"rule out", [](frmAddPov &f) { f.cboModifier->setCurrentText("Rule Out"); }, "^123^.9999^7^Flu^^O^^^^^P^@^@^"},
        {"status post", [](frmAddPov &f) { f.cboModifier->setCurrentText("Status Post"); }, "^123^.9999^7^Flu^^T^^^^^P^@^@^"},
        {"suspect", [](frmAddPov &f) { f.cboModifier->setCurrentText("Suspect"); }, "^123^.9999^7^Flu^^S^^^^^P^@^@^"},
        {"association's empty entry", [](frmAddPov &f) { f.cboCause->setCurrentIndex(0); }, "^123^.9999^7^Flu^^^0^^^^P^@^@^"},
        {"secondary with stage and onset",
         [](frmAddPov &f) {
             // Turns the twelfth piece from P to S; stage 3 goes into piece 6 and the onset date
             // replaces the second @.
             f.chkPrimary->setChecked(false);
             f.txtStage->setText("3");
             f.pvDat->setValue("12/01/2026");
         },
         "^123^.9999^7^Flu^3^^^^^^S^@^12/01/2026^"},
        {"injury",
         [](frmAddPov &f) {
             // click() also runs the handler, which fills in the injury date 12/15/2026 that this
             // row expects without setting it. Place index 2 is sent as B, association index 4 as
             // 4 and the second option button as 2.
             f.chkInjury->click();
             f.setCause("Fall On Stairs", "880");
             f.cboPlace->setCurrentIndex(2);
             f.cboCause->setCurrentIndex(4);
             // A caret or line break inside the narrative would break up the argument, so the next
             // row expects the caret and the CR LF pair to become one blank each.
             f.optFirst[1]->setChecked(true);
         },
         "^123^.9999^7^Flu^^^4^2^880^B^P^12/15/2026^@^"},
        {"pasted caret and line break",
         [](frmAddPov &f) { f.txtNarrative->setPlainText("Flu^A\r\nB"); }, "^123^.9999^7^Flu A B^^^^^^^P^@^@^"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        QString args;
        execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Flu"));
            row.fill(form);
            // Builds the argument without saving, so a row needs no queued boxes and no server
            // reply.
            args = form.SaveArgs().text();
            form.cmdCancel->click();
        });
        EXPECT_EQ(args, row.expected);
    }
}

TEST_F(DiagnosisEntry, ANewMultiCodeDiagnosisStoresItsExtraCodesAndOneLeadingBackStoresTheFirst)
{
    server.icds.insert(QStringLiteral("401.9"), QStringLiteral("45^ASTHMA AGAIN")); // leads back to the main entry
    server.icds.insert(QStringLiteral("493.90"), QStringLiteral("46^ASTHMA UNSPECIFIED"));
    server.icds.insert(QStringLiteral("786.50"), QStringLiteral("99^CHEST PAIN"));
    execute([](frmAddPov &form) {
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        form.m_sICDcode = QStringLiteral("493.90/401.9/786.50");
        save(form);
    });
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV GETICD")), (QStringList{"401.9", "493.90", "786.50"}));
    // The extra codes go as S with the server's name for them as narrative, and their argument
    // ends after that piece.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")),
              (QStringList{"^123^`45^7^Asthma^^^^^^^P^@^@^", "^123^`46^7^ASTHMA UNSPECIFIED^^^^^^^S",
                           "^123^`99^7^CHEST PAIN^^^^^^^S"}));
    // However many codes are stored, the provider step runs once, after them.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 1);
}

// The two extra codes fail in different ways. The server cannot name "b", so it is reported and
// passed over; "c" is named but its store is refused, which halts the Save before the provider
// step.
TEST_F(DiagnosisEntry, AnExtraCodeTheServerCannotNameIsSkippedAndARefusedThirdStopsBeforeTheProvider)
{
    server.icds.insert(QStringLiteral("b"), QStringLiteral("-1^Code not found"));
    server.icds.insert(QStringLiteral("c"), QStringLiteral("63^THIRD"));
    int stores = 0;
    // The first store gets entry number 5001 and every later one is refused.
    visit.on(QStringLiteral("TAVVPOV SET"), [&](const zv::testkit::FakeCall &) {
        return zv::testkit::FakeReply::text(++stores == 1 ? QStringLiteral("5001") : QStringLiteral("-1^Duplicate diagnosis"));
    });
    prompts.answer(ui::IDOK, QStringLiteral("Code not found"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("Duplicate diagnosis"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("The diagnosis is stored, but not its code c or the change of the visit's primary provider. "
                                            "Press Save to send the rest; Cancel leaves it so."),
                   QStringLiteral("Extra Code Not Saved"));
    // Cancel then says what it leaves.
    prompts.answer(ui::IDOK, QStringLiteral("The diagnosis is stored, but not its code c or the change of the visit's primary provider."),
                   QStringLiteral("Diagnosis Saved in Part"));
    bool stayedOpen = false;
    QString stored;
    const bool saved = execute([&](frmAddPov &form) {
        form.txtNarrative->setPlainText(QStringLiteral("Triple"));
        form.setIcd(QStringLiteral("Triple"), QStringLiteral("61"));
        form.m_sICDcode = QStringLiteral("a/b/c");
        save(form);
        stayedOpen = form.isVisible();
        // The entry number from the reply to the main store is kept in the form, which therefore
        // knows that the diagnosis is on file.
        stored = form.m_sVpovIen;
        cancelIfOpen(form);
    });
    // False although entry 5001 exists, because the form was ended by Cancel with part of the work
    // undone.
    EXPECT_FALSE(saved);
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(stored, "5001");
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")).size(), 2); // no "`-1" entry for "b"
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 0);
}

// A new two-code diagnosis, each server step of Save failing in turn: what was stored stays
// and is sent no second time, what failed is named, and the next Save sends only the rest.
TEST_F(DiagnosisEntry, EachSaveStepFailingInTurnAndTheNextSaveSendsOnlyTheRest)
{
    // The second of the two codes set below. Undisturbed, the Save sends SET, GETICD, SET and
    // SETVPRV in that order.
    server.icds.insert(QStringLiteral("493.90"), QStringLiteral("46^ASTHMA UNSPECIFIED"));
    const QString set = QStringLiteral("TAVVPOV SET");
    const QString icd = QStringLiteral("TAVVPOV GETICD");
    const QString prv = QStringLiteral("TAVVPRV SETVPRV");
    // first is the chain up to and including the call that fails, and next is what remains. A
    // refused extra code is the exception: its name is asked for again, so next starts at GETICD
    // and not at the failed SET.
    const struct
    {
        const char *name;
        QString failing;
        int which; // the call of that name that fails, from 1
        zv::testkit::FakeReply reply;
        QStringList boxes; // "text|title"
        QStringList first; // the calls of the failed Save
        QStringList next;  // the calls of the next Save
    } cases[] = {
        {"the diagnosis fails", set, 1, zv::testkit::FakeReply::failure(QStringLiteral("link down")),
         {"TAVVPOV SET|System Error"}, {set}, {set, icd, set, prv}},
        {"the extra code's name fails", icd, 1, zv::testkit::FakeReply::failure(QStringLiteral("link down")),
         {"TAVVPOV GETICD|System Error", "but not its code 493.90 or the change of the visit's primary provider.|Extra Code Not Saved"}, {set, icd}, {icd, set, prv}},
        {"the extra code is refused", set, 2, zv::testkit::FakeReply::text(QStringLiteral("-1^Duplicate diagnosis")),
         {"Duplicate diagnosis|Error", "but not its code 493.90 or the change of the visit's primary provider.|Extra Code Not Saved"}, {set, icd, set}, {icd, set, prv}},
        {"the provider step fails", prv, 1, zv::testkit::FakeReply::failure(QStringLiteral("link down")),
         {"TAVVPRV SETVPRV|System Error", "but not the change of the visit's primary provider. Press Save to try again|Primary Provider Not Set"},
         {set, icd, set, prv}, {prv}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        visit.answerNth(c.failing, c.which, c.reply);
        // box is split at the bar into text and title, and the boxes are queued in the order they
        // come up.
        for (const QString &box : c.boxes)
            prompts.answer(ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        // Keeps only the three calls of the chain, so that others, such as TAVVPOV GETCODE when
        // the form opens, do not upset the comparison.
        const auto sent = [&] {
            QStringList out;
            for (const QString &name : visit.calledNames()) {
                if (name == set || name == icd || name == prv)
                    out << name;
            }
            return out;
        };
        QStringList first;
        bool lockedAfterStore = false;
        const bool saved = execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
            form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
            form.m_sICDcode = QStringLiteral("493.9/493.90");
            save(form);
            EXPECT_TRUE(form.isVisible());
            // Once the main diagnosis is stored a further edit could no longer reach it through
            // this Save, so the narrative is disabled.
            lockedAfterStore = !form.txtNarrative->isEnabled();
            // Must be read before the log is cleared for the second Save.
            first = sent();
            visit.clearLog();
            save(form);
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_TRUE(saved);
        EXPECT_EQ(first, c.first);
        // A first list longer than one call means the main store succeeded and the chain went on;
        // only the row where the diagnosis itself fails has a single call.
        EXPECT_EQ(lockedAfterStore, c.first.size() > 1) << "a stored diagnosis takes no more edits";
        EXPECT_EQ(sent(), c.next);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// Each server step of Save whose reply is lost: the visit read again decides. Found, Save goes
// on from there; not on file, the form keeps what is left for another Save; a diagnosis
// unclear keeps the form and what follows it, and the next Save reads it back first; an
// extra code unclear is not sent again and the list is to be read again. Over both Saves
// each diagnosis is filed once.
TEST_F(DiagnosisEntry, EachSaveStepWhoseReplyIsLostIsReadBackAndTheNextSaveSendsOnlyWhatDidNotGo)
{
    using zv::testkit::FakeCall;
    using zv::testkit::FakeReply;
    using zv::testkit::VisitFixture;
    server.icds.insert(QStringLiteral("493.90"), QStringLiteral("46^ASTHMA UNSPECIFIED"));
    const QString set = QStringLiteral("TAVVPOV SET");
    const QString icd = QStringLiteral("TAVVPOV GETICD");
    const QString prv = QStringLiteral("TAVVPRV SETVPRV");
    const QString lost = QStringLiteral("No Reply from the Server");
    // The nth call is carried out but its reply is lost, so reading back decides. For the provider
    // step the name the server then gives counts, which is why a row that "did not go" uses this
    // too.
    const auto ran = [](const QString &rpc, int nth) {
        return [rpc, nth](VisitFixture &v) { FailingStep::lostReply(rpc, nth).install(v); };
    };
    // The lost reply takes the place of the handler, so nothing is filed and the reading finds
    // nothing.
    const auto notRun = [](const QString &rpc, int nth) {
        return [rpc, nth](VisitFixture &v) { v.answerNth(rpc, nth, FakeReply::lost()); };
    };
    // As with ran, but the first reading afterwards fails too, so the form cannot know the
    // outcome. A later reading works again, which lets the second Save find the diagnosis.
    const auto unread = [](const QString &rpc, int nth, const QString &read) {
        return [rpc, nth, read](VisitFixture &v) {
            FailingStep::lostReply(rpc, nth).install(v);
            v.answerNth(read, 1, FakeReply::failure(QStringLiteral("down")));
        };
    };
    // next is empty when the first Save closed the form. The unread rows differ: an unclear
    // diagnosis holds back all that follows it, while an unclear extra code lets the provider step
    // go on and only sets readAgain.
    const struct
    {
        const char *name;
        std::function<void(VisitFixture &)> fail;
        QStringList told; // "text|title", in order
        QStringList first; // the calls of the first Save
        QStringList next;  // of the next Save; none when the first closed the form
        bool saved;
        bool readAgain;
        int filed; // diagnoses on the visit at the end
        // What the server names as primary provider when read back. With 9, the number sent in the
        // provider request, the step counts as done; with 15 it counts as not changed.
        const char *primary = "";
    } cases[] = {
        {"the diagnosis went", ran(set, 1), {"The server did not answer, but the diagnosis Asthma is on file.|" + lost},
         {set, icd, set, prv}, {}, true, false, 2},
        {"the diagnosis did not go", notRun(set, 1), {"the diagnosis Asthma is not on file: nothing was stored.|" + lost},
         {set}, {set, icd, set, prv}, true, false, 2},
        {"the diagnosis unread", unread(set, 1, QStringLiteral("TAVVPOV GET")),
         {"it cannot be told whether the diagnosis Asthma was stored.|" + lost,
          "The diagnosis Asthma is on file: what follows it goes now.|" + lost},
         {set}, {icd, set, prv}, true, true, 2},
        {"the extra code went", ran(set, 2), {"The server did not answer, but the code 493.90 is on file.|" + lost},
         {set, icd, set, prv}, {}, true, false, 2},
        {"the extra code did not go", notRun(set, 2),
         {"the code 493.90 is not on file: nothing was stored.|" + lost,
          "The diagnosis is stored, but not its code 493.90 or the change of the visit's primary provider.|Extra Code Not Saved"},
         {set, icd, set}, {icd, set, prv}, true, false, 2},
        {"the extra code unread", unread(set, 2, QStringLiteral("TAVVPOV GET")),
         {"it cannot be told whether the code 493.90 was stored.|" + lost}, {set, icd, set, prv}, {}, true, true, 2},
        {"the provider step went", ran(prv, 1), {}, {set, icd, set, prv}, {}, true, false, 2, "9^DEMO,USER"},
        {"the provider step did not go", ran(prv, 1),
         {"The server did not answer, and the visit's primary provider was not changed.|" + lost,
          "The diagnosis is stored, but not the change of the visit's primary provider. Press Save to try again|Primary Provider Not Set"},
         {set, icd, set, prv}, {prv}, true, false, 2, "15^DOCTOR,OTHER"},
        {"the provider step unread", unread(prv, 1, QStringLiteral("TAVVPRV PRIPRV")),
         {"it cannot be told whether the visit's provider was changed.|" + lost,
          "whether you were made the visit's primary provider cannot be told. Press Save to send it again|Primary Provider Not Set"},
         {set, icd, set, prv}, {prv}, true, false, 2},
    };
    // The server files each diagnosis it stores on the visit.
    const VisitFixture::Handler filing = [this](const FakeCall &call) {
        // The record is built from the very argument the form sent, so a reading finds what was
        // stored. The entry numbers run 5001, 5002 and so on, by the number of records already
        // there.
        const QString argument = VisitFixture::argumentText(call.params);
        const QString entry = QString::number(5001 + server.diagnoses.size());
        server.diagnoses << zv::testkit::DiagnosisAnswers::recordOfSave(argument, entry);
        return FakeReply::text(entry);
    };
    // Kept aside because the rows replace these handlers with failing ones.
    const QList<VisitFixture::Handler> answers{visit.handler(QStringLiteral("TAVVPOV GET")), visit.handler(prv),
                                                visit.handler(QStringLiteral("TAVVPRV PRIPRV"))};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // The usual handlers go back in before c.fail, which builds its failure on them; in the
        // other order they would undo the failure.
        visit.on(QStringLiteral("TAVVPOV GET"), answers[0]);
        visit.on(prv, answers[1]);
        visit.on(QStringLiteral("TAVVPRV PRIPRV"), answers[2]);
        visit.on(set, filing);
        server.diagnoses.clear();
        server.primaryProvider = QString::fromLatin1(c.primary);
        c.fail(visit);
        // Cleared after the set-up, so first holds the calls of the first Save alone.
        visit.clearLog();
        for (const QString &box : c.told)
            prompts.answer(ui::IDOK, box.section(u'|', 0, 0), box.section(u'|', 1, 1));
        // The readings, TAVVPOV GET and TAVVPRV PRIPRV, are left out; the table lists only what is
        // sent to be stored, with the code lookup.
        const auto sent = [&] {
            QStringList out;
            for (const QString &name : visit.calledNames()) {
                if (name == set || name == icd || name == prv)
                    out << name;
            }
            return out;
        };
        QStringList first;
        QStringList next;
        bool readAgain = false;
        const bool saved = execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
            form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
            form.m_sICDcode = QStringLiteral("493.9/493.90");
            save(form);
            first = sent();
            visit.clearLog();
            // Saves again only if the form is still open. If the first Save finished the work,
            // next stays empty as its row expects.
            if (form.isVisible()) {
                save(form);
                next = sent();
            }
            // Asked inside the script, while the form still exists.
            readAgain = form.readAgain();
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_EQ(saved, c.saved);
        EXPECT_EQ(first, c.first);
        EXPECT_EQ(next, c.next);
        EXPECT_EQ(readAgain, c.readAgain);
        // The main diagnosis and one extra code make 2. A store repeated without reading back
        // would make 3.
        EXPECT_EQ(server.diagnoses.size(), c.filed) << "each diagnosis is filed once";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// A partial Save names what is stored and what is not: a patient change behind the next door
// says it once (and the form closes), a Cancel says what it leaves, and neither sends the
// problem list entry for the diagnosis.
TEST_F(DiagnosisEntry, APartialSaveNamesWhatStandsOnceWhateverEndsTheForm)
{
    server.icds.insert(QStringLiteral("493.90"), QStringLiteral("46^ASTHMA UNSPECIFIED"));
    // Begins in lower case to fit after a semicolon. Where it opens a sentence, mid(5) drops "the
    // d" and "The d" is put in front, which gives "The diagnosis is stored" and the rest
    // unchanged.
    const QString stands = QStringLiteral("the diagnosis is stored, but not its code 493.90, the change of the visit's primary "
                                          "provider or its entry on the problem list");
    const struct
    {
        const char *name;
        bool change; // another patient before the second Save
        QStringList told;
    } rows[] = {
        {"Cancel", false, {QStringLiteral("The d") + stands.mid(5) + u'.'}},
        {"another patient, then Save", true,
         {QStringLiteral("The patient changed to OTHER,PATIENT while this form was open; ") + stands + u'.'}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        // Patient 7 again for each row, as the row with the patient change leaves 8 behind.
        host.patient()->setDFN(7);
        visit.clearLog();
        // The second store is the extra code, so the main diagnosis is on file when the Save
        // halts.
        visit.answerNth(QStringLiteral("TAVVPOV SET"), 2, zv::testkit::FakeReply::text(QStringLiteral("-1^Duplicate diagnosis")));
        prompts.answer(ui::IDOK, QStringLiteral("Duplicate diagnosis"), QStringLiteral("Error"));
        prompts.answer(ui::IDOK, QStringLiteral("The d") + stands.mid(5) + QStringLiteral(". Press Save to send the rest"),
                       QStringLiteral("Extra Code Not Saved"));
        for (const QString &told : row.told)
            prompts.answer(ui::IDOK, told);
        const bool saved = execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
            form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
            form.m_sIcdIen = QStringLiteral("45");
            form.m_sICDcode = QStringLiteral("493.9/493.90");
            // Adds the problem list entry to the work left over, so that the boxes must name it as
            // well.
            form.chkPL->setChecked(true);
            save(form);
            ASSERT_TRUE(form.isVisible());
            if (row.change) {
                // The change comes between the two Saves, so the second one must notice it and
                // send nothing for the new patient.
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
                save(form);
            } else {
                form.cmdCancel->click();
            }
        });
        EXPECT_FALSE(saved);
        // Both stores belong to the first Save: the main diagnosis and the refused extra code.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 2);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVPROB SET")), 0);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        prompts.clearShown();
    }
}

// The stored record decides what the form shows, not the arguments. Fields 14 and 15 are split at
// the tilde: FALL FROM LADDER~881 gives the cause text and its tag, and INDUSTRIAL PREMISES~E
// picks the entry "E - Industrial Premises".
TEST_F(DiagnosisEntry, EditingAnInjuryShowsTheFormWithTheStoredInjuryData)
{
    server.diagnoses = {zv::testkit::DiagnosisAnswers::record(
        {{1, "31"}, {5, "850.0"}, {6, "CONCUSSION"}, {7, "Head injury"}, {8, "PROBABLE"}, {9, "12/01/2026"}, {10, "2"},
         {11, "REVISIT"}, {12, "EMPLOYMENT RELATED"}, {13, "11/30/2026"}, {14, "FALL FROM LADDER~881"},
         {15, "INDUSTRIAL PREMISES~E"}, {16, "PRIMARY"}, {17, "850"}, {19, "123"}})};
    // autoAdd is true and prim false on purpose. The form is still shown, autoAdd comes back
    // false, and Primary is ticked because field 16 says PRIMARY.
    Call call{QStringLiteral("Head injury"), QStringLiteral("850.0 - Concussion"), QStringLiteral("31"), QStringLiteral("850"), true, false};
    bool shown = false;
    execute(call, [&](frmAddPov &form) {
        shown = true;
        EXPECT_EQ(form.windowTitle(), "Edit POV");
        EXPECT_TRUE(form.chkInjury->isChecked());
        EXPECT_TRUE(form.fraInjury->isEnabled());
        EXPECT_TRUE(form.chkPrimary->isChecked());
        EXPECT_EQ(form.pvDatInjury->value(), "11/30/2026");
        EXPECT_EQ(form.txtCause->text(), "FALL FROM LADDER");
        EXPECT_EQ(form.causeTag(), "881");
        EXPECT_EQ(form.cboPlace->currentText(), "E - Industrial Premises");
        EXPECT_EQ(form.cboCause->currentText(), "Employment Related");
        EXPECT_EQ(form.cboModifier->currentText(), "Probable");
        EXPECT_TRUE(form.optFirst[1]->isChecked());
        EXPECT_EQ(form.pvDat->value(), "12/01/2026");
        EXPECT_EQ(form.txtStage->text(), "2");
        EXPECT_TRUE(form.cmdClearCause->isVisible());
        form.cmdCancel->click();
    });
    EXPECT_TRUE(shown); // shown although it was to be added at once
    EXPECT_FALSE(call.autoAdd);
    // The visit and the entry number select the record to read; an edit does not ask for TAVVPOV
    // GETCODE as a new diagnosis does.
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVPOV GET")), "123^31");
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GETCODE")), 0);
}

// The chosen code E881.0 names a cause, not a diagnosis, so the form moves it to the injury part,
// ticks the Injury box and empties the diagnosis box. Injury data entered earlier must not be
// overwritten by the defaults that ticking the box brings.
TEST_F(DiagnosisEntry, AnInjuryCauseChosenAsTheDiagnosisKeepsTheInjuryDataEntered)
{
    server.lookups.insert(QStringLiteral("FALL"), {QStringLiteral("FALL^881^FALL FROM LADDER^E881.0")});
    struct Row
    {
        const char *name;
        bool injuryChecked; // before the lookup
        const char *date, *place;
        bool revisit;
    };
    const Row rows[] = {
        {"injury data entered", true, "12/01/2026", "C - Farm", true},
        {"no injury yet: the box's defaults", false, "12/15/2026", "", false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        prompts.onForm(QStringLiteral("frmLookupPov"), [](QDialog &dialog) {
            auto &lookup = static_cast<modShared::frmLookupPov &>(dialog);
            lookup.fgLookup->setRow(1);
            lookup.cmdSelect->click();
        });
        prompts.answer(ui::IDOK, QStringLiteral("The ICD code selected (E881.0) is an injury cause."),
                       QStringLiteral("Injury Cause Code Selected"));
        execute([&](frmAddPov &form) {
            // Only the first row enters data. In the second the box is still clear, so the lookup
            // ticks it and the defaults appear: 12/15/2026, no place, first visit.
            if (row.injuryChecked) {
                form.chkInjury->click();
                form.pvDatInjury->setValue(QStringLiteral("12/01/2026"));
                form.cboPlace->setCurrentIndex(form.cboPlace->findText(QStringLiteral("C - Farm")));
                form.optFirst[1]->click();
            }
            form.txtIcd->setText(QStringLiteral("fall"));
            form.cmdIcd->click();
            EXPECT_TRUE(form.chkInjury->isChecked());
            EXPECT_EQ(form.txtCause->text(), "Fall From Ladder");
            EXPECT_EQ(form.causeTag(), "881");
            EXPECT_EQ(form.pvDatInjury->value(), row.date);
            EXPECT_EQ(form.cboPlace->currentText(), row.place);
            EXPECT_EQ(form.optFirst[1]->isChecked(), row.revisit);
            EXPECT_EQ(form.optFirst[0]->isChecked(), !row.revisit);
            // Left empty so that the cause cannot be stored as the diagnosis as well.
            EXPECT_EQ(form.txtIcd->text(), "");
            form.cmdCancel->click();
        });
    }
}

TEST_F(DiagnosisEntry, AddToProblemListSendsTheDiagnosisAndShowsARefusal)
{
    // The refusal concerns the problem list alone. It is shown, but the diagnosis is already
    // stored, so the form closes and Execute returns true.
    server.problemReply = QStringLiteral("-1^Problem already on the list");
    prompts.answer(ui::IDOK, QStringLiteral("Problem already on the list"), QStringLiteral("Error"));
    const bool saved = execute([](frmAddPov &form) {
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        form.m_sIcdIen = QStringLiteral("45");
        form.pvDat->setValue(QStringLiteral("12/01/2026"));
        form.chkPL->setChecked(true);
        save(form);
    });
    EXPECT_TRUE(saved);
    // The entry number, the narrative and the onset date from the form go into the problem list
    // request.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVPROB SET")), QStringList{"45^Asthma^500^12/01/2026^^A^7^^"});
}

// The visit is checked before the form is shown and before TAVVPOV GETCODE is sent. The empty
// script queues nothing for the form, as none is expected.
TEST_F(DiagnosisEntry, NoActiveVisitOrNoPermissionShowsNoForm)
{
    host.encounter()->setPrepareResult(12, false);
    prompts.answer(ui::IDOK, QStringLiteral("Cannot add the POV because an active visit has not been selected."),
                   QStringLiteral("Active Visit Not Selected"));
    EXPECT_FALSE(execute({}));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV GETCODE")), 0);
}

// The box and the scroll bar hold one value between them. Typing 7 moves the bar to 7, and setting
// the bar to 0 empties the box, so no stage is shown as blank and not as 0.
TEST_F(DiagnosisEntry, TheStageTakesOneDigitAndTheScrollBarFollows)
{
    execute([](frmAddPov &form) {
        form.txtStage->setFocus();
        QTest::keyClick(form.txtStage, Qt::Key_7);
        EXPECT_EQ(form.txtStage->text(), "7");
        EXPECT_EQ(form.scStage->value(), 7);
        QTest::keyClick(form.txtStage, Qt::Key_A);
        // Neither the letter nor Backspace changes the digit, so 7 is still there.
        QTest::keyClick(form.txtStage, Qt::Key_Backspace);
        EXPECT_EQ(form.txtStage->text(), "7");
        form.scStage->setValue(0);
        EXPECT_EQ(form.txtStage->text(), "");
        // A typed caret is refused at the key, since it separates the pieces of the save argument.
        // A pasted one gets past the key and becomes a blank in SaveArgs.
        QTest::keyClick(form.txtNarrative, Qt::Key_AsciiCircum);
        EXPECT_EQ(form.txtNarrative->toPlainText(), "");
        form.cmdCancel->click();
    });
}

TEST_F(DiagnosisEntry, AnOnsetOrInjuryDateBeforeBirthBecomesTheBirthDate)
{
    // One box for the onset date and one for the injury date. The birth date itself is set last
    // and raises none, as the limit is included.
    prompts.answer(ui::IDOK, QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
    prompts.answer(ui::IDOK, QStringLiteral("The date cannot be before the patient's birth date."), QStringLiteral("Invalid Before DOB"));
    execute([](frmAddPov &form) {
        form.pvDat->setValue(QStringLiteral("01/01/1950"));
        // The date is replaced as soon as it is set, without waiting for a Save.
        EXPECT_EQ(form.pvDat->value(), "03/04/1960");
        form.chkInjury->click();
        form.pvDatInjury->setValue(QStringLiteral("02/02/1955"));
        EXPECT_EQ(form.pvDatInjury->value(), "03/04/1960");
        form.pvDat->setValue(QStringLiteral("03/04/1960")); // the birth date itself stands
        EXPECT_EQ(form.pvDat->value(), "03/04/1960");
        form.cmdCancel->click();
    });
}

// A real mouse click takes the focus from the ICD box, and with typed text in it the lookup runs
// before the Save. A chosen row lets the Save go on with entry 77; a cancelled lookup stops it and
// puts the focus back in the ICD box.
TEST_F(DiagnosisEntry, SaveClickedWithTheMouseLooksUpTheTypedDiagnosisFirst)
{
    server.lookups.insert(QStringLiteral("DIABETES"), {QStringLiteral("DM^77^DIABETES MELLITUS^250.00")});
    struct Row
    {
        const char *name;
        const char *button; // of the lookup form
        QStringList saves;
    };
    // The chosen row expects "Diabetes Mellitus" as narrative although "Diabetes" was typed,
    // because the lookup's name replaces it.
    const Row rows[] = {
        {"chosen", "cmdSelect", {"^123^`77^7^Diabetes Mellitus^^^^^^^P^@^@^"}},
        {"cancelled", "cmdCancel", {}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) {
            auto &lookup = static_cast<modShared::frmLookupPov &>(dialog);
            lookup.fgLookup->setRow(1);
            // The button is found by its object name, so the table can choose between Select and
            // Cancel.
            lookup.findChild<QPushButton *>(QString::fromLatin1(row.button))->click();
        });
        bool stayedOpen = false;
        QWidget *focus = nullptr;
        const bool saved = execute([&](frmAddPov &form) {
            form.txtNarrative->setPlainText(QStringLiteral("Diabetes"));
            zv::testkit::typeInto(form.txtIcd, QStringLiteral("diabetes"));
            zv::testkit::clickWithMouse(form.cmdOK);
            stayedOpen = form.isVisible();
            // Taken before cancelIfOpen, while the form still has the focus that the refused Save
            // left.
            focus = form.focusWidget();
            if (stayedOpen)
                EXPECT_EQ(focus, form.txtIcd);
            cancelIfOpen(form);
        });
        EXPECT_EQ(saved, !row.saves.isEmpty());
        EXPECT_EQ(stayedOpen, row.saves.isEmpty());
        // The typed text never goes to the server as a code.
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPOV SET")), row.saves);
        // Either of the two lookup calls may serve the typed text, but only one lookup may run. A
        // second would mean that the leaving of the box and the Save had each started one.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVICDLK ICDLKUP")) + visit.countOf(QStringLiteral("TAVUTL ICDLEX")), 1);
    }
}

TEST_F(DiagnosisEntry, EscapeCancelsAndTabLeavesWhereverTheFocusIs)
{
    // The text boxes are the ones that could keep these keys for themselves; a plain text edit,
    // for one, inserts a tab character by default.
    for (const char *box : {"txtNarrative", "txtIcd", "txtStage"}) {
        SCOPED_TRACE(box);
        visit.clearLog();
        bool closed = false;
        const bool saved = execute([&](frmAddPov &form) {
            // A widget gets the keyboard focus only in the active window, and without it the
            // hasFocus check below would prove nothing.
            QApplication::setActiveWindow(&form);
            form.txtNarrative->setPlainText(QStringLiteral("Cough"));
            auto *focus = form.findChild<QWidget *>(QString::fromLatin1(box));
            ASSERT_NE(focus, nullptr);
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Tab);
            EXPECT_FALSE(focus->hasFocus());
            // Tab has moved the focus on, so it is put back for Escape to be tried from the same
            // box.
            focus->setFocus();
            QTest::keyClick(focus, Qt::Key_Escape);
            closed = !form.isVisible();
            cancelIfOpen(form);
        });
        EXPECT_TRUE(closed);
        EXPECT_FALSE(saved);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), 0);
    }
}

// A new diagnosis whose reply was lost and found on file, another patient committed behind
// its box: the closing words name what the visit holds for the patient the form was opened
// for and what was not stored; the provider step is not sent.
TEST_F(DiagnosisEntry, APatientChangeBehindALostStoresBoxIsToldWhatStandsForTheFirstPatient)
{
    // The closing words name both patients, so the first needs a name before the change.
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    // The store has to land in server.diagnoses, or the reading after the lost reply would not
    // find it.
    server.fileSaves();
    session().loseReplies(QStringLiteral("TAVVPOV SET"));
    // during runs while the box is up, so the patient changes after the diagnosis was found on
    // file and before the provider step.
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the diagnosis Asthma is on file."),
                   QStringLiteral("No Reply from the Server"))
        .during([this] { host.changePatient(8, QStringLiteral("SECOND,PATIENT")); });
    prompts.answer(ui::IDOK,
                   QStringLiteral("The diagnosis Asthma is on file. Not stored: the change of the visit's primary provider. This is "
                                  "for FIRST,PATIENT; the patient is now SECOND,PATIENT."),
                   QStringLiteral("Patient Changed"));
    const bool saved = execute([&](frmAddPov &form) {
        form.txtNarrative->setPlainText(QStringLiteral("Asthma"));
        form.setIcd(QStringLiteral("Asthma"), QStringLiteral("45"));
        save(form);
        cancelIfOpen(form);
    });
    // False although one diagnosis is on file, since the provider step was left out; it must not
    // be sent once the patient has changed.
    EXPECT_FALSE(saved);
    EXPECT_EQ(server.diagnoses.size(), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRV SETVPRV")), 0);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}

// What a screen reader says at each Tab stop: the Stage one spin button with its value (its
// arrows no stop), stepped by Up and Down; the lookup named for what it opens; the date box one
// stop with its date.
TEST_F(DiagnosisEntry, EachTabStopIsReadByItsNameRoleAndValue)
{
    execute([](frmAddPov &form) {
        // Both values are set first so that the spoken text has something to carry: 3 for the spin
        // button and the date for the date box.
        form.scStage->setValue(3);
        form.pvDat->control()->SetValue(QStringLiteral("01/05/2024"));
        QStringList spoken;
        for (const zv::testkit::SpokenStop &stop : zv::testkit::readTabStops(form))
            spoken << stop.spoken();
        // The list is also the Tab order, so moving a control or adding a stop changes it. Stage
        // appears once because its scroll bar is not a stop of its own.
        EXPECT_EQ(spoken, (QStringList{"ICD, editable text", "Look up ICD, push button", "Narrative, editable text",
                                       "Date of Onset, editable text, 01/05/2024", "Stage, spin button, 3",
                                       "Modifier, combo box", "POV is Injury Related, check box, not checked",
                                       "Save, push button", "Cancel, push button", "Primary Diagnosis, check box, checked",
                                       "Add to Problem List, check box, not checked", "Education..., push button"}));
        // The keys go to the text box but step the shared value: from 3 Up gives 4, and two Downs
        // give 2, which is read from the scroll bar.
        QTest::keyClick(form.txtStage, Qt::Key_Up);
        EXPECT_EQ(form.txtStage->text(), QStringLiteral("4"));
        QTest::keyClick(form.txtStage, Qt::Key_Down);
        QTest::keyClick(form.txtStage, Qt::Key_Down);
        EXPECT_EQ(form.scStage->value(), 2);
        EXPECT_EQ(zv::testkit::findAccessibilityProblems(&form).problems, QStringList());
        form.cmdCancel->click();
    });
}
