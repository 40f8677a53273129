/*
 * Clicks OK on the procedure form and checks which calls reach the server, with which arguments,
 * and how the form is left. The first part answers with set replies: input checks, the arguments
 * of the three code sets, refusals, and vaccine codes handed to the vaccination form. The second
 * part, on ProcedureServer, keeps the entries it is sent, so that a save whose reply is lost can
 * be read back and a double entry would be counted. Rows of one test share a visit, so the state
 * that one row changes is put back for the next.
 */
#include "ProcedureFixture.h"

#include "../../FailingStep.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/vaccination/frmVaccination.h"
#include "platform/grid/Grid.h"
#include "testkit/host/LentSignOn.h"
#include "testkit/host/ServiceAnswers.h"

#include <string>
#include <utility>

namespace ui = zv::ui;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// The visit's services live in one list, and "TAVVCPT GET" answers with that list as it stands at
// the moment of the call. A test changes the visit by assigning the list, without installing a
// handler again, and an immunization can add a service between two reads of one save.
class ProcedureSave : public ProcedureFixture
{
protected:
    void SetUp() override
    {
        // The base installs an empty answer for "TAVVCPT GET", so the handler below has to come
        // after it or the list would not be read.
        ProcedureFixture::SetUp();
        visit.on(QStringLiteral("TAVVCPT GET"), [this](const FakeCall &) { return FakeReply::list(services); });
    }

    // A service of the visit as "TAVVCPT GET" lists it.
    static QString service(const char *entry, const char *cpt)
    {
        // Pieces 4 and 13 are the code as shown and its IEN; these tests use the same text for
        // both.
        return zv::testkit::ServiceAnswers::record(
            {{4, QString::fromLatin1(cpt)}, {11, QString::fromLatin1(entry)}, {12, "123"}, {13, QString::fromLatin1(cpt)}});
    }
    // The immunization's save files the vaccine's code on the visit under entry, as the
    // server does with a vaccination given there.
    void fileWithImmunization(const char *entry, const char *cpt)
    {
        // The handler found here still runs and its reply is passed on; the service is added only
        // when that reply is neither a failure nor a text beginning with a hyphen. A further call
        // wraps the handler once more, so a test that loops and records immunizations this way
        // puts a plain handler back first.
        const auto recorded = visit.handler(QStringLiteral("TAVVIMM SET"));
        visit.on(QStringLiteral("TAVVIMM SET"), [this, recorded, filed = service(entry, cpt)](const FakeCall &call) {
            const FakeReply reply = recorded(call);
            if (!reply.isFailure() && !reply.asText().startsWith(QLatin1Char('-')))
                services << filed;
            return reply;
        });
    }
    // The vaccination form saved with OK, and again while a failed save keeps it open.
    void saveVaccination()
    {
        prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) {
            auto &vaccination = static_cast<zvVaccination::frmVaccination &>(dialog);
            vaccination.cmdAdd->click();
            // A save that went through has closed the form, so the second click happens only after
            // a failure and sends the immunization again.
            if (vaccination.isVisible())
                vaccination.cmdAdd->click();
        });
    }
    // A new vaccine service of the form, the first diagnosis ticked.
    static void fillVaccine(Form &form)
    {
        // The narrative Knee tap from fillNew stays and only the code is replaced. The diagnosis
        // ticked below is ASTHMA with number 493, so the arguments expected for this service hold
        // both.
        fillNew(form, Form::CptCode);
        form.setCpt(QStringLiteral("Ppsv23 Vacc 2 Yrs+ Subq/Im"), QStringLiteral("90732"));
        form.m_sCPTcode = QStringLiteral("90732");
        form.lstDx->item(0)->setCheckState(Qt::Checked);
    }

    QStringList services;
    // ProcedureServer goes through the same names to install the handlers that keep what was sent.
    // The immunization and refusal calls are not among them, so stores() counts services alone.
    const QStringList setNames{QStringLiteral("TAVVCPT SET"), QStringLiteral("TAVVPRC SET"), QStringLiteral("TAVVTC SET")};

    int stores() const
    {
        int count = 0;
        for (const QString &name : setNames)
            count += visit.countOf(name);
        return count;
    }
    // A new entry of the code set with a chosen code and a narrative, ready to save.
    static void fillNew(Form &form, int codeSet)
    {
        form.opt[codeSet]->click();
        // A transaction code has a box of its own and needs no narrative, hence the early return.
        // The CPT and ICD procedure sets share one box, and here only the tag differs between
        // them: 20610 or 1234.
        if (codeSet == Form::TransactionCode) {
            form.setTran(QStringLiteral("Office Visit Charge"), QStringLiteral("77"));
            return;
        }
        form.setCpt(QStringLiteral("Arthrocentesis"), codeSet == Form::CptCode ? QStringLiteral("20610") : QStringLiteral("1234"));
        form.txtNarrative->setPlainText(QStringLiteral("Knee tap"));
    }
};

} // namespace

TEST_F(ProcedureSave, AnEntryMissingOrMisspeltStopsTheSaveWithTheFormOpen)
{
    struct Row
    {
        const char *name;
        int codeSet;
        std::function<void(Form &)> fill;
        QList<std::pair<int, const char *>> answers; // answer, then the title of each box
        // What m_bOK holds after the refusal. A missing entry writes false, while a refused
        // narrative leaves the value it had.
        bool okAfter;
    };
    const QString tooLong(81, QLatin1Char('k'));
    // 81 characters are one over the limit. In the row that answers Yes the text is a hyphen and
    // 81 letters: cutting it to 80 keeps the hyphen in front, so the check of the first character
    // still stops the save with a second box.
    const Row rows[] = {
        {"ICD procedure without narrative or procedure", 1, [](Form &) {}, {{ui::IDOK, "Missing Narrative"}}, false},
        {"CPT without narrative or procedure", 0, [](Form &) {}, {{ui::IDOK, "Missing Narrative"}}, false},
        {"transaction code not chosen", 2, [](Form &) {}, {{ui::IDOK, "Missing Transaction Code"}}, false},
        {"transaction code typed, not chosen", 2, [](Form &f) { f.txtTran->setText(QStringLiteral("OV1")); },
         {{ui::IDOK, "Missing Transaction Code"}}, false},
        {"narrative too long, No", 0, [&](Form &f) { f.txtNarrative->setPlainText(tooLong); },
         {{ui::IDNO, "Narrative Too Long"}}, true},
        {"ICD narrative too long, No", 1, [&](Form &f) { f.txtNarrative->setPlainText(tooLong); },
         {{ui::IDNO, "Narrative Too Long"}}, true},
        {"too long, Yes, then a bad first character", 0, [&](Form &f) { f.txtNarrative->setPlainText(QLatin1Char('-') + tooLong); },
         {{ui::IDYES, "Narrative Too Long"}, {ui::IDOK, "Erroneous Data"}}, true},
        {"blank first", 0, [](Form &f) { f.txtNarrative->setPlainText(QStringLiteral(" Knee")); }, {{ui::IDOK, "Erroneous Data"}}, true},
        {"hyphen first", 1, [](Form &f) { f.txtNarrative->setPlainText(QStringLiteral("-Knee")); }, {{ui::IDOK, "Erroneous Data"}}, true},
        {"accented letter first", 0, [](Form &f) { f.txtNarrative->setPlainText(QStringLiteral("\u00c9paule")); },
         {{ui::IDOK, "Erroneous Data"}}, true},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prompts.clearShown();
        for (const auto &[answer, title] : r.answers)
            prompts.answer(answer, QString(), QString::fromLatin1(title));
        add([&](Form &form) {
            form.opt[r.codeSet]->click();
            r.fill(form);
            form.m_bOK = true; // as after an earlier save: the refusals that say false say so
            form.cmdOK->click();
            EXPECT_TRUE(form.isVisible());
            EXPECT_EQ(form.m_bOK, r.okAfter);
        });
        QStringList expected;
        for (const auto &[answer, title] : r.answers)
            expected << QString::fromLatin1(title);
        EXPECT_EQ(boxTitles(), expected);
        // Only the CPT set's missing narrative is a warning; the narrative question asks.
        unsigned icon = ui::MB_ICONERROR;
        // Only the narrative question is answered Yes or No, so the first answer tells it from a
        // plain message. okAfter then parts a missing narrative (false) from a bad first character
        // (true).
        if (r.answers.first().first != ui::IDOK)
            icon = ui::MB_ICONQUESTION;
        else if (r.codeSet == Form::CptCode && !r.okAfter)
            icon = ui::MB_ICONWARNING;
        EXPECT_EQ(boxes().first().flags & ui::MB_ICONMASK, icon);
    }
    // The log was not cleared between the rows, so this holds for all of them together.
    EXPECT_EQ(stores(), 0);
}

TEST_F(ProcedureSave, ANarrativeOf80IsSavedAsItIsAnd81AsksAndYesSavesTheFirst80)
{
    // One answer is queued for two saves, and it is meant for the 81: at 80 no box may appear.
    prompts.answer(ui::IDYES, QString(), QStringLiteral("Narrative Too Long"));
    for (const int length : {80, 81}) {
        SCOPED_TRACE(length);
        add([&](Form &form) {
            fillNew(form, Form::CptCode);
            form.txtNarrative->setPlainText(QString(length, QLatin1Char('k')));
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
    }
    const QStringList sent = visit.argumentsOf(QStringLiteral("TAVVCPT SET"));
    ASSERT_EQ(sent.size(), 2);
    // Index 10 is the narrative, the eleventh piece of the argument. Both saves send 80 letters,
    // so the 81st was cut off after the Yes.
    EXPECT_EQ(sent[0].section(QLatin1Char('^'), 10, 10), QString(80, QLatin1Char('k')));
    EXPECT_EQ(sent[1].section(QLatin1Char('^'), 10, 10), QString(80, QLatin1Char('k')));
}

TEST_F(ProcedureSave, ANarrativeBeginningWithADigitOrALetterPasses)
{
    for (const char *narrative : {"9 views", "knee", "Knee", "Zoster"}) {
        SCOPED_TRACE(narrative);
        add([&](Form &form) {
            fillNew(form, Form::IcdProcedureCode);
            form.txtNarrative->setPlainText(QString::fromLatin1(narrative));
            form.cmdOK->click();
        });
    }
    // Four narratives, four stores: a digit, a small letter and two capitals, Z among them.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPRC SET")), 4);
}

TEST_F(ProcedureSave, TheCptArgumentCarriesEachEntryAsTheServerReadsIt)
{
    struct Row
    {
        const char *name;
        std::function<void(Form &)> fill;
        const char *expected;
    };
    // The pieces in order: visit, CPT code, patient, one left empty, quantity, diagnosis, first
    // modifier, user, principal flag, entry number, narrative, second modifier. A new entry has no
    // number yet, so 123^20610^7^^1^^^9^Y^^Knee tap^ is visit 123, patient 7, quantity 1, user 9
    // and principal, with no diagnosis or modifier.
    const Row rows[] = {
        {"chosen code", [](Form &) {}, "123^20610^7^^1^^^9^Y^^Knee tap^"},
        {"only the 2nd modifier: sent first", [](Form &f) { f.setMod(1, "Left Side", "LT"); }, "123^20610^7^^1^^LT^9^Y^^Knee tap^"},
        {"both modifiers",
         [](Form &f) {
             // With both chosen, 50 goes to the seventh piece and LT to the twelfth. Left Side
             // alone, in the row above, moves up to the seventh, so the argument does not carry a
             // second modifier without a first.
             f.setMod(0, "Bilateral", "50");
             f.setMod(1, "Left Side", "LT");
         },
         "123^20610^7^^1^^50^9^Y^^Knee tap^LT"},
        {"only the 1st modifier", [](Form &f) { f.setMod(0, "Bilateral", "50"); }, "123^20610^7^^1^^50^9^Y^^Knee tap^"},
        {"typed modifier without a choice", [](Form &f) { f.txtMod[0]->setText("Bilateral"); }, "123^20610^7^^1^^^9^Y^^Knee tap^"},
        {"two diagnoses checked: the upper",
         [](Form &f) {
             // The lower one is ticked first, yet 493 of the upper one is sent: the list is read
             // by position, not by which tick came first.
             f.lstDx->item(1)->setCheckState(Qt::Checked);
             f.lstDx->item(0)->setCheckState(Qt::Checked);
         },
         "123^20610^7^^1^493^^9^Y^^Knee tap^"},
        {"not principal, quantity 12",
         [](Form &f) {
             f.chkPrimary->setChecked(false);
             f.txNumQty->setText("12");
         },
         "123^20610^7^^12^^^9^N^^Knee tap^"},
        {"procedure without narrative", [](Form &f) { f.txtNarrative->clear(); }, "123^20610^7^^1^^^9^Y^^^"},
        {"narrative without procedure", [](Form &f) { f.setCpt("", ""); }, "123^^7^^1^^^9^Y^^Knee tap^"},
        {"ICD boxes are not read",
         [](Form &f) {
             // Provider 55 and the infection flag belong to the ICD procedure set; the CPT
             // argument sends user 9 and says nothing of either.
             f.setPrv("NURSE,TWO", "55");
             f.chkInfection->setChecked(true);
         },
         "123^20610^7^^1^^^9^Y^^Knee tap^"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        add([&](Form &form) {
            fillNew(form, Form::CptCode);
            r.fill(form);
            form.cmdOK->click();
            EXPECT_TRUE(form.m_bOK);
        });
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")), QStringList{QString::fromLatin1(r.expected)});
    }
}

TEST_F(ProcedureSave, AChangedEntryIsSavedUnderItsNumberInEachCodeSet)
{
    struct Row
    {
        const char *name;
        KepTavVCPT::VCptRecord entry;
        const char *rpc;
        const char *expected;
    };
    // The entry number from column 11 fills the tenth piece of the CPT argument but the first
    // piece of the other two. Column 4 is empty in the first and third rows, so they send N for
    // the principal flag.
    const Row rows[] = {
        {"CPT procedure", row({{1, "Knee tap"}, {2, "2"}, {8, "Arthrocentesis"}, {11, "4410"}, {13, "20610"}, {14, "50"}}),
         "TAVVCPT SET", "123^20610^7^^2^^50^9^N^4410^Knee tap^"},
        // A vaccine code opened for a change is no hand-over.
        {"vaccine CPT procedure", row({{2, "1"}, {4, "Y"}, {8, "MMR"}, {11, "4413"}, {13, "90707"}}), "TAVVCPT SET",
         "123^90707^7^^1^^^9^Y^4413^^"},
        {"ICD procedure", row({{1, "Lap appendectomy"}, {8, "47.01"}, {11, "4411"}, {17, "1234"}}), "TAVVPRC SET",
         "4411^1234^123^7^^^N^Lap appendectomy^N^^^0"},
        {"transaction code", row({{4, "Y"}, {8, "Office Visit Charge"}, {11, "4412"}, {16, "77"}}), "TAVVTC SET",
         "4412^77^123^7"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        edit(r.entry, [](Form &form) { form.cmdOK->click(); });
        EXPECT_EQ(visit.argumentsOf(QString::fromLatin1(r.rpc)), QStringList{QString::fromLatin1(r.expected)});
        // One store in all: the entry went to its own code set's call and to no other.
        EXPECT_EQ(stores(), 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT IMMCK")), 0);
    }
}

TEST_F(ProcedureSave, TheIcdProcedureAndTransactionArgumentsReadOnlyTheirOwnBoxes)
{
    prompts.onForm(QStringLiteral("frmLookup"), chooseFirst);
    server.providers = {QStringLiteral("66^^DOCTOR,GAS")};
    add([](Form &form) {
        fillNew(form, Form::IcdProcedureCode);
        // Modifier and quantity belong to the CPT set. They are filled in so that their absence
        // from the argument means something.
        form.setMod(0, QStringLiteral("Bilateral"), QStringLiteral("50"));
        form.txNumQty->setText(QStringLiteral("5"));
        form.lstDx->item(1)->setCheckState(Qt::Checked);
        form.chkPrimary->setChecked(false);
        form.chkInfection->setChecked(true);
        form.setPrv(QStringLiteral("NURSE,TWO"), QStringLiteral("55"));
        // The typed text only starts the search; the row chosen in the lookup gives 66, the
        // eleventh piece of the argument.
        form.txtAnesth->setText(QStringLiteral("gas"));
        form.cmdAnesth->click();
        form.txNumAnesthTime->setText(QStringLiteral("45"));
        form.cmdOK->click();
        EXPECT_TRUE(form.m_bOK);
        EXPECT_EQ(form.m_sVprocedureIen, "5001");
        EXPECT_EQ(form.m_sCPTien, "1234");
    });
    add([](Form &form) {
        fillNew(form, Form::TransactionCode);
        form.txtNarrative->setPlainText(QStringLiteral("not read"));
        form.cmdOK->click();
        EXPECT_TRUE(form.m_bOK);
        // A transaction code save leaves the entry number as it found it: empty here, 4412 in the
        // edit of such an entry.
        EXPECT_EQ(form.m_sVprocedureIen, "");
    });
    // The ICD procedure's pieces: entry number, procedure, visit, patient, one left empty,
    // diagnosis, principal flag, narrative, infection flag, provider, anesthesia provider and
    // anesthesia time. Neither modifier 50 nor quantity 5 turns up among them. The transaction
    // argument stops after the patient.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVPRC SET")), QStringList{"^1234^123^7^^250^N^Knee tap^Y^55^66^45"});
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVTC SET")), QStringList{"^77^123^7"});
}

TEST_F(ProcedureSave, NewCodesJustInsideTheVaccineRangeAreCheckedAndAVaccineGoesToTheVaccinationForm)
{
    // The range runs from 90581 to 90749, both included. The codes just outside it are known to
    // the server as vaccines too, so 90580 and 90750 go unchecked because of the range and not for
    // want of a vaccine.
    server.vaccines.insert(QStringLiteral("90581"), QStringLiteral("12^ANTHRAX"));
    server.vaccines.insert(QStringLiteral("90749"), QStringLiteral("13^IMMUNE GLOBULIN"));
    server.vaccines.insert(QStringLiteral("90580"), QStringLiteral("14^NEVER ASKED"));
    server.vaccines.insert(QStringLiteral("90750"), QStringLiteral("15^NEVER ASKED"));
    struct Row
    {
        const char *cpt;
        bool checked;
    };
    const Row rows[] = {{"90580", false}, {"90581", true}, {"90749", true}, {"90750", false}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.cpt);
        visit.clearLog();
        QString handedOver;
        if (r.checked) {
            prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &dialog) {
                auto &vaccination = static_cast<zvVaccination::frmVaccination &>(dialog);
                EXPECT_EQ(vaccination.formVariant(), zvVaccination::frmVaccination::FormVariant::Older);
                // Number and name have to match the reply of the vaccine check, which for 90581 is
                // 12^ANTHRAX.
                handedOver = vaccination.m_sImmIEN + QLatin1Char('^') + vaccination.m_sImmName;
                vaccination.cmdAdd->click();
            });
        }
        bool ok = false, hidden = false;
        add([&](Form &form) {
            fillNew(form, Form::CptCode);
            form.setCpt(QStringLiteral("Code"), QString::fromLatin1(r.cpt));
            form.cmdOK->click();
            ok = form.m_bOK;
            hidden = !form.isVisible();
        });
        EXPECT_TRUE(ok);
        EXPECT_TRUE(hidden);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT IMMCK")), r.checked ? 1 : 0);
        // A server that files no service with the immunization gets the form's as a new one.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), r.checked ? 1 : 0);
        if (r.checked) {
            EXPECT_EQ(handedOver, server.vaccines.value(QString::fromLatin1(r.cpt)));
        }
    }
}

TEST_F(ProcedureSave, ACodeInTheRangeThatIsNoActiveVaccineAsksAndYesStoresItAsAProcedure)
{
    struct Row
    {
        const char *name;
        int answer;
        int stored;
    };
    // 90600 lies in the range, but the server was given no vaccine for it, which brings up the
    // question. No closes the form without storing, and m_bOK still has the false it opened with.
    const Row rows[] = {{"yes", ui::IDYES, 1}, {"no", ui::IDNO, 0}};
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.answer(r.answer, QStringLiteral("This is not an active vaccine"), QStringLiteral("Not Active Vaccine"));
        bool ok = false, hidden = false;
        add([&](Form &form) {
            fillNew(form, Form::CptCode);
            form.setCpt(QStringLiteral("Code"), QStringLiteral("90600"));
            form.cmdOK->click();
            ok = form.m_bOK;
            hidden = !form.isVisible();
        });
        EXPECT_EQ(ok, r.stored == 1); // No leaves it as it was
        EXPECT_TRUE(hidden);
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT IMMCK")), QStringList{"90600"});
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), r.stored);
    }
}

TEST_F(ProcedureSave, AFailedOrRefusedSaveKeepsTheFormOpenWithItsEntries)
{
    struct Row
    {
        const char *name;
        int codeSet;
        const char *rpc;
        bool failed; // no reply at all, or an error reply
        QStringList titles;
    };
    // Without a reply a System Error box comes first and the form's own box second, so two titles
    // are expected. An error reply is told by the form alone and gives one.
    const Row rows[] = {
        {"CPT, no reply", 0, "TAVVCPT SET", true, {"System Error", "Failed to Save Procedure"}},
        {"ICD procedure, no reply", 1, "TAVVPRC SET", true, {"System Error", "Failed to Save Procedure"}},
        {"transaction code, no reply", 2, "TAVVTC SET", true, {"System Error", "Failed to Save Transaction Code"}},
        {"CPT, error reply", 0, "TAVVCPT SET", false, {"Failed to Save Procedure"}},
        {"ICD procedure, error reply", 1, "TAVVPRC SET", false, {"Failed to Save Procedure"}},
        {"transaction code, error reply", 2, "TAVVTC SET", false, {"Failed to Save Transaction Code"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.clearShown();
        const QString rpc = QString::fromLatin1(r.rpc);
        if (r.failed)
            visit.onFailure(rpc, QStringLiteral("connection lost"));
        else
            visit.onText(rpc, QStringLiteral("-1^The visit is locked"));
        for (const QString &title : r.titles)
            prompts.answer(ui::IDOK, QString(), title);
        add([&](Form &form) {
            fillNew(form, r.codeSet);
            // Set to true, so that the false after the click must have been written by the failed
            // save.
            form.m_bOK = true;
            form.cmdOK->click();
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(form.m_bOK);
            EXPECT_EQ(form.m_sVprocedureIen, "");
            if (r.codeSet == Form::TransactionCode) {
                EXPECT_EQ(form.tranTag(), "77");
            } else {
                EXPECT_EQ(form.txtNarrative->toPlainText(), "Knee tap");
                EXPECT_FALSE(form.cptTag().isEmpty());
            }
        });
        EXPECT_EQ(boxTitles(), r.titles);
        const QStringList texts = prompts.messages();
        if (r.failed) {
            EXPECT_TRUE(texts.last().contains(QLatin1String("nothing was saved"))) << texts.last().toStdString();
            // The session's own message, not a guess that the server was silent.
            EXPECT_TRUE(texts.last().contains(QLatin1String("(connection lost)"))) << texts.last().toStdString();
            EXPECT_FALSE(texts.last().contains(QLatin1String("did not answer"))) << texts.last().toStdString();
        } else {
            // What follows the caret in -1^The visit is locked is shown as it came.
            EXPECT_EQ(texts.last(), "The visit is locked");
        }
        EXPECT_EQ(visit.countOf(rpc), 1);
        // Takes the failing reply away again; from here the call answers with the next entry
        // number.
        visit.on(rpc, [this](const FakeCall &) { return FakeReply::text(QString::number(visit.nextEntry++)); });
    }
}

TEST_F(ProcedureSave, AVaccineCheckWithoutAnAnswerStoresNothingAndKeepsTheFormOpen)
{
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        QStringList titles;
    };
    const Row rows[] = {
        {"no reply", [this] { visit.onFailure(QStringLiteral("TAVVCPT IMMCK"), QStringLiteral("connection lost")); },
         {"System Error", "Vaccine Check Failed"}},
        {"error reply", [this] { visit.onText(QStringLiteral("TAVVCPT IMMCK"), QStringLiteral("-1^Lookup failed")); },
         {"Vaccine Check Failed"}},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        prompts.clearShown();
        r.setUp();
        for (const QString &title : r.titles)
            prompts.answer(ui::IDOK, QString(), title);
        add([](Form &form) {
            fillNew(form, Form::CptCode);
            // 90581 is the first code of the vaccine range, so the save asks the server about it
            // before storing. Without an answer a vaccine cannot be told from a procedure, and the
            // code must not be stored as either.
            form.setCpt(QStringLiteral("Anthrax vaccine"), QStringLiteral("90581"));
            form.cmdOK->click();
            EXPECT_TRUE(form.isVisible());
            EXPECT_FALSE(form.m_bOK);
            EXPECT_EQ(form.cptTag(), "90581");
        });
        EXPECT_EQ(boxTitles(), r.titles);
    }
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
}

TEST_F(ProcedureSave, AutoAddSavesWithoutShowingTheForm)
{
    Form form;
    // No opening function runs here, so the test fills the list of diagnoses itself; on an empty
    // list item(0) below would be null. That first diagnosis gives the 493 in the argument.
    form.LoadDX();
    fillNew(form, Form::CptCode);
    form.lstDx->item(0)->setCheckState(Qt::Checked);
    form.AutoAddProcedure();
    EXPECT_TRUE(form.m_bOK);
    EXPECT_EQ(form.m_sVprocedureIen, "5001");
    EXPECT_EQ(form.m_sCPTien, "20610");
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")), QStringList{"123^20610^7^^1^493^^9^Y^^Knee tap^"});
}

TEST_F(ProcedureSave, AVaccineKeepsTheFormsEntriesWhicheverStepFailsAndARetrySendsOnlyWhatIsLeft)
{
    server.vaccines.insert(QStringLiteral("90732"), QStringLiteral("2^PNEUMOCOCCAL PPSV23"));
    struct Row
    {
        const char *name;
        const char *rpc;
        int nth;        // which call of it fails
        bool noReply;   // else an error reply
        bool recorded;  // the immunization is stored when the form stops
        const char *told; // in the last box
    };
    // The rows follow the save step by step: vaccine check, services read, immunization stored,
    // services read again, service stored. The second read is where the service filed with the
    // immunization turns up, here 6001 beside 801. Up to the immunization nothing is recorded;
    // from the second read on it is on file and must not be sent again.
    const Row rows[] = {
        {"vaccine check, no reply", "TAVVCPT IMMCK", 1, true, false, "nothing was saved"},
        {"vaccine check, error reply", "TAVVCPT IMMCK", 1, false, false, "The visit is locked"},
        {"services before, no reply", "TAVVCPT GET", 1, true, false, "could not be read, so nothing was saved"},
        {"services before, error reply", "TAVVCPT GET", 1, false, false, "could not be read, so nothing was saved"},
        {"immunization, no reply", "TAVVIMM SET", 1, true, false, ""},
        {"immunization, error reply", "TAVVIMM SET", 1, false, false, "The visit is locked"},
        {"services after, no reply", "TAVVCPT GET", 2, true, true, "service of the immunization, which was recorded"},
        {"services after, error reply", "TAVVCPT GET", 2, false, true, "service of the immunization, which was recorded"},
        {"service, no reply", "TAVVCPT SET", 1, true, true, "The immunization was recorded and 90732 is on the visit"},
        {"service, error reply", "TAVVCPT SET", 1, false, true, "The immunization was recorded and 90732 is on the visit"},
    };
    // Taken before the loop, so that each row can start from the working handlers and not from one
    // the row before left failing.
    const auto check = visit.handler(QStringLiteral("TAVVCPT IMMCK"));
    const auto read = visit.handler(QStringLiteral("TAVVCPT GET"));
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.clearShown();
        services = {service("801", "99213")};
        visit.on(QStringLiteral("TAVVCPT IMMCK"), check);
        visit.on(QStringLiteral("TAVVCPT GET"), read);
        visit.on(QStringLiteral("TAVVIMM SET"), [this](const FakeCall &) { return FakeReply::text(QString::number(visit.nextEntry++)); });
        visit.on(QStringLiteral("TAVVCPT SET"), [this](const FakeCall &) { return FakeReply::text(QString::number(visit.nextEntry++)); });
        // The order matters: the plain handlers first, then the filing of 6001, then the failing
        // step on top of whichever call the row names.
        fileWithImmunization("6001", "90732");
        const QString rpc = QString::fromLatin1(r.rpc);
        FailingStep{rpc, r.noReply, r.nth}.install(visit);
        prompts.answerAnyWith(ui::IDOK);
        saveVaccination();
        // Stopped at the immunization, the vaccination form took the retry; else Save does.
        const bool retryHere = rpc != QLatin1String("TAVVIMM SET");
        add([&](Form &form) {
            fillVaccine(form);
            form.cmdOK->click();
            if (retryHere) {
                EXPECT_TRUE(form.isVisible()) << "stays open with its entries";
                // True on a form that is still open, because the immunization is on file. Cancel
                // leaves the flag alone, so it stays true even if the user gives up the rest.
                EXPECT_EQ(form.m_bOK, r.recorded);
                EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), r.recorded ? 1 : 0);
                EXPECT_EQ(form.lstDx->item(0)->checkState(), Qt::Checked);
                EXPECT_EQ(form.txtCPT->isEnabled(), !r.recorded) << "a recorded vaccine keeps its code";
                // The second click finishes the save. With the immunization recorded it goes on
                // with the service alone.
                form.cmdOK->click();
            }
            EXPECT_FALSE(form.isVisible());
            EXPECT_TRUE(form.m_bOK);
        });
        const QStringList texts = prompts.messages();
        if (*r.told) {
            ASSERT_FALSE(texts.isEmpty());
            EXPECT_TRUE(texts.last().contains(QString::fromUtf8(r.told))) << texts.last().toStdString();
        }
        // Each step went through once: only the failed call was sent again.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), rpc == QLatin1String("TAVVIMM SET") ? 2 : 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), rpc == QLatin1String("TAVVCPT SET") ? 2 : 1);
        // The form's diagnosis, principal flag and narrative, on the service filed with it.
        EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT SET")), "123^90732^7^^1^493^^9^Y^6001^Knee tap^");
        prompts.answerAnyWith(0);
    }
}

// Another patient behind the vaccination form (its Prepare, its OK's Prepare, or while it is
// open): the form stops and says so, and the vaccine counts as nothing recorded. The services
// form closes unsaved: no service goes to the visit, for either patient.
TEST_F(ProcedureSave, AVaccinationFormWhosePatientChangedIsNoVaccinationRecorded)
{
    server.vaccines.insert(QStringLiteral("90732"), QStringLiteral("2^PNEUMOCOCCAL PPSV23"));
    // The three moments at which the patient changes here. In the first the vaccination form does
    // not get as far as showing, so no script is set for it.
    enum Door { FormsPrepare, OksPrepare, WhileOpen };
    const struct
    {
        const char *name;
        Door door;
    } rows[] = {
        {"behind the form's Prepare", FormsPrepare},
        {"behind its OK's Prepare", OksPrepare},
        {"while it is open", WhileOpen},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.clearShown();
        // The row before left the host at patient 8, and each row has to open the form for patient
        // 7.
        host.patient()->setDFN(7);
        services = {service("801", "99213")};
        fileWithImmunization("6001", "90732");
        const auto otherPatient = [this] { host.changePatient(8, QStringLiteral("OTHER,PATIENT")); };
        if (r.door == FormsPrepare)
            host.encounter()->duringPrepare(otherPatient, 12);
        else if (r.door == OksPrepare)
            host.encounter()->duringPrepare(otherPatient, 40);
        if (r.door != FormsPrepare) {
            prompts.onForm(QStringLiteral("frmVaccination"), [&](QDialog &dialog) {
                auto &vaccination = static_cast<zvVaccination::frmVaccination &>(dialog);
                if (r.door == WhileOpen)
                    otherPatient();
                vaccination.cmdAdd->click();
                EXPECT_FALSE(vaccination.isVisible());
            });
        }
        prompts.answer(ui::IDOK, QStringLiteral("The patient changed to OTHER,PATIENT while this form was open; nothing was saved."),
                       QStringLiteral("Patient Changed"));
        // Starts true, so that the false checked below has to come from the form.
        bool ok = true;
        add([&](Form &form) {
            fillVaccine(form);
            form.cmdOK->click();
            ok = form.m_bOK;
            EXPECT_FALSE(form.isVisible());
        });
        EXPECT_FALSE(ok);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 0);
        EXPECT_EQ(stores(), 0);
        // One box in all: the vaccination form has told the user, and the services form closes
        // without a word of its own.
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(ProcedureSave, AVaccineTheServerFiledNoServiceForIsStoredAsANewOneUnlessTheVisitBillsItAlready)
{
    server.vaccines.insert(QStringLiteral("90732"), QStringLiteral("2^PNEUMOCOCCAL PPSV23"));
    struct Row
    {
        const char *name;
        QStringList before;
        QStringList sent;
        const char *told;
    };
    // The immunization files no service here, so both reads of the visit are alike. With no 90732
    // there the form sends a new entry, its tenth piece empty. With 5999 there already it sends
    // nothing: that service was on the visit before this immunization, and a new one would bill
    // the vaccine twice.
    const Row rows[] = {
        {"no service of it yet", {}, {"123^90732^7^^1^493^^9^Y^^Knee tap^"}, ""},
        {"billed already", {service("5999", "90732")}, {}, "was a service of this visit already"},
    };
    for (const Row &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.clearShown();
        services = r.before;
        if (*r.told)
            prompts.answer(ui::IDOK, QString::fromUtf8(r.told), QStringLiteral("Immunization Recorded"));
        saveVaccination();
        add([](Form &form) {
            fillVaccine(form);
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
            EXPECT_TRUE(form.m_bOK);
        });
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT SET")), r.sent);
    }
}

// The vaccination form may record something else than the code's vaccine given at this
// visit: one given elsewhere, a refusal, or another vaccine chosen there. None of them is
// this code's service of the visit: the form adds no service and says why.
TEST_F(ProcedureSave, AVaccineRecordedAsHistoricalRefusedOrAnotherAddsNoServiceAndSaysWhy)
{
    server.vaccines.insert(QStringLiteral("90732"), QStringLiteral("2^PNEUMOCOCCAL PPSV23"));
    const auto files = visit.handler(QStringLiteral("TAVUTL DICLKUP"));
    // Lookups whose argument begins with 9999999.14 answer with FLU, number 14; the others go to
    // the handler that was there before. FLU differs from vaccine 2 of code 90732, which is what
    // the third row needs.
    visit.on(QStringLiteral("TAVUTL DICLKUP"), [files](const FakeCall &call) {
        if (zv::testkit::VisitFixture::argumentText(call.params).startsWith(QLatin1String("9999999.14")))
            return FakeReply::list({QStringLiteral("14^x^FLU^influenza")});
        return files(call);
    });
    // Historical and Refusal also serve as indexes into optType, so their values have to stay 1
    // and 2. AnotherVaccine is no index and sets no option.
    enum Recorded { Historical = 1, Refusal = 2, AnotherVaccine };
    const struct
    {
        const char *name;
        Recorded recorded;
        const char *saved;
        const char *told;
    } rows[] = {
        {"historical", Historical, "TAVVIMM SET", "A historical immunization of PNEUMOCOCCAL PPSV23 was recorded"},
        {"refusal", Refusal, "TAVREF SET", "A refusal of PNEUMOCOCCAL PPSV23 was recorded"},
        {"another vaccine", AnotherVaccine, "TAVVIMM SET", "An immunization of FLU, another vaccine, was recorded"},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.clearShown();
        services = {service("801", "99213")};
        prompts.answer(ui::IDOK, QString::fromLatin1(r.told) + QStringLiteral(", so 90732 was not added to the visit's services."),
                       QStringLiteral("Immunization Recorded"));
        if (r.recorded == AnotherVaccine) {
            prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &dialog) {
                auto &lookup = static_cast<modShared::frmLookupImm &>(dialog);
                lookup.fgLookup->setRow(1);
                lookup.cmdSelect->click();
            });
        }
        prompts.onForm(QStringLiteral("frmVaccination"), [&r](QDialog &dialog) {
            auto &vaccination = static_cast<zvVaccination::frmVaccination &>(dialog);
            if (r.recorded == AnotherVaccine) {
                // The click opens the lookup scripted above from inside this script. Saving with
                // the old vaccine would try the wrong case, so the script stops if FLU did not
                // arrive.
                vaccination.cmdVac->click();
                ASSERT_EQ(vaccination.txtVac->text(), QStringLiteral("FLU"));
            } else {
                // May 2024 is long before the visit of 12/15/2026, so what is recorded is not a
                // vaccination given at this visit.
                vaccination.zvDatEvent->setValue(QStringLiteral("05/2024"));
                vaccination.optType[r.recorded]->setChecked(true);
                if (r.recorded == Historical) {
                    vaccination.opt[1]->click();
                    vaccination.txtLocation->setText(QStringLiteral("ELSEWHERE"));
                }
            }
            ASSERT_TRUE(vaccination.cmdAdd->isEnabled());
            vaccination.cmdAdd->click();
            EXPECT_FALSE(vaccination.isVisible());
        });
        add([](Form &form) {
            fillVaccine(form);
            form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
            // True without a service added: the immunization or the refusal itself was recorded.
            EXPECT_TRUE(form.m_bOK);
        });
        // A refusal goes out as "TAVREF SET" and not as an immunization, so the count is taken
        // from the row's own call.
        EXPECT_EQ(visit.countOf(QString::fromLatin1(r.saved)), 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 0);
        EXPECT_EQ(prompts.messages().size(), 1);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

namespace {

// The services the visit holds, as "TAVVCPT GET" lists them, kept from the saves the server
// runs: a new entry is added, a changed one shows what was sent.
class ProcedureServer : public ProcedureSave
{
protected:
    void SetUp() override
    {
        // The base has to run first: the handler of "TAVVCPT GET" picked up below is the one it
        // installed, which reads the list of services. The user gets a name here so that keep()
        // can list user 9 by it.
        ProcedureSave::SetUp();
        host.user()->setName(QStringLiteral("PROVIDER,ONE"));
        for (const QString &rpc : setNames) {
            // The name is captured by value, as the handler outlives the loop.
            visit.on(rpc, [this, rpc](const FakeCall &call) {
                const QString entry = keep(rpc, zv::testkit::VisitFixture::argumentText(call.params));
                return FakeReply::text(entry);
            });
        }
        const auto read = visit.handler(QStringLiteral("TAVVCPT GET"));
        visit.on(QStringLiteral("TAVVCPT GET"), [this, read](const FakeCall &call) {
            // Counts down, so one reading can fail while the next works again. The tests set it
            // inside the lost store, when the readings that come before the store are already
            // over.
            if (failReads > 0) {
                --failReads;
                return FakeReply::failure(QStringLiteral("link down"));
            }
            return read(call);
        });
    }

    // Stores the entry an argument of Rpc carries; its key.
    QString keep(const QString &Rpc, const QString &Argument)
    {
        // The argument's pieces count from 0 here, while the keys of p count from 1 as the
        // server's do. In 123^20610^7^^1^^50^9^Y^^Knee tap^ the code a[1] goes to pieces 4 and 13,
        // the quantity a[4] to piece 14, and the 50 in a[6] becomes 50~MOD in piece 9, the code
        // and name joined as the list gives them.
        const QStringList a = Argument.split(u'^');
        QHash<int, QString> p{{12, "123"}};
        QString key;
        if (Rpc == QLatin1String("TAVVCPT SET")) {
            key = a.value(9);
            p.insert(4, a.value(1));
            p.insert(13, a.value(1));
            p.insert(14, a.value(4));
            p.insert(7, a.value(5));
            // Kept as Y, or as blank where the argument had N.
            p.insert(8, a.value(8) == QLatin1String("Y") ? QStringLiteral("Y") : QString());
            p.insert(9, a.value(6).isEmpty() ? QString() : a.value(6) + QStringLiteral("~MOD"));
            p.insert(10, a.value(11).isEmpty() ? QString() : a.value(11) + QStringLiteral("~MOD"));
            p.insert(6, a.value(10));
            // The provider listed by name.
            p.insert(15, a.value(7) == QString::number(host.user()->Handle()) ? host.user()->Name() : a.value(7));
        } else if (Rpc == QLatin1String("TAVVPRC SET")) {
            // The infection flag, the provider and the anesthesia pieces are sent too but not
            // kept, so a reading of the list cannot show whether they were stored.
            key = a.value(0);
            p.insert(4, a.value(1));
            p.insert(17, a.value(1));
            p.insert(7, a.value(5));
            p.insert(8, a.value(6) == QLatin1String("Y") ? QStringLiteral("Y") : QString());
            p.insert(6, a.value(7));
        } else {
            key = a.value(0);
            // TC77 stands in the piece for the code as shown, and the 77 by which held() finds the
            // entry goes to piece 16.
            p.insert(4, QStringLiteral("TC") + a.value(1));
            p.insert(16, a.value(1));
        }
        if (key.isEmpty())
            key = QString::number(visit.nextEntry++);
        p.insert(11, key);
        // A new entry has just been given the next number. For a change, the old line with that
        // key in piece 11, index 10, is taken out before the new one is appended, so changing 802
        // leaves one 802 on the visit.
        services.removeIf([&](const QString &line) { return line.section(u'^', 10, 10) == key; });
        services << zv::testkit::ServiceAnswers::record(p);
        return key;
    }
    // The entries of the visit with code (CPT, ICD procedure or transaction code IEN) Code.
    int held(const QString &Code) const
    {
        int n = 0;
        for (const QString &line : services) {
            const QStringList p = line.split(u'^');
            // Indexes 12, 15 and 16 are pieces 13, 16 and 17: CPT, transaction code and ICD
            // procedure. Joined with or, a line counts once at most, and value() gives an empty
            // text for a line that ends early.
            n += p.value(12) == Code || p.value(15) == Code || p.value(16) == Code;
        }
        return n;
    }

    int failReads = 0; // the next reads of the services that fail
};

// How a lost reply went: the server ran the call or not, and the read-back works or fails.
struct Lost
{
    const char *name;
    bool ran;
    bool readFails;
};
// To the form, the third case looks the same as a call that was not run, so it must not invite
// another Save there.
constexpr Lost LostCases[] = {{"stored", true, false}, {"not stored", false, false}, {"unreadable", true, true}};

} // namespace

// A save whose reply is lost reads the visit's services back. Stored: the form closes as after
// a save, the entry known. Not stored: the user hears so, the form stays open, and Save sends
// it again. Unreadable: the form closes and the list is read again, so no second Save can
// store it twice. Each entry is on the visit at most once.
TEST_F(ProcedureServer, ASaveWhoseReplyIsLostIsReadBackAndASecondSaveNeverStoresItTwice)
{
    const struct
    {
        const char *name;
        int codeSet;
        bool edit;
        const char *rpc;
        const char *code;
        const char *what;
    } rows[] = {
        {"CPT", Form::CptCode, false, "TAVVCPT SET", "20610", "Arthrocentesis"},
        {"ICD procedure", Form::IcdProcedureCode, false, "TAVVPRC SET", "1234", "Arthrocentesis"},
        {"transaction code", Form::TransactionCode, false, "TAVVTC SET", "77", "Office Visit Charge"},
        {"CPT changed", Form::CptCode, true, "TAVVCPT SET", "20610", "Arthrocentesis"},
    };
    for (const auto &c : rows) {
        for (const Lost &lost : LostCases) {
            SCOPED_TRACE(std::string(c.name) + ", " + lost.name);
            visit.clearLog();
            prompts.clearShown();
            services = {service("801", "99213")};
            if (c.edit)
                services << zv::testkit::ServiceAnswers::record({{4, "20610"}, {6, "old tap"}, {11, "802"}, {13, "20610"}, {14, "1"}});
            const QString rpc = QString::fromLatin1(c.rpc);
            const auto store = visit.handler(rpc);
            // Only the first call loses its reply: std::exchange turns the flag off, and a second
            // Save reaches the working handler. The lambda is mutable because the flag lives in
            // it.
            visit.on(rpc, [&, store, first = true](const FakeCall &call) mutable {
                if (!std::exchange(first, false))
                    return store(call);
                if (lost.ran)
                    store(call);
                // Set here and not before the save, because a new entry's save reads the services
                // once before it stores. That reading has to work for the save to get this far;
                // only the read-back should fail.
                failReads = lost.readFails ? 1 : 0;
                return FakeReply::lost();
            });
            const QString told = !lost.ran ? QString::fromLatin1(c.what) + QStringLiteral(" is not on file: nothing was stored")
                : lost.readFails ? QStringLiteral("cannot be told whether ") + QString::fromLatin1(c.what) + QStringLiteral(" was stored")
                                 : QStringLiteral("The server did not answer, but ") + QString::fromLatin1(c.what) + QStringLiteral(" is on file.");
            prompts.answer(ui::IDOK, told, QStringLiteral("No Reply from the Server"));
            const auto run = [&](Form &form) {
                // The edit turns old tap into Knee tap, so the read-back can tell a stored change
                // from the entry as it was. If the two were alike, finding the entry would prove
                // nothing.
                if (!c.edit)
                    fillNew(form, c.codeSet);
                else
                    form.txtNarrative->setPlainText(QStringLiteral("Knee tap"));
                form.cmdOK->click();
                EXPECT_EQ(form.isVisible(), !lost.ran) << "open only when nothing was stored";
                EXPECT_EQ(form.m_bOK, lost.ran && !lost.readFails);
                // Asks for the list to be read again without claiming a save.
                EXPECT_EQ(form.m_bListChanged, lost.readFails);
                if (!form.isVisible())
                    return;
                // Reached only when nothing was stored, so the entry is sent a second time and the
                // count of calls becomes 2.
                form.cmdOK->click();
                EXPECT_FALSE(form.isVisible());
                EXPECT_TRUE(form.m_bOK);
            };
            if (c.edit)
                edit(row({{1, "old tap"}, {2, "1"}, {8, "Arthrocentesis"}, {11, "802"}, {13, "20610"}}), run);
            else
                add(run);
            EXPECT_EQ(held(QString::fromLatin1(c.code)), 1) << "on the visit once";
            EXPECT_EQ(visit.countOf(rpc), lost.ran ? 1 : 2) << "sent again only when the server did not run it";
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            // Taken off again, so that the wrappers do not pile up from case to case.
            visit.on(rpc, store);
        }
    }
}

// A save whose reply goes with the connection (No to reconnecting): nothing can be read, and
// the box offers the sign-on. Signed on from it, the visit is read at once and the save goes on
// from what it holds: found, the form closes as saved; not run, it stays for another Save, which
// stores the service once. Not signed on, the form closes as before and the list is read again
// after the sign-on.
TEST_F(ProcedureServer, ASaveLostWithTheConnectionIsReadBackOnceSignedOnFromItsBox)
{
    const struct
    {
        const char *name;
        bool ran;
        bool signsOn;
    } rows[] = {
        {"ran, signed on from the box", true, true},
        {"never ran, signed on from the box", false, true},
        {"ran, the box answered OK", true, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        prompts.clearShown();
        services = {service("801", "99213")};
        // The handler below drops the state to 0, so each row has to begin connected.
        session().setConnectionState(1);
        // Counts the sign-ons, which shows that Retry on the box leads to one and OK to none.
        zv::testkit::LentSignOn lent(session());
        const QString rpc = QStringLiteral("TAVVCPT SET");
        const auto store = visit.handler(rpc);
        visit.on(rpc, [&, store, first = true](const FakeCall &call) mutable {
            if (!std::exchange(first, false))
                return store(call);
            if (row.ran)
                store(call);
            // The connection goes inside the call, so the reading before the store still works and
            // the read-back is the first to miss it.
            session().setConnectionState(0); // the user says No to reconnecting
            return FakeReply::lost();
        });
        // Retry on this box is the sign-on. Only then is a second box expected, with what the
        // reading showed; after OK nothing can be read and no more is told.
        prompts.answer(row.signsOn ? ui::IDRETRY : ui::IDOK,
                       QStringLiteral("the connection to it is gone, so it cannot be told now whether Arthrocentesis was stored"),
                       QStringLiteral("No Reply from the Server"));
        if (row.signsOn)
            prompts.answer(ui::IDOK,
                           row.ran ? QStringLiteral("The server did not answer, but Arthrocentesis is on file.")
                                   : QStringLiteral("Arthrocentesis is not on file: nothing was stored"),
                           QStringLiteral("No Reply from the Server"));
        add([&](Form &form) {
            fillNew(form, Form::CptCode);
            form.cmdOK->click();
            // Signed on and stored: closed and saved. Signed on but not run: open, and the next
            // click stores the entry. Not signed on: closed, not reported as saved, with the list
            // to be read again, although the entry is on the visit in that row.
            EXPECT_EQ(form.isVisible(), row.signsOn && !row.ran) << "kept only when the visit shows nothing stored";
            EXPECT_EQ(form.m_bOK, row.signsOn && row.ran);
            EXPECT_EQ(form.m_bListChanged, !row.signsOn);
            if (form.isVisible()) {
                form.cmdOK->click();
                EXPECT_FALSE(form.isVisible());
            }
        });
        EXPECT_EQ(lent.signs(), row.signsOn ? 1 : 0);
        // This comes to 1 in each of the three rows. 0 would belong to a call that did not run
        // with no sign-on after it, a pairing the rows leave out.
        EXPECT_EQ(held(QStringLiteral("20610")), row.ran || row.signsOn ? 1 : 0) << "on the visit once at most";
        EXPECT_EQ(visit.countOf(rpc), row.ran ? 1 : 2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(rpc, store);
    }
    // The last row does not sign on and leaves the state at 0.
    session().setConnectionState(1);
}

// A service the visit holds already is added again only when the user says so, No the
// default; a changed entry is never asked about.
TEST_F(ProcedureServer, AServiceTheVisitHoldsAlreadyIsAddedAgainOnlyOnYes)
{
    const struct
    {
        const char *name;
        int codeSet;
        QString held;
        const char *rpc;
        const char *question;
    } rows[] = {
        {"CPT", Form::CptCode, service("801", "20610"), "TAVVCPT SET", "Arthrocentesis is already on this visit. Add it again?"},
        {"ICD procedure", Form::IcdProcedureCode, zv::testkit::ServiceAnswers::record({{4, "1234"}, {11, "802"}, {17, "1234"}}),
         "TAVVPRC SET", "Arthrocentesis is already on this visit. Add it again?"},
        {"transaction code", Form::TransactionCode, zv::testkit::ServiceAnswers::record({{4, "TC77"}, {11, "803"}, {16, "77"}}),
         "TAVVTC SET", "Office Visit Charge is already on this visit. Add it again?"},
    };
    for (const auto &row : rows) {
        for (const int answer : {ui::IDNO, ui::IDYES}) {
            SCOPED_TRACE(std::string(row.name) + (answer == ui::IDYES ? ", yes" : ", no"));
            visit.clearLog();
            prompts.clearShown();
            // Set again for each answer, since Yes adds a second entry to the list.
            services = {row.held};
            prompts.answer(answer, QString::fromLatin1(row.question), QStringLiteral("Service Already on the Visit"));
            add([&](Form &form) {
                fillNew(form, row.codeSet);
                form.cmdOK->click();
                EXPECT_EQ(form.isVisible(), answer == ui::IDNO) << "No keeps the form with its entries";
            });
            ASSERT_EQ(boxes().size(), 1);
            // 0xF00 covers the bits of a message box's flags that name the default button, and the
            // second button of a Yes and No box is No.
            EXPECT_EQ(boxes().first().flags & 0xF00, unsigned(ui::MB_DEFBUTTON2)) << "No is the default";
            EXPECT_EQ(visit.countOf(QString::fromLatin1(row.rpc)), answer == ui::IDYES ? 1 : 0);
        }
    }
    // A change of the entry itself asks nothing.
    visit.clearLog();
    prompts.clearShown();
    // 802 is the very entry being changed, so finding its code 20610 on the visit must not count
    // as a double.
    services = {service("802", "20610")};
    edit(row({{1, "Knee tap"}, {2, "1"}, {8, "Arthrocentesis"}, {11, "802"}, {13, "20610"}}), [](Form &form) { form.cmdOK->click(); });
    EXPECT_TRUE(boxes().isEmpty());
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
}

// The vaccine's service the server did not file with the immunization is stored by the form
// as a new one; its reply lost, it is read back, and a second Save never files 90732 twice.
TEST_F(ProcedureServer, AVaccineServiceWhoseReplyIsLostIsFiledOnce)
{
    server.vaccines.insert(QStringLiteral("90732"), QStringLiteral("2^PNEUMOCOCCAL PPSV23"));
    for (const Lost &lost : LostCases) {
        SCOPED_TRACE(lost.name);
        visit.clearLog();
        prompts.clearShown();
        // The immunization is not set up to file a service here, so the form stores 90732 itself
        // as a new entry, and it is the reply to that store that gets lost.
        services = {service("801", "99213")};
        const auto store = visit.handler(QStringLiteral("TAVVCPT SET"));
        visit.on(QStringLiteral("TAVVCPT SET"), [&, store, first = true](const FakeCall &call) mutable {
            if (!std::exchange(first, false))
                return store(call);
            if (lost.ran)
                store(call);
            // The readings before and after the immunization are over by now, so the failure meets
            // the read-back.
            failReads = lost.readFails ? 1 : 0;
            return FakeReply::lost();
        });
        const QString told = !lost.ran ? QStringLiteral("90732 is not on file: nothing was stored")
            : lost.readFails ? QStringLiteral("cannot be told whether 90732 was stored")
                             : QStringLiteral("The server did not answer, but 90732 is on file.");
        prompts.answer(ui::IDOK, told, QStringLiteral("No Reply from the Server"));
        saveVaccination();
        add([&](Form &form) {
            fillVaccine(form);
            form.cmdOK->click();
            EXPECT_EQ(form.isVisible(), !lost.ran);
            // Differs from a plain procedure, whose flag is false in the not stored and unreadable
            // cases: here the immunization went through before the service was sent.
            EXPECT_TRUE(form.m_bOK) << "the immunization is recorded";
            if (form.isVisible())
                form.cmdOK->click();
            EXPECT_FALSE(form.isVisible());
        });
        // This covers the second Save too: a recorded immunization is not sent again.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
        EXPECT_EQ(held(QStringLiteral("90732")), 1) << "90732 once on the visit";
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), lost.ran ? 1 : 2);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(QStringLiteral("TAVVCPT SET"), store);
    }
}

// An edit of one field that reached the server and was never run is not on file, whichever
// field it is: the read-back compares every field the save sent. A field the visit's services
// cannot show (an ICD procedure's infection flag) leaves it unclear: the form closes for the
// list to be read again, and nothing is told as on file.
TEST_F(ProcedureServer, ANeverRunEditOfOneFieldIsNotOnFile)
{
    // PROVIDER,ONE is the user's own name, so in the CPT rows the provider matches and only the
    // changed field can differ.
    const QString cpt = zv::testkit::ServiceAnswers::record(
        {{4, "20610"}, {6, "old tap"}, {11, "802"}, {12, "123"}, {13, "20610"}, {14, "1"}, {15, "PROVIDER,ONE"}});
    const auto cptRow = row({{1, "old tap"}, {2, "1"}, {8, "Arthrocentesis"}, {11, "802"}, {13, "20610"}});
    const QString icd = zv::testkit::ServiceAnswers::record(
        {{4, "47.01"}, {6, "Lap appendectomy"}, {11, "803"}, {12, "123"}, {17, "1234"}});
    const auto icdRow = row({{1, "Lap appendectomy"}, {8, "47.01"}, {11, "803"}, {17, "1234"}});
    const struct
    {
        const char *name;
        QString held;
        KepTavVCPT::VCptRecord entry;
        const char *rpc;
        std::function<void(Form &)> change;
        const char *told;
        bool closes; // unclear: the form closes for the list to be read again
    } rows[] = {
        {"the quantity", cpt, cptRow, "TAVVCPT SET", [](Form &f) { f.txNumQty->setText(QStringLiteral("2")); },
         "Arthrocentesis is not on file: nothing was stored", false},
        {"the narrative", cpt, cptRow, "TAVVCPT SET", [](Form &f) { f.txtNarrative->setPlainText(QStringLiteral("Knee tap")); },
         "Arthrocentesis is not on file: nothing was stored", false},
        {"the diagnosis", cpt, cptRow, "TAVVCPT SET", [](Form &f) { f.lstDx->item(0)->setCheckState(Qt::Checked); },
         "Arthrocentesis is not on file: nothing was stored", false},
        {"the principal flag", cpt, cptRow, "TAVVCPT SET", [](Form &f) { f.chkPrimary->setChecked(true); },
         "Arthrocentesis is not on file: nothing was stored", false},
        {"a modifier", cpt, cptRow, "TAVVCPT SET", [](Form &f) { f.setMod(0, QStringLiteral("Bilateral"), QStringLiteral("50")); },
         "Arthrocentesis is not on file: nothing was stored", false},
        {"an ICD procedure's narrative", icd, icdRow, "TAVVPRC SET",
         [](Form &f) { f.txtNarrative->setPlainText(QStringLiteral("Open appendectomy")); },
         "47.01 is not on file: nothing was stored", false},
        {"an ICD procedure's infection flag", icd, icdRow, "TAVVPRC SET", [](Form &f) { f.chkInfection->setChecked(true); },
         "the server's list does not show the infection flag", true},
    };
    for (const auto &r : rows) {
        SCOPED_TRACE(r.name);
        visit.clearLog();
        prompts.clearShown();
        services = {r.held};
        // The store is lost without the server running it, so the list keeps the old entry
        // throughout.
        session().neverRun(QString::fromLatin1(r.rpc));
        prompts.answer(ui::IDOK, QString::fromLatin1(r.told), QStringLiteral("No Reply from the Server"));
        // In the quantity row the form sends 2 while the list still shows 1: known not stored, so
        // the form stays open with the change. In the infection row the fields the list does show
        // are the same before and after, so the old entry looks just like a stored one and the
        // form cannot say either.
        edit(r.entry, [&](Form &form) {
            r.change(form);
            form.cmdOK->click();
            EXPECT_EQ(form.isVisible(), !r.closes) << "open, with the change, only when it is known not stored";
            EXPECT_FALSE(form.m_bOK) << "never told as saved";
            EXPECT_EQ(form.m_bListChanged, r.closes);
        });
        EXPECT_EQ(services, QStringList{r.held}) << "nothing changed on the server";
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// The host moves on behind a lost store: the visit the form was opened for is read back, and
// the words name it.
TEST_F(ProcedureServer, ALostStoreBehindWhichTheHostMovedOnNamesTheVisitItWasFor)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    services = {service("801", "99213")};
    const auto store = visit.handler(QStringLiteral("TAVVCPT SET"));
    visit.on(QStringLiteral("TAVVCPT SET"), [&](const FakeCall &call) {
        // Stored first, and only then does the host move to patient 8, so the entry is on file for
        // patient 7 when the read-back starts.
        store(call);
        host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
        return FakeReply::lost();
    });
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but Arthrocentesis on the visit of FIRST,PATIENT is on file."),
                   QStringLiteral("No Reply from the Server"));
    add([&](Form &form) {
        fillNew(form, Form::CptCode);
        form.cmdOK->click();
    });
    // Both readings name patient 7 and visit 123, although the host is at patient 8 by the second:
    // the form keeps to the visit it was opened for.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVCPT GET")).count(QStringLiteral("7^100^123")), 2)
        << "before the store and its read-back";
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
}
