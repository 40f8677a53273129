/*
 * Runs the vaccination form against a fake server and checks what is sent, what the user is told
 * and whether the form closes. The fixture answers server calls by name; a test presets the form's
 * members, then Execute shows the form and a script works its controls until it saves or cancels.
 * Tests of lost replies put StoredImmunizations behind the same calls, so what the form reads back
 * is what was really stored. A handler set later replaces the one before it under the same name,
 * so the order of setup matters. Where rows share a fixture, the call log and prompts are cleared
 * as needed to keep the counts to one row.
 */
#include "../SharedFixture.h"
#include "../ContextChanges.h"
#include "../FailingStep.h"
#include "../forms/FakeDateControl.h"

#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/Mnemonics.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/UserInput.h"
#include "testkit/host/VisitFixture.h"

#include <QComboBox>
#include <QHash>
#include <QCoreApplication>
#include <QFocusEvent>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QToolButton>

using namespace zv;
using testkit::FakeCall;
using testkit::FakeReply;
using zvVaccination::frmVaccination;

namespace {

using zv::caret;

// Empty pieces are kept, so a piece stays at its position minus one: what the server calls piece
// 11 is index 10 here, even when the pieces before it are empty.
QStringList pieces(const QString &argument)
{
    return argument.split(caret);
}

// A FileMan date as the immunization list writes it: "MM/DD/YYYY", "MM/YYYY" or "YYYY".
QString listDate(const QString &fileMan)
{
    // A text that is not seven characters long goes back unchanged, so an empty event date stays
    // empty in the record instead of becoming the year 1700.
    if (fileMan.size() != 7)
        return fileMan;
    // The first three digits count years from 1700. For 3240500 that is 324 + 1700 = 2024 with
    // month 05 and day 00, so the result is "05/2024"; 3240000 gives "2024" and 3240110 gives
    // "01/10/2024".
    const QString year = QString::number(fileMan.left(3).toInt() + 1700);
    const QString month = fileMan.mid(3, 2);
    const QString day = fileMan.mid(5, 2);
    if (month == QLatin1String("00"))
        return year;
    if (day == QLatin1String("00"))
        return month + u'/' + year;
    return month + u'/' + day + u'/' + year;
}

// The patient's immunizations as the server keeps them, for what a form reads back after a
// lost reply: "TAVVIMM SET" adds a vaccination or changes its own, "TAVREF SET" adds a
// refusal, "TAVVIMM SETCONT" a contraindication, and "TAVVIMM GET" lists them all.
class StoredImmunizations
{
public:
    // Puts its handlers in place of the fixture's answers of the same names. They capture this
    // object, so it has to live as long as forms may still call the server, and a test that wraps
    // one of the handlers has to do so after this constructor has run.
    explicit StoredImmunizations(testkit::VisitFixture &visit)
        : m_visit(visit)
    {
        const auto argument = [](const FakeCall &call) { return testkit::VisitFixture::argumentText(call.params); };
        visit.on(QStringLiteral("TAVVIMM SET"), [this, argument](const FakeCall &call) { return storeVaccination(argument(call)); });
        // A refusal is appended at each call, without a look at the first piece of the argument. A
        // refusal sent twice therefore shows up as two records, which is what the counts in the
        // lost reply tests look for. The date is kept as the form sent it, since a refusal does
        // not go through the FileMan form.
        visit.on(QStringLiteral("TAVREF SET"), [this, argument](const FakeCall &call) {
            const QStringList a = pieces(argument(call));
            const QString entry = QString::number(next++);
            records << QStringList{"R", entry, "", "", a.value(2), "MMR", a.value(6), "", a.value(4), "", "REFUSED", ""}.join(caret);
            return FakeReply::text(entry);
        });
        // The argument is patient^vaccine^reason. The reason arrives as a code and is kept as its
        // text, so "77^12^3" becomes a record with FEVER. Nothing stops a second record with the
        // same reason: keeping it single is left to the form under test.
        visit.on(QStringLiteral("TAVVIMM SETCONT"), [this, argument](const FakeCall &call) {
            const QStringList a = pieces(argument(call));
            const QString entry = QString::number(next++);
            records << QStringList{"C", entry, "", reasons.value(a.value(2)), "MMR"}.join(caret);
            return FakeReply::text(QStringLiteral("1"));
        });
        // The reasons come out in the order of the hash, which is not fixed. A form that passes
        // with this handler has found its reason by code or text and not by its place in the list.
        visit.on(QStringLiteral("TAVVIMM GETCONT"), [this](const FakeCall &) {
            QStringList out;
            for (auto it = reasons.cbegin(); it != reasons.cend(); ++it)
                out << it.key() + caret + it.value();
            return FakeReply::list(out);
        });
        visit.on(QStringLiteral("TAVVIMM GET"), [this](const FakeCall &) {
            // Each failed read uses up one of the planned failures, so with readFailures = 1 the
            // next read fails and the one after it lists the records. The reasons list and the
            // stores are not affected by the counter.
            if (readFailures > 0) {
                --readFailures;
                return FakeReply::failure(QStringLiteral("connection lost"));
            }
            return FakeReply::list(records);
        });
    }

    // The records of a kind ("I", "R", "C").
    int count(const char *kind) const
    {
        int n = 0;
        for (const QString &record : records)
            n += record.section(caret, 0, 0) == QLatin1String(kind);
        return n;
    }
    // Finds a vaccination by the entry number at index 3. The "I^" test comes first because the
    // other kinds lay out their pieces differently. With no match the result is empty, and
    // storeVaccination takes that as the sign to append instead of replace.
    QString vaccination(const QString &entry) const
    {
        for (const QString &record : records) {
            if (record.startsWith(QLatin1String("I^")) && record.section(caret, 3, 3) == entry)
                return record;
        }
        return {};
    }

    // One caret-joined line per entry, in the order stored. Tests assign the list directly to set
    // what the server holds before a form opens, and compare it afterwards.
    QStringList records;
    // The number of the next new entry of any kind. It starts well above the 3001 to 3005 that
    // tests write into records by hand, so a new entry cannot be mistaken for one of those.
    int next = 7001;
    int readFailures = 0; // so many reads fail before the list is given
    QHash<QString, QString> reasons{{"1", "ANAPHYLAXIS"}, {"3", "FEVER"}, {"4", "VOMITING"}, {"5", "IRRITABILITY"},
                                    {"10", "OTHER"}};

private:
    // Turns the argument of "TAVVIMM SET" into a record laid out like the server's list and
    // returns the entry number as the reply. The two layouts differ: the call carries lot and
    // reaction as codes where the list has their names, so both are looked up first, and a code
    // that is not found leaves the name empty.
    FakeReply storeVaccination(const QString &argument)
    {
        const QStringList a = pieces(argument);
        const bool historical = a.value(1) == QLatin1String("1");
        QString lot;
        // Lots are kept per vaccine, so the vaccine number at index 3 selects the list and the
        // code at index 9 the lot in it. For vaccine 12 and code 2 the line "2^B200^exp 2026"
        // gives B200.
        for (const QString &l : m_visit.lots.value(a.value(3))) {
            if (l.section(caret, 0, 0) == a.value(9))
                lot = l.section(caret, 1, 1);
        }
        QString reaction;
        for (const QString &r : m_visit.reactions) {
            if (r.section(caret, 0, 0) == a.value(10))
                reaction = r.section(caret, 1, 1);
        }
        // A number sent with the call is a change to that entry, an empty one asks for a new
        // entry. Only the second case uses up a number from next.
        QString entry = a.value(4);
        if (entry.isEmpty())
            entry = QString::number(next++);
        // Starts with 22 empty pieces. The highest index written below is 21, so a smaller list
        // would be written past its end, and the pieces not set here still take their place in the
        // joined line.
        QStringList record(22);
        record[0] = QStringLiteral("I");
        record[1] = QStringLiteral("MMR");
        // A historical entry carries its own date at index 8 of the argument. A current one sends
        // that piece empty, so the record gets the day of the fixture's visit instead.
        record[2] = historical ? listDate(a.value(8)) : QStringLiteral("03/01/2024");
        record[3] = entry;
        record[4] = a.value(7);
        record[6] = a.value(3);
        record[7] = lot;
        record[8] = reaction;
        record[9] = a.value(11);
        record[12] = a.value(5) + QStringLiteral("~NURSE");
        record[13] = QStringLiteral("~") + a.value(13);
        record[14] = a.value(14);
        record[15] = a.value(0);
        record[16] = historical ? QStringLiteral("E") : QStringLiteral("A");
        record[18] = a.value(6) + QStringLiteral("~") + a.value(7);
        record[21] = a.value(12);
        // The old line is looked up by entry number before anything is written, then replaced in
        // place. An edit therefore keeps its position and the number of records, while a number
        // that is not held yet is appended.
        const QString old = vaccination(entry);
        if (old.isEmpty())
            records << record.join(caret);
        else
            records[records.indexOf(old)] = record.join(caret);
        return FakeReply::text(entry);
    }

    testkit::VisitFixture &m_visit;
};

} // namespace

// The common setting of the form tests: patient 77 born on 06/15/2020, user 42, visit 900 on
// 03/01/2024 and vaccine 12 with three lots. The expected arguments in the tables are built from
// these numbers. addOf and editOf preset a form for a new or an existing entry and have to run
// before execute, which shows it.
class Vaccination : public SharedFixture
{
protected:
    void SetUp() override
    {
        SharedFixture::SetUp();
        host.patient()->setDFN(77);
        host.patient()->setDOB(com::toOleDate(QDateTime(QDate(2020, 6, 15), QTime())));
        host.user()->setName(QStringLiteral("DOCTOR,ONE"));
        host.user()->setHandle(42);
        host.encounter()->setVisitIEN(900);
        host.encounter()->setVisitCategory(QStringLiteral("A"));
        host.encounter()->setVisitDate(com::toOleDate(QDateTime(QDate(2024, 3, 1), QTime(10, 0))));
        host.site()->setFacilityName(QStringLiteral("MAIN CLINIC"));
        host.site()->setFacilityIEN(500);
        // The server's clock stands on the day of the visit. Date rules are measured from it, so
        // 02/29/2024 is a past day for the tests and 03/01/2024 is not.
        session().setServerNow(com::toOleDate(QDateTime(QDate(2024, 3, 1), QTime(9, 30))));
        // The first piece of a lot is the code sent at a save, the second and third are what the
        // list shows: "2^B200^exp 2026" appears as "B200   exp 2026" and is sent as 2.
        visit.lots.insert(QStringLiteral("12"), {QStringLiteral("1^A100^exp 2025"), QStringLiteral("2^B200^exp 2026"),
                                                 QStringLiteral("3^C300^exp 2027")});
        // The vaccine lookup offers one vaccine; reactions come for the reaction file.
        visit.on(QStringLiteral("TAVUTL DICLKUP"), [this](const FakeCall &call) {
            // The start of the argument tells which lookup is asked for. Provider and place
            // lookups get one row each, so choosing it gives number 55 or 61, the values the
            // lookup tests expect in the saved pieces. Whatever is not recognised gets the
            // reactions, so a new kind of lookup in the form needs its own branch here.
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            if (argument.startsWith(QLatin1String("9999999.14")))
                return FakeReply::list(vaccines);
            if (argument.startsWith(QLatin1String("200^")))
                return FakeReply::list({QStringLiteral("55^^NURSE,TWO")});
            if (argument.startsWith(QLatin1String("4^")))
                return FakeReply::list({QStringLiteral("61^^CLINIC ANNEX")});
            return FakeReply::list(visit.reactions);
        });
        // A contraindication is stored only after the patient's list is read: the patient has
        // none unless a test gives them (StoredImmunizations).
        visit.on(QStringLiteral("TAVVIMM GETCONT"), [](const FakeCall &) {
            // The same codes and texts as StoredImmunizations::reasons. Expected arguments such as
            // "77^12^3" for FEVER are used with both, so a change to one table has to be made in
            // the other.
            return FakeReply::list({QStringLiteral("1^ANAPHYLAXIS"), QStringLiteral("3^FEVER"), QStringLiteral("4^VOMITING"),
                                    QStringLiteral("5^IRRITABILITY"), QStringLiteral("10^OTHER")});
        });
        visit.on(QStringLiteral("TAVVIMM GET"), [](const FakeCall &) { return FakeReply::list({}); });
    }

    // Runs Execute with the form scripted while it is on screen.
    bool execute(frmVaccination &form, std::function<void(frmVaccination &)> script)
    {
        // The script has to be registered before Execute, because Execute returns only after the
        // form has closed. A script may capture the test's locals by reference for the same
        // reason. It has to end in a save or a cancel, and its cast is good only because the
        // registered name belongs to this class.
        prompts.onForm(QStringLiteral("frmVaccination"),
                       [script](QDialog &dialog) { script(static_cast<frmVaccination &>(dialog)); });
        return form.Execute();
    }
    // The empty m_sVisitIEN and m_sVIMMIEN are what make the form an add. With a null name the
    // vaccine number is emptied too, whatever ien says, and the form then begins with the vaccine
    // lookup.
    void addOf(frmVaccination &form, const char *ien = "12", const char *name = "MMR")
    {
        form.m_sVisitIEN.clear();
        form.m_sImmIEN = QString::fromLatin1(name ? ien : "");
        form.m_sImmName = QString::fromLatin1(name ? name : "");
        form.m_sVIMMIEN.clear();
    }
    // An existing current vaccination.
    void editOf(frmVaccination &form)
    {
        // The visit is 800 and not the fixture's 900, so a saved argument shows which of the two
        // was used. Site and reaction are written in lower case, unlike the entries in the lists,
        // so they are selected only by a form that ignores case. Tests that need a record without
        // a reaction clear m_sReaction afterwards.
        form.m_sVisitIEN = QStringLiteral("800");
        form.m_sVisitCat = QStringLiteral("A");
        form.m_sImmIEN = QStringLiteral("12");
        form.m_sImmName = QStringLiteral("MMR");
        form.m_sVIMMIEN = QStringLiteral("3003");
        form.m_sLot = QStringLiteral("B200");
        form.m_sInjSite = QStringLiteral("left deltoid im");
        form.m_sVolume = QStringLiteral("0.5");
        form.m_sReaction = QStringLiteral("fever");
        form.m_sProvName = QStringLiteral("NURSE,TWO");
        form.m_sProvIEN = QStringLiteral("43");
        form.m_sOverride = QStringLiteral("4");
    }
    // The vaccination editOf changes, as the server holds it before the change.
    static QString editedRecord()
    {
        // The reaction at index 8 is empty here although editOf sets one. Tests that start from
        // this record clear form.m_sReaction, so that form and server agree before the change.
        return QStringLiteral("I^MMR^03/01/2024^3003^^^12^B200^^^^^43~NURSE,TWO^~Left Deltoid IM^0.5^800^A^^^^^4");
    }
    // The date boxes of the form made last.
    FakeDateControl &eventDate() { return *dates.made.at(dates.made.size() - 2); }
    // The form makes the event date box first and the sheet date box second. The list also holds
    // the boxes of forms made earlier, so both are counted from its end, and a second form made in
    // between would shift them.
    FakeDateControl &sheetDate() { return *dates.made.back(); }
    // Looks for the whole text with case counting, spaces included. On a text that is not listed
    // the assertion ends this helper alone: the selection stays as it was and the calling script
    // goes on.
    static void choose(QComboBox *combo, const QString &text)
    {
        const int index = combo->findText(text);
        ASSERT_GE(index, 0) << text.toStdString();
        combo->setCurrentIndex(index);
    }

    testkit::VisitFixture visit{*host.session()};
    FakeDateClass dates;
    // Read through the fixture at the moment of the lookup, so a test can replace the list up to
    // then. The first piece is the vaccine number and the third the name that the form shows once
    // it is chosen.
    QStringList vaccines{QStringLiteral("12^x^MMR^measles, mumps, rubella")};
};

TEST_F(Vaccination, SavesEachEventTypeWithItsOwnPieces)
{
    struct Row
    {
        const char *name;
        int type;
        const char *procedure;
        QStringList expected;
    };
    // The expected pieces show how the types differ. A current entry sends 15 pieces, with lot
    // code 2 at index 9, the sheet date at index 11 and site and volume at the end. A historical
    // one stops after 13 and has its event date at index 8, where 05/2024 becomes 3240500. A
    // refusal has a layout of its own with 8 pieces and sends its date as typed.
    const Row rows[] = {
        {"current", 0, "TAVVIMM SET",
         {"900", "0", "77", "12", "", "42", "", "", "", "2", "", "3240220", "", "Left Deltoid IM", "0.5"}},
        {"historical", 1, "TAVVIMM SET",
         {"900", "1", "77", "12", "", "42", "", "ELSE WHERE", "3240500", "", "", "", ""}},
        {"refusal", 2, "TAVREF SET", {"", "IMMUNIZATION", "12", "77", "05/2024", "", "42", "R"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Without this the last argument of "TAVVIMM SET" could still be that of the row before,
        // and the two vaccination rows share that procedure.
        visit.clearLog();
        frmVaccination form;
        addOf(form);
        const bool saved = execute(form, [&](frmVaccination &f) {
            if (row.type == 0) {
                choose(f.cboLot, QStringLiteral("B200   exp 2026"));
                choose(f.cboSite, QStringLiteral("Left Deltoid IM"));
                f.udNumVolUp->click(); // nothing typed: 0.05 steps from 0
                f.txtNumVol->setText(QStringLiteral("0.5"));
                sheetDate().enter(QStringLiteral("02/20/2024"));
            } else {
                // A lot and sheet date chosen first stay out of a historical entry.
                choose(f.cboLot, QStringLiteral("A100   exp 2025"));
                f.optType[row.type]->setChecked(true);
                eventDate().enter(QStringLiteral("05/2024"));
                if (row.type == 1) {
                    f.opt[1]->click();
                    // A caret separates the pieces of the argument, so one inside the typed place
                    // would push the date and all that follows one piece on. The expected piece
                    // has a space in its stead: "ELSE WHERE".
                    f.txtLocation->setText(QStringLiteral("ELSE^WHERE"));
                }
            }
            ASSERT_TRUE(f.cmdAdd->isEnabled());
            f.cmdAdd->click();
        });
        EXPECT_TRUE(saved);
        const QStringList sent = pieces(visit.lastArgument(QString::fromLatin1(row.procedure)));
        EXPECT_EQ(sent, row.expected);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 0);
    }
    // The new current vaccination took the active visit, asked for with mode 40.
    EXPECT_TRUE(host.encounter()->prepareCalls().contains(40));
}

TEST_F(Vaccination, ListsLotsWithTheDefaultAndTheCallersLot)
{
    struct Row
    {
        const char *name;
        QString defaultLot;
        QString callerLot;
        int expected;
    };
    // The expected value is an index from 0, so default lot 3 gives 2, and -1 means that nothing
    // is selected. The default wins over A100, which is index 0, but not over B200 at index 1. A
    // caller's lot has to match in case: "b200" selects nothing on an add.
    const Row rows[] = {
        {"default lot alone", "3", "", 2},
        {"default replaces a first-entry choice", "3", "A100", 2},
        {"default does not replace a later choice", "3", "B200", 1},
        {"case counts for the caller's lot", "", "b200", -1},
        {"no default, no lot", "", "", -1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // The key is patient^vaccine, and the first line of the reply carries the default lot as
        // its first piece. An empty default leaves "^^", a valid reply that names no lot.
        visit.loadImm.insert(QStringLiteral("77^12"), {row.defaultLot + QStringLiteral("^^")});
        frmVaccination form;
        addOf(form);
        form.m_sLot = row.callerLot;
        execute(form, [&](frmVaccination &f) {
            // Three lots and the entry for no lot. That last entry carries code 0, which is what
            // an entry without a lot sends, as AnEditShowsTheRecordsOwnLotOrNone checks.
            ASSERT_EQ(f.cboLot->count(), 4);
            EXPECT_EQ(f.cboLot->itemText(3), QStringLiteral("(Lot Not Specified)"));
            EXPECT_EQ(f.cboLot->itemData(3).toInt(), 0);
            EXPECT_EQ(f.cboLot->currentIndex(), row.expected);
            f.cmdCancel->click();
        });
    }
}

TEST_F(Vaccination, AVaccineWithoutLotsListsNone)
{
    frmVaccination form;
    // Vaccine 99 has no lots in the fixture. The list then stays wholly empty, without even the
    // entry for an unspecified lot, while the provider box is still filled from the user at work.
    addOf(form, "99", "VARICELLA");
    EXPECT_FALSE(execute(form, [](frmVaccination &f) {
        EXPECT_EQ(f.cboLot->count(), 0);
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("DOCTOR,ONE"));
        EXPECT_EQ(f.providerTag(), QStringLiteral("42"));
        f.cmdCancel->click();
    }));
}

TEST_F(Vaccination, PreselectsTheSiteOfOralAndNasalVaccines)
{
    // Place and case of the word both count: "POLIO ORAL" selects entry 9, while "ORAL POLIO" and
    // "polio oral" select nothing. A vaccine with neither word is left without a site as well.
    const std::pair<const char *, int> rows[] = {
        {"POLIO ORAL", 9},      {"FLU INTRANASAL", 10}, {"ORAL POLIO", -1},
        {"polio oral", -1},     {"MMR", -1},
    };
    for (const auto &[name, site] : rows) {
        SCOPED_TRACE(name);
        frmVaccination form;
        addOf(form, "12", name);
        // A copy: clang 14 cannot capture a structured binding.
        execute(form, [&, site = site](frmVaccination &f) {
            EXPECT_EQ(f.cboSite->currentIndex(), site);
            f.cmdCancel->click();
        });
    }
}

TEST_F(Vaccination, DecliningTheContraindicationAlertNeverShowsTheForm)
{
    // The first line is the one for the defaults, and those after it are contraindications as
    // number^text. The alert puts them together in one box, each on a line of its own behind an
    // arrow, so a single answer covers both.
    visit.loadImm.insert(QStringLiteral("77^12"),
                         {QStringLiteral("^^"), QStringLiteral("1^EGG ALLERGY"), QStringLiteral("2^PREGNANCY")});
    prompts.answer(ui::IDNO, QStringLiteral("--> EGG ALLERGY\r\n--> PREGNANCY\r\n"), QStringLiteral("ALERT: Contraindications Exist"));
    frmVaccination form;
    addOf(form);
    // Execute is called directly, with no script registered, because the form must not come up.
    // The loop below then checks the same from the other side: nothing that was shown is of the
    // kind "form".
    EXPECT_FALSE(form.Execute());
    EXPECT_TRUE(form.m_bCancelled);
    for (const auto &shown : prompts.shown())
        EXPECT_NE(shown.kind, QStringLiteral("form"));
}

TEST_F(Vaccination, DecliningTheAlertAfterAVaccineChangeClosesTheForm)
{
    // The entry is filed under vaccine 14, so the form opens on vaccine 12 without an alert. The
    // alert comes once the lookup has changed the vaccine and its data is loaded.
    visit.loadImm.insert(QStringLiteral("77^14"), {QStringLiteral("^^"), QStringLiteral("1^EGG ALLERGY")});
    vaccines = {QStringLiteral("14^x^FLU^influenza")};
    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &dialog) {
        auto &lookup = static_cast<modShared::frmLookupImm &>(dialog);
        lookup.fgLookup->setRow(1);
        lookup.cmdSelect->click();
    });
    prompts.answer(ui::IDNO, QStringLiteral("EGG ALLERGY"));
    frmVaccination form;
    addOf(form);
    EXPECT_FALSE(execute(form, [](frmVaccination &f) {
        // The click runs the lookup, the load and the alert to their end before it returns, so the
        // next line can already check that the form has closed. The script does not cancel:
        // declining the alert has to be enough.
        f.cmdVac->click();
        EXPECT_FALSE(f.isVisible());
    }));
}

TEST_F(Vaccination, AFailedLoadOfANewVaccineLeavesNoLotsOfTheOldOne)
{
    // The load fails for vaccine 14 alone. The load for vaccine 12 that opens the form still
    // succeeds, and its four lot entries are what has to disappear.
    visit.on(QStringLiteral("TAVVIMM LOADIMM"), [](const FakeCall &call) {
        if (testkit::VisitFixture::argumentText(call.params) == QLatin1String("77^14"))
            return FakeReply::text(QStringLiteral("-1^Vaccine file is locked"));
        return FakeReply::list({QStringLiteral("^^")});
    });
    vaccines = {QStringLiteral("14^x^FLU^influenza")};
    prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &dialog) {
        auto &lookup = static_cast<modShared::frmLookupImm &>(dialog);
        lookup.fgLookup->setRow(1);
        lookup.cmdSelect->click();
    });
    prompts.answer(ui::IDOK, QStringLiteral("Vaccine file is locked"), QStringLiteral("Error"));
    frmVaccination form;
    addOf(form);
    execute(form, [](frmVaccination &f) {
        ASSERT_EQ(f.cboLot->count(), 4);
        f.cmdVac->click();
        EXPECT_EQ(f.txtVac->text(), QStringLiteral("FLU"));
        // The box already names FLU although the load for it failed. A lot of the former vaccine
        // left in the list could be saved under the new one, so the list has to be empty.
        EXPECT_EQ(f.cboLot->count(), 0);
        f.cmdCancel->click();
    });
}

TEST_F(Vaccination, StoresTheReactionAsAContraindicationByItsCode)
{
    struct Row
    {
        const char *reaction;
        int answer; // 0: no question expected
        const char *stored; // "" none
        const char *piece11;
    };
    // The reaction is sent as its own code at index 10, the contraindication as
    // patient^vaccine^reason with a code from another table: FEVER is 6 in the first and 3 in the
    // second. The local reaction has no reason of its own, so the user is asked, and Yes stores it
    // under 10, OTHER. "None" is sent as 0 and stores nothing.
    const Row rows[] = {
        {"None", 0, "", "0"},
        {"FEVER", 0, "77^12^3", "6"},
        {"IRRITABILITY", 0, "77^12^5", "7"},
        {"VOMITING", 0, "77^12^4", "9"},
        {"ANAPHYLAXIS OR COLLAPSE", 0, "77^12^1", "12"},
        {"LOCAL REACTION OR SWELLING", ui::IDYES, "77^12^10", "8"},
        {"LOCAL REACTION OR SWELLING", ui::IDNO, "", "8"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.reaction + QString::number(row.answer).toStdString());
        visit.clearLog();
        if (row.answer)
            prompts.answer(row.answer, QStringLiteral("'LOCAL REACTION OR SWELLING'"), QStringLiteral("Save to Contraindications?"));
        frmVaccination form;
        editOf(form);
        form.m_sReaction.clear(); // the record has none: each reaction is a new one
        EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
            EXPECT_TRUE(f.fraEdit->isVisible());
            choose(f.cboReaction, QString::fromLatin1(row.reaction));
            f.cmdAdd->click();
        }));
        const QStringList stored = visit.argumentsOf(QStringLiteral("TAVVIMM SETCONT"));
        // Compares the whole list of arguments and not just the last one, so a contraindication
        // stored twice or stored after a No fails here too.
        EXPECT_EQ(stored, *row.stored ? QStringList{QString::fromLatin1(row.stored)} : QStringList{});
        const QStringList sent = pieces(visit.lastArgument(QStringLiteral("TAVVIMM SET")));
        ASSERT_EQ(sent.size(), 15);
        EXPECT_EQ(sent[0], QStringLiteral("800")); // the caller's visit: no active visit asked for
        EXPECT_EQ(sent[4], QStringLiteral("3003"));
        EXPECT_EQ(sent[10], QString::fromLatin1(row.piece11));
        EXPECT_EQ(sent[12], QStringLiteral("4"));
        // The contraindication goes before the vaccination.
        if (*row.stored) {
            // indexOf gives the first call of a name, or -1 if there was none. The checks above
            // have already shown that both calls were made, so a missing call cannot pass here as
            // an earlier one.
            EXPECT_LT(visit.calledNames().indexOf(QStringLiteral("TAVVIMM SETCONT")),
                      visit.calledNames().indexOf(QStringLiteral("TAVVIMM SET")));
        }
    }
    // Mode 40 asks for an active visit. It stays unused through all the rows because an edit is
    // saved under the visit of its record.
    EXPECT_FALSE(host.encounter()->prepareCalls().contains(40));
}

TEST_F(Vaccination, AFailedSaveStaysOpenAndStoresTheContraindicationOnce)
{
    int attempts = 0;
    // Three answers in turn: an error reply, a call that fails and a success. The form has to stay
    // open with its entries after the first two, so that the third OK can succeed.
    visit.on(QStringLiteral("TAVVIMM SET"), [&](const FakeCall &) {
        ++attempts;
        if (attempts == 1)
            return FakeReply::text(QStringLiteral("-1^Lot is expired"));
        if (attempts == 2)
            return FakeReply::failure(QStringLiteral("connection lost"));
        return FakeReply::text(QStringLiteral("1"));
    });
    prompts.answer(ui::IDOK, QStringLiteral("Lot is expired"), QStringLiteral("Error"));
    // An error reply is told in one box together with what stays stored. A failed call takes two:
    // the system error naming the procedure, then a box of its own saying that the
    // contraindication was stored. That makes three boxes for two failures.
    prompts.answer(ui::IDOK, QStringLiteral("TAVVIMM SET"), QStringLiteral("System Error"));
    prompts.answer(ui::IDOK, QStringLiteral("'FEVER' was stored as a contraindication"), QStringLiteral("Vaccination Not Saved"));
    frmVaccination form;
    editOf(form);
    form.m_sReaction.clear();
    EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdAdd->click(); // the call fails: still no save
        EXPECT_TRUE(f.isVisible());
        EXPECT_EQ(f.cboReaction->currentText(), QStringLiteral("FEVER"));
        f.cmdAdd->click();
    }));
    EXPECT_EQ(attempts, 3);
    // The first OK stored the contraindication before the vaccination was refused. The form
    // remembers it, so the two further tries do not send it again.
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 1);
}

TEST_F(Vaccination, AnEditWithAReactionKeepsWhatEachStepStoredAndARetrySendsOnlyTheRest)
{
    struct Row
    {
        const char *name;
        FailingStep step;
        QStringList told;      // the boxes, in order, by a part of their texts
        bool staysOpen;        // after the first OK
        int contraindications; // sent in all, the retry included
        int saves;
    };
    const QString contraindication = QStringLiteral("TAVVIMM SETCONT"), save = QStringLiteral("TAVVIMM SET");
    // The counts cover both OKs. If the contraindication fails, the vaccination is not sent at
    // all, so the retry gives 2 and 1. If the vaccination fails, the contraindication is already
    // done and the retry gives 1 and 2. With a lost reply the form finds the store on file and
    // goes on at once, so both are sent once and no second OK is needed.
    const Row rows[] = {
        {"contraindication, no reply", {contraindication, true}, {contraindication}, true, 2, 1},
        {"contraindication, error reply", {contraindication, false}, {"The visit is locked"}, true, 2, 1},
        {"contraindication, reply lost", FailingStep::lostReply(contraindication),
         {"The server did not answer, but the contraindication of MMR for the reaction 'FEVER' is on file."}, false, 1, 1},
        {"vaccination, no reply", {save, true}, {save, "'FEVER' was stored as a contraindication"}, true, 1, 2},
        {"vaccination, error reply", {save, false}, {"The visit is locked\r\n\r\nThe vaccination was not saved; the reaction 'FEVER'"}, true, 1, 2},
        {"vaccination, reply lost", FailingStep::lostReply(save),
         {"The server did not answer, but the change to the MMR vaccination is on file."}, false, 1, 1},
    };
    StoredImmunizations server(visit);
    runFailingSteps<Row>(visit, prompts, {contraindication, save}, rows, [&](const Row &row) {
        // Put back for each step, since the record has been changed and a contraindication added
        // by the step before. A record left over would raise the counts below.
        server.records = {editedRecord()};
        frmVaccination form;
        editOf(form);
        form.m_sReaction.clear();
        EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
            choose(f.cboReaction, QStringLiteral("FEVER"));
            f.cmdAdd->click();
            EXPECT_EQ(f.isVisible(), row.staysOpen);
            if (!f.isVisible())
                return;
            EXPECT_EQ(f.cboReaction->currentText(), QStringLiteral("FEVER")) << "the entries stay for another try";
            f.cmdAdd->click();
        }));
        EXPECT_EQ(visit.countOf(contraindication), row.contraindications);
        EXPECT_EQ(visit.countOf(save), row.saves);
        // The server holds the contraindication once and the vaccination with its reaction.
        EXPECT_EQ(server.count("C"), 1);
        EXPECT_EQ(server.vaccination(QStringLiteral("3003")).section(caret, 8, 8), QStringLiteral("FEVER"));
    });
}

// A store whose reply was lost may have been done: the form reads the patient's immunizations
// again and decides from what the server holds. On file, it closes as saved; known not to be
// there, it stays for OK to send it again; when the read fails too, it stays and a second OK
// looks first, sending only what is not there.
TEST_F(Vaccination, AStoreWhoseReplyIsLostIsLookedForAndNeverSentTwice)
{
    // The first three double as indexes into optType, so their order has to stay that of the
    // form's buttons. Reaction stands for an edit with a new reaction and has no button.
    enum Type { Current, Historical, Refusal, Reaction };
    struct Row
    {
        const char *name;
        const char *rpc; // the step whose reply is lost
        Type type;
        bool ran;        // the server ran it before the reply was lost
        int readFailures;
        QStringList told;
        bool savedAtFirst; // the form closed after the first OK
        bool saved;        // Execute's result (a form still open after the second OK is cancelled)
        int sent;          // calls of rpc in all
    };
    const char *set = "TAVVIMM SET";
    const char *cont = "TAVVIMM SETCONT";
    const QString unclear = QStringLiteral("cannot be told whether the MMR vaccination was stored");
    // To trace one row, take "current, stored, read at the second OK": the first OK stores the
    // entry but its reply is lost, and the read after it fails, so the user is told it is unclear.
    // The second OK reads first, finds the MMR on file and closes, with one call sent. Had the
    // server not run it, the same read would lead to a second call. With two failed reads the form
    // stays open and is cancelled, so Execute returns false.
    const Row rows[] = {
        {"current, stored", set, Current, true, 0, {"The server did not answer, but the MMR vaccination is on file."}, true, true, 1},
        {"current, not stored", set, Current, false, 0,
         {"The server did not answer, and the MMR vaccination is not on file: nothing was stored. You can save it again."}, false, true, 2},
        {"current, stored, read at the second OK", set, Current, true, 1, {unclear, "but the MMR vaccination is on file."}, false, true, 1},
        {"current, not stored, read at the second OK", set, Current, false, 1, {unclear}, false, true, 2},
        {"current, the server unread twice", set, Current, true, 2, {unclear, unclear}, false, false, 1},
        {"historical, stored", set, Historical, true, 0, {"but the MMR vaccination is on file."}, true, true, 1},
        {"historical, not stored", set, Historical, false, 0, {"the MMR vaccination is not on file"}, false, true, 2},
        {"refusal, stored", "TAVREF SET", Refusal, true, 0, {"but the refusal of MMR is on file."}, true, true, 1},
        {"refusal, not stored", "TAVREF SET", Refusal, false, 0, {"the refusal of MMR is not on file"}, false, true, 2},
        {"contraindication, not stored", cont, Reaction, false, 0,
         {"the contraindication of MMR for the reaction 'FEVER' is not on file: nothing was stored. You can save it again. "
          "The vaccination was not sent."},
         false, true, 2},
        {"contraindication, stored, read at the second OK", cont, Reaction, true, 1,
         {"cannot be told whether the contraindication of MMR for the reaction 'FEVER' was stored"}, false, true, 1},
        {"the change, not stored, its contraindication stored before", set, Reaction, false, 0,
         {"The server did not answer, and the change to the MMR vaccination is not on file: it was not stored.\r\n\r\n"
          "The vaccination was not saved; the reaction 'FEVER' was stored as a contraindication"},
         false, true, 2},
        {"the change, stored, read at the second OK", set, Reaction, true, 1,
         {"cannot be told whether the change to the MMR vaccination was stored", "but the change to the MMR vaccination is on file."},
         false, true, 1},
    };
    StoredImmunizations server(visit);
    const QString kinds[] = {QStringLiteral("TAVVIMM SET"), QStringLiteral("TAVREF SET"), QStringLiteral("TAVVIMM SETCONT")};
    // Kept from before any row replaces a handler. Each row starts by putting these back, because
    // the previous row's handler loses a reply and may sit on another procedure than the one now
    // under test.
    QHash<QString, testkit::VisitFixture::Handler> handlers;
    for (const QString &name : kinds)
        handlers.insert(name, visit.handler(name));
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        for (const QString &name : kinds)
            visit.on(name, handlers.value(name));
        const QString rpc = QString::fromLatin1(row.rpc);
        // The reads after the lost reply fail so many times (the list read before a store is not one).
        visit.on(rpc, [&, store = handlers.value(rpc), calls = 0](const FakeCall &call) mutable {
            // The first call alone loses its reply, and a repeat goes straight to the store. The
            // counter belongs to the handler made for this row, so it starts from 0 each time.
            if (++calls > 1)
                return store(call);
            // The store runs before the reply is dropped, so the server holds the entry while the
            // form has no entry number for it. If the row says it did not run, the same lost reply
            // leaves the server as it was, and the form can learn which it is only by reading.
            if (row.ran)
                store(call);
            server.readFailures = row.readFailures;
            return FakeReply::lost();
        });
        server.records = row.type == Reaction ? QStringList{editedRecord()} : QStringList{};
        server.readFailures = 0;
        visit.clearLog();
        prompts.clearShown();
        answerTold(prompts, row.told);
        frmVaccination form;
        // As the control's list gives them: the patient had no entries.
        form.setKnownEntries({});
        if (row.type == Reaction) {
            editOf(form);
            form.m_sReaction.clear();
        } else {
            addOf(form);
        }
        const bool saved = execute(form, [&](frmVaccination &f) {
            if (row.type == Historical || row.type == Refusal) {
                f.optType[row.type]->setChecked(true);
                eventDate().enter(QStringLiteral("05/2023"));
                if (row.type == Historical) {
                    f.opt[1]->click();
                    f.txtLocation->setText(QStringLiteral("ELSEWHERE"));
                }
            } else if (row.type == Reaction) {
                choose(f.cboReaction, QStringLiteral("FEVER"));
            }
            // The store, the lost reply, the read-back and the boxes all happen inside this click,
            // so the check after it sees the form's decision.
            f.cmdAdd->click();
            EXPECT_EQ(!f.isVisible(), row.savedAtFirst);
            if (!f.isVisible())
                return;
            f.cmdAdd->click();
            // A form that is still unsure after the second OK stays open. It has to be cancelled
            // here, as Execute would not return otherwise.
            if (f.isVisible())
                f.cmdCancel->click();
        });
        EXPECT_EQ(saved, row.saved);
        // The boxes were registered by parts of their texts. Comparing the number as well catches
        // a box that nobody expected.
        EXPECT_EQ(prompts.messages().size(), row.told.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(rpc), row.sent);
        // Whatever was lost, the server holds each entry once.
        EXPECT_EQ(server.count(row.type == Refusal ? "R" : "I"), 1);
        if (row.type == Reaction) {
            EXPECT_EQ(server.count("C"), 1);
            if (row.saved)
                EXPECT_EQ(server.vaccination(QStringLiteral("3003")).section(caret, 8, 8), QStringLiteral("FEVER"));
        }
    }
}

// Opened with no list of the patient's entries (from a service or a super bill), a new entry's
// save reads them first: after a lost reply an MMR the visit held before is not taken for the
// new one. Without that list a vaccination of the vaccine found cannot tell, and nothing more
// is sent.
TEST_F(Vaccination, OpenedWithoutAListANewEntryIsToldFromTheOnesBeforeAfterALostReply)
{
    const QString unclear = QStringLiteral("cannot be told whether the MMR vaccination was stored");
    // The row counts follow from the reads. With the list read before, there is one read ahead of
    // the store and one after the lost reply, 2 in all. With that first read failed, the read-back
    // finds an MMR but cannot say whether it is the old or the new one, and the second OK reads
    // once more to the same end, so 3 reads and one store. held includes the earlier vaccination,
    // so 2 means that the new one was stored once.
    const struct
    {
        const char *name;
        bool ran;            // the server stored it before the reply was lost
        bool listUnread;     // the read before the store fails
        QStringList told;
        bool saved;
        int sent;            // "TAVVIMM SET" calls
        int reads;           // "TAVVIMM GET" calls
        int held;            // the MMR vaccinations at the visit afterwards
    } rows[] = {
        {"stored", true, false, {"The server did not answer, but the MMR vaccination is on file."}, true, 1, 2, 2},
        {"not stored: OK stores it once", false, false,
         {"The server did not answer, and the MMR vaccination is not on file: nothing was stored. You can save it again."}, true, 2, 2, 2},
        {"the list unread, stored", true, true, {unclear, unclear}, false, 1, 3, 2},
        {"the list unread, not stored", false, true, {unclear, unclear}, false, 1, 3, 1},
    };
    StoredImmunizations server(visit);
    // Taken now, while the name still leads to StoredImmunizations. The rows replace the handler
    // but go on calling this one to do the storing.
    const testkit::VisitFixture::Handler store = visit.handler(QStringLiteral("TAVVIMM SET"));
    // The MMR given at this visit earlier in the day, by the same provider with the same values:
    // without the list before, it cannot be told from a new one.
    QStringList earlier(22);
    earlier[0] = QStringLiteral("I");
    earlier[1] = QStringLiteral("MMR");
    earlier[3] = QStringLiteral("3001");
    earlier[6] = QStringLiteral("12");
    earlier[12] = QStringLiteral("42~DOCTOR,ONE");
    earlier[15] = QStringLiteral("900");
    earlier[16] = QStringLiteral("A");
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        server.records = {earlier.join(caret)};
        // The failure is planned before the form opens, so it hits the list read ahead of the
        // store. The read after the lost reply works again.
        server.readFailures = row.listUnread ? 1 : 0;
        visit.on(QStringLiteral("TAVVIMM SET"), [&, calls = 0](const FakeCall &call) mutable {
            if (++calls > 1)
                return store(call);
            if (row.ran)
                store(call);
            return FakeReply::lost();
        });
        visit.clearLog();
        prompts.clearShown();
        answerTold(prompts, row.told);
        frmVaccination form;
        addOf(form);
        const bool saved = execute(form, [&](frmVaccination &f) {
            // OK at most twice, then Cancel. A form that closed after the first OK is left alone,
            // and one that cannot tell is ended so that Execute returns.
            f.cmdAdd->click();
            if (f.isVisible())
                f.cmdAdd->click();
            if (f.isVisible())
                f.cmdCancel->click();
        });
        EXPECT_EQ(saved, row.saved);
        EXPECT_EQ(prompts.messages().size(), row.told.size()) << prompts.messages().join(u'|').toStdString();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), row.sent);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM GET")), row.reads);
        EXPECT_EQ(server.count("I"), row.held);
        EXPECT_FALSE(server.vaccination(QStringLiteral("3001")).isEmpty()) << "the earlier one stays";
    }
}

// The reaction an edit opens on is the record's own: its contraindication was offered when it
// was stored, so only a reaction the user changes is offered and stored.
TEST_F(Vaccination, OnlyANewOrChangedReactionStoresAContraindication)
{
    struct Row
    {
        const char *name;
        const char *stored; // the record's reaction
        const char *chosen;
        bool asked;
        QStringList contraindications;
    };
    // The comparison is between the record's reaction and the chosen one, with case left out:
    // "fever" and "FEVER" are the same and store nothing. An unchanged local reaction does not
    // bring the question either, while a change to it does, and Yes stores code 10.
    const Row rows[] = {
        {"the stored reaction, unchanged", "FEVER", "FEVER", false, {}},
        {"the stored reaction in other letters", "fever", "FEVER", false, {}},
        {"a stored reaction that asks, unchanged", "LOCAL REACTION OR SWELLING", "LOCAL REACTION OR SWELLING", false, {}},
        {"changed to another", "FEVER", "VOMITING", false, {"77^12^4"}},
        {"changed to one that asks", "FEVER", "LOCAL REACTION OR SWELLING", true, {"77^12^10"}},
        {"none before", "", "FEVER", false, {"77^12^3"}},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.clearLog();
        if (row.asked)
            prompts.answer(ui::IDYES, QStringLiteral("'LOCAL REACTION OR SWELLING'"), QStringLiteral("Save to Contraindications?"));
        frmVaccination form;
        editOf(form);
        // This is what the form takes as the reaction on record. It has to be set before Execute,
        // since choosing from the list later counts as the user's change against it.
        form.m_sReaction = QString::fromLatin1(row.stored);
        EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
            choose(f.cboReaction, QString::fromLatin1(row.chosen));
            f.cmdAdd->click();
        }));
        EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM SETCONT")), row.contraindications);
        // The vaccination itself is saved in each of the rows. What depends on the reaction is the
        // contraindication alone.
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
    }
}

// A save refused twice, the reaction changed between: each box names every contraindication
// that stands, and the third OK stores neither again.
TEST_F(Vaccination, ASaveFailingTwiceNamesEveryContraindicationStored)
{
    int attempts = 0;
    visit.on(QStringLiteral("TAVVIMM SET"), [&](const FakeCall &) {
        // The first two calls are refused and the third succeeds, so the reaction can be changed
        // between two refusals and once more be sent.
        return ++attempts < 3 ? FakeReply::text(QStringLiteral("-1^Lot is expired")) : FakeReply::text(QStringLiteral("1"));
    });
    prompts.answer(ui::IDOK, QStringLiteral("Lot is expired\r\n\r\nThe vaccination was not saved; the reaction 'FEVER' was stored "
                                            "as a contraindication of the patient and stays so."));
    // The second box lists both reactions in the order they were stored, and the words change to
    // the plural. FEVER stays in it although VOMITING is now chosen, because changing the choice
    // does not take a stored contraindication back.
    prompts.answer(ui::IDOK, QStringLiteral("Lot is expired\r\n\r\nThe vaccination was not saved; the reactions 'FEVER' and "
                                            "'VOMITING' were stored as contraindications of the patient and stay so."));
    frmVaccination form;
    editOf(form);
    form.m_sReaction.clear();
    EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        choose(f.cboReaction, QStringLiteral("VOMITING"));
        f.cmdAdd->click();
        // VOMITING is still chosen and already stored, so this OK goes straight to the
        // vaccination. That leaves two contraindications for three saves.
        f.cmdAdd->click();
    }));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVVIMM SETCONT")), (QStringList{"77^12^3", "77^12^4"}));
    EXPECT_EQ(attempts, 3);
}

// A refusal with no message of its own still names what was refused, and a box never begins
// with empty lines.
TEST_F(Vaccination, AnErrorReplyWithoutAMessageNamesWhatWasRefused)
{
    struct Row
    {
        const char *name;
        const char *rpc;
        int type; // 0 current, 2 refusal, 3 an edit with a reaction
        const char *told;
    };
    const Row rows[] = {
        {"a new vaccination", "TAVVIMM SET", 0,
         "The MMR vaccination was refused by the server (error 1), which gave no reason. Nothing was changed."},
        {"a refusal", "TAVREF SET", 2, "Saving the refusal of MMR was refused by the server (error 1)"},
        {"the contraindication", "TAVVIMM SETCONT", 3,
         "The contraindication of MMR for the reaction 'FEVER' was refused by the server (error 1)"},
        {"the change after its contraindication", "TAVVIMM SET", 3,
         "The MMR vaccination was refused by the server (error 1), which gave no reason. Nothing was changed.\r\n\r\n"
         "The vaccination was not saved; the reaction 'FEVER' was stored"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Kept so that the end of the row can put it back. The last row needs the contraindication
        // to be stored normally, right after the row before it has made the same call fail.
        const testkit::VisitFixture::Handler answer = visit.handler(QString::fromLatin1(row.rpc));
        // An error reply is normally "-1^text". Here there is no caret and no text, so the form
        // has to supply the words itself.
        visit.onText(QString::fromLatin1(row.rpc), QStringLiteral("-1"));
        prompts.clearShown();
        prompts.answer(ui::IDOK, QString::fromLatin1(row.told), QStringLiteral("Error"));
        // In this case alone something was stored before the refusal. Cancel then adds a box about
        // the contraindication that stays, so two messages are expected instead of one.
        const bool leavesContraindication = row.type == 3 && QByteArray(row.rpc) == "TAVVIMM SET";
        if (leavesContraindication)
            prompts.answer(ui::IDOK, QStringLiteral("stays so."), QStringLiteral("Vaccination Not Saved"));
        frmVaccination form;
        if (row.type == 3) {
            editOf(form);
            form.m_sReaction.clear();
        } else {
            addOf(form);
        }
        EXPECT_FALSE(execute(form, [&](frmVaccination &f) {
            if (row.type == 2) {
                f.optType[2]->setChecked(true);
                eventDate().enter(QStringLiteral("05/2023"));
            } else if (row.type == 3) {
                choose(f.cboReaction, QStringLiteral("FEVER"));
            }
            f.cmdAdd->click();
            EXPECT_TRUE(f.isVisible()) << "nothing was saved: the form stays";
            f.cmdCancel->click();
        }));
        ASSERT_EQ(prompts.messages().size(), leavesContraindication ? 2 : 1);
        for (const QString &message : prompts.messages())
            EXPECT_FALSE(message.startsWith(QLatin1Char('\r'))) << message.toStdString();
        // Twelve characters are enough to show that the box begins with its own words: "The MMR
        // vacc" for the vaccinations and "Saving the r" for the refusal. A box that began with
        // empty lines would fail.
        EXPECT_TRUE(prompts.messages().first().startsWith(QString::fromLatin1(row.told).left(12)));
        visit.on(QString::fromLatin1(row.rpc), answer);
    }
}

// A contraindication stored, the vaccination refused, then another patient: the words say what
// stands, not that nothing was saved, and whose contraindication it is.
TEST_F(Vaccination, APatientChangeAfterAStoredContraindicationSaysItStands)
{
    host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
    // The vaccination is refused whenever it is sent. The contraindication ahead of it goes
    // through, and this leaves the half-done state that the change of patient then meets.
    visit.onText(QStringLiteral("TAVVIMM SET"), QStringLiteral("-1^Lot is expired"));
    prompts.answer(ui::IDOK, QStringLiteral("Lot is expired"));
    prompts.answer(ui::IDOK,
                   QStringLiteral("The patient changed to OTHER,PATIENT while this form was open; the vaccination was not saved, "
                                  "but the reaction 'FEVER' was stored as a contraindication of FIRST,PATIENT and stays so."),
                   QStringLiteral("Patient Changed"));
    frmVaccination form;
    editOf(form);
    form.m_sReaction.clear();
    EXPECT_FALSE(execute(form, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
        // The second OK notices the other patient before it calls the server, tells the user and
        // closes the form. That is why the script has no Cancel and why both counts below stay at
        // 1.
        f.cmdAdd->click();
    }));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
}

// Cancel after an OK that stored a contraindication and then failed says, once, what stays on
// file; without one, or after the patient change was told, Cancel says nothing more.
TEST_F(Vaccination, CancelAfterAStoredContraindicationSaysWhatItLeavesOnce)
{
    const QString leaves = QStringLiteral("The vaccination was not saved, but the reaction 'FEVER' was stored as a "
                                          "contraindication of the patient and stays so.");
    struct Row
    {
        const char *name;
        const char *reaction; // chosen before OK; "" for none
        std::function<void(frmVaccination &)> close;
        bool told; // Cancel's box comes
    };
    // The ways to close the form have to lead to the same single box. "Cancel twice" clicks again
    // on a form that has already closed, which must not repeat it. The last row stores no
    // contraindication, so there is nothing to tell and just the refusal's box is shown.
    const Row rows[] = {
        {"Cancel", "FEVER", [](frmVaccination &f) { zv::testkit::clickWithMouse(f.cmdCancel); }, true},
        {"Escape", "FEVER", [](frmVaccination &f) { QTest::keyClick(f.windowHandle(), Qt::Key_Escape); }, true},
        {"the title bar's close", "FEVER", [](frmVaccination &f) { f.close(); }, true},
        {"Cancel twice", "FEVER",
         [](frmVaccination &f) {
             f.cmdCancel->click();
             f.cmdCancel->click();
         },
         true},
        {"no reaction, Cancel", "", [](frmVaccination &f) { f.cmdCancel->click(); }, false},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.onText(QStringLiteral("TAVVIMM SET"), QStringLiteral("-1^Lot is expired"));
        prompts.clearShown();
        prompts.answer(ui::IDOK, QStringLiteral("Lot is expired"));
        if (row.told)
            prompts.answer(ui::IDOK, leaves, QStringLiteral("Vaccination Not Saved"));
        frmVaccination form;
        editOf(form);
        form.m_sReaction.clear();
        EXPECT_FALSE(execute(form, [&](frmVaccination &f) {
            if (*row.reaction)
                choose(f.cboReaction, QString::fromLatin1(row.reaction));
            f.cmdAdd->click();
            ASSERT_TRUE(f.isVisible());
            EXPECT_EQ(prompts.messages().size(), 1) << "Cancel speaks only once the form is closed";
            // The key press goes to the window, so the form has to be the active one first.
            // Without this the Escape row could miss it.
            ASSERT_TRUE(testkit::activate(&f));
            row.close(f);
        }));
        EXPECT_FALSE(form.isVisible());
        EXPECT_EQ(prompts.messages().count(leaves), row.told ? 1 : 0);
        EXPECT_EQ(prompts.messages().size(), row.told ? 2 : 1);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), *row.reaction ? 1 : 0);
        // A box that was expected and did not come stays unused. This catches a close that says
        // nothing, where a count of shown messages alone would not name what is missing.
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.clearLog();
    }

    // Another patient came behind the failure's box and nothing has told it yet: Cancel's one
    // box says both.
    prompts.clearShown();
    // The change of patient is committed while the failure's box is up, after the contraindication
    // was stored and before the user gets back to the form. The form has not checked the patient
    // since, so Cancel is the first chance to say so.
    prompts.answer(ui::IDOK, QStringLiteral("Lot is expired")).during([&] { host.changePatient(8, QStringLiteral("OTHER,PATIENT")); });
    // One box has to carry both facts, the new patient and the contraindication that stays. A
    // second box about the unsaved vaccination would raise the count below to 3.
    prompts.answer(ui::IDOK,
                   QStringLiteral("The patient changed to OTHER,PATIENT while this form was open; the vaccination was not saved, "
                                  "but the reaction 'FEVER' was stored as a contraindication of the patient and stays so."),
                   QStringLiteral("Patient Changed"));
    frmVaccination changed;
    editOf(changed);
    changed.m_sReaction.clear();
    EXPECT_FALSE(execute(changed, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        f.cmdCancel->click();
    }));
    EXPECT_EQ(prompts.messages().size(), 2);
}

// An edit shows the lot the record holds, never the vaccine's default lot, and OK sends it
// back unchanged.
TEST_F(Vaccination, AnEditShowsTheRecordsOwnLotOrNone)
{
    struct Row
    {
        const char *name;
        const char *lot; // the record's
        const char *shown;
        const char *sent; // piece 10
    };
    // The vaccine's default is lot 3 throughout, so a form that fell back on it would show C300 in
    // the other rows. A record without a lot selects the entry for none and sends 0. A lot that is
    // not listed any more selects nothing and sends an empty piece, which keeps the two cases
    // apart.
    const Row rows[] = {
        {"no lot specified", "", "(Lot Not Specified)", "0"},
        {"a lot that is not the default", "A100", "A100   exp 2025", "1"},
        {"the default lot", "C300", "C300   exp 2027", "3"},
        {"a lot no longer listed", "Z999", "", ""},
    };
    // The two variants preselect other fields by different rules, so the lot is checked in both.
    for (const frmVaccination::FormVariant variant : {frmVaccination::FormVariant::Current, frmVaccination::FormVariant::Older}) {
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            visit.clearLog();
            // The vaccine's default is its third lot.
            visit.loadImm.insert(QStringLiteral("77^12"), {QStringLiteral("3^^")});
            frmVaccination form(variant);
            editOf(form);
            form.m_sLot = QString::fromLatin1(row.lot);
            EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
                EXPECT_EQ(f.cboLot->currentText(), QString::fromLatin1(row.shown));
                f.cmdAdd->click();
            }));
            EXPECT_EQ(pieces(visit.lastArgument(QStringLiteral("TAVVIMM SET"))).value(9), QString::fromLatin1(row.sent));
        }
    }
}

TEST_F(Vaccination, AContraindicationRefusedByTheServerSavesNothing)
{
    // The contraindication is the first of the two steps. When it is refused the save stops there,
    // the form stays open, and the count at the end shows that the vaccination was not sent.
    visit.onText(QStringLiteral("TAVVIMM SETCONT"), QStringLiteral("-1^Not allowed"));
    prompts.answer(ui::IDOK, QStringLiteral("Not allowed"));
    frmVaccination form;
    editOf(form);
    form.m_sReaction.clear();
    EXPECT_FALSE(execute(form, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        f.cmdCancel->click();
    }));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 0);
}

TEST_F(Vaccination, ANewCurrentVaccinationNeedsAnActiveVisit)
{
    // Mode 40 is what a new current vaccination asks for at OK. With false there is no active
    // visit to save under, so the form tells the user and stays open with nothing sent.
    host.encounter()->setPrepareResult(40, false);
    prompts.answer(ui::IDOK, QStringLiteral("an active visit has not been selected"), QStringLiteral("Active Visit Not Selected"));
    frmVaccination form;
    addOf(form);
    EXPECT_FALSE(execute(form, [](frmVaccination &f) {
        f.cmdAdd->click();
        EXPECT_TRUE(f.isVisible());
        f.close(); // the title-bar close is Cancel
    }));
    EXPECT_TRUE(form.m_bCancelled);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 0);
}

TEST_F(Vaccination, SetsUpTheTypeByModeAndVisit)
{
    struct Row
    {
        const char *name;
        bool edit;
        const char *visitIen;
        const char *category;
        bool currentOnly;
        bool prepared;
        int type;
        QList<bool> enabled;
        const char *caption;
    };
    // An add starts as current when a visit was prepared and its category is not E; otherwise it
    // starts as historical with the current type disabled. An edit reads its type from the record:
    // no visit number means a refusal, category E a historical entry, and the rest are current.
    // Its other two types are disabled, since an edit does not change the type. With
    // m_bCurrentOnly the three buttons are all disabled.
    const Row rows[] = {
        {"add on a visit", false, "", "A", false, true, 0, {true, true, true}, "Add Immunization"},
        {"add on a historical visit", false, "", "E", false, true, 1, {false, true, true}, "Add Historical Immunization"},
        {"add without a visit", false, "", "A", false, false, 1, {false, true, true}, "Add Historical Immunization"},
        {"current only on a historical visit", false, "", "E", true, true, 1, {false, false, false},
         "Add Historical Immunization"},
        {"edit a refusal", true, "", "A", false, true, 2, {false, false, true}, "Edit Immunization Refusal"},
        {"edit a historical entry", true, "800", "E", false, true, 1, {false, true, false},
         "Edit Historical Immunization"},
        {"edit a current entry", true, "800", "A", false, true, 0, {true, false, false}, "Edit Immunization"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        host.encounter()->setVisitCategory(QString::fromLatin1(row.category));
        // Mode 12 is asked for as an add opens. False gives the row without a visit, which falls
        // back to a historical entry.
        host.encounter()->setPrepareResult(12, row.prepared);
        frmVaccination form;
        if (row.edit) {
            editOf(form);
            form.m_sVisitIEN = QString::fromLatin1(row.visitIen);
            form.m_sVisitCat = QString::fromLatin1(row.category);
        } else {
            addOf(form);
            form.m_bCurrentOnly = row.currentOnly;
        }
        execute(form, [&](frmVaccination &f) {
            ASSERT_TRUE(f.optType[row.type]->isChecked());
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(f.optType[i]->isEnabled(), row.enabled[i]) << i;
            EXPECT_EQ(f.windowTitle(), QString::fromLatin1(row.caption));
            // The panel with the reaction and the override belongs to the edit of a current entry.
            // Neither an add nor an edit of the other two types shows it.
            EXPECT_EQ(f.fraEdit->isVisible(), row.edit && row.type == 0);
            EXPECT_EQ(f.lblAdminBy->text(), row.type == 0 ? QStringLiteral("&Administered By") : QStringLiteral("&Documented By"));
            // A form that opens as historical with a visit at hand starts with the site's facility
            // and the day of the visit. Without a prepared visit there is no visit date to take
            // over, so that row is left out here.
            if (!row.edit && row.type == 1 && row.prepared) {
                EXPECT_EQ(f.txtLocation->text(), QStringLiteral("MAIN CLINIC"));
                EXPECT_EQ(f.locationTag(), QStringLiteral("500"));
                EXPECT_EQ(eventDate().Value(), QStringLiteral("03/01/2024"));
            }
            if (row.currentOnly) {
                EXPECT_FALSE(f.cmdVac->isEnabled());
            }
            if (row.edit && row.type == 1) {
                EXPECT_FALSE(f.fraHistorical->isEnabled());
            }
            f.cmdCancel->click();
        });
        // An add leaves with the number of the prepared visit, 900, or with none if the
        // preparation failed. An edit keeps the number it was given, even the empty one of a
        // refusal.
        EXPECT_EQ(form.m_sVisitIEN, row.edit ? QString::fromLatin1(row.visitIen) : (row.prepared ? QStringLiteral("900") : QString()));
    }
}

TEST_F(Vaccination, AHistoricalEditShowsThePlaceItWasSavedUnder)
{
    struct Row
    {
        const char *name;
        const char *location;
        const char *locationIen;
        int place; // opt(0) Facility, opt(1) Other
    } rows[] = {
        {"a facility", "COUNTY HOSPITAL", "77", 0},
        {"another place typed in", "Pharmacy on Main St", "", 1},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        frmVaccination form;
        editOf(form);
        // editOf describes a current entry, and category E turns it into a historical one. After
        // that the location number decides: with 77 the place counts as a facility and offers the
        // lookup, and without a number it counts as typed text.
        form.m_sVisitCat = QStringLiteral("E");
        form.m_sLocName = QString::fromLatin1(row.location);
        form.m_sLocIEN = QString::fromLatin1(row.locationIen);
        execute(form, [&](frmVaccination &f) {
            EXPECT_TRUE(f.opt[row.place]->isChecked());
            EXPECT_FALSE(f.opt[1 - row.place]->isChecked());
            EXPECT_EQ(f.cmdLocation->isVisible(), row.place == 0) << "a lookup only for a facility";
            EXPECT_EQ(f.txtLocation->text(), QString::fromLatin1(row.location));
            f.cmdCancel->click();
        });
    }
}

TEST_F(Vaccination, EditPreselectsByVariant)
{
    struct Row
    {
        const char *name;
        frmVaccination::FormVariant variant;
        int lot, site, reaction, override;
        QStringList overrides;
    };
    // The two variants differ in the list as well as in the matching. The current one has "Invalid
    // - Admin Error" and so six entries where the older one has five, and the last text is worded
    // differently.
    const QStringList current{"No Override", "Invalid - Bad Storage", "Invalid - Defective", "Invalid - Expired",
                              "Invalid - Admin Error", "Forced Valid"};
    const QStringList older{"No Override", "Invalid - Bad Storage", "Invalid - Defective", "Invalid - Expired", "Force Valid"};
    const Row rows[] = {
        // Text matches ignore case; the override matches its code.
        {"current", frmVaccination::FormVariant::Current, 1, 5, 1, 4, current},
        // Whole texts, case counting; no override.
        {"older", frmVaccination::FormVariant::Older, 1, -1, -1, -1, older},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        frmVaccination form(row.variant);
        editOf(form);
        execute(form, [&](frmVaccination &f) {
            QStringList texts;
            for (int i = 0; i < f.cboOverride->count(); ++i)
                texts << f.cboOverride->itemText(i);
            EXPECT_EQ(texts, row.overrides);
            // The last entry has code 9 in both variants although it is at index 5 in one and at
            // index 4 in the other. A code can therefore not be read off the position.
            EXPECT_EQ(f.cboOverride->itemData(f.cboOverride->count() - 1).toInt(), 9);
            EXPECT_EQ(f.cboLot->currentIndex(), row.lot);
            // The record says "left deltoid im" and "fever". The current variant finds them at 5
            // and 1 in spite of the case, while the older one compares case too and leaves both
            // unselected.
            EXPECT_EQ(f.cboSite->currentIndex(), row.site);
            EXPECT_EQ(f.cboReaction->currentIndex(), row.reaction);
            EXPECT_EQ(f.cboOverride->currentIndex(), row.override);
            EXPECT_EQ(f.txtPrv->text(), QStringLiteral("NURSE,TWO"));
            EXPECT_EQ(f.txtNumVol->text(), QStringLiteral("0.5"));
            f.cmdCancel->click();
        });
    }
}

TEST_F(Vaccination, AnEditWhoseLoadFailsIsNeverShown)
{
    // An add whose load fails still opens, see AnAddWhoseLoadFailsStillOpensWithoutLotsOrProvider.
    // An edit does not, so Execute is called without a script and has to return false after the
    // error box.
    visit.onText(QStringLiteral("TAVVIMM LOADIMM"), QStringLiteral("-1^Entry is locked"));
    prompts.answer(ui::IDOK, QStringLiteral("Entry is locked"), QStringLiteral("Error"));
    frmVaccination form;
    editOf(form);
    EXPECT_FALSE(form.Execute());
    for (const auto &shown : prompts.shown())
        EXPECT_NE(shown.kind, QStringLiteral("form"));
}

TEST_F(Vaccination, StepsAndChecksTheVolume)
{
    // The volume is the server's number: "." whatever the user's locale.
    const QLocale saved;
    // Set before the form is made, so the whole life of the form is under the comma locale. The
    // last line of the test puts the saved one back for the tests that follow.
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));
    frmVaccination form;
    addOf(form);
    // This box belongs to the step that leaves the empty volume box. Stepping down to an empty
    // text does not bring it.
    prompts.answer(ui::IDOK, QStringLiteral("The volume must be a number."), QStringLiteral("Invalid Volume"));
    execute(form, [](frmVaccination &f) {
        // The steps run 0.1, 0.15, back to 0.1 and 0.05, and then to an empty text instead of 0.
        // With a comma locale in use, a result such as "0,15" would show that the form had
        // formatted the number for the user.
        f.txtNumVol->setText(QStringLiteral("0.1"));
        f.udNumVolUp->click();
        EXPECT_EQ(f.txtNumVol->text(), QStringLiteral("0.15"));
        f.udNumVolDown->click();
        f.udNumVolDown->click();
        EXPECT_EQ(f.txtNumVol->text(), QStringLiteral("0.05"));
        f.udNumVolDown->click();
        EXPECT_EQ(f.txtNumVol->text(), QString());
        // Leaving the empty box refills it.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        // Sent straight to the box, so the check does not depend on which window has the focus.
        // The rule answers with the box registered above and puts 0.5 back.
        QCoreApplication::sendEvent(f.txtNumVol, &out);
        EXPECT_EQ(f.txtNumVol->text(), QStringLiteral("0.5"));
        f.cmdCancel->click();
    });
    QLocale::setDefault(saved);
}

TEST_F(Vaccination, RefusesEventDatesBeforeBirthAndSheetDatesNotPast)
{
    struct Row
    {
        const char *name;
        bool sheet;
        const char *entered;
        bool kept;
    };
    // A partial date is refused only if it lies wholly before the birth on 06/15/2020. 06/2020 is
    // kept although it begins two weeks earlier, while 05/2020 ends on 05/31 and is not. A sheet
    // date has to be earlier than the server's day, so 03/01/2024 itself is refused.
    const Row rows[] = {
        {"event on the birth date", false, "06/15/2020", true},
        {"event the day before", false, "06/14/2020", false},
        {"event in the month of birth", false, "06/2020", true},
        {"event a month before", false, "05/2020", false},
        {"sheet on the server's date", true, "03/01/2024", false},
        {"sheet the day before", true, "02/29/2024", true},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        if (!row.kept) {
            prompts.answer(ui::IDOK, row.sheet ? QStringLiteral("The date must be in the past.")
                                               : QStringLiteral("The date cannot be before the patient's birth date."));
        }
        frmVaccination form;
        addOf(form);
        execute(form, [&](frmVaccination &f) {
            if (!row.sheet)
                f.optType[1]->setChecked(true);
            FakeDateControl &box = row.sheet ? sheetDate() : eventDate();
            box.enter(QString::fromLatin1(row.entered));
            // A refused date is also taken out of the box. It cannot be left standing there and be
            // saved by a later OK.
            EXPECT_EQ(box.Value(), row.kept ? QString::fromLatin1(row.entered) : QString());
            f.cmdCancel->click();
        });
    }
}

// The built date box and OK read a historical event date alike: every text the box takes (the
// forms the README lists among them) is stored as the FileMan date of that day, month or year,
// and a text it refuses never reaches OK.
TEST_F(Vaccination, TheEventDateBoxAndOkTakeTheSameTexts)
{
    testkit::registerDateControl(); // over the stand-in, for this test only
    // Moves the server's day to 01/15/2025. December 2024 is then in the past and 02/2025 in the
    // future, which the rows below need.
    session().setServerNow(com::toOleDate(QDateTime(QDate(2025, 1, 15), QTime(9, 30))));
    // The box turns what is typed into one form before it is stored. "12/25/24" is shown as
    // 12/25/2024 and sent as 324 for the year, then 12 and 25. A month and year take 00 for the
    // day, so "6-2020" becomes 3200600, and "6/21" is read as June 2021. Six digits without
    // separators are refused. 06/2020 is the month of birth and still allowed.
    const struct
    {
        const char *typed;
        const char *shown;   // the box's text after leaving it; "" when it refused the text
        const char *fileMan; // piece 9 of what OK sends
        const char *refusal; // the box's caption when it refuses
    } rows[] = {
        {"12/25/2024", "12/25/2024", "3241225", ""},
        {"12/25/24", "12/25/2024", "3241225", ""},
        {"12-25-2024", "12/25/2024", "3241225", ""},
        {"12/2024", "12/2024", "3241200", ""},
        {"2024", "2024", "3240000", ""},
        {"06/2020", "06/2020", "3200600", ""},
        {"6-2020", "06/2020", "3200600", ""},
        {"6/21", "06/2021", "3210600", ""},
        {"13/2024", "", "", "Invalid Date"},
        {"02/30/2024", "", "", "Invalid Date"},
        {"121026", "", "", "Invalid Date"},
        {"1650", "", "", "Invalid Date"},  // before any year FileMan holds
        {"02/2025", "", "", "No Future Dates"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.typed);
        visit.clearLog();
        prompts.clearShown();
        if (*row.refusal)
            prompts.answer(ui::IDOK, QString(), QString::fromLatin1(row.refusal));
        frmVaccination form;
        addOf(form);
        const bool saved = execute(form, [&](frmVaccination &f) {
            // The test types into the box and moves the focus for real. That works only in an
            // active window, and leaving the box is what starts its check.
            ASSERT_TRUE(testkit::activate(&f));
            f.optType[1]->click();
            f.opt[1]->click();
            // The location is filled in before the date. From here on the date alone decides
            // whether the save button is enabled.
            f.txtLocation->setText(QStringLiteral("ELSEWHERE"));
            auto *box = f.zvDatEvent->findChild<QLineEdit *>(QStringLiteral("txtDate"));
            ASSERT_NE(box, nullptr);
            box->setFocus();
            QTest::keyClicks(box, QString::fromLatin1(row.typed));
            f.txtPrv->setFocus(); // leaving the box checks it
            // Lets the work that the focus change left waiting run, so the text is read after the
            // check and not before it.
            QCoreApplication::processEvents();
            EXPECT_EQ(box->text(), QString::fromLatin1(row.shown));
            EXPECT_EQ(f.cmdAdd->isEnabled(), *row.shown != 0);
            if (f.cmdAdd->isEnabled())
                f.cmdAdd->click();
            if (f.isVisible())
                f.cmdCancel->click();
        });
        // A refused text leads nowhere: the button stays disabled, the form is cancelled and no
        // call is made. An accepted one has to give exactly one call, with the date at index 8.
        EXPECT_EQ(saved, *row.shown != 0);
        const QStringList sent = visit.argumentsOf(QStringLiteral("TAVVIMM SET"));
        EXPECT_EQ(sent.size(), *row.shown ? 1 : 0);
        if (!sent.isEmpty())
            EXPECT_EQ(pieces(sent.first()).value(8), QString::fromLatin1(row.fileMan));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

TEST_F(Vaccination, AHistoricalEntryNeedsADateAndALocation)
{
    frmVaccination form;
    addOf(form);
    execute(form, [this](frmVaccination &f) {
        f.optType[1]->setChecked(true);
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        eventDate().enter(QStringLiteral("01/10/2024"));
        // The form opened as current and was then switched, so its location box is still empty. A
        // form that opens as historical starts with the facility, as SetsUpTheTypeByModeAndVisit
        // shows, and would not be held back here.
        EXPECT_FALSE(f.cmdAdd->isEnabled());
        f.opt[1]->click();
        f.txtLocation->setText(QStringLiteral("PHARMACY"));
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        // The lookup button goes with a facility. For another place the user types the text, so
        // the button is hidden.
        EXPECT_TRUE(f.cmdLocation->isHidden());
        f.optType[2]->setChecked(true); // a refusal needs the date only
        EXPECT_TRUE(f.cmdAdd->isEnabled());
        f.cmdCancel->click();
    });
}

TEST_F(Vaccination, LeavingAChangedProviderOrLocationLooksItUp)
{
    auto pick = [](QDialog &dialog) { dialog.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click(); };
    // Registered twice because two lookups are expected, one for the provider and one for the
    // location. A box that asked again without a change would find no script left.
    prompts.onForm(QStringLiteral("frmLookup"), pick);
    prompts.onForm(QStringLiteral("frmLookup"), pick);
    auto focus = [](QWidget *box, QEvent::Type type) {
        QFocusEvent event(type, Qt::TabFocusReason);
        QCoreApplication::sendEvent(box, &event);
        QCoreApplication::processEvents(); // the leave rule runs once the focus change is over
    };
    frmVaccination form;
    addOf(form);
    EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
        f.optType[1]->setChecked(true);
        eventDate().enter(QStringLiteral("01/10/2024"));
        // The box has to be entered before the typing. What it holds on entry is what the text is
        // compared with when the focus leaves, and that is how an unchanged box is told from a
        // changed one.
        focus(f.txtPrv, QEvent::FocusIn);
        QTest::keyClicks(f.txtPrv, QStringLiteral("nurse"));
        focus(f.txtPrv, QEvent::FocusOut);
        EXPECT_EQ(f.txtPrv->text(), QStringLiteral("NURSE,TWO"));
        EXPECT_EQ(f.providerTag(), QStringLiteral("55"));
        focus(f.txtLocation, QEvent::FocusIn);
        QTest::keyClicks(f.txtLocation, QStringLiteral("annex"));
        focus(f.txtLocation, QEvent::FocusOut);
        EXPECT_EQ(f.locationTag(), QStringLiteral("61"));
        // Unchanged, the boxes look nothing up.
        focus(f.txtPrv, QEvent::FocusIn);
        focus(f.txtPrv, QEvent::FocusOut);
        f.cmdAdd->click();
    }));
    // A place chosen from the lookup sends both its number at index 6 and its name at index 7. A
    // typed place sends the name alone, as the historical row of
    // SavesEachEventTypeWithItsOwnPieces shows.
    const QStringList sent = pieces(visit.lastArgument(QStringLiteral("TAVVIMM SET")));
    ASSERT_EQ(sent.size(), 13);
    EXPECT_EQ(sent[5], QStringLiteral("55"));
    EXPECT_EQ(sent[6], QStringLiteral("61"));
    EXPECT_EQ(sent[7], QStringLiteral("CLINIC ANNEX"));
    EXPECT_EQ(sent[8], QStringLiteral("3240110"));
}

TEST_F(Vaccination, AddClickedOverTypedProviderTextLooksItUpFirst)
{
    struct Row
    {
        const char *name;
        const char *button; // of the lookup form
        QStringList providers; // sent
    };
    // Choosing in the lookup gives provider 55 and the save goes on. Cancelling it means the typed
    // text belongs to nobody, so nothing is sent, the form stays open and the focus is in the
    // provider box for another try.
    const Row rows[] = {{"chosen", "cmdSelect", {"55"}}, {"cancelled", "cmdCancel", {}}};
    // The two kinds of click reach the save differently. With the mouse the focus leaves the box
    // first and the rule for a left box may run, while click() leaves the focus where it is and
    // the save itself has to look the text up.
    for (const bool mouse : {false, true}) {
        SCOPED_TRACE(mouse ? "a mouse click, which moves the focus first" : "a click that leaves the focus in the box");
        for (const Row &row : rows) {
            SCOPED_TRACE(row.name);
            visit.clearLog();
            // One lookup is scripted per run. Leaving the box and saving could both ask for it,
            // and the user must be asked once.
            prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &d) {
                d.findChild<QPushButton *>(QString::fromLatin1(row.button))->click();
            });
            frmVaccination form;
            addOf(form);
            // Noted while the script runs, because after Execute the form is closed in either case
            // and the difference is gone.
            bool stayedOpen = false;
            execute(form, [&](frmVaccination &f) {
                f.optType[1]->setChecked(true);
                eventDate().enter(QStringLiteral("01/10/2024"));
                f.opt[1]->click();
                f.txtLocation->setText(QStringLiteral("ELSEWHERE"));
                testkit::typeInto(f.txtPrv, QStringLiteral("nurse"));
                ASSERT_TRUE(f.cmdAdd->isEnabled());
                if (mouse)
                    testkit::clickWithMouse(f.cmdAdd);
                else
                    f.cmdAdd->click();
                stayedOpen = f.isVisible();
                if (stayedOpen) {
                    EXPECT_EQ(f.focusWidget(), f.txtPrv);
                    f.cmdCancel->click();
                }
            });
            EXPECT_EQ(stayedOpen, row.providers.isEmpty());
            QStringList providers;
            for (const QString &argument : visit.argumentsOf(QStringLiteral("TAVVIMM SET")))
                providers << pieces(argument).value(5);
            EXPECT_EQ(providers, row.providers);
        }
    }
}

TEST_F(Vaccination, AnAddWhoseLoadFailsStillOpensWithoutLotsOrProvider)
{
    struct Row
    {
        const char *name;
        FakeReply reply;
        const char *text; // of the box shown
        const char *caption;
    };
    // Three ways for the load to fail, each with its own box: the server's message, an error of
    // the form for a reply with nothing in it, and the system error naming the procedure. The form
    // goes on to open in each case, but without lots, and the provider box is not filled from the
    // user as it is after a good load.
    const Row rows[] = {
        {"error reply", FakeReply::text(QStringLiteral("-1^Vaccine is inactive")), "Vaccine is inactive", "Error"},
        {"empty reply", FakeReply::text(QString()), "Error in module frmVaccination at LoadVaccination", "System Error"},
        {"failed call", FakeReply::failure(QStringLiteral("connection lost")), "TAVVIMM LOADIMM", "System Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        visit.on(QStringLiteral("TAVVIMM LOADIMM"), [&row](const FakeCall &) { return row.reply; });
        prompts.answer(ui::IDOK, QString::fromLatin1(row.text), QString::fromLatin1(row.caption));
        frmVaccination form;
        addOf(form);
        execute(form, [](frmVaccination &f) {
            EXPECT_EQ(f.cboLot->count(), 0);
            EXPECT_EQ(f.txtPrv->text(), QString());
            f.cmdCancel->click();
        });
    }
}

TEST_F(Vaccination, EventDatesCountFromTheServersDay)
{
    frmVaccination form;
    addOf(form);
    execute(form, [this](frmVaccination &f) {
        // The event date box asks for its day of reference when it needs one, and the answer has
        // to be the server's time. The clock of the workstation may be on another day.
        EXPECT_DOUBLE_EQ(eventDate().askReferenceDate().value(), session().ServerNow());
        EXPECT_TRUE(eventDate().PastOnly());
        // An event date may be a month or a year, so exact dates are not demanded, while a sheet
        // date has to be a full day. The sheet box does not limit itself to the past: the form
        // checks that itself with its own message, see
        // RefusesEventDatesBeforeBirthAndSheetDatesNotPast.
        EXPECT_FALSE(eventDate().ExactOnly());
        EXPECT_FALSE(sheetDate().PastOnly());
        EXPECT_TRUE(sheetDate().ExactOnly());
        f.cmdCancel->click();
    });
}

// The form keeps the patient and visit it was opened for: the host commits another one behind
// each of its questions, then the user goes on and saves; nothing is stored for either
// patient and the user is told. With no change the same steps store.
TEST_F(Vaccination, StoresNothingWhenThePatientOrVisitChangedBehindAQuestion)
{
    // One question or pause behind which the host can change the patient or visit. script receives
    // the step that makes the change and hangs it on that question, so it happens while the user
    // is still being asked.
    struct Door
    {
        const char *name;
        bool edit;
        bool formAfter; // the form shows after the door, scripted here (else by the door's script)
        // Scripts the door with Step behind it.
        std::function<void(std::function<void()>)> script;
        QStringList stores;
    };
    // On an edit it chooses the reaction that asks a question at the save, as that question is one
    // of the doors. An add does not show the panel and is saved as it is.
    const auto save = [](QDialog &dialog) {
        auto &f = static_cast<frmVaccination &>(dialog);
        if (f.fraEdit->isVisible())
            choose(f.cboReaction, QStringLiteral("LOCAL REACTION OR SWELLING"));
        f.cmdAdd->click();
    };
    const QString current = QStringLiteral("TAVVIMM SET 900^0^77^12^^42^^^^^^^^^");
    // stores is what the same steps send when nothing changes. These expected calls keep the test
    // honest: a form that had stopped for some other reason would send nothing in the unchanged
    // case too, and fail there.
    const Door doors[] = {
        {"the form open", false, false, [&](std::function<void()> step) { prompts.onForm(QStringLiteral("frmVaccination"), save).during(step); },
         {current}},
        {"the vaccine lookup", false, true,
         [&](std::function<void()> step) {
             vaccines = {QStringLiteral("12^x^MMR^measles, mumps, rubella"), QStringLiteral("14^x^FLU^influenza")};
             prompts.onForm(QStringLiteral("frmLookupImm"), [](QDialog &dialog) {
                 auto &lookup = static_cast<modShared::frmLookupImm &>(dialog);
                 lookup.fgLookup->setRow(lookup.fgLookup->findRow(QStringLiteral("12"), 0));
                 lookup.cmdSelect->click();
             }).during(step);
         },
         {current}},
        {"the contraindication alert", false, true,
         [&](std::function<void()> step) {
             visit.loadImm.insert(QStringLiteral("77^12"), {QStringLiteral("^^"), QStringLiteral("1^EGG ALLERGY")});
             prompts.answer(ui::IDYES, QStringLiteral("EGG ALLERGY"), QStringLiteral("ALERT: Contraindications Exist")).during(step);
         },
         {current}},
        {"the visit prepared as it opens", false, true, [&](std::function<void()> step) { host.encounter()->duringPrepare(step, 12); },
         {current}},
        {"the visit prepared at the save", false, false,
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmVaccination"), save);
             // Mode 40 is prepared at the save and mode 12 as an add opens. The same hook
             // therefore gives two doors, one before the form is shown and one after OK.
             host.encounter()->duringPrepare(step, 40);
         },
         {current}},
        {"the contraindication question at the save", true, false,
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmVaccination"), save);
             prompts.answer(ui::IDYES, QStringLiteral("'LOCAL REACTION OR SWELLING'"), QStringLiteral("Save to Contraindications?"))
                 .during(step);
         },
         {QStringLiteral("TAVVIMM SETCONT 77^12^10"), QStringLiteral("TAVVIMM SET 800^0^77^12^3003^43^^^^2^8^^4^Left Deltoid IM^0.5")}},
    };
    for (const Door &door : doors) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(door.name) + ", " + change.name);
            // Puts patient 77 and visit 900 back, since the change before this one may have moved
            // the host to others.
            ContextChange::begin(host, 77, 900);
            // A door may have left an alert or a second vaccine behind. Both are put back, so that
            // a door meets its own question and no other.
            visit.loadImm.clear();
            vaccines = {QStringLiteral("12^x^MMR^measles, mumps, rubella")};
            visit.clearLog();
            frmVaccination form;
            if (door.edit)
                editOf(form);
            else if (QByteArray(door.name) == "the vaccine lookup")
                addOf(form, "", nullptr);
            else
                addOf(form);
            door.script([&] { change.commit(host); });
            // Stopped behind its door, the form never shows.
            if (door.formAfter && !change.changes())
                prompts.onForm(QStringLiteral("frmVaccination"), save);
            // Registers the box that tells of the change. Together with the check for unused
            // answers below, this makes a silent stop fail as well as a wrong save.
            change.expectTold(prompts);
            const bool saved = form.Execute();
            EXPECT_EQ(saved, !change.changes());
            // The list holds the store calls alone. The form may read as much as it likes after a
            // change, but it must store for neither patient.
            EXPECT_EQ(CallsOf(session(), {"TAVVIMM SETCONT", "TAVVIMM SET", "TAVREF SET"}),
                      change.changes() ? QStringList() : door.stores);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        }
    }
}

TEST_F(Vaccination, EachAccessKeyReachesOneControlWhateverTheEventType)
{
    frmVaccination form;
    addOf(form);
    execute(form, [&](frmVaccination &f) {
        ASSERT_TRUE(testkit::activate(&f));
        // Each type is chosen by its own key, from whichever panel the last one showed.
        const struct
        {
            Qt::Key key;
            int type;
        } types[] = {{Qt::Key_H, 1}, {Qt::Key_S, 2}, {Qt::Key_N, 0}, {Qt::Key_S, 2}, {Qt::Key_H, 1}, {Qt::Key_N, 0}};
        // The form starts on type 0, and the sequence goes through the six possible changes from
        // one type to another once each. A key that two controls share in just one of the panels
        // is found that way.
        for (const auto &t : types) {
            SCOPED_TRACE(t.type);
            QTest::keyClick(f.windowHandle(), t.key, Qt::AltModifier);
            // The key goes through the window like a real one, so its effect may come a little
            // later. Waiting avoids a check made too early.
            EXPECT_TRUE(testkit::waitFor([&] { return f.optType[t.type]->isChecked(); }));
            EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
        }
        f.cmdCancel->click();
    });
    frmVaccination edit;
    editOf(edit);
    execute(edit, [&](frmVaccination &f) {
        // An edit shows a panel that an add does not have, with access keys of its own. The check
        // for duplicates is therefore made again here.
        ASSERT_TRUE(f.fraEdit->isVisible());
        EXPECT_EQ(testkit::duplicateMnemonics(f), QStringList());
        f.cmdCancel->click();
    });
}

// A change that reached the server and was never run (the connection closed before the server
// read it) is a lost reply to the form; the patient's immunizations read back hold the entry as
// it was. Every field the save sends is compared: an edit of any one of them alone is known not
// to be on file, and the form stays for OK. With nothing changed the entry is on file as sent.
TEST_F(Vaccination, ANeverRunChangeOfAnyOneFieldIsNotTakenForOnFile)
{
    enum Kind { Current, Historical, Refusal };
    // Typing alone changes no provider number. The lookup that follows at the save gives 55 in
    // place of the record's 43, and its script has to be registered before the text is typed.
    const auto provider = [this](frmVaccination &f) {
        prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &d) { d.findChild<QPushButton *>(QStringLiteral("cmdSelect"))->click(); });
        testkit::typeInto(f.txtPrv, QStringLiteral("nurse"));
    };
    // Each row alters one field and leaves the rest as the server holds them. A field missing from
    // the comparison would make its row look as if the change were on file. The rows with nothing
    // changed show the opposite: the server already holds what was sent, so the form may close as
    // saved.
    const struct
    {
        const char *name;
        Kind kind;
        std::function<void(frmVaccination &)> change;
        bool onFile;
    } rows[] = {
        {"nothing changed", Current, [](frmVaccination &) {}, true},
        {"the VIS date", Current, [this](frmVaccination &) { sheetDate().enter(QStringLiteral("02/21/2024")); }, false},
        {"the lot", Current, [](frmVaccination &f) { choose(f.cboLot, QStringLiteral("C300   exp 2027")); }, false},
        {"the injection site", Current, [](frmVaccination &f) { choose(f.cboSite, QStringLiteral("Right Deltoid IM")); }, false},
        {"the volume", Current, [](frmVaccination &f) { f.txtNumVol->setText(QStringLiteral("1")); }, false},
        {"the reaction", Current, [](frmVaccination &f) { choose(f.cboReaction, QStringLiteral("None")); }, false},
        {"the dose override", Current, [](frmVaccination &f) { choose(f.cboOverride, QStringLiteral("No Override")); }, false},
        {"the provider", Current, provider, false},
        {"a historical one, nothing changed", Historical, [](frmVaccination &) {}, true},
        {"a historical one's event date, 05/20/2021 to 06/2021", Historical,
         [this](frmVaccination &) { eventDate().enter(QStringLiteral("06/2021")); }, false},
        {"a historical one's location", Historical, [](frmVaccination &f) { f.txtLocation->setText(QStringLiteral("TOWN CLINIC")); }, false},
        {"a refusal, nothing changed", Refusal, [](frmVaccination &) {}, true},
        {"a refusal's date", Refusal, [this](frmVaccination &) { eventDate().enter(QStringLiteral("06/15/2023")); }, false},
        {"a refusal's provider", Refusal, provider, false},
    };
    StoredImmunizations server(visit);
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        const QString rpc = row.kind == Refusal ? QStringLiteral("TAVREF SET") : QStringLiteral("TAVVIMM SET");
        // One entry of each kind, written as the list gives them. The edited one is chosen by
        // entry number, and the other two have to be passed over although they are for the same
        // vaccine.
        server.records = {
            QStringLiteral("I^MMR^03/01/2024^3003^^^12^B200^FEVER^3240220^^^43~NURSE,TWO^~Left Deltoid IM^0.5^800^A^^^^^4"),
            QStringLiteral("I^MMR^05/20/2021^3004^CITY CLINIC^^12^^^^^^43~NURSE,TWO^~^^810^E^^~CITY CLINIC^^^"),
            QStringLiteral("R^3005^^^12^MMR^43^NURSE,TWO^05/15/2023^^REFUSED^"),
        };
        const QStringList before = server.records;
        // The call is counted but its handler does not run, and the form sees a lost reply. The
        // end of the row sets this back with a count of 0, so that it does not reach a later row.
        session().neverRun(rpc);
        visit.clearLog();
        prompts.clearShown();
        const QString what = row.kind == Refusal ? QStringLiteral("the change to the refusal of MMR")
                                                 : QStringLiteral("the change to the MMR vaccination");
        prompts.answer(ui::IDOK, row.onFile ? LostReplyStored(what) : LostReplyNotStored(what), LostReplyTitle());
        frmVaccination form;
        editOf(form);
        // These two have to agree with record 3003, which holds FEVER and 3240220, the FileMan
        // form of 02/20/2024. If they did not, the row with nothing changed would already differ
        // from the server.
        form.m_sReaction = QStringLiteral("FEVER");
        form.m_sVISDt = QStringLiteral("02/20/2024");
        if (row.kind == Historical) {
            form.m_sVIMMIEN = QStringLiteral("3004");
            form.m_sVisitIEN = QStringLiteral("810");
            form.m_sVisitCat = QStringLiteral("E");
            form.m_sEventDate = QStringLiteral("05/20/2021");
            form.m_sLocName = QStringLiteral("CITY CLINIC");
        } else if (row.kind == Refusal) {
            form.m_sVIMMIEN = QStringLiteral("3005");
            // A refusal has no visit, and the empty number is what makes the form open as the edit
            // of a refusal.
            form.m_sVisitIEN.clear();
            form.m_sEventDate = QStringLiteral("05/15/2023");
        }
        bool stayed = false;
        const bool saved = execute(form, [&](frmVaccination &f) {
            row.change(f);
            f.cmdAdd->click();
            stayed = f.isVisible();
            if (stayed)
                f.cmdCancel->click();
        });
        // True although the call never ran: what the form sent and what the server holds are the
        // same, so there is nothing left to save.
        EXPECT_EQ(saved, row.onFile);
        EXPECT_EQ(stayed, !row.onFile) << "known not to be on file, the entries stay for OK";
        // The call was made once and not repeated by the form itself. Sending it again is left to
        // the user's next OK.
        EXPECT_EQ(visit.countOf(rpc), 1);
        EXPECT_EQ(server.records, before) << "never run: the server holds what it held";
        EXPECT_EQ(prompts.messages().size(), 1) << prompts.messages().join(u'|').toStdString();
        session().neverRun(rpc, 0);
    }
}

// A new vaccination whose reply is lost, and the host commits another patient while the call is
// out (behind the reconnection) or behind the box that tells what stands: the words say what the
// server holds for the patient the form was opened for, and which patient is on screen now; never
// "nothing was saved" of a vaccination on file. Nothing more is sent for either patient.
TEST_F(Vaccination, APatientChangeAfterALostSaveNamesWhatTheServerHoldsForThePatientBegunWith)
{
    enum Door { DuringTheCall, BehindTheBox };
    enum Outcome { Stored, NotStored, Unread };
    const QString now = QStringLiteral(" for FIRST,PATIENT; the patient is now OTHER,PATIENT.");
    const QString onFile = QStringLiteral("The MMR vaccination is on file") + now;
    const QString notOnFile = QStringLiteral("The MMR vaccination is not on file: nothing was stored") + now;
    const QString unread = QStringLiteral("It cannot be told whether the MMR vaccination was stored: check the patient's immunizations") + now;
    // A change during the call is told in one box, because the form already knows of it when it
    // reports the lost reply. A change behind that box needs a second one. Execute returns true
    // whenever the vaccination was stored, even though another patient is on screen by then, and
    // false when it was not or cannot be told.
    const struct
    {
        const char *name;
        Door door;
        Outcome outcome;
        QStringList told; // the whole texts, in order
        bool saved;
    } rows[] = {
        {"stored, changed during the call", DuringTheCall, Stored, {"The server did not answer. " + onFile}, true},
        {"not stored, changed during the call", DuringTheCall, NotStored, {"The server did not answer. " + notOnFile}, false},
        {"unread, changed during the call", DuringTheCall, Unread, {"The server did not answer. " + unread}, false},
        {"stored, changed behind the box", BehindTheBox, Stored,
         {LostReplyStored(QStringLiteral("the MMR vaccination")), onFile}, true},
        {"not stored, changed behind the box", BehindTheBox, NotStored,
         {LostReplyNotStored(QStringLiteral("the MMR vaccination")), notOnFile}, false},
        {"unread, changed behind the box", BehindTheBox, Unread,
         {QStringLiteral("The server did not answer, and it cannot be told whether the MMR vaccination was stored. Nothing more "
                         "is sent until that is known: OK looks for it on the server first, or Cancel and check the patient's "
                         "immunizations."),
          unread},
         false},
    };
    StoredImmunizations server(visit);
    const testkit::VisitFixture::Handler store = visit.handler(QStringLiteral("TAVVIMM SET"));
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        host.patient()->setDFN(77);
        host.patient()->setPatientName(QStringLiteral("FIRST,PATIENT"));
        server.records.clear();
        // The order inside matters. The store runs first for the patient begun with, then the
        // read-back is set to fail, and the change of patient comes last, so the form returns from
        // its call to a different patient.
        visit.on(QStringLiteral("TAVVIMM SET"), [&](const FakeCall &call) {
            if (row.outcome != NotStored)
                store(call);
            if (row.outcome == Unread)
                server.readFailures = 1;
            if (row.door == DuringTheCall)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
            return FakeReply::lost();
        });
        visit.clearLog();
        prompts.clearShown();
        // The change is hung on the first box in each row, but does something only in the rows for
        // that door. In the others the patient has changed by then.
        prompts.answer(ui::IDOK, row.told.first(), LostReplyTitle()).during([&] {
            if (row.door == BehindTheBox)
                host.changePatient(8, QStringLiteral("OTHER,PATIENT"));
        });
        if (row.told.size() > 1)
            prompts.answer(ui::IDOK, row.told.at(1), QStringLiteral("Patient Changed"));
        frmVaccination form;
        // An empty list of known entries says that the patient had none. An MMR found after the
        // lost reply must then be the new one, and no read is needed before the store.
        form.setKnownEntries({});
        addOf(form);
        bool closed = false;
        const bool saved = execute(form, [&](frmVaccination &f) {
            f.cmdAdd->click();
            // The form has to close by itself. Cancelling it if it did not lets Execute return,
            // and the check below then reports the fault.
            closed = !f.isVisible();
            if (!closed)
                f.cmdCancel->click();
        });
        EXPECT_TRUE(closed) << "nothing more can be saved for the patient the form was opened for";
        EXPECT_EQ(saved, row.saved);
        EXPECT_TRUE(form.contextLost());
        EXPECT_EQ(prompts.messages(), row.told);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
        EXPECT_EQ(server.count("I"), row.outcome == NotStored ? 0 : 1);
        // Clears a failure that was planned but not used up, which would otherwise hit a read of
        // the next row.
        server.readFailures = 0;
    }
}

// The contraindication goes before the vaccination. Its reply lost and the server unread too (two
// replies lost in a row), the box names the vaccination not sent and the form keeps the entries;
// the next OK finds the contraindication and sends only the vaccination. With the connection
// given up instead, the form closes naming what was not sent; entered again after the sign-on,
// the contraindication the server holds by then is asked about, never stored twice unasked.
TEST_F(Vaccination, ALaterStepNotSentIsNamedAndOnlyWhatIsMissingIsSentAfterwards)
{
    StoredImmunizations server(visit);
    // Taken before the first replacement below. The later parts of the test wrap it or put it back
    // as it is.
    const testkit::VisitFixture::Handler storeContraindication = visit.handler(QStringLiteral("TAVVIMM SETCONT"));
    const QString contraindication = QStringLiteral("the contraindication of MMR for the reaction 'FEVER'");
    const QString notSent = QStringLiteral("Not sent until that is known: the change to the MMR vaccination.");

    // Two replies lost in a row: the store's, then the read-back's.
    server.records = {editedRecord()};
    // The first call stores the contraindication, plans a failure for the next read and then loses
    // its reply. The form is left with neither an answer nor a list, although the record exists.
    visit.on(QStringLiteral("TAVVIMM SETCONT"), [&, calls = 0](const FakeCall &call) mutable {
        const FakeReply stored = storeContraindication(call);
        if (++calls > 1)
            return stored;
        server.readFailures = 1;
        return FakeReply::lost();
    });
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, and it cannot be told whether ") + contraindication
                                 + QStringLiteral(" was stored. ") + notSent,
                   LostReplyTitle());
    frmVaccination form;
    editOf(form);
    form.m_sReaction.clear();
    EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        ASSERT_TRUE(f.isVisible());
        EXPECT_EQ(f.cboReaction->currentText(), QStringLiteral("FEVER")) << "the entries are kept";
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 0);
        // The planned failure is used up, so this OK can read the list. It finds the
        // contraindication, marks it as stored and sends the vaccination, which is why both counts
        // below are 1.
        f.cmdAdd->click();
    }));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(server.count("C"), 1);
    EXPECT_EQ(server.vaccination(QStringLiteral("3003")).section(caret, 8, 8), QStringLiteral("FEVER"));

    // No to reconnecting: the form stays open with its entries, naming the vaccination not sent.
    // OK while signed off reads and sends nothing; once connected it finds the contraindication
    // on file and sends only the change.
    server.records = {editedRecord()};
    visit.clearLog();
    prompts.clearShown();
    // The server stores the contraindication and the connection is gone afterwards. State 0 lasts
    // until the script sets it back to 1, so an OK in between meets a form that is not connected.
    visit.on(QStringLiteral("TAVVIMM SETCONT"), [&](const FakeCall &call) {
        storeContraindication(call);
        session().setConnectionState(0);
        return FakeReply::lost();
    });
    prompts.answer(ui::IDOK, notSent, LostReplyTitle());
    // The second OK finds no connection. It says so and does not start a read that could not
    // succeed, and the entries stay in the form.
    prompts.answer(ui::IDOK, QStringLiteral("nothing was sent, and it cannot be told whether a contraindication of MMR was stored"),
                   QStringLiteral("Not Connected"));
    frmVaccination gone;
    editOf(gone);
    gone.m_sReaction.clear();
    int readsWhileGone = -1;
    EXPECT_TRUE(execute(gone, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        ASSERT_TRUE(f.isVisible()) << "the form stays open with its entries";
        f.cmdAdd->click();
        ASSERT_TRUE(f.isVisible());
        // Noted before the connection is back, because the OK after that reads again and would
        // raise the count.
        readsWhileGone = visit.countOf(QStringLiteral("TAVVIMM GET"));
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 0);
        session().setConnectionState(1);
        f.cmdAdd->click();
    }));
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(prompts.messages().first().contains(QStringLiteral("connection to it is gone"))) << prompts.messages().first().toStdString();
    EXPECT_EQ(readsWhileGone, 1) << "only the list before the store: nothing is read while gone";
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 1);
    EXPECT_EQ(server.count("C"), 1);
    EXPECT_EQ(server.vaccination(QStringLiteral("3003")).section(caret, 8, 8), QStringLiteral("FEVER"));

    // Signed on again, the change entered again: the server holds the contraindication, and the
    // user keeps it once.
    session().setConnectionState(1);
    // The handler before this one drops the connection at each store. It has to go before the next
    // form, which would otherwise be cut off if it stored.
    visit.on(QStringLiteral("TAVVIMM SETCONT"), storeContraindication);
    prompts.clearShown();
    // No keeps the one on file. The vaccination is still saved, so Execute returns true below and
    // no further contraindication is added.
    prompts.answer(ui::IDNO, QStringLiteral("FEVER for MMR is already a contraindication of this patient. Add it again?"),
                   QStringLiteral("Contraindication on File"));
    frmVaccination again;
    editOf(again);
    // The record on the server already has FEVER by now, but this form begins as if it had no
    // reaction. Choosing FEVER is then a change, so the form looks at the patient's
    // contraindications and has to ask.
    again.m_sReaction.clear();
    EXPECT_TRUE(execute(again, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
    }));
    EXPECT_EQ(server.count("C"), 1);
    EXPECT_EQ(server.vaccination(QStringLiteral("3003")).section(caret, 8, 8), QStringLiteral("FEVER"));
}

// With no fault at all: the reaction FEVER stored with an edit, cleared by the next, and chosen
// again by the one after. Whether FEVER for MMR is on the patient's list is read from the server,
// not from what an earlier form did: the user is asked, No the default, and No stores nothing more.
TEST_F(Vaccination, AContraindicationOnThePatientsListIsNotStoredAgainUnasked)
{
    for (const int answer : {ui::IDNO, ui::IDYES}) {
        SCOPED_TRACE(answer == ui::IDNO ? "kept once" : "added again, as the user chose");
        // Made anew for each answer, which starts it with no contraindications and puts its
        // handlers in place of those of the object before. That one is gone by then, and its
        // handlers must not be called again.
        StoredImmunizations server(visit);
        server.records = {editedRecord()};
        visit.clearLog();
        prompts.clearShown();
        const char *const reactions[] = {"FEVER", "None", "FEVER"};
        QString shown; // the reaction the list shows for the vaccination
        for (const char *reaction : reactions) {
            // The answer is registered only when the question is due. The first FEVER finds an
            // empty list and is stored unasked, "None" stores nothing, and the second FEVER meets
            // the one on file.
            if (QByteArray(reaction) == "FEVER" && server.count("C") > 0)
                prompts.answer(answer, QStringLiteral("FEVER for MMR is already a contraindication of this patient. Add it again?"),
                               QStringLiteral("Contraindication on File"));
            frmVaccination form;
            editOf(form);
            // Each form opens on what the server held after the one before, as a user going back
            // to the list would find it. The third form thus sees FEVER as a new choice and not as
            // the record's own reaction.
            form.m_sReaction = shown;
            EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
                choose(f.cboReaction, QString::fromLatin1(reaction));
                f.cmdAdd->click();
            }));
            shown = server.vaccination(QStringLiteral("3003")).section(caret, 8, 8);
        }
        // No leaves the single contraindication, and Yes adds a second on the user's word. The
        // vaccination is saved three times in both cases, as the answer concerns the
        // contraindication alone.
        EXPECT_EQ(server.count("C"), answer == ui::IDNO ? 1 : 2);
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 3);
        for (const auto &box : prompts.shown()) {
            if (box.caption == QLatin1String("Contraindication on File"))
                EXPECT_TRUE(box.flags & ui::MB_DEFBUTTON2) << "No is the default";
        }
        EXPECT_EQ(shown, QStringLiteral("FEVER"));
    }
}

// A contraindication whose reply was lost and that the read-back found counts as stored: the
// vaccination refused after it, a second OK sends the vaccination alone, asking nothing about a
// contraindication that this form stored.
TEST_F(Vaccination, AContraindicationFoundAfterALostReplyIsMarkedStored)
{
    StoredImmunizations server(visit);
    server.records = {editedRecord()};
    // Has to come after StoredImmunizations is made, whose constructor sets the handler for the
    // same name and would undo this.
    FailingStep::lostReply(QStringLiteral("TAVVIMM SETCONT")).install(visit);
    const testkit::VisitFixture::Handler store = visit.handler(QStringLiteral("TAVVIMM SET"));
    visit.on(QStringLiteral("TAVVIMM SET"), [&, calls = 0](const FakeCall &call) mutable {
        // Refuses the first vaccination and stores the next. The refusal leaves the form open
        // after its contraindication was found, and that is the state the second OK starts from.
        return ++calls == 1 ? FakeReply::text(QStringLiteral("-1^Lot is expired")) : store(call);
    });
    prompts.answer(ui::IDOK, QStringLiteral("The server did not answer, but the contraindication of MMR for the reaction 'FEVER' is on file."),
                   LostReplyTitle());
    prompts.answer(ui::IDOK, QStringLiteral("Lot is expired"), QStringLiteral("Error"));
    frmVaccination form;
    editOf(form);
    form.m_sReaction.clear();
    EXPECT_TRUE(execute(form, [&](frmVaccination &f) {
        choose(f.cboReaction, QStringLiteral("FEVER"));
        f.cmdAdd->click();
        ASSERT_TRUE(f.isVisible());
        // The contraindication is on the patient's list by now, and a form that had not marked it
        // as its own would ask whether to add it again. No answer is registered for that question,
        // and the count of two messages below rules it out.
        f.cmdAdd->click();
    }));
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SETCONT")), 1);
    EXPECT_EQ(visit.countOf(QStringLiteral("TAVVIMM SET")), 2);
    EXPECT_EQ(server.count("C"), 1);
    EXPECT_EQ(prompts.messages().size(), 2) << prompts.messages().join(u'|').toStdString();
}
