/*
 * Runs one set of checks over a table of lookup boxes taken from many forms. Each table row opens
 * its form on a chosen value, names the box, the save button and the lookup dialog, and tells how
 * to read what was sent. The tests type over, empty or leave the box, press save, script the
 * lookup's outcome and compare the sent key with the row's expectation. Server answers come from
 * the fixture and are shared by all rows of a test, so anything a row changes for itself has to be
 * put back, and the call log is cleared before each measurement.
 */
#include "../../SharedFixture.h"
#include "../FakeDateControl.h"

#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/entry/frmAddHF.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "Objects/shared/forms/picklists/frmAddProvider.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/shared/forms/web/frmSaveLink.h"
#include "Objects/tavItems/forms/frmAddPatEd2.h"
#include "Objects/tavPatientED/frmAddPatEd.h"
#include "Objects/tavVPOV/frmAddIcdEd.h"
#include "Objects/tavExams/frmAddExam.h"
#include "Objects/tavExams/frmExamLookup.h"
#include "Objects/tavImmunization/frmCase.h"
#include "Objects/tavImmunization/frmContra.h"
#include "Objects/tavItems/frmAssoc.h"
#include "Objects/tavProblem/frmAddProblem.h"
#include "Objects/tavVPOV/frmAddPov.h"
#include "Objects/tavVcpt/forms/ProcedureForm.h"
#include "Objects/tavVcpt/forms/frmAddProcedure.h"
#include "Objects/tavProceduresViewer/frmAddProcedure.h"
#include "Objects/tavRepHist/frmAsthmaReg.h"
#include "Objects/tavRepHist/frmER.h"
#include "Objects/tavRepHist/frmPediatric.h"
#include "Objects/tavRepHist/frmRefusal.h"
#include "Objects/tavRepHist/frmTxc.h"
#include "Objects/tavSkinTest/frmSkinTest.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/vaccination/frmVaccination.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "platform/ui/Prompts.h"
#include "testkit/FakeClock.h"
#include "testkit/UserInput.h"
#include "testkit/host/DiagnosisAnswers.h"
#include "testkit/host/ImmunizationAnswers.h"
#include "testkit/host/PersonalHistoryAnswers.h"
#include "testkit/host/ProcedureAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTest>

#include <functional>
#include <optional>

using namespace zv;
using testkit::FakeCall;
using testkit::FakeReply;

namespace {

// What a form sent for a box: its key (or key and text, "|" between); none when nothing went.
using Sent = std::optional<QString>;

// The record every lookup finds for what the user types over a box's value.
const QString typedProvider = QStringLiteral("jones");
const QString foundProvider = QStringLiteral("JONES,CAL");
const QString typedPlace = QStringLiteral("mercy");
const QString foundPlace = QStringLiteral("MERCY HOSPITAL");

// Patient 7 at visit 123 (15 January 2024) with user 12, DEMO,USER, at facility 500, DEMO
// HOSPITAL; the server answering by name; the date control a stand-in. Each lookup of the
// general lookup finds one record whatever was typed: JONES,CAL (31) among the providers,
// MERCY HOSPITAL (61) for every other file.
class LookupBoxForms : public SharedFixture
{
protected:
    // The facts about patient, visit, user and site are in place before SharedFixture::SetUp runs,
    // and the server's answers are added after it. The C locale keeps dates and numbers in the
    // same form on every machine.
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(7);
        host.patient()->setDOB(com::toOleDate(QDateTime(QDate(1980, 3, 4), QTime())));
        host.encounter()->setVisitIEN(123);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.encounter()->setVisitDate(com::toOleDate(QDateTime(QDate(2024, 1, 15), QTime(9, 0))));
        host.user()->setHandle(12);
        host.user()->setName(QStringLiteral("DEMO,USER"));
        host.site()->setFacilityIEN(500);
        host.site()->setFacilityName(QStringLiteral("DEMO HOSPITAL"));
        // The same moment as the fixture's FakeClock, so the server's time and the local time
        // agree.
        session().setServerNow(com::toOleDate(QDateTime(QDate(2024, 1, 15), QTime(10, 30))));
        SharedFixture::SetUp();
        visit.on(QStringLiteral("TAVUTL DICLKUP"), generalLookup);
        // The procedure boxes type "knee" and expect 20610, the code of this one record.
        procedures.cptLookups.insert(QStringLiteral("KNEE"), {QStringLiteral("ARTHROCENTESIS^20610^20610^ARTHROCENTESIS MAJOR JOINT")});
        visit.onList(QStringLiteral("TAVVEXAM GETTYPES"),
                     {QStringLiteral("21^DEPRESSION SCREENING^DS"), QStringLiteral("23^VISION^VI"), QStringLiteral("22^ALCOHOL SCREENING^AS")});
        visit.onText(QStringLiteral("TAVVEXAM SET"), QStringLiteral("7001"));
        visit.onText(QStringLiteral("TAVVIMM SETREG"), QStringLiteral("1"));
        visit.onList(QStringLiteral("TAVCPTPR GETCATS"), {});
        // The education forms open on topic 11 and their topic lookup switches to 12, so a sent 12
        // can only come from the new choice.
        visit.onList(QStringLiteral("TAVVPED GETTYPES"), {QStringLiteral("DM-DIET^DIABETES^^^11^"), QStringLiteral("EXERCISE^GENERAL^^^12^")});
        visit.topicItems = {QStringLiteral("11^DISEASE PROCESS"), QStringLiteral("12^MEDICATIONS")};
        visit.onList(QStringLiteral("TAVVHF GETTYPES"), {QStringLiteral("TOBACCO^^^C"), QStringLiteral("SMOKER^TOBACCO^^F^21")});
        visit.onText(QStringLiteral("TAVVHF SETREF"), QStringLiteral("1"));
        visit.onText(QStringLiteral("TAVEDTPR SETCAT"), QStringLiteral("55"));
        visit.onText(QStringLiteral("TAVEDTPR SETMGR"), QStringLiteral("1"));
        visit.onList(QStringLiteral("TAVICDPR GETCATS"), {QStringLiteral("Diabetes^5")});
        visit.onText(QStringLiteral("TAVICDPR QUERY"), QStringLiteral("1"));
        // Diagnoses are searched by code; "diabetes" finds one, by code or by the lexicon.
        visit.userParams.insert(QStringLiteral("PovLookup-Opt"), QStringLiteral("1"));
        // The key is in upper case because the diagnosis lookup upper-cases its search before
        // sending: "diabetes" arrives as DIABETES. The record's key is 77, which the diagnosis
        // rows expect back.
        diagnoses.lookups.insert(QStringLiteral("DIABETES"), {QStringLiteral("DM^77^DIABETES MELLITUS^250.00")});
        visit.on(QStringLiteral("TAVUTL ICDLEX"), [](const FakeCall &) { return FakeReply::list({QStringLiteral("DM^77^DIABETES MELLITUS^250.00")}); });
        visit.onText(QStringLiteral("TAVPROB CKID"), QStringLiteral("1"));
        imm.reasons = {QStringLiteral("4^FEVER OVER 105")};
        visit.onText(QStringLiteral("TAVCPTPR SETASSOC"), QStringLiteral("1"));
        visit.onText(QStringLiteral("TAVWEB SET"), QStringLiteral("1"));
        // The transaction code box shows the general lookup's dialog but is answered from this
        // list through another call, so its expected key is 78 and not one from generalLookup.
        procedures.transactionCodes = {QStringLiteral("78^OV2^OFFICE VISIT LONG^4410^MEDICINE")};
    }

    // The general lookup's answer: one record whatever was typed, by file, in the layout each
    // file's mode reads.
    static FakeReply generalLookup(const FakeCall &call)
    {
        // The first caret piece of the request names the file: "200^JONES^^^250" gives "200", and
        // that alone picks the answer.
        const QString file = testkit::VisitFixture::argumentText(call.params).section(QLatin1Char('^'), 0, 0);
        if (file == QLatin1String("200"))
            return FakeReply::list({QStringLiteral("31^^JONES,CAL")});
        // PPD with key 3: the skin test location row takes it as its test, and the pick list's
        // skin test association expects the 3 to be sent.
        if (file == QLatin1String("9999999.28"))
            return FakeReply::list({QStringLiteral("3^^PPD")});
        // The one modifier found, whose key 50 the visit service modifier row expects.
        if (file == QLatin1String("9999999.88"))
            return FakeReply::list({QStringLiteral("50^50^^BILATERAL PROCEDURE")});
        // Two records, so that taking the first row is a real choice: the contraindication row
        // expects 7, not 8.
        if (file == QLatin1String("9999999.14"))
            return FakeReply::list({QStringLiteral("7^FLU^FLU^INFLUENZA"), QStringLiteral("8^FLUHD^FLU HD^INFLUENZA HIGH DOSE")});
        // As the server answers: the IEN, then the name in every piece a mode's columns may
        // read it from (the .01 field, and the fields asked for after it).
        return FakeReply::list({QStringLiteral("61^MERCY HOSPITAL^MERCY HOSPITAL^MERCY HOSPITAL")});
    }

public:
    using SharedFixture::host;
    using SharedFixture::prompts;

    // Pieces (from 1) of the one argument Rpc was called with, joined by "|"; none when Rpc
    // was not called.
    Sent pieces(const char *Rpc, std::initializer_list<int> Pieces) const
    {
        // Zero calls and an empty key are different results. No call gives no value, while a call
        // whose piece is blank gives an empty string, so a refused save can be told from one that
        // sent an emptied box. More than one call fails the test, which catches a save that stores
        // twice.
        const QStringList all = visit.argumentsOf(QString::fromLatin1(Rpc));
        EXPECT_LE(all.size(), 1) << Rpc;
        if (all.isEmpty())
            return std::nullopt;
        QStringList out;
        // Pieces are counted from 1 and QString::section from 0, hence the minus one. For {7, 8}
        // the result is piece 7, a bar and piece 8, such as "61|MERCY HOSPITAL"; a blank piece 8
        // gives "61|".
        for (int p : Pieces)
            out << all.back().section(QLatin1Char('^'), p - 1, p - 1);
        return out.join(QLatin1Char('|'));
    }
    // The date control made last, which is the one of the form now open. A form must have made its
    // control first, as back() on an empty list is undefined.
    FakeDateControl &lastDate() { return *dates.made.back(); }
    // What a form does once it has been shown (its first activation) is over.
    static void settleShow()
    {
        // Two turns of the event loop, so that work queued while the first one runs is done as
        // well.
        QCoreApplication::processEvents();
        QCoreApplication::processEvents();
    }
    // Script runs on the form Name once it shows; a form the script left open is cancelled.
    void onForm(const char *Name, const std::function<void(QDialog &)> &Script)
    {
        // The script is wrapped so that the modal loop ends in every case. A script that returns
        // early through an ASSERT, or that expects its form to stay open after a refused save,
        // would otherwise leave the dialog running and the test waiting.
        prompts.onForm(QString::fromLatin1(Name), [Script](QDialog &d) {
            Script(d);
            if (d.isVisible())
                d.reject();
        });
    }
    // Runs Form modally as its caller does, with Script once it shows.
    void runModal(QDialog &Form, const std::function<void(QDialog &)> &Script)
    {
        // The script is registered under the form's object name before the form runs, because
        // ui::runModal comes back only once the form has closed.
        onForm(qPrintable(Form.objectName()), Script);
        ui::runModal(Form);
    }

public:
    testkit::FakeClock clock{QDateTime(QDate(2024, 1, 15), QTime(10, 30))};
    FakeDateClass dates;
    // Declared ahead of imm, diagnoses, history and procedures, which are built on it: members are
    // initialised in the order they are declared, and destroyed in reverse.
    testkit::VisitFixture visit{session()};
    testkit::ImmunizationAnswers imm{visit};
    testkit::DiagnosisAnswers diagnoses{visit};
    testkit::PersonalHistoryAnswers history{visit};
    // What a form that sends nothing itself hands back to its caller for the box.
    Sent handedOn;
    testkit::ProcedureAnswers procedures{visit};
};

// The lookup box of Edit, to give it the value a lookup chose before.
void chosen(QLineEdit *Edit, const QString &Text, const QString &Key)
{
    // The LookupBox is a direct child of its line edit, and set() gives it text and key together,
    // as a finished lookup would; setText alone would count as typing. Edit must have such a
    // child, since the result of the search is used without a check.
    Edit->findChild<modShared::LookupBox *>(QString(), Qt::FindDirectChildrenOnly)->set(Text, Key);
}

// The education topic lookup's choice of EXERCISE (12).
void chooseExercise(QDialog &Lookup)
{
    // The result fields are filled by hand and the dialog accepted, so no list inside it has to be
    // worked. The dialog has to be a frmLookupEd2, because static_cast does not check.
    auto &topics = static_cast<modShared::frmLookupEd2 &>(Lookup);
    topics.m_sRecId = QStringLiteral("12");
    topics.m_sName = QStringLiteral("EXERCISE");
    topics.accept();
}

// A lookup's first row taken.
void chooseRowOne(QDialog &Lookup)
{
    // The row is made current before the button is pressed, so the choice does not rest on where
    // the grid starts.
    Lookup.findChild<grid::Grid *>(QStringLiteral("fgLookup"))->setRow(1);
    Lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
}

// The general lookup's one record taken, or the lookup cancelled.
void chooseFirst(QDialog &Lookup)
{
    Lookup.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click();
}

// A new pick-list category with all four of its boxes chosen.
void runCategory(LookupBoxForms &f, const std::function<void(QDialog &)> &script)
{
    // The four boxes get four different keys, 3, 40, 9 and 6, so a key sent in another box's piece
    // cannot pass for the right one. The routine name set here is why the rows read TAVEDTPR
    // SETCAT.
    modShared::frmAddCategory form;
    form.m_sRpcRoutine = QStringLiteral("TAVEDTPR");
    form.setCategory(QStringLiteral("DIABETES"), QString());
    form.setHospLoc(QStringLiteral("MAIN"), QStringLiteral("3"));
    form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("40"));
    form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
    form.setDiscipline(QStringLiteral("NURSING"), QStringLiteral("6"));
    f.runModal(form, script);
}

// A query into pick list 5 for a clinic and a provider.
void runFilter(LookupBoxForms &f, const std::function<void(QDialog &)> &script)
{
    modShared::frmFilter form;
    form.m_iTo = 5;
    // The clinic and the provider are filled in after the first activation is over, so that
    // nothing the form does on being shown can replace them before the script starts.
    f.runModal(form, [&form, script](QDialog &d) {
        LookupBoxForms::settleShow();
        form.setClinic(QStringLiteral("DIABETES CLINIC"), QStringLiteral("44"));
        form.setProvider(QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
        script(d);
    });
}

// The visit services form of a new entry in the code set Option, with Steps giving what a
// save needs before the script runs.
void runServices(LookupBoxForms &f, int Option, const std::function<void(KepTavVCPT::frmAddProcedure &)> &Steps,
                 const std::function<void(QDialog &)> &script)
{
    // AddProcedureForm makes the form itself, so the caller has no object to fill beforehand. The
    // filling is therefore registered under the form's name and runs when it shows, with the row's
    // script last.
    f.onForm("frmAddProcedure", [Option, Steps, script](QDialog &d) {
        auto &form = static_cast<KepTavVCPT::frmAddProcedure &>(d);
        LookupBoxForms::settleShow();
        // A click, not setChecked, so that whatever the form ties to the click happens too. The
        // option decides which call a save makes: 0 goes to TAVVCPT SET, 1 to TAVVPRC SET and 2 to
        // TAVVTC SET.
        form.opt[Option]->click();
        form.txtNarrative->setPlainText(QStringLiteral("knee"));
        // The row's own values come after the option has been chosen, so that the change of code
        // set cannot undo them.
        Steps(form);
        script(d);
    });
    KepTavVCPT::AddProcedureForm(nullptr, false);
}

// A pick list item's association of the type Type (its lookup form Lookup), the box showing
// Name (Key).
void runAssoc(LookupBoxForms &f, const char *Type, const char *Lookup, const QString &Name, const QString &Key,
              const std::function<void(QDialog &)> &script)
{
    // The association form needs a category and an item to belong to. The type is then picked from
    // its list by exact text, and the assertion stops the script if the text is missing or appears
    // twice.
    KepTavItems::frmAssoc form;
    form.m_sCat = QStringLiteral("5");
    form.m_sItemIen = QStringLiteral("302");
    f.runModal(form, [&f, &form, Type, Lookup, Name, Key, script](QDialog &d) {
        const auto found = form.lstDataType->findItems(QString::fromLatin1(Type), Qt::MatchExactly);
        ASSERT_EQ(found.size(), 1);
        // Choosing the type opens its lookup at once: cancelled here.
        f.prompts.onForm(QString::fromLatin1(Lookup), [](QDialog &lookup) { lookup.reject(); });
        // The cancelling script above has to be registered before this call, because the lookup
        // opens inside it. Once it is cancelled the box is given its value directly, which leaves
        // the next lookup to the test.
        form.chooseType(form.lstDataType->row(found.front()));
        chosen(form.txtItem, Name, Key);
        script(d);
    });
}

// A web page's link saved for a reference of type Type, the box showing Name (Key).
void runLink(LookupBoxForms &f, int Type, const QString &Name, const QString &Key, const std::function<void(QDialog &)> &script)
{
    // The link's type, item and page are set before Execute, which shows the form and returns when
    // it closes; the script is therefore registered first. The link's own title is typed once the
    // form is up.
    modShared::frmSaveLink form;
    form.LinkType = Type;
    form.ItemName = Name;
    form.ItemIEN = Key;
    form.LocationName = QStringLiteral("Page title");
    form.LocationURL = QStringLiteral("http://ref.test/page");
    f.onForm("frmSaveLink", [&form, script](QDialog &d) {
        form.txtRef->setText(QStringLiteral("My link"));
        script(d);
    });
    form.Execute();
}

// One lookup box of one form: how the form is opened on a chosen value as its caller opens it,
// the box, Save, the lookup form the box opens and how the record found there is taken, and
// what the form sends for the box.
struct Box
{
    const char *name;
    // Opens the form, the box holding a chosen value, with everything else a save needs, and
    // runs the script while it shows.
    std::function<void(LookupBoxForms &, const std::function<void(QDialog &)> &)> run;
    // Object names, as findChild looks them up. A box that belongs to an array has its index in
    // the name, as in "txtMod(0)".
    const char *edit;
    const char *save;
    const char *lookup; // the lookup form's object name
    std::function<void(QDialog &)> pick;
    QString typed;
    // Read after run has returned, when the form is closed. Most rows take it from the call log;
    // the forms that send nothing themselves leave it in handedOn.
    std::function<Sent(LookupBoxForms &)> sent;
    Sent found; // sent for the record the typed text finds
    Sent empty; // sent for an emptied box
    // The box an emptied box's save shows instead ("title^text"), if any.
    const char *emptyRefused = nullptr;
    // A record found with "..." is stored at once and the form closes.
    bool storesFound = false;
};

// The keys the boxes start with differ from the keys the lookups find, for example 77 against 31
// for a provider. A stale key that is sent by mistake therefore fails the comparison.
const Box boxes[] = {
    {"case manager",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The case opens on a stored manager: of the fifteen lines answered, index 4 holds the
         // name and index 5 the key 77. An emptied box has to send a blank piece, not this 77.
         QStringList lines(15);
         lines[4] = QStringLiteral("MANAGER,MIKE");
         lines[5] = QStringLiteral("77");
         f.imm.caseLines = lines;
         KepTavImmunization::frmCase form;
         f.runModal(form, script);
     },
     "txtPrv", "cmdOk", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVIMM SETREG", {2}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"skin test provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // An existing skin test with a pending result. Its provider starts as key 30, so a sent
         // 30 would mean the old provider outlived the typing.
         KepTavSkinTest::frmSkinTest form;
         form.m_sVFileIEN = QStringLiteral("71");
         form.m_sVisitIEN = QStringLiteral("123");
         form.m_sVisitCat = QStringLiteral("A");
         form.m_sResults = QStringLiteral("PENDING");
         form.m_sTestIEN = QStringLiteral("3");
         form.m_sTestName = QStringLiteral("PPD");
         form.m_sProvName = QStringLiteral("DR X");
         form.m_sProvIEN = QStringLiteral("30");
         f.onForm("frmSkinTest", script);
         form.Execute();
     },
     "txtPrv", "cmdAdd", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVSK SET", {13}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"skin test location",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // Category E makes the form show a location box. The host object serves every row of the
         // test, so the category goes back to A once the form has closed; otherwise the rows after
         // this one would open their forms for the wrong kind of visit.
         f.host.encounter()->setVisitCategory(QStringLiteral("E"));
         KepTavSkinTest::frmSkinTest form;
         // No test is named here, so the form first asks for one. This script must be waiting
         // before Execute, and it is used up by that first lookup, which leaves the location's
         // lookup to the script the test registers later.
         f.prompts.onForm(QStringLiteral("frmLookup"), chooseFirst); // the skin test, PPD
         f.onForm("frmSkinTest", [script](QDialog &d) {
             auto &skin = static_cast<KepTavSkinTest::frmSkinTest &>(d);
             skin.cboResults->setCurrentIndex(skin.cboResults->findText(QStringLiteral("POSITIVE")));
             // The location starts as the user's own facility, which makes it a chosen value that
             // can be typed over. The found place is then expected by key alone: "61|" has a blank
             // text piece.
             EXPECT_EQ(skin.txtLocation->text(), QStringLiteral("DEMO HOSPITAL"));
             script(d);
         });
         form.Execute();
         f.host.encounter()->setVisitCategory(QStringLiteral("A"));
     },
     "txtLocation", "cmdAdd", "frmLookup", chooseFirst, typedPlace, [](LookupBoxForms &f) { return f.pieces("TAVVSK SET", {7, 8}); },
     QStringLiteral("61|"), std::nullopt},
    {"vaccination provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The vaccine is given, as the form's caller would give it, so the provider box is the
         // one left to change.
         zvVaccination::frmVaccination form;
         form.m_sImmIEN = QStringLiteral("12");
         form.m_sImmName = QStringLiteral("MMR");
         f.onForm("frmVaccination", script);
         form.Execute();
     },
     "txtPrv", "cmdAdd", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVIMM SET", {6}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"vaccination location",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The category is switched for this one form and set back below, as the other rows rely
         // on A. Unlike the skin test, this save sends the place's name next to its key, so the
         // row expects "61|MERCY HOSPITAL".
         f.host.encounter()->setVisitCategory(QStringLiteral("E"));
         zvVaccination::frmVaccination form;
         form.m_sImmIEN = QStringLiteral("12");
         form.m_sImmName = QStringLiteral("MMR");
         f.onForm("frmVaccination", [script](QDialog &d) {
             // The facility set in SetUp must already stand in the box, or the row would be typing
             // into an empty box and not over a choice.
             EXPECT_EQ(static_cast<zvVaccination::frmVaccination &>(d).txtLocation->text(), QStringLiteral("DEMO HOSPITAL"));
             script(d);
         });
         form.Execute();
         f.host.encounter()->setVisitCategory(QStringLiteral("A"));
     },
     "txtLocation", "cmdAdd", "frmLookup", chooseFirst, typedPlace, [](LookupBoxForms &f) { return f.pieces("TAVVIMM SET", {7, 8}); },
     QStringLiteral("61|MERCY HOSPITAL"), std::nullopt},
    {"exam",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // Exam and provider are both preset, because a save needs the exam: emptying the box is
         // answered by a message and nothing is sent.
         KepTavExams::frmAddExam form;
         form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
         form.setProvider(QStringLiteral("MANAGER,MIKE"), QStringLiteral("77"));
         f.runModal(form, script);
     },
     "txtExam", "cmdOK", "frmExamLookup",
     [](QDialog &d) {
         auto &lookup = static_cast<KepTavExams::frmExamLookup &>(d);
         // The row is looked up by its text, since the position in the grid is not part of what is
         // tested. The choice has to end as key 22 wherever ALCOHOL SCREENING stands.
         lookup.fgExams->setRow(lookup.fgExams->findRow(QStringLiteral("ALCOHOL SCREENING"), KepTavExams::frmExamLookup::ColExams));
         lookup.cmdOK->click();
     },
     QStringLiteral("alc"), [](LookupBoxForms &f) { return f.pieces("TAVVEXAM SET", {2}); }, QStringLiteral("22"), std::nullopt,
     "Exam not Selected^You must select an exam."},
    {"exam provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The same two values as in the exam row, but here the provider is the box under test,
         // and emptying it is allowed: the exam is still sent, with a blank piece 4.
         KepTavExams::frmAddExam form;
         form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
         form.setProvider(QStringLiteral("MANAGER,MIKE"), QStringLiteral("77"));
         f.runModal(form, script);
     },
     "txtProvider", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVEXAM SET", {4}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"exam location",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         f.host.encounter()->setVisitCategory(QStringLiteral("E"));
         KepTavExams::frmAddExam form;
         // The historical kind brings up the frame that holds location and date. It is set before
         // the form runs, since the form reads it while opening.
         form.m_eEventType = KepTavExams::EventHistorical;
         form.setExam(QStringLiteral("VISION"), QStringLiteral("23"));
         f.runModal(form, [script](QDialog &d) {
             auto &e = static_cast<KepTavExams::frmAddExam &>(d);
             // The location may be read only after the frame has appeared. If it never does, the
             // assertion ends this script and the wrapper in onForm cancels the form.
             ASSERT_TRUE(testkit::waitFor([&] { return e.fraHistorical->isVisible(); }));
             EXPECT_EQ(e.txtLocation->text(), QStringLiteral("DEMO HOSPITAL"));
             script(d);
         });
         f.host.encounter()->setVisitCategory(QStringLiteral("A"));
     },
     "txtLocation", "cmdOK", "frmLookup", chooseFirst, typedPlace, [](LookupBoxForms &f) { return f.pieces("TAVVEXAM SET", {8, 9}); },
     QStringLiteral("61|MERCY HOSPITAL"), std::nullopt,
     "Location or Date Missing^You must select a location and the date of the historical exam event."},
    {"historical service location",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavProceduresViewer::frmAddProcedure form;
         // The tab is chosen before the form is shown, so the procedure's boxes are the ones that
         // can take focus and clicks.
         form.SSTab1->setCurrentIndex(KepTavProceduresViewer::frmAddProcedure::ProcedureTab);
         f.runModal(form, [&f, script](QDialog &d) {
             auto &p = static_cast<KepTavProceduresViewer::frmAddProcedure &>(d);
             // A historical service is refused without both a location and a date, so the date is
             // entered here and the emptied location alone causes the refusal. The date lies
             // before the clock's 15 January 2024.
             f.lastDate().enter(QStringLiteral("01/10/2024"));
             p.txtNarrative->setPlainText(QStringLiteral("knee"));
             chosen(p.txtLocation, QStringLiteral("MAIN CLINIC"), QStringLiteral("5"));
             script(d);
         });
     },
     "txtLocation", "cmdOK", "frmLookup", chooseFirst, typedPlace, [](LookupBoxForms &f) { return f.pieces("TAVVCPT SET", {13, 14}); },
     QStringLiteral("61|"), std::nullopt, "Missing Location or Date^You must first enter the location and date of the historical visit."},
    {"historical service procedure",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavProceduresViewer::frmAddProcedure form;
         form.SSTab1->setCurrentIndex(KepTavProceduresViewer::frmAddProcedure::ProcedureTab);
         f.runModal(form, [&f, script](QDialog &d) {
             auto &p = static_cast<KepTavProceduresViewer::frmAddProcedure &>(d);
             f.lastDate().enter(QStringLiteral("01/10/2024"));
             p.txtNarrative->setPlainText(QStringLiteral("knee"));
             chosen(p.txtLocation, QStringLiteral("MAIN CLINIC"), QStringLiteral("5"));
             // Location, date and narrative are filled just so that the save can go through. The
             // procedure itself may be blank: an emptied box sends the call with an empty piece 2,
             // never the old 71020.
             chosen(p.txtCPT, QStringLiteral("CHEST X-RAY"), QStringLiteral("71020"));
             script(d);
         });
     },
     "txtCPT", "cmdOK", "frmLookupProcedure", chooseFirst, QStringLiteral("knee"),
     [](LookupBoxForms &f) { return f.pieces("TAVVCPT SET", {2}); }, QStringLiteral("20610"), QStringLiteral("")},
    {"education provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The topic is handed over as name and key, which is all the form needs to save; the
         // provider box is left for the test to change.
         KepTavPatientED::frmAddPatEd form;
         form.m_sName = QStringLiteral("Dm-Diet");
         form.m_sEDTien = QStringLiteral("11");
         f.runModal(form, script);
     },
     "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVPED SET", {5}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"education topic",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // Opened exactly as in the provider row, but the topic is the box under test. Its key 11
         // must give way to 12, and an emptied topic is refused with a message.
         KepTavPatientED::frmAddPatEd form;
         form.m_sName = QStringLiteral("Dm-Diet");
         form.m_sEDTien = QStringLiteral("11");
         f.runModal(form, script);
     },
     "txtEd", "cmdOK", "frmLookupEd", chooseExercise, QStringLiteral("exercise"),
     [](LookupBoxForms &f) { return f.pieces("TAVVPED SET", {2}); }, QStringLiteral("12"), std::nullopt,
     "Select Topic^You must select an education topic."},
    {"education location",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavPatientED::frmAddPatEd form;
         form.m_sName = QStringLiteral("Dm-Diet");
         form.m_sEDTien = QStringLiteral("11");
         f.runModal(form, [&f, script](QDialog &d) {
             auto &ed = static_cast<KepTavPatientED::frmAddPatEd &>(d);
             LookupBoxForms::settleShow();
             // The location belongs to historical events, so the box is ticked before date and
             // location are filled. This waits until showing is over, so that the form's own
             // start-up does not work on a half-filled event.
             ed.chkHistorical->setChecked(true);
             f.dates.made.back()->enter(QStringLiteral("01/10/2024"));
             chosen(ed.txtLocation, QStringLiteral("MAIN CLINIC"), QStringLiteral("5"));
             script(d);
         });
     },
     "txtLocation", "cmdOK", "frmLookup", chooseFirst, typedPlace,
     [](LookupBoxForms &f) { return f.pieces("TAVVPED SET", {14, 15}); }, QStringLiteral("61|MERCY HOSPITAL"), std::nullopt,
     "Location or Date Missing^You must select a location and the date of the historical education event."},
    {"associated education provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // An education entry tied to a visit entry already stored, 950 here. It saves through the
         // same TAVVPED SET call as the plain education form, so the provider is again read from
         // piece 5.
         KepTavItems::frmAddPatEd2 form;
         form.m_sVien = QStringLiteral("950");
         form.m_sName = QStringLiteral("DIABETES-DIET");
         form.m_sEDTien = QStringLiteral("301");
         f.runModal(form, script);
     },
     "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVPED SET", {5}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"associated education topic",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The topic starts as 301, a key the topic list does not contain, so a 12 in piece 2
         // shows that the lookup's choice was taken.
         KepTavItems::frmAddPatEd2 form;
         form.m_sVien = QStringLiteral("950");
         form.m_sName = QStringLiteral("DIABETES-DIET");
         form.m_sEDTien = QStringLiteral("301");
         f.runModal(form, script);
     },
     "txtEd", "cmdOK", "frmLookupEd2", chooseExercise, QStringLiteral("exercise"),
     [](LookupBoxForms &f) { return f.pieces("TAVVPED SET", {2}); }, QStringLiteral("12"), std::nullopt,
     "Education Topic Missing^You must select an education topic."},
    {"diagnosis education provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavVPOV::frmAddIcdEd form;
         // Form_Load is called by hand, and before setIcd, so the diagnosis goes into a form that
         // is already loaded.
         form.Form_Load();
         form.setIcd(QStringLiteral("250.00 - DIABETES MELLITUS"), QStringLiteral("77"));
         f.runModal(form, [script](QDialog &d) {
             // This save wants a diagnosis and a topic. With the topic picked here, the provider
             // box is the one thing the test changes.
             static_cast<KepTavVPOV::frmAddIcdEd &>(d).lstTopic->setCurrentRow(1);
             script(d);
         });
     },
     "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVPED SET", {5}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"health factor refusal item",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         modShared::frmAddHF form;
         f.runModal(form, [script](QDialog &d) {
             auto &hf = static_cast<modShared::frmAddHF &>(d);
             // The refusals are on the second tab, which has to be in front before the box can be
             // typed into and clicked.
             hf.SSTab1->setCurrentIndex(1);
             const auto found = hf.lstRefusals->findItems(QStringLiteral("Measurement"), Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1);
             hf.lstRefusals->setCurrentItem(found.front());
             // The type is made the current item and also ticked, and only then does the item box
             // get its value, so that choosing the type cannot clear it.
             found.front()->setCheckState(Qt::Checked);
             chosen(hf.txtItem, QStringLiteral("WEIGHT"), QStringLiteral("5"));
             script(d);
         });
     },
     "txtItem", "cmdOK", "frmLookup", chooseFirst, QStringLiteral("bp"), [](LookupBoxForms &f) { return f.pieces("TAVVHF SETREF", {2}); },
     QStringLiteral("61"), std::nullopt,
     "Item Not Selected^You must first select the specific refusal item that you wish to add for this patient."},
    {"category hospital location", runCategory, "txtHospLoc", "cmdOK", "frmLookup", chooseFirst, typedPlace,
     [](LookupBoxForms &f) { return f.pieces("TAVEDTPR SETCAT", {2}); }, QStringLiteral("61"), QStringLiteral("")},
    {"category clinic", runCategory, "txtClinic", "cmdOK", "frmLookup", chooseFirst, typedPlace,
     [](LookupBoxForms &f) { return f.pieces("TAVEDTPR SETCAT", {3}); }, QStringLiteral("61"), QStringLiteral("")},
    {"category provider", runCategory, "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider,
     [](LookupBoxForms &f) { return f.pieces("TAVEDTPR SETCAT", {4}); }, QStringLiteral("31"), QStringLiteral("")},
    {"category discipline", runCategory, "txtDisc", "cmdOK", "frmLookup", chooseFirst, typedPlace,
     [](LookupBoxForms &f) { return f.pieces("TAVEDTPR SETCAT", {8}); }, QStringLiteral("61"), QStringLiteral("")},
    {"query clinic", runFilter, "txtClinic", "cmdOK", "frmLookup", chooseFirst, typedPlace,
     [](LookupBoxForms &f) { return f.pieces("TAVICDPR QUERY", {3}); }, QStringLiteral("61"), QStringLiteral("")},
    {"query provider", runFilter, "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider,
     [](LookupBoxForms &f) { return f.pieces("TAVICDPR QUERY", {2}); }, QStringLiteral("31"), QStringLiteral("")},
    {"pick list manager",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         modShared::frmAddProvider form;
         // Text and tag are set separately, the way this form's caller fills it.
         form.txtPrv->setText(QStringLiteral("SMITH,ANN"));
         form.setTxtPrvTag(QStringLiteral("9"));
         f.runModal(form, script);
         // This form sends nothing and hands the key back, so the row records it itself. It does
         // so only after an accepted close: a cancelled lookup leaves handedOn as the test reset
         // it, which reads as nothing sent.
         if (form.result() == QDialog::Accepted)
             f.handedOn = form.txtPrvTag();
     },
     "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.handedOn; },
     QStringLiteral("31"), QStringLiteral("")},
    {"treatment contract provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KEPtavRepHist::frmTxc form;
         form.m_sVisit = QStringLiteral("123");
         f.runModal(form, [script](QDialog &d) {
             // One of the options is chosen so that the provider is all that can hold the save up;
             // an emptied provider is then refused with its own message.
             static_cast<KEPtavRepHist::frmTxc &>(d).opt[0]->setChecked(true);
             script(d);
         });
     },
     "txtPrv", "cmdAdd", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVTXC SET", {5}); },
     QStringLiteral("31"), std::nullopt, "Provider Missing^You must select the provider."},
    {"emergency visit transfer place",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KEPtavRepHist::frmER form;
         form.m_sVisit = QStringLiteral("123");
         f.runModal(form, [script](QDialog &d) {
             auto &er = static_cast<KEPtavRepHist::frmER &>(d);
             // The disposition is clicked first, since the transfer place is filled in for it. The
             // key travels with a prefix, so 61 is expected as "VEN.`61", while an emptied box
             // sends a blank piece without the prefix.
             er.optDisch[2]->click();
             chosen(er.txtLoc, QStringLiteral("ST MARY"), QStringLiteral("301"));
             script(d);
         });
     },
     "txtLoc", "cmdOK", "frmLookup", chooseFirst, typedPlace, [](LookupBoxForms &f) { return f.pieces("TAVVER SET", {14}); },
     QStringLiteral("VEN.`61"), QStringLiteral("")},
    {"personal refusal item",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KEPtavRepHist::frmRefusal form;
         f.runModal(form, [script](QDialog &d) {
             auto &refusal = static_cast<KEPtavRepHist::frmRefusal &>(d);
             // The type is found by exact text, made current and ticked before the item is filled.
             // The refusal message names the type, which is why the expected text says "Lab type".
             const auto found = refusal.lstRefusals->findItems(QStringLiteral("Lab"), Qt::MatchExactly);
             ASSERT_EQ(found.size(), 1);
             refusal.lstRefusals->setCurrentItem(found.front());
             found.front()->setCheckState(Qt::Checked);
             chosen(refusal.txtItem, QStringLiteral("CBC"), QStringLiteral("5"));
             script(d);
         });
     },
     "txtItem", "cmdOK", "frmLookup", chooseFirst, QStringLiteral("glu"), [](LookupBoxForms &f) { return f.pieces("TAVREF SET", {3}); },
     QStringLiteral("61"), std::nullopt, "Item Not Selected^You must first select the Lab type that you wish to add for this patient."},
    {"asthma registry case manager",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The registry answer carries the present case manager at its end, name and key 77, so
         // the form opens with a chosen value without any help from the script.
         f.history.registryStatus = QStringLiteral("7^ACTIVE|A^^^^SMITH,JOHN|77");
         KEPtavRepHist::frmAsthmaReg form;
         f.runModal(form, script);
     },
     "txtPrv", "cmdAdd", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVAST SETREG", {6}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"birth measurements mother",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KEPtavRepHist::frmPediatric form;
         f.runModal(form, [script](QDialog &d) {
             // The mother is any patient with a key, here 17. The general lookup answers this file
             // with the same record as the places, so the expected 61 is a matter of the key
             // alone; the name found does not count.
             chosen(static_cast<KEPtavRepHist::frmPediatric &>(d).txtPat, QStringLiteral("DOE,MARY"), QStringLiteral("17"));
             script(d);
         });
     },
     "txtPat", "cmdAdd", "frmLookup", chooseFirst, QStringLiteral("doe"), [](LookupBoxForms &f) { return f.pieces("TAVBMSR SET", {7}); },
     QStringLiteral("61"), QStringLiteral("")},
    {"contraindication vaccine",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavImmunization::frmContra form;
         f.runModal(form, [script](QDialog &d) {
             auto &contra = static_cast<KepTavImmunization::frmContra &>(d);
             LookupBoxForms::settleShow();
             // A row of the grid is taken once showing is over, because the save needs more than
             // the vaccine. The vaccine is then set last.
             contra.fg->setRow(1);
             chosen(contra.txtImm, QStringLiteral("MMR"), QStringLiteral("12"));
             script(d);
         });
         // The vaccine goes back to the caller and not to the server, so it is noted after an
         // accepted close and otherwise stays unset.
         if (form.result() == QDialog::Accepted)
             f.handedOn = form.vaccineTag();
     },
     "txtImm", "cmdOK", "frmLookupImm", chooseRowOne, QStringLiteral("flu"), [](LookupBoxForms &f) { return f.handedOn; },
     QStringLiteral("7"), std::nullopt, "Specify Vaccine^You must first select the vaccine related to the contraindication."},
    {"problem diagnosis",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavProblem::frmAddProblem form;
         form.m_sFacilityIEN = QStringLiteral("500");
         form.txtProbNum->setText(QStringLiteral("12"));
         // Text and tag are filled before the form runs, as its caller does. The old key is 88, so
         // neither the found 77 nor the uncoded .9999 can be mistaken for it.
         form.txtIcd->setText(QStringLiteral("401.9 - HYPERTENSION"));
         form.setIcdTag(QStringLiteral("88"));
         f.runModal(form, [script](QDialog &d) {
             // The narrative is given for both outcomes: an emptied diagnosis is still saved, and
             // then the note is what describes the problem.
             static_cast<KepTavProblem::frmAddProblem &>(d).txtNarrative->setPlainText(QStringLiteral("GOUT"));
             script(d);
         });
     },
     "txtIcd", "cmdOK", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     // An emptied box is the uncoded diagnosis its note names.
     [](LookupBoxForms &f) { return f.pieces("TAVPROB SET", {1}); }, QStringLiteral("77"), QStringLiteral(".9999")},
    {"visit diagnosis",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavVPOV::frmAddPov form;
         // Registered ahead of Execute, which shows the form and does not return before it has
         // closed. The diagnosis opens on key 45; a found one is sent with a leading backquote,
         // "`77", and an emptied one as the plain .9999.
         f.onForm("frmAddPov", script);
         QString narrative = QStringLiteral("Asthma"), icd = QStringLiteral("493.90 - ASTHMA"), vpov, ien = QStringLiteral("45");
         bool autoAdd = false, primary = true;
         form.Execute(narrative, icd, vpov, ien, autoAdd, primary);
     },
     "txtIcd", "cmdOK", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     [](LookupBoxForms &f) { return f.pieces("TAVVPOV SET", {3}); }, QStringLiteral("`77"), QStringLiteral(".9999")},
    {"diagnosis education diagnosis",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavVPOV::frmAddIcdEd form;
         form.Form_Load();
         // The same form as in the diagnosis education provider row, opened on 45 and with the
         // diagnosis under test. It is read from a different call, TAVVPED SETDXTOP, whose first
         // piece holds it.
         form.setIcd(QStringLiteral("493.90 - ASTHMA"), QStringLiteral("45"));
         f.runModal(form, [script](QDialog &d) {
             static_cast<KepTavVPOV::frmAddIcdEd &>(d).lstTopic->setCurrentRow(1);
             script(d);
         });
     },
     "txtIcd", "cmdOK", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     [](LookupBoxForms &f) { return f.pieces("TAVVPED SETDXTOP", {1}); }, QStringLiteral("77"), std::nullopt,
     "ICD or Topic Missing^You must enter both an ICD diagnosis and topic."},
    {"visit service procedure",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // Code set 0 saves through TAVVCPT SET, and an emptied procedure is accepted: the call
         // goes out with a blank piece 2.
         runServices(f, 0, [](auto &form) { chosen(form.txtCPT, QStringLiteral("CHEST X-RAY"), QStringLiteral("71020")); }, script);
     },
     "txtCPT", "cmdOK", "frmLookupProcedure", chooseFirst, QStringLiteral("knee"),
     [](LookupBoxForms &f) { return f.pieces("TAVVCPT SET", {2}); }, QStringLiteral("20610"), QStringLiteral("")},
    {"visit service modifier",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         runServices(f, 0,
                     [](auto &form) {
                         // The procedure comes before its modifier, so the modifier is given to a
                         // form that already has the service it belongs to. Emptying the modifier
                         // blanks piece 7 and the save still goes through.
                         chosen(form.txtCPT, QStringLiteral("CHEST X-RAY"), QStringLiteral("71020"));
                         chosen(form.txtMod[0], QStringLiteral("25 - SIGNIFICANT SERVICE"), QStringLiteral("25"));
                     },
                     script);
     },
     "txtMod(0)", "cmdOK", "frmLookup", chooseFirst, QStringLiteral("bil"),
     [](LookupBoxForms &f) { return f.pieces("TAVVCPT SET", {7}); }, QStringLiteral("50"), QStringLiteral("")},
    {"visit operation provider",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         runServices(f, 1,
                     [](auto &form) {
                         // The operation's code is needed for the save but is not under test. The
                         // provider is read from piece 10, next to the anesthesiologist's piece
                         // 11.
                         chosen(form.txtCPT, QStringLiteral("47.01 - LAP APPENDECTOMY"), QStringLiteral("1234"));
                         chosen(form.txtPrv, QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
                     },
                     script);
     },
     "txtPrv", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVPRC SET", {10}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"visit operation anesthesiologist",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         runServices(f, 1,
                     [](auto &form) {
                         // The anesthesiologist gets the same starting value as the provider in
                         // the row above, but in its own box, so piece 11 shows whether this box's
                         // choice went to its own place.
                         chosen(form.txtCPT, QStringLiteral("47.01 - LAP APPENDECTOMY"), QStringLiteral("1234"));
                         chosen(form.txtAnesth, QStringLiteral("SMITH,ANN"), QStringLiteral("9"));
                     },
                     script);
     },
     "txtAnesth", "cmdOK", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVPRC SET", {11}); },
     QStringLiteral("31"), QStringLiteral("")},
    {"visit transaction code",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // In code set 2 the transaction is the entry itself, so an emptied box is refused. The
         // old key is 77 and the one found is 78.
         runServices(f, 2, [](auto &form) { chosen(form.txtTran, QStringLiteral("OV1 - OFFICE VISIT CHARGE"), QStringLiteral("77")); },
                     script);
     },
     "txtTran", "cmdOK", "frmLookup", chooseFirst, QStringLiteral("office"),
     [](LookupBoxForms &f) { return f.pieces("TAVVTC SET", {2}); }, QStringLiteral("78"), std::nullopt,
     "Missing Transaction Code^You must first enter a transaction to add."},
    {"skin test reader",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         KepTavSkinTest::frmSkinTest form;
         form.m_sVFileIEN = QStringLiteral("72");
         form.m_sVisitIEN = QStringLiteral("123");
         form.m_sVisitCat = QStringLiteral("A");
         // A test already read, with result, reading and date, so that there is a reader to
         // replace. Reader 41 and provider 30 have different keys and different pieces, 12 and 13.
         form.m_sResults = QStringLiteral("NEGATIVE");
         form.m_sReading = QStringLiteral("4");
         form.m_sDateRead = QStringLiteral("01/12/2024");
         form.m_sTestIEN = QStringLiteral("3");
         form.m_sTestName = QStringLiteral("PPD");
         form.m_sProvName = QStringLiteral("DR X");
         form.m_sProvIEN = QStringLiteral("30");
         form.m_sReaderName = QStringLiteral("DR READER");
         form.m_sReaderIEN = QStringLiteral("41");
         f.onForm("frmSkinTest", script);
         form.Execute();
     },
     "txtReader", "cmdAdd", "frmLookup", chooseFirst, typedProvider, [](LookupBoxForms &f) { return f.pieces("TAVVSK SET", {12}); },
     QStringLiteral("31"), std::nullopt},
    {"pick list association skin test",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The box opens on key 4 and the lookup finds 3. The closing true marks that a record
         // chosen with "..." is saved straight away, so the second test expects the form to be
         // gone by then.
         runAssoc(f, "Skin Test", "frmLookup", QStringLiteral("TINE"), QStringLiteral("4"), script);
     },
     "txtItem", "cmdOK", "frmLookup", chooseFirst, QStringLiteral("ppd"),
     [](LookupBoxForms &f) { return f.pieces("TAVCPTPR SETASSOC", {4}); }, QStringLiteral("3"), std::nullopt,
     "Record Not Selected^You must first select a Skin Test Record.", true},
    {"pick list association procedure",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The lookup named here serves twice: runAssoc cancels it when the type is chosen, and
         // the test scripts it again for the typed text.
         runAssoc(f, "CPT", "frmLookupProcedure", QStringLiteral("CHEST X-RAY"), QStringLiteral("71020"), script);
     },
     "txtItem", "cmdOK", "frmLookupProcedure", chooseFirst, QStringLiteral("knee"),
     [](LookupBoxForms &f) { return f.pieces("TAVCPTPR SETASSOC", {4}); }, QStringLiteral("20610"), std::nullopt,
     "Record Not Selected^You must first select a CPT Record.", true},
    {"pick list association diagnosis",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // A diagnosis comes through the diagnosis lookup and its first grid row, unlike the skin
         // test and the procedure, whose dialogs are accepted as they open.
         runAssoc(f, "ICD Diagnosis", "frmLookupPov", QStringLiteral("ASTHMA"), QStringLiteral("45"), script);
     },
     "txtItem", "cmdOK", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     [](LookupBoxForms &f) { return f.pieces("TAVCPTPR SETASSOC", {4}); }, QStringLiteral("77"), std::nullopt,
     "Record Not Selected^You must first select a ICD Diagnosis Record.", true},
    {"web link diagnosis",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // The type decides the lookup behind the box: 2 opens the diagnosis lookup here. The
         // refusal message also names the type's item, so each link row has its own text.
         runLink(f, 2, QStringLiteral("285.9 - Anemia"), QStringLiteral("66"), script);
     },
     "txtItem(0)", "cmdSave", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     [](LookupBoxForms &f) { return f.pieces("TAVWEB SET", {2}); }, QStringLiteral("77"), std::nullopt,
     "Missing Data^A link must name what it belongs to: choose the ICD Diagnosis before you save it."},
    {"web link high diagnosis code",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         runLink(f, 3, QStringLiteral("100.0 - LEPTOSPIROSIS"), QStringLiteral("12"), [script](QDialog &d) {
             auto &link = static_cast<modShared::frmSaveLink &>(d);
             // Type 3 has a second box, and this row tests that one. The first holds key 12 from
             // the caller, so the link already names what it belongs to, and an emptied second box
             // is sent as a blank piece 6 and not refused.
             chosen(link.txtItem[1], QStringLiteral("285.9 - Anemia"), QStringLiteral("66"));
             script(d);
         });
     },
     "txtItem(1)", "cmdSave", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     [](LookupBoxForms &f) { return f.pieces("TAVWEB SET", {6}); }, QStringLiteral("77"), QStringLiteral("")},
    {"web link procedure",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // Type 0 leads to the procedure lookup, and the key found is read from the same piece 2
         // as for the other single items.
         runLink(f, 0, QStringLiteral("CHEST X-RAY"), QStringLiteral("71020"), script);
     },
     "txtItem(0)", "cmdSave", "frmLookupProcedure", chooseFirst, QStringLiteral("knee"),
     [](LookupBoxForms &f) { return f.pieces("TAVWEB SET", {2}); }, QStringLiteral("20610"), std::nullopt,
     "Missing Data^A link must name what it belongs to: choose the CPT Procedure before you save it."},
    {"web link exam",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         // Type 5 has no lookup form of its own and uses the general one, whose answer for this
         // file is the shared record 61. The typed word therefore need not match anything.
         runLink(f, 5, QStringLiteral("VISION"), QStringLiteral("23"), script);
     },
     "txtItem(0)", "cmdSave", "frmLookup", chooseFirst, QStringLiteral("hear"),
     [](LookupBoxForms &f) { return f.pieces("TAVWEB SET", {2}); }, QStringLiteral("61"), std::nullopt,
     "Missing Data^A link must name what it belongs to: choose the Exam before you save it."},
    {"education topic lookup diagnosis",
     [](LookupBoxForms &f, const std::function<void(QDialog &)> &script) {
         modShared::frmLookupEd2 form;
         // Here a lookup dialog is itself the form under test. The disease option puts a diagnosis
         // box on it, which opens a further lookup, and its OK stores the pair of diagnosis and
         // topic.
         form.m_iLookupOpt = modShared::frmLookupEd2::DiseaseTopic;
         form.m_sICD = QStringLiteral("493.90 - ASTHMA");
         form.m_sIcdIen = QStringLiteral("45");
         f.runModal(form, [&form, script](QDialog &d) {
             LookupBoxForms::settleShow();
             // A topic is picked after showing is over, since the save refuses a diagnosis without
             // one.
             form.lstTopic->setCurrentRow(0);
             script(d);
         });
     },
     "txtIcd", "cmdOK", "frmLookupPov", chooseRowOne, QStringLiteral("diabetes"),
     [](LookupBoxForms &f) { return f.pieces("TAVVPED SETDXTOP", {1}); }, QStringLiteral("77"), std::nullopt,
     "ICD or Topic Missing^You must enter both an ICD diagnosis and topic."},
};

} // namespace

// Every lookup box of every form: a value typed over the chosen one and saved with a quick or a
// slow click is looked up by the save, which sends the record found, or nothing when the
// lookup is cancelled (the form stays with the focus in the box); an emptied box sends an empty
// key, never the one it held.
TEST_F(LookupBoxForms, WhatIsSentIsWhatTheBoxShowsAndACancelledLookupSendsNothing)
{
    for (const Box &box : boxes) {
        // A quick click and a slow one differ in whether the box's delayed leave rule gets its
        // turn before the save runs. The outcome must be the same, with exactly one lookup.
        for (const testkit::ClickWay &click : testkit::clickWays) {
            for (const bool picks : {true, false}) {
                handedOn.reset();
                SCOPED_TRACE(std::string(box.name) + ", typed over, " + click.name + " click" + (picks ? ", found" : ", cancelled"));
                visit.clearLog();
                int lookups = 0;
                box.run(*this, [&](QDialog &form) {
                    auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(box.edit));
                    auto *save = form.findChild<QAbstractButton *>(QString::fromLatin1(box.save));
                    // An assertion leaves the script and not the test, and onForm then cancels the
                    // form. The comparison after run still takes place.
                    ASSERT_TRUE(edit && save);
                    settleShow();
                    // Registered after the form has finished opening, so a lookup the form makes
                    // on its way up cannot use this script or be counted.
                    prompts.onForm(QString::fromLatin1(box.lookup), [&](QDialog &lookup) {
                        ++lookups;
                        if (picks)
                            box.pick(lookup);
                        else
                            lookup.reject();
                    });
                    // Opening a form can make calls of its own. The log is cleared again here so
                    // that only what the typing and the save cause is measured.
                    visit.clearLog();
                    testkit::typeInto(edit, box.typed);
                    click.click(save);
                    EXPECT_EQ(lookups, 1);
                    // After a cancelled lookup the user must be able to go on at once: the form is
                    // still up with the focus in the box. The wrapper closes it when the script
                    // ends.
                    if (!picks) {
                        EXPECT_TRUE(form.isVisible());
                        EXPECT_EQ(form.focusWidget(), edit);
                    }
                });
                // A value that was sent although the lookup was cancelled fails here, as does a
                // save that sent the old key.
                EXPECT_EQ(box.sent(*this), picks ? box.found : Sent());
            }
            SCOPED_TRACE(std::string(box.name) + ", emptied, " + click.name + " click");
            handedOn.reset();
            visit.clearLog();
            // The message is expected before the form opens, as it appears inside the save. The
            // row holds "title^text", so piece 1 is the text and piece 0 the title; for the exam
            // they are "You must select an exam." and "Exam not Selected".
            if (box.emptyRefused)
                prompts.answer(ui::IDOK, QString::fromLatin1(box.emptyRefused).section(u'^', 1),
                               QString::fromLatin1(box.emptyRefused).section(u'^', 0, 0));
            box.run(*this, [&](QDialog &form) {
                auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(box.edit));
                auto *save = form.findChild<QAbstractButton *>(QString::fromLatin1(box.save));
                ASSERT_TRUE(edit && save);
                settleShow();
                visit.clearLog();
                testkit::typeInto(edit, QString());
                // The Delete key does the emptying, as a user would do it, and the assertion below
                // makes sure of it before the save is judged.
                QTest::keyClick(edit, Qt::Key_Delete);
                ASSERT_TRUE(edit->text().isEmpty());
                click.click(save);
            });
            // The row says which result is right: a blank or special value where the form accepts
            // an empty box, and no value where nothing may be sent.
            EXPECT_EQ(box.sent(*this), box.empty);
        }
    }
}

// Every lookup box of every form: typed text left by the keyboard is looked up then, and the
// save sends that record without looking up again (a form that stores a found record at once
// has closed by then); a record found with "..." and typed over is no choice any more: the save
// looks the text up, and a cancel sends nothing.
TEST_F(LookupBoxForms, LeavingLooksTypedTextUpAndAChoiceTypedOverIsNotSent)
{
    for (const Box &box : boxes) {
        for (const bool leaves : {true, false}) {
            SCOPED_TRACE(std::string(box.name) + (leaves ? ", typed over and left" : ", chosen with ..., typed over, cancelled"));
            handedOn.reset();
            visit.clearLog();
            int lookups = 0;
            box.run(*this, [&](QDialog &form) {
                auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(box.edit));
                auto *save = form.findChild<QAbstractButton *>(QString::fromLatin1(box.save));
                // The "..." button is reached through the box and not by name, as the forms name
                // it differently. The test for edit comes first so that a wrong object name ends
                // in the assertion below and not in a null pointer.
                auto *more = edit ? edit->findChild<modShared::LookupBox *>(QString(), Qt::FindDirectChildrenOnly)->button() : nullptr;
                ASSERT_TRUE(edit && save && more);
                settleShow();
                // The first lookup finds the record; the one after it is cancelled.
                prompts.onForm(QString::fromLatin1(box.lookup), [&](QDialog &lookup) {
                    ++lookups;
                    box.pick(lookup);
                });
                visit.clearLog();
                if (leaves) {
                    testkit::typeInto(edit, box.typed);
                    QTest::keyClick(edit, Qt::Key_Tab);
                    // Leaving queues the lookup and does not run it inside the key press, so the
                    // test waits for it. The assertion stops here if it never comes.
                    ASSERT_TRUE(testkit::waitFor([&] { return lookups == 1; }));
                    // A form that stores what it found has closed already and has no save left to
                    // press. For the others the save must use the record found, so the count stays
                    // at one.
                    if (form.isVisible())
                        testkit::clickWithMouse(save);
                    EXPECT_EQ(lookups, 1);
                    return;
                }
                testkit::typeInto(edit, box.typed);
                testkit::clickWithMouse(more);
                // Going from the box to its own button must not look the text up a second time:
                // the click's lookup is the only one.
                ASSERT_EQ(lookups, 1);
                if (box.storesFound) {
                    EXPECT_FALSE(form.isVisible());
                    return;
                }
                // The second script is registered after the first has been used, so the order of
                // the two outcomes is fixed: found, then cancelled.
                prompts.onForm(QString::fromLatin1(box.lookup), [&](QDialog &lookup) {
                    ++lookups;
                    lookup.reject();
                });
                // The same text is typed again, although it found a record a moment ago. Typing
                // alone ends that choice, so the save has to ask once more.
                testkit::typeInto(edit, box.typed);
                testkit::clickWithMouse(save);
                EXPECT_EQ(lookups, 2);
                EXPECT_TRUE(form.isVisible());
                EXPECT_EQ(form.focusWidget(), edit);
            });
            // A record is expected if the box was left or if the form stored it on choosing. In
            // the remaining case the cancelled lookup must have stopped the save, even though a
            // valid record was chosen earlier.
            EXPECT_EQ(box.sent(*this), leaves || box.storesFound ? box.found : Sent());
        }
    }
}

// Every box looked up in the general lookup: when the lookup a save started fails, the save
// stops with the focus in the box and sends nothing, whatever the click's pace.
TEST_F(LookupBoxForms, ASaveWhoseLookupFailsSendsNothing)
{
    // The failure's own box, and whatever a form says after it.
    prompts.answerAnyWith(ui::IDOK);
    for (const Box &box : boxes) {
        // The failure is set up for the calls behind the general lookup's dialog, so rows with
        // another lookup form are passed over.
        if (qstrcmp(box.lookup, "frmLookup") != 0)
            continue;
        for (const testkit::ClickWay &click : testkit::clickWays) {
            SCOPED_TRACE(std::string(box.name) + ", " + click.name + " click");
            handedOn.reset();
            visit.clearLog();
            // Messages from the row before are dropped, so that the failure text looked for at the
            // end must come from this run.
            prompts.clearShown();
            box.run(*this, [&](QDialog &form) {
                auto *edit = form.findChild<QLineEdit *>(QString::fromLatin1(box.edit));
                auto *save = form.findChild<QAbstractButton *>(QString::fromLatin1(box.save));
                ASSERT_TRUE(edit && save);
                settleShow();
                // The files' lookup and the transaction codes' one.
                const QString rpcs[] = {QStringLiteral("TAVUTL DICLKUP"), QStringLiteral("TAVVTC CMLKUP")};
                QList<testkit::VisitFixture::Handler> answers;
                // The failure starts only now, with the form open, because some forms need a
                // working lookup to open at all. The working handlers are kept in the same order
                // as the call names, so they can be put back by index.
                for (const QString &rpc : rpcs) {
                    answers << visit.handler(rpc);
                    visit.onFailure(rpc, QStringLiteral("Connection lost"));
                }
                visit.clearLog();
                testkit::typeInto(edit, box.typed);
                click.click(save);
                // One call over both names: the save asks once and gives up, and the leave rule
                // waiting from the focus change does not ask again.
                EXPECT_EQ(visit.countOf(rpcs[0]) + visit.countOf(rpcs[1]), 1);
                EXPECT_TRUE(form.isVisible());
                EXPECT_EQ(form.focusWidget(), edit);
                // Put back for the next row, whose form may look something up while it opens, as
                // the skin test location row does.
                for (int i = 0; i < 2; ++i)
                    visit.on(rpcs[i], answers[i]);
            });
            EXPECT_EQ(box.sent(*this), Sent());
            // Stopping is not enough: the user must also have been told of the failure. Any shown
            // message may contain the text, because a form can add a message of its own after it.
            EXPECT_TRUE(prompts.messages().join(u'|').contains(QLatin1String("Connection lost"))) << prompts.messages().join(u'|').toStdString();
        }
    }
}
