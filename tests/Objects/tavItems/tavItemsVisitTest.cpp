#include "ItemsControlFixture.h"

#include "../ContextChanges.h"
#include "../LetGoBehindADoor.h"

#include "platform/grid/Grid.h"
#include "testkit/WaitFor.h"

#include <QDialog>
#include <QPushButton>

#include <utility>

using namespace zv;
using testkit::FakeReply;

// Ticking and unticking items: the store and delete forms of the visit, then the frequency.
class SuperBillVisit : public ItemsControlFixture
{
protected:
    void SetUp() override
    {
        ItemsControlFixture::SetUp();
        answers.associations.insert(QStringLiteral("5^302"),
                                    {QStringLiteral("52^DTAP^CPT^1^0^1^0^900^1^^2"),
                                     QStringLiteral("25^SIGNIFICANT E/M^CPT Modifier^1^0^0^0^901^^^5"),
                                     QStringLiteral("250^V20.2^ICD Diagnosis^1^0^0^0^902^^^0"),
                                     QStringLiteral("59^DISTINCT PROCEDURE^CPT Modifier^1^0^0^0^903^^^5"),
                                     QStringLiteral("12^DTAP VACCINE^Immunization^1^0^0^0^904^^^7"),
                                     QStringLiteral("301^IMMUNIZATION INFO^Education Topic^1^0^0^0^905^^^8")});
        answers.associations.insert(QStringLiteral("5^301"),
                                    {QStringLiteral("51^PREV VISIT^CPT^1^0^0^0^910^1^^2"),
                                     QStringLiteral("250^V20.2^ICD Diagnosis^0^1^0^0^911^^^0")});
    }
    static void clickIn(QDialog &dialog, const char *name)
    {
        auto *button = dialog.findChild<QPushButton *>(QString::fromLatin1(name));
        ASSERT_NE(button, nullptr) << name;
        button->click();
    }
    QStringList stores() const
    {
        QStringList out;
        for (const QString &name : visit.calledNames()) {
            if (name.endsWith(QLatin1String(" SET")))
                out << name;
        }
        return out;
    }
};

TEST_F(SuperBillVisit, TickingStoresTheEntriesInOrderThenCountsTheItem)
{
    create();
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) { clickIn(dialog, "cmdAdd"); });
    prompts.onForm(QStringLiteral("frmAddPatEd2"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
    visit.nextEntry = 8100;
    tick(QStringLiteral("DTAP"));

    // Every row fixed: no question; the item's own CPT last, with both modifiers.
    EXPECT_EQ(stores(), (QStringList{"TAVVPOV SET", "TAVVIMM SET", "TAVVCPT SET"}));
    const QString cpt = visit.lastArgument(QStringLiteral("TAVVCPT SET"));
    EXPECT_EQ(cpt.section(QLatin1Char('^'), 1, 1), QStringLiteral("52"));
    EXPECT_EQ(cpt.section(QLatin1Char('^'), 6, 6), QStringLiteral("25"));
    EXPECT_EQ(cpt.section(QLatin1Char('^'), 8, 8), QStringLiteral("X"));
    EXPECT_EQ(cpt.section(QLatin1Char('^'), 11, 11), QStringLiteral("59"));
    EXPECT_TRUE(cpt.endsWith(QStringLiteral("^^^^^1"))); // no second entry of the code
    EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^52^1"});
    EXPECT_EQ(ticked(), (QStringList{"DTAP", "Mmr vaccine"}));
    EXPECT_EQ(answers.coded.value(QStringLiteral("52")), QString::number(8100 + 2)); // the third store

    // The visit's event for the procedure refreshes that entry in place.
    answers.log.clear();
    QListWidgetItem *dtap = itemNamed(QStringLiteral("DTAP"));
    answers.coded.remove(QStringLiteral("52"));
    session().fireServerEvent(QStringLiteral("VISIT.900.CPT"), QStringLiteral("^^^52"));
    ASSERT_TRUE(testkit::waitFor([&] { return dtap->checkState() == Qt::Unchecked; }));
    EXPECT_EQ(itemNamed(QStringLiteral("DTAP")), dtap);
}

// A tick that stores several entries, each server step failing in turn: nothing stored is
// taken back, a store that failed after others offers to store the rest (and only the rest),
// the item is counted only once it is on the visit, and a failed count leaves the entries.
TEST_F(SuperBillVisit, ATickEachStepFailingInTurnLosesNothingAndSendsNothingTwice)
{
    const QString pov = QStringLiteral("TAVVPOV SET");
    const QString imm = QStringLiteral("TAVVIMM SET");
    const QString cpt = QStringLiteral("TAVVCPT SET");
    const QString freq = QStringLiteral("TAVCPTPR SETFREQ");
    const struct
    {
        const char *name;
        QString failing;
        FakeReply reply;
        const char *box;
        QStringList sent;
        bool ticked;
        int counted;
    } cases[] = {
        {"the diagnosis fails", pov, FakeReply::failure(QStringLiteral("link down")), "TAVVPOV SET", {pov}, false, 0},
        {"the item's procedure is refused", cpt, FakeReply::text(QStringLiteral("-1^Code is inactive")),
         "Code is inactive", {pov, imm, cpt, cpt}, true, 1},
        {"the count fails", freq, FakeReply::failure(QStringLiteral("link down")), "TAVCPTPR SETFREQ", {pov, imm, cpt},
         true, 0},
    };
    const auto coded = answers.coded;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.coded = coded;
        create();
        visit.clearLog();
        answers.log.clear();
        visit.answerNth(c.failing, 1, c.reply);
        prompts.answer(ui::IDOK, QString::fromLatin1(c.box));
        if (c.failing != pov) { // the vaccination and the education come after the diagnosis
            prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) { clickIn(dialog, "cmdAdd"); });
            prompts.onForm(QStringLiteral("frmAddPatEd2"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
        }
        if (c.failing == cpt) // the entries stored are marked; Save sends the item alone
            prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdOK"); });
        tick(QStringLiteral("DTAP"));
        EXPECT_EQ(stores(), c.sent);
        EXPECT_EQ(ticked().contains(QStringLiteral("DTAP")), c.ticked);
        EXPECT_EQ(logOf(QStringLiteral("SETFREQ")).size(), c.counted);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        site.terminate();
    }
}

// The count's reply lost while the host commits another patient and visit: its read-back lists
// the items of the patient and visit the tick began with, finds the count moved and sends it
// no second time.
TEST_F(SuperBillVisit, ALostCountIsReadBackForThePatientAndVisitTheTickBeganWith)
{
    create();
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) { clickIn(dialog, "cmdAdd"); });
    prompts.onForm(QStringLiteral("frmAddPatEd2"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
    const QString freq = QStringLiteral("TAVCPTPR SETFREQ");
    const auto counted = visit.handler(freq);
    visit.on(freq, [&, counted](const testkit::FakeCall &call) {
        const FakeReply reply = counted(call);
        host.encounter()->setVisitIEN(950);
        host.changePatient(8, QStringLiteral("OTHER,PATIENT"), true);
        return FakeReply::lost();
    });
    answers.log.clear();
    tick(QStringLiteral("DTAP"));
    EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^52^1"}) << "sent once";
    // After the count, the new patient's list is loaded (visit 950) and the count is read back
    // from the first patient's (visit 900).
    const qsizetype count = answers.log.indexOf(QStringLiteral("SETFREQ 5^52^1"));
    ASSERT_GE(count, 0);
    EXPECT_TRUE(answers.log.mid(count).contains(QStringLiteral("GETITEMS 5^6^900^"))) << qPrintable(answers.log.join(u'|'));
}

// Events behind the tick's questions that leave its entry showing the user's mark: the tick
// goes on with the entry found again.
TEST_F(SuperBillVisit, TheTickGoesOnWhenWhatArrivesBehindItsQuestionsLeavesItsEntry)
{
    create();
    host.encounter()->duringPrepare(
        [&] {
            answers.coded.insert(QStringLiteral("51"), QStringLiteral("7300")); // another procedure, in place
            session().fireServerEvent(QStringLiteral("VISIT.900.CPT"), QStringLiteral("^^^51"));
        },
        44);
    prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) { clickIn(dialog, "cmdAdd"); }).during([&] {
        session().fireServerEvent(QStringLiteral("REFRESH")); // the whole list rebuilt behind the form
    });
    prompts.onForm(QStringLiteral("frmAddPatEd2"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
    tick(QStringLiteral("DTAP"));

    EXPECT_EQ(stores(), (QStringList{"TAVVPOV SET", "TAVVIMM SET", "TAVVCPT SET"}));
    EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^52^1"});
    EXPECT_EQ(ticked(), (QStringList{"DTAP", "Mmr vaccine", "Well child visit"}));
}

TEST_F(SuperBillVisit, UntickingOneRowAsksThenRemovesAndCountsDown)
{
    answers.visitAssociations.insert(QStringLiteral("5^303^900"), {QStringLiteral("2^CPT^^MMR^6999^9000010.18")});
    create();
    prompts.answer(ui::IDNO, QStringLiteral("Are you sure you want to delete this procedure?"), QStringLiteral("Delete Procedure?"));
    tick(QStringLiteral("Mmr vaccine"));
    EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"});
    EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());

    prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this procedure?"), QStringLiteral("Delete Procedure?"));
    tick(QStringLiteral("Mmr vaccine"));
    EXPECT_EQ(visit.deletedEntries, QStringList{"9000010.18^6999"});
    EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^53^-1"});
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(SuperBillVisit, UntickingSeveralRowsDeletesTheTickedOnesAndTheItemLast)
{
    answers.visitAssociations.insert(QStringLiteral("5^303^900"),
                                     {QStringLiteral("2^CPT^^MMR^6999^9000010.18"),
                                      QStringLiteral("0^ICD Diagnosis^^V20.2^7001^9000010.07"),
                                      QStringLiteral("7^Immunization^^MMR VACCINE^7002^9000010.11")});
    create();
    prompts.onForm(QStringLiteral("frmDeleteAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
    tick(QStringLiteral("Mmr vaccine"));
    EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"});
    EXPECT_TRUE(visit.deletedEntries.isEmpty());

    prompts.onForm(QStringLiteral("frmDeleteAssoc"), [](QDialog &dialog) {
        auto *rows = dialog.findChild<zv::grid::Grid *>(QStringLiteral("fgAssoc"));
        ASSERT_NE(rows, nullptr);
        rows->setCellChecked(2, 0, zv::grid::CheckState::Checked); // the diagnosis too, not the vaccination
        clickIn(dialog, "cmdOK");
    });
    tick(QStringLiteral("Mmr vaccine"));
    EXPECT_EQ(visit.deletedEntries, (QStringList{"9000010.07^7001", "9000010.18^6999"}));
    EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^53^-1"});
    EXPECT_TRUE(ticked().isEmpty());
}

TEST_F(SuperBillVisit, CancelOrAFailedListingRestoresTheMarkWithoutCounting)
{
    create();
    // An optional row shows the store form; Cancel stores nothing.
    prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
    tick(QStringLiteral("Well child visit"));
    EXPECT_TRUE(ticked() == QStringList{"Mmr vaccine"});
    EXPECT_TRUE(stores().isEmpty());

    // The visit's entries cannot be listed: nothing is taken off.
    visit.onFailure(QStringLiteral("TAVCPTPR VSTASSOC"), QStringLiteral("connection lost"));
    prompts.answer(ui::IDOK, QStringLiteral("Error in remote procedure call: TAVCPTPR VSTASSOC"), QStringLiteral("System Error"));
    tick(QStringLiteral("Mmr vaccine"));
    EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"});
    EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
}

// A tick keeps the patient and visit it began with: the host commits another one behind a
// question or while a form of the tick is open, then the user goes on; nothing more is stored
// or deleted for either patient and the user is told. With no change the same steps store.
TEST_F(SuperBillVisit, ATickStoresNothingMoreWhenThePatientOrVisitChangedBehindItsDoor)
{
    answers.visitAssociations.insert(QStringLiteral("5^303^900"), {QStringLiteral("2^CPT^^MMR^6999^9000010.18")});
    const auto coded = answers.coded; // what the visit holds before each tick
    const auto listed = answers.visitAssociations;
    struct Tick
    {
        const char *name;
        const char *item;
        std::function<void(std::function<void()>, bool Changes)> script;
        QStringList before; // stored before the door
        QStringList after;  // stored after it when nothing changed
    };
    const Tick ticks[] = {
        {"tick: the host's Prepare", "Well child visit",
         [&](std::function<void()> step, bool changes) {
             host.encounter()->duringPrepare(step, 44);
             if (!changes)
                 prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdOK"); });
         },
         {},
         {"TAVVPOV SET", "TAVVCPT SET"}},
        {"untick: the host's Prepare", "Mmr vaccine",
         [&](std::function<void()> step, bool changes) {
             host.encounter()->duringPrepare(step, 44);
             if (!changes)
                 prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this procedure?"));
         },
         {},
         {"DEL 9000010.18^6999"}},
        {"tick: the store form open", "Well child visit",
         [&](std::function<void()> step, bool) {
             prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdOK"); }).during(step);
         },
         {},
         {"TAVVPOV SET", "TAVVCPT SET"}},
        {"tick: the vaccination form open", "DTAP",
         [&](std::function<void()> step, bool changes) {
             prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) { clickIn(dialog, "cmdAdd"); }).during(step);
             if (!changes)
                 prompts.onForm(QStringLiteral("frmAddPatEd2"), [](QDialog &dialog) { clickIn(dialog, "cmdCancel"); });
         },
         {"TAVVPOV SET"},
         {"TAVVIMM SET", "TAVVCPT SET"}},
        {"untick: the question", "Mmr vaccine",
         [&](std::function<void()> step, bool) {
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this procedure?")).during(step);
         },
         {},
         {"DEL 9000010.18^6999"}},
    };
    for (const Tick &row : ticks) {
        for (const ContextChange &change : ContextChanges) {
            SCOPED_TRACE(std::string(row.name) + ", " + change.name);
            ContextChange::begin(host, 7, 900);
            answers.coded = coded;
            answers.visitAssociations = listed;
            create();
            visit.clearLog();
            visit.deletedEntries.clear();
            answers.log.clear();
            row.script([&] { change.commit(host); }, change.changes());
            change.expectTold(prompts);
            tick(QString::fromLatin1(row.item));
            QStringList sent = stores();
            for (const QString &entry : visit.deletedEntries)
                sent << QStringLiteral("DEL ") + entry;
            EXPECT_EQ(sent, change.changes() ? row.before : row.before + row.after);
            EXPECT_EQ(logOf(QStringLiteral("SETFREQ")).size(), change.changes() ? 0 : 1);
            EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
            site.terminate();
        }
    }
}

// The host lets the control go behind the first question of a tick: what runs under the
// question stops when it closes, sends nothing and shows nothing more.
TEST_F(SuperBillVisit, LetGoBehindATicksFirstQuestionItStopsQuietly)
{
    answers.visitAssociations.insert(QStringLiteral("5^303^900"), {QStringLiteral("2^CPT^^MMR^6999^9000010.18")});
    struct Tick
    {
        const char *name;
        const char *item;
        std::function<void(std::function<void()>)> door;
    } ticks[] = {
        {"tick: the store form", "Well child visit",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdOK"); }).during(step);
         }},
        {"tick: the vaccination form", "DTAP",
         [&](std::function<void()> step) {
             prompts.onForm(QStringLiteral("frmVaccination"), [](QDialog &dialog) { clickIn(dialog, "cmdAdd"); }).during(step);
         }},
        {"untick: the question", "Mmr vaccine",
         [&](std::function<void()> step) {
             prompts.answer(ui::IDYES, QStringLiteral("Are you sure you want to delete this procedure?")).during(step);
         }},
    };
    for (const Tick &row : ticks) {
        SCOPED_TRACE(row.name);
        create();
        ExpectQuietWhenLetGoBehindADoor(site, session(), prompts, row.door, [&] { tick(QString::fromLatin1(row.item)); });
    }
}

// The host's Prepare may run a dialog of its own and let the control go meanwhile: a load or
// a tick under it stops quietly when it returns, sends nothing and shows nothing.
TEST_F(SuperBillVisit, LetGoInsideTheHostsPrepareItStopsQuietly)
{
    const auto deliver = [&](const char *event, const char *stub) {
        session().fireServerEvent(QString::fromLatin1(event), QString::fromLatin1(stub));
        QCoreApplication::processEvents();
    };
    struct Door
    {
        const char *name;
        int mode;
        std::function<void()> command;
    };
    const Door doors[] = {
        {"a reload", 12, [&] { deliver("REFRESH", ""); }},
        {"a visit event's refresh", 12, [&] { deliver("VISIT.900.CPT", "^^^52"); }},
        {"the super-bills read again", 12, [&] { child<QCheckBox>("chkShowAll")->click(); }},
        {"a tick", 44, [&] { tick(QStringLiteral("Well child visit")); }},
        {"an untick", 44, [&] { tick(QStringLiteral("Mmr vaccine")); }},
    };
    for (const Door &row : doors) {
        SCOPED_TRACE(row.name);
        create();
        ExpectQuietWhenLetGoBehindADoor(
            site, session(), prompts, [&](std::function<void()> step) { host.encounter()->duringPrepare(step, row.mode); },
            row.command);
    }
}


// The count's reply lost: the items read back tell whether it moved. Moved, nothing more is
// sent or said; not moved, it is sent once more; not to be told, the user hears so and it is
// not sent again. The item's entries stay on the visit whatever the count did.
TEST_F(SuperBillVisit, ACountWhoseReplyIsLostMovesTheCountOnce)
{
    const struct
    {
        const char *name;
        bool ran;
        bool readFails;
        int sent;
        const char *frequency; // the item's count afterwards
        const char *told;      // "" for none
    } cases[] = {
        {"counted", true, false, 1, "5", ""},
        {"not counted", false, false, 2, "5", ""},
        {"unreadable", true, true, 1, "5", "cannot be told whether the new use count of Well Child Visit was stored"},
    };
    const QList<testkit::SuperBillAnswers::Bill> bills = answers.bills;
    const auto coded = answers.coded;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        answers.bills = bills;
        answers.coded = coded;
        create();
        answers.log.clear();
        visit.clearLog();
        const auto counts = visit.handler(QStringLiteral("TAVCPTPR SETFREQ"));
        const auto items = visit.handler(QStringLiteral("TAVCPTPR GETITEMS"));
        int failReads = 0;
        visit.on(QStringLiteral("TAVCPTPR GETITEMS"), [&](const testkit::FakeCall &call) {
            if (failReads > 0 && failReads--)
                return FakeReply::failure(QStringLiteral("link down"));
            return items(call);
        });
        visit.on(QStringLiteral("TAVCPTPR SETFREQ"), [&, first = true](const testkit::FakeCall &call) mutable {
            if (!std::exchange(first, false))
                return counts(call);
            if (c.ran)
                counts(call);
            failReads = c.readFails ? 1 : 0;
            return FakeReply::lost();
        });
        prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdOK"); });
        if (*c.told)
            prompts.answer(ui::IDOK, QString::fromLatin1(c.told), QStringLiteral("No Reply from the Server"));
        tick(QStringLiteral("Well child visit"));
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVCPTPR SETFREQ")), c.sent);
        EXPECT_EQ(answers.bills.first().items.first().section(u'^', 4, 4), QString::fromLatin1(c.frequency));
        EXPECT_TRUE(ticked().contains(QStringLiteral("Well child visit")));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(QStringLiteral("TAVCPTPR SETFREQ"), counts);
        visit.on(QStringLiteral("TAVCPTPR GETITEMS"), items);
        site.terminate();
    }
}

// An untick whose delete of an entry cannot be told (No to reconnecting, or two replies lost in
// a row) names the item's own delete as not sent and keeps the item ticked; the next read of
// the items for that visit, after the sign-on or at once, finishes it: only what the visit
// still holds is deleted, and the item is counted down once.
TEST_F(SuperBillVisit, AnUntickWhoseDeleteCannotBeToldIsFinishedAtTheNextRead)
{
    const struct
    {
        const char *name;
        bool ran;
        bool gone;
        QStringList deleted; // in all
    } rows[] = {
        {"ran, no reconnection", true, true, {"9000010.07^7001", "9000010.18^6999"}},
        {"never ran, no reconnection", false, true, {"9000010.07^7001", "9000010.18^6999"}},
        {"ran, two replies lost", true, false, {"9000010.07^7001", "9000010.18^6999"}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        visit.deletedEntries.clear();
        answers.log.clear();
        answers.coded.insert(QStringLiteral("53"), QStringLiteral("6999"));
        answers.visitAssociations.insert(QStringLiteral("5^303^900"),
                                         {QStringLiteral("2^CPT^^MMR^6999^9000010.18"),
                                          QStringLiteral("0^ICD Diagnosis^^V20.2^7001^9000010.07")});
        create();
        ASSERT_EQ(ticked(), QStringList{"Mmr vaccine"});
        bool lose = true;
        int readsToLose = 0;
        const auto listing = visit.handler(QStringLiteral("TAVCPTPR VSTASSOC"));
        visit.on(QStringLiteral("TAVCPTPR VSTASSOC"), [&, listing](const testkit::FakeCall &call) {
            if (readsToLose > 0 && readsToLose--)
                return FakeReply::lost();
            return listing(call);
        });
        const auto removal = visit.handler(QStringLiteral("TAVUTL VFDEL"));
        visit.on(QStringLiteral("TAVUTL VFDEL"), [&, removal](const testkit::FakeCall &call) {
            if (!lose || !testkit::VisitFixture::argumentText(call.params).endsWith(QLatin1String("^7001")))
                return removal(call);
            lose = false;
            if (row.ran)
                removal(call);
            if (row.gone)
                session().setConnectionState(0);
            else
                readsToLose = 1;
            return FakeReply::lost();
        });
        prompts.onForm(QStringLiteral("frmDeleteAssoc"), [](QDialog &dialog) {
            dialog.findChild<zv::grid::Grid *>(QStringLiteral("fgAssoc"))->setCellChecked(2, 0, zv::grid::CheckState::Checked);
            clickIn(dialog, "cmdOK");
        });
        prompts.answer(ui::IDOK,
                       QStringLiteral("Not sent until that is known: the delete of the item's own entry, MMR (CPT)."),
                       QStringLiteral("No Reply from the Server"));
        prompts.answer(ui::IDOK, QStringLiteral("the removal of MMR from the visit is finished now from what the visit holds: "
                                                "MMR was removed from the visit."),
                       QStringLiteral("Item Removed"));
        tick(QStringLiteral("Mmr vaccine"));
        if (row.gone) {
            EXPECT_EQ(ticked(), QStringList{"Mmr vaccine"}) << "the item's own entry is not deleted on a guess";
            EXPECT_FALSE(visit.deletedEntries.contains(QStringLiteral("9000010.18^6999")));
            EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());
            session().setConnectionState(1);
            session().fireServerEvent(QStringLiteral("REFRESH"));
        }
        EXPECT_TRUE(testkit::waitFor([&] { return ticked().isEmpty(); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(visit.deletedEntries, row.deleted) << "each entry deleted once";
        EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^53^-1"});
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(QStringLiteral("TAVCPTPR VSTASSOC"), listing);
        visit.on(QStringLiteral("TAVUTL VFDEL"), removal);
        site.terminate();
        window.hide();
        delete layout;
        layout = new QVBoxLayout(&window);
    }
}

// A tick whose store of an entry cannot be told (no reconnection, or its read-back lost too)
// names the steps it did not send and keeps them: the next read of the items looks for that
// entry again and stores only what is missing, the item's own entry last, counting the item
// once. A resumed store whose reply is lost again is owed again and finished at the read after.
TEST_F(SuperBillVisit, ATickWhoseStoreCannotBeToldIsFinishedAtTheNextRead)
{
    const struct
    {
        const char *name;
        bool ran;      // the lost diagnosis store ran on the server
        bool gone;     // the user says No to reconnecting; else the read-back is lost too
        bool lostAgain; // the resumed store of the diagnosis is lost too, its read-back as well
        int diagnosisStores;
    } rows[] = {
        {"ran, no reconnection", true, true, false, 1},
        {"never ran, no reconnection", false, true, false, 2},
        {"ran, two replies lost", true, false, false, 1},
        {"never ran, its resumed store lost too", false, true, true, 2},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        session().setConnectionState(1);
        answers.log.clear();
        answers.coded.remove(QStringLiteral("51"));
        visit.clearLog();
        QStringList povs;
        int calls = 0;
        int readsToLose = 0;
        const auto store = visit.handler(QStringLiteral("TAVVPOV SET"));
        visit.on(QStringLiteral("TAVVPOV SET"), [&, store](const testkit::FakeCall &call) {
            // The tick's store is lost, and so is the resumed one where the row says so.
            const bool lose = ++calls == 1 || (calls == 2 && row.lostAgain);
            QString entry;
            if (!lose || calls == 2 || row.ran) {
                entry = store(call).asText();
                QStringList p(20);
                // As the server lists it: the entry, its narrative and its diagnosis.
                const QString sent = testkit::VisitFixture::argumentText(call.params);
                p[0] = entry;
                p[6] = sent.section(u'^', 4, 4);
                p[16] = sent.section(u'^', 2, 2).mid(1);
                povs << p.join(u'^');
            }
            if (!lose)
                return FakeReply::text(entry);
            if (calls == 1 && row.gone)
                session().setConnectionState(0);
            else
                readsToLose = 1;
            return FakeReply::lost();
        });
        visit.on(QStringLiteral("TAVVPOV GET"), [&](const testkit::FakeCall &) {
            if (readsToLose > 0 && readsToLose--)
                return FakeReply::lost();
            return FakeReply::list(povs);
        });
        create();
        prompts.onForm(QStringLiteral("frmAddAssoc"), [](QDialog &dialog) { clickIn(dialog, "cmdOK"); });
        prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the item's own entry, PREV VISIT (CPT)."),
                       QStringLiteral("No Reply from the Server"));
        if (row.lostAgain)
            prompts.answer(ui::IDOK, QStringLiteral("Not sent until that is known: the item's own entry, PREV VISIT (CPT)."),
                           QStringLiteral("No Reply from the Server"));
        prompts.answer(ui::IDOK, QStringLiteral("the addition of PREV VISIT to the visit is finished now from what the visit "
                                                "holds: PREV VISIT is on the visit."),
                       QStringLiteral("Item Added"));
        tick(QStringLiteral("Well child visit"));
        if (row.gone) {
            EXPECT_FALSE(ticked().contains(QStringLiteral("Well child visit"))) << "the item's own entry is not stored on a guess";
            EXPECT_FALSE(answers.coded.contains(QStringLiteral("51")));
            EXPECT_TRUE(logOf(QStringLiteral("SETFREQ")).isEmpty());
            session().setConnectionState(1);
            session().fireServerEvent(QStringLiteral("REFRESH"));
        }
        EXPECT_TRUE(testkit::waitFor([&] { return ticked().contains(QStringLiteral("Well child visit")); }));
        QCoreApplication::processEvents();
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVPOV SET")), row.diagnosisStores);
        EXPECT_EQ(povs.size(), 1) << "the diagnosis on the visit once";
        EXPECT_EQ(visit.countOf(QStringLiteral("TAVVCPT SET")), 1) << "the item's own entry stored once";
        EXPECT_EQ(logOf(QStringLiteral("SETFREQ")), QStringList{"5^51^1"});
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(QStringLiteral("TAVVPOV SET"), store);
        site.terminate();
        window.hide();
        delete layout;
        layout = new QVBoxLayout(&window);
    }
}
