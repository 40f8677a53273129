// The education quick-pick manager's Add, Delete and Zero Freq. and its Rename form, each step
// failing in turn: what the server holds afterwards, what the user is told, and what the next
// press sends.

#include "../../SharedFixture.h"
#include "PickListItemSteps.h"

#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/picklists/frmManageEd.h"
#include "Objects/shared/forms/picklists/frmRename.h"
#include "testkit/host/VisitFixture.h"

#include <QLineEdit>
#include <QPushButton>

using modShared::frmManageEd;
using modShared::frmRename;
using zv::testkit::FakeCall;
using zv::testkit::FakeReply;

namespace {

// A missing button fails the test and returns from this helper only, so the caller carries on; the
// streamed name says which button was not found.
void click(QWidget &form, const char *name)
{
    auto *button = form.findChild<QPushButton *>(QString::fromLatin1(name));
    ASSERT_NE(button, nullptr) << name;
    button->click();
}

// An item record as the education pick lists list them: topic, name, frequency, at the visit,
// -, item, mnemonic.
QString item(const char *topic, const char *name, const char *frequency, const char *itemIen)
{
    // Seven pieces, the unused ones left empty so that the item stays the sixth: item("12",
    // "INHALER USE", "7", "102") gives "12^INHALER USE^7^^^102^".
    return QStringList{QString::fromLatin1(topic), QString::fromLatin1(name), QString::fromLatin1(frequency), QString(),
                       QString(), QString::fromLatin1(itemIen), QString()}
        .join(u'^');
}

// User 42 edits education pick lists 6 "ASTHMA CARE" (three items) and 5 "DIABETES", on a
// server that keeps the items of 6.
class EdManagerSteps : public SharedFixture
{
protected:
    void SetUp() override
    {
        host.user()->setHandle(42);
        SharedFixture::SetUp();
        visit.onList(QStringLiteral("TAVVPED GETTYPES"),
                     {QStringLiteral("ASTHMA^ASTHMA^^^^C"), QStringLiteral("AS-SPACER^ASTHMA^^^77^")});
        visit.onText(QStringLiteral("TAVEDTPR GETLNAME"), QStringLiteral("INHALER USE"));
        install();
    }

    // Kept apart from SetUp because the shared steps are handed it too and can put the working
    // handlers back. It leaves asthma and nextItem as they are, so a reinstall does not undo what
    // the server already holds.
    void install()
    {
        visit.onList(QStringLiteral("TAVEDTPR GETCATS"), {QStringLiteral("ASTHMA CARE^6"), QStringLiteral("DIABETES^5")});
        // The list is read when the call comes, not when the handler is installed, so each read
        // shows the adds, deletes and renames made before it.
        visit.on(QStringLiteral("TAVEDTPR GETITEMS"), [this](const FakeCall &call) {
            const QString list = zv::testkit::VisitFixture::argumentText(call.params);
            if (list == QLatin1String("6"))
                return FakeReply::list(asthma);
            // A list number other than 6 gets this one item, which the handlers below do not
            // change.
            return FakeReply::list({item("31", "FOOT CARE", "1", "301")});
        });
        // Add "list^topic^^^^^1", delete "list^topic^^1^^^^item".
        visit.on(QStringLiteral("TAVEDTPR SETITEM"), [this](const FakeCall &call) {
            // The fourth piece tells the two apart. "6^12^^1^^^^102" has a 1 there and deletes
            // item 102, its eighth piece; "6^77^^^^^1" has its 1 in the seventh, so the fourth is
            // empty and it adds. The indexes of a count from zero, those of piece() from one.
            const QStringList a = zv::testkit::VisitFixture::argumentText(call.params).split(u'^');
            if (a.value(3) == QLatin1String("1")) {
                asthma.removeIf([&](const QString &record) { return pickListSteps::piece(record, 6) == a.value(7); });
                return FakeReply::text(QStringLiteral("1"));
            }
            // Each add makes a record under a new number, with no look for the same topic. An add
            // sent twice therefore leaves two records, which is how a repeated send shows up.
            const QString made = QString::number(nextItem++);
            asthma << item(a.value(1).toLatin1().constData(), "ASTHMA-SPACER", "0", made.toLatin1().constData());
            return FakeReply::text(made);
        });
        // Zeroes the third piece of each item of list 6 without reading the argument. Running it
        // twice leaves the same result as running it once.
        visit.on(QStringLiteral("TAVEDTPR SETFREQ"), [this](const FakeCall &) {
            for (QString &record : asthma) {
                QStringList pieces = record.split(u'^');
                pieces[2] = QStringLiteral("0");
                record = pieces.join(u'^');
            }
            return FakeReply::text(QStringLiteral("1"));
        });
        // A rename stores the name as the quick pick's.
        visit.on(QStringLiteral("TAVEDTPR SETNAME"), [this](const FakeCall &call) {
            // The second piece is the item and the third its new name. The answer is 1 even when
            // no record matches, so a test has to look at the stored name and not at the reply.
            const QStringList a = zv::testkit::VisitFixture::argumentText(call.params).split(u'^');
            for (QString &record : asthma) {
                if (pickListSteps::piece(record, 6) == a.value(1)) {
                    QStringList pieces = record.split(u'^');
                    pieces[1] = a.value(2);
                    record = pieces.join(u'^');
                }
            }
            return FakeReply::text(QStringLiteral("1"));
        });
    }

    // Fills in what differs between the pick list managers, so that the shared steps can drive
    // this one. Its functions hold this fixture's address, so the result must not outlive the
    // fixture.
    pickListSteps::Manager manager()
    {
        pickListSteps::Manager m;
        m.visit = &visit;
        m.prompts = &prompts;
        m.routine = QStringLiteral("TAVEDTPR");
        // The written return type matters: without it the lambda would return a copy, and a change
        // the steps make would not reach the list the handlers serve.
        m.items = [this]() -> QStringList & { return asthma; };
        m.install = [this] { install(); };
        m.itemPiece = 6;
        m.grid = "fgItems";
        m.itemCol = frmManageEd::ColItemIen;
        m.nameCols = {frmManageEd::ColTopic};
        // Makes a fresh form at each call, with list 6 set before it opens so that it opens on the
        // list the handlers keep.
        m.make = [] {
            auto form = std::make_unique<frmManageEd>();
            form->m_iDefaultCat = 6;
            return form;
        };
        m.choose = [this] {
            // Stands for the user's choice: it fills in the chosen topic and accepts the lookup
            // without working its grid. The cast relies on the form's name being the one
            // registered here.
            prompts.onForm(QStringLiteral("frmLookupEd2"), [](QDialog &lookup) {
                auto &topic = static_cast<modShared::frmLookupEd2 &>(lookup);
                topic.m_sRecId = QStringLiteral("77");
                topic.m_sName = QStringLiteral("Asthma - Spacer");
                lookup.done(QDialog::Accepted);
            });
        };
        m.record = QStringLiteral("77");
        m.what = QStringLiteral("the education topic Asthma - Spacer");
        m.duplicate = QStringLiteral("Education topic already exists in the pick list. Do you wish to add it again?");
        m.listName = QStringLiteral("Asthma Care");
        return m;
    }

    // The quick pick 102's name on the server.
    QString storedName() const
    {
        // Finds the item by its number, since the name is what a rename changes. If 102 is gone
        // the result is empty and equals neither of the names the test expects.
        for (const QString &record : asthma) {
            if (pickListSteps::piece(record, 6) == QLatin1String("102"))
                return pickListSteps::piece(record, 2);
        }
        return {};
    }

    zv::testkit::VisitFixture visit{session()};
    QStringList asthma{item("12", "INHALER USE", "7", "102"), item("11", "ASTHMA TRIGGERS", "3", "101"),
                       item("13", "PEAK FLOW", "0", "103")};
    // The first number after the items 101 to 103 above, so an added item cannot be taken for one
    // of them.
    int nextItem = 104;
};

} // namespace

TEST_F(EdManagerSteps, AddFailingEachWayIsToldAndNeverStoresTheTopicTwice)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runAddSteps(m);
}

TEST_F(EdManagerSteps, DeleteFailingEachWaySaysWhatWentAndDeletesTheRestOnce)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runDeleteSteps(m);
}

TEST_F(EdManagerSteps, ZeroFreqFailingEachWaySaysWhetherTheCountsAreZero)
{
    pickListSteps::Manager m = manager();
    pickListSteps::runZeroFreqSteps(m, 3, false);
}

// A rename is the same done twice: a lost reply is read back from the list's items, the name
// found there closing the form, one not there keeping it for another OK.
TEST_F(EdManagerSteps, RenameFailingEachWaySaysWhetherTheNameStands)
{
    const QString set = QStringLiteral("TAVEDTPR SETNAME");
    const QString get = QStringLiteral("TAVEDTPR GETITEMS");
    // In each case the form stays open exactly when the name was not stored. The last case closes
    // it although the user is told the outcome is unknown.
    const struct
    {
        const char *name;
        std::function<void(zv::testkit::VisitFixture &)> fail;
        const char *told;
        bool renamed; // the server holds the new name
        bool open;    // the form stays for another OK
    } cases[] = {
        {"refused", [&](zv::testkit::VisitFixture &v) { FailingStep{set, false}.install(v); }, "The visit is locked", false, true},
        {"refused without a message", [&](zv::testkit::VisitFixture &v) { v.answerNth(set, 1, FakeReply::text(QStringLiteral("-1"))); },
         "The new name was refused by the server (error 1), which gave no reason.", false, true},
        {"never reached the server", [&](zv::testkit::VisitFixture &v) { FailingStep{set, true}.install(v); },
         "Error in remote procedure call: TAVEDTPR SETNAME", false, true},
        {"ran, then the reply lost", [&](zv::testkit::VisitFixture &v) { FailingStep::lostReply(set).install(v); },
         "The server did not answer, but the name Inhaler technique is on file.", true, false},
        {"lost before it ran", [&](zv::testkit::VisitFixture &v) { v.answerNth(set, 1, FakeReply::lost()); },
         "the name Inhaler technique is not on file: nothing was stored.", false, true},
        {"ran, lost, the read-back failing",
         [&](zv::testkit::VisitFixture &v) {
             // Two failures together: the rename runs and loses its reply, then the read that
             // would settle it fails. No manager window is open here, so the first GETITEMS is the
             // rename form's own read-back.
             FailingStep::lostReply(set).install(v);
             v.answerNth(get, 1, FakeReply::failure(QStringLiteral("link down")));
         },
         "it cannot be told whether the name Inhaler technique was stored.", true, false},
    };
    // By the end of a pass the new name is stored, by the first OK or the second, so the next pass
    // needs the list as it was.
    const QStringList start = asthma;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        asthma = start;
        visit.clearLog();
        prompts.clearShown();
        // Both handlers are taken before the case changes them and put back at the end of the
        // pass, so one case's failure cannot reach the next.
        const zv::testkit::VisitFixture::Handler rename = visit.handler(set);
        const zv::testkit::VisitFixture::Handler items = visit.handler(get);
        c.fail(visit);
        answerTold(prompts, {QString::fromLatin1(c.told)});
        frmRename form;
        // The form is opened without its manager, so the test sets the topic, the item and the
        // list itself; they belong to INHALER USE, item 102 of list 6.
        form.m_sTableIen = QStringLiteral("12");
        form.m_sItemIen = QStringLiteral("102");
        form.m_sCat = QStringLiteral("6");
        form.txtName->setText(QStringLiteral("Inhaler technique"));
        bool open = false;
        prompts.onForm(QStringLiteral("frmRename"), [&](QDialog &dialog) {
            click(dialog, "cmdOK");
            // Read right after the press: a form that has closed is no longer visible.
            open = dialog.isVisible();
            // The stored name is checked before any second OK, which would store it and hide
            // whether the first press did.
            EXPECT_EQ(storedName(), c.renamed ? QStringLiteral("Inhaler technique") : QStringLiteral("INHALER USE"));
            EXPECT_EQ(prompts.messages().size(), 1);
            if (!open)
                return;
            // The next OK sends the name once more, and it stands.
            click(dialog, "cmdOK");
            EXPECT_FALSE(dialog.isVisible());
        });
        zv::ui::runModal(form);
        EXPECT_EQ(open, c.open);
        // An open form has sent twice, once per OK. A closed one has sent once, so a lost reply is
        // settled by reading the list and not by sending the name again.
        EXPECT_EQ(visit.countOf(set), c.open ? 2 : 1);
        EXPECT_EQ(storedName(), QStringLiteral("Inhaler technique"));
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        visit.on(set, rename);
        visit.on(get, items);
    }
}
