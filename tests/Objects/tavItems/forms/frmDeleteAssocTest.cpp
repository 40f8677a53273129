/*
 * Drives the dialog that takes an item off a visit together with the entries recorded with it, and
 * checks which deletes are sent, in what order, and what the user is told. execute() queues a
 * script for the dialog and calls Execute(), which reads the entries through "TAVCPTPR VSTASSOC"
 * and offers them in a grid when there is more than one. The visit fixture's deletedEntries
 * collects the deletes, and the lost-reply tests let the listing and the delete handlers share one
 * list. Owed deletes and the entries kept for a tick live outside the form, so tests that create
 * them must also clear them.
 */
#include "../../SharedFixture.h"

#include "Objects/shared/LostReply.h"
#include "Objects/tavItems/forms/ItemDeletes.h"
#include "Objects/tavItems/forms/ItemEntries.h"
#include "Objects/tavItems/forms/frmDeleteAssoc.h"
#include "platform/grid/Grid.h"
#include "testkit/host/VisitFixture.h"

#include <QPushButton>
#include <QTest>

#include <functional>

using namespace zv;
using KepTavItems::frmDeleteAssoc;
using testkit::FakeCall;
using testkit::FakeReply;

// An entry line holds its kind first, its type second, its text fourth, its number fifth and its
// file sixth. The diagnosis "0^Diagnosis^^DIABETES^302^9000010.07" is therefore deleted as
// "9000010.07^302", and is written "0^302" where kept or owed entries are listed.
class DeleteAssoc : public SharedFixture
{
protected:
    // Uses the same item and visit as execute(), but with the visit first. A test that passes
    // another item or visit to Execute() would have to forget that one as well.
    void TearDown() override
    {
        // What an untick owes is this library's: none is left for the next test.
        KepTavItems::forgetItemDelete(QStringLiteral("900"), QStringLiteral("4"), QStringLiteral("17"));
        SharedFixture::TearDown();
    }
    // Returns what Execute() returns: true when the item is known to be off the visit, false when
    // it stays or when that cannot be told. The script has to leave the form closed.
    bool execute(frmDeleteAssoc &form, std::function<void(frmDeleteAssoc &)> script)
    {
        prompts.onForm(QStringLiteral("frmDeleteAssoc"),
                       [script](QDialog &dialog) { script(static_cast<frmDeleteAssoc &>(dialog)); });
        return form.Execute(QStringLiteral("4"), QStringLiteral("17"), QStringLiteral("900"));
    }
    // Sets the check directly, with no key or mouse; whether a user may change a cell is tested
    // through beforeEdit and the space key.
    static void tick(frmDeleteAssoc &form, int row)
    {
        form.fgAssoc->setCellChecked(row, frmDeleteAssoc::ColCheck, grid::CheckState::Checked);
    }

    testkit::VisitFixture visit{*host.session()};
    // The item's CPT entry, then one entry of each kind that deletes differently.
    const QStringList entries{
        QStringLiteral("2^CPT Procedure^^99213 OFFICE VISIT^301^9000010.18"),
        QStringLiteral("0^Diagnosis^^DIABETES^302^9000010.07"),
        QStringLiteral("7^Immunization^^MMR^303^9000010.11"),
        QStringLiteral("3^Skin Test^^PPD^304^9000010.12"),
        QStringLiteral("8^Education^^DIET^305^9000010.16"),
        QStringLiteral("5^CPT Modifier^^25^306^"),
    };
};

// The item is listed first but deleted last, so that a failure among the others still leaves it on
// the visit to try again. The CPT modifier in row 6 is ticked too, yet no delete of 306 is
// expected.
TEST_F(DeleteAssoc, DeletesTheTickedEntriesByTypeAndTheItemLast)
{
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
    frmDeleteAssoc form;
    EXPECT_TRUE(execute(form, [](frmDeleteAssoc &f) {
        // Row 1 is the item's own entry. Grayed sets it apart from the rows the user may tick,
        // since it goes whatever is ticked.
        EXPECT_EQ(f.fgAssoc->cellChecked(1, frmDeleteAssoc::ColCheck), grid::CheckState::Grayed);
        for (int row = 2; row <= 6; ++row) {
            EXPECT_EQ(f.fgAssoc->cellChecked(row, frmDeleteAssoc::ColCheck), grid::CheckState::Unchecked);
            tick(f, row);
        }
        f.cmdOK->click();
    }));
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("TAVCPTPR VSTASSOC")), QStringList{QStringLiteral("4^17^900")});
    // The diagnosis and the item's own entry are recorded by file and number, the other kinds by
    // the name of their own call and the number.
    EXPECT_EQ(visit.deletedEntries, (QStringList{QStringLiteral("9000010.07^302"), QStringLiteral("TAVVIMM^303"),
                                                 QStringLiteral("TAVVSK^304"), QStringLiteral("TAVVPED^305"),
                                                 QStringLiteral("9000010.18^301")}));
}

// An associated entry left unticked has to stay: of the six listed only 301 is deleted.
TEST_F(DeleteAssoc, DeletingWithNothingTickedRemovesOnlyTheItem)
{
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
    frmDeleteAssoc form;
    EXPECT_TRUE(execute(form, [](frmDeleteAssoc &f) { f.cmdOK->click(); }));
    EXPECT_EQ(visit.deletedEntries, QStringList{QStringLiteral("9000010.18^301")});
}

// Each tuple is a row, a column and whether an edit there is refused. Of the cells tried only the
// check column of row 2 may change: the item's own row is fixed, and so are the other columns.
TEST_F(DeleteAssoc, OnlyTheChecksOfAssociatedRowsCanChange)
{
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
    frmDeleteAssoc form;
    EXPECT_FALSE(execute(form, [](frmDeleteAssoc &f) {
        const std::tuple<int, int, bool> cells[] = {{1, 0, true}, {2, 0, false}, {2, 1, true}, {3, 2, true}};
        for (const auto &[row, col, refused] : cells) {
            // The grid passes a pointer that the form sets to refuse the edit, so it must start as
            // false for each cell.
            bool cancel = false;
            Q_EMIT f.fgAssoc->beforeEdit(row, col, &cancel);
            EXPECT_EQ(cancel, refused) << row << "," << col;
        }
        f.cmdCancel->click();
    }));
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
}

// With nothing but the item's own entry there is nothing to choose, so a Yes/No question takes the
// place of the grid. Yes deletes and returns true, No deletes nothing and returns false.
TEST_F(DeleteAssoc, ASingleEntryIsConfirmedWithoutTheGrid)
{
    for (const int answer : {ui::IDYES, ui::IDNO}) {
        SCOPED_TRACE(answer);
        visit.deletedEntries.clear();
        // The list is cut to its first entry, the item's own.
        visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), {entries.front()});
        prompts.answer(answer, QStringLiteral("Are you sure you want to delete this procedure?"), QStringLiteral("Delete Procedure?"));
        frmDeleteAssoc form;
        EXPECT_EQ(form.Execute(QStringLiteral("4"), QStringLiteral("17"), QStringLiteral("900")), answer == ui::IDYES);
        EXPECT_EQ(visit.deletedEntries.size(), answer == ui::IDYES ? 1 : 0);
    }
    // A form shown is logged with the kind "form", so this proves that the grid did not open for
    // either answer.
    for (const auto &shown : prompts.shown())
        EXPECT_NE(shown.kind, QStringLiteral("form"));
}

// An empty list means there is nothing to remove and counts as success. An error reply or a failed
// call gives a box and false, so that the item is not taken as removed.
TEST_F(DeleteAssoc, TheEntryListDecidesWhenNothingIsShown)
{
    struct Row
    {
        const char *name;
        FakeReply reply;
        bool result;
        const char *box; // caption of the box expected, "" none
    };
    const Row rows[] = {
        {"nothing recorded", FakeReply::text(QString()), true, ""},
        {"error reply", FakeReply::text(QStringLiteral("-1^Visit is locked")), false, "Error"},
        // A call that never got an answer says nothing about the visit.
        {"failed call", FakeReply::failure(QStringLiteral("connection lost")), false, "System Error"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Holds the row by reference, which is sound because the table outlives the loop and the
        // handler is used within this pass.
        visit.on(QStringLiteral("TAVCPTPR VSTASSOC"), [&row](const FakeCall &) { return row.reply; });
        if (*row.box)
            prompts.answer(ui::IDOK, {}, QString::fromLatin1(row.box));
        frmDeleteAssoc form;
        EXPECT_EQ(form.Execute(QStringLiteral("4"), QStringLiteral("17"), QStringLiteral("900")), row.result);
    }
}

// The result is still true, as the item itself came off. The user sees two boxes: the server's
// refusal when it happens, and at the end a list of what stays.
TEST_F(DeleteAssoc, AFailedAssociatedDeleteDoesNotStopTheOthers)
{
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
    visit.onText(QStringLiteral("TAVVIMM DEL"), QStringLiteral("-1^Immunization is locked"));
    prompts.answer(ui::IDOK, QStringLiteral("Immunization is locked"), QStringLiteral("Error"));
    prompts.answer(ui::IDOK, QStringLiteral("could not be deleted and stay on the visit:\r\n\r\n--> MMR (Immunization)"),
                   QStringLiteral("Entries Not Deleted"));
    frmDeleteAssoc form;
    EXPECT_TRUE(execute(form, [](frmDeleteAssoc &f) {
        // Row 3 is the immunization that is refused and row 4 the skin test, which comes after it
        // and must still be deleted.
        tick(f, 3);
        tick(f, 4);
        f.cmdOK->click();
    }));
    EXPECT_EQ(visit.deletedEntries, (QStringList{QStringLiteral("TAVVSK^304"), QStringLiteral("9000010.18^301")}));
}

TEST_F(DeleteAssoc, AFailedDeleteOfTheItemKeepsTheTickAndDeletesNothingTwice)
{
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
    int attempts = 0;
    visit.on(QStringLiteral("TAVUTL VFDEL"), [&](const FakeCall &call) {
        const QString argument = testkit::VisitFixture::argumentText(call.params);
        // The count goes up only for the item's own entry, because && skips the second half for
        // any other; its first delete is refused and the next one passes.
        if (argument.endsWith(QLatin1String("^301")) && ++attempts == 1)
            return FakeReply::text(QStringLiteral("-1^Procedure is billed"));
        // Reached only by deletes that were not refused, so an entry listed twice would mean that
        // it was deleted twice.
        visit.deletedEntries << argument;
        return FakeReply::text(QStringLiteral("1"));
    });
    prompts.answer(ui::IDOK, QStringLiteral("Procedure is billed"), QStringLiteral("Error"));
    frmDeleteAssoc form;
    // Shown: the form stays for another try, which deletes only what is left.
    EXPECT_TRUE(execute(form, [](frmDeleteAssoc &f) {
        tick(f, 2);
        f.cmdOK->click();
        EXPECT_TRUE(f.isVisible());
        // The diagnosis went with the first click, so this one sends just 301.
        f.cmdOK->click();
    }));
    EXPECT_EQ(visit.deletedEntries, (QStringList{QStringLiteral("9000010.07^302"), QStringLiteral("9000010.18^301")}));

    // Confirmed without the grid: false, so the caller keeps the item ticked.
    attempts = 0;
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), {entries.front()});
    prompts.answer(ui::IDYES, QStringLiteral("delete this procedure"));
    prompts.answer(ui::IDOK, QStringLiteral("Procedure is billed"), QStringLiteral("Error"));
    frmDeleteAssoc single;
    EXPECT_FALSE(single.Execute(QStringLiteral("4"), QStringLiteral("17"), QStringLiteral("900")));
}

// Each delete of an untick failing in turn (a failed call, an error reply): nothing is deleted
// twice, and the user hears which entries stay on the visit.
TEST_F(DeleteAssoc, EachDeleteFailingInTurnNamesWhatStays)
{
    const QString vfdel = QStringLiteral("TAVUTL VFDEL");
    const QString imm = QStringLiteral("TAVVIMM DEL");
    // failing is the call to disturb and entry the end of the argument that fails. For "TAVUTL
    // VFDEL" that is "^302", after the file number; "TAVVIMM DEL" is sent the bare number.
    const struct
    {
        const char *name;
        QString failing;
        const char *entry; // the argument's end that fails
        FakeReply reply;
        const char *box;
        bool again; // in the form left open: Delete again, else Cancel
        bool result;
        QStringList deleted;
        const char *stands; // "text|title", "" for none
    } cases[] = {
        {"the diagnosis fails", vfdel, "^302", FakeReply::failure(QStringLiteral("link down")), "TAVUTL VFDEL", false, true,
         {"TAVVIMM^303", "9000010.18^301"},
         "99213 OFFICE VISIT was removed from the visit, but these entries of it could not be deleted and stay on the "
         "visit:\r\n\r\n--> DIABETES (Diagnosis)|Entries Not Deleted"},
        {"the immunization is refused", imm, "303", FakeReply::text(QStringLiteral("-1^Immunization is locked")),
         "Immunization is locked", false, true, {"9000010.07^302", "9000010.18^301"},
         "--> MMR (Immunization)|Entries Not Deleted"},
        {"the item is refused, then Delete again", vfdel, "^301", FakeReply::text(QStringLiteral("-1^Procedure is billed")),
         "Procedure is billed", true, true, {"9000010.07^302", "TAVVIMM^303", "9000010.18^301"}, ""},
        {"the item fails, then Cancel", vfdel, "^301", FakeReply::failure(QStringLiteral("link down")), "TAVUTL VFDEL", false,
         false, {"9000010.07^302", "TAVVIMM^303"},
         "99213 OFFICE VISIT stays on the visit. These entries of it were deleted:\r\n\r\n--> DIABETES (Diagnosis)\r\n--> "
         "MMR (Immunization)|Item Not Removed"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.clearLog();
        visit.deletedEntries.clear();
        visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
        // Kept so that every other delete still gets its usual answer, and put back at the end of
        // the pass.
        const auto normal = visit.handler(c.failing);
        bool failed = false;
        visit.on(c.failing, [&](const FakeCall &call) {
            // Fails the matching delete once; when Delete is clicked again the same argument goes
            // through to the usual handler.
            if (!failed && testkit::VisitFixture::argumentText(call.params).endsWith(QString::fromLatin1(c.entry))) {
                failed = true;
                return c.reply;
            }
            return normal(call);
        });
        prompts.answer(ui::IDOK, QString::fromLatin1(c.box));
        if (*c.stands) {
            // The part before the bar is the text of the closing box and the part after it the
            // title.
            const QString stands = QString::fromLatin1(c.stands);
            prompts.answer(ui::IDOK, stands.section(u'|', 0, 0), stands.section(u'|', 1, 1));
        }
        frmDeleteAssoc form;
        EXPECT_EQ(execute(form,
                          [&c](frmDeleteAssoc &f) {
                              tick(f, 2);
                              tick(f, 3);
                              f.cmdOK->click();
                              // The form is still open only when the item's own delete failed.
                              // Cancel then returns false, and the closing box names the entries
                              // that are already gone.
                              if (f.isVisible())
                                  (c.again ? f.cmdOK : f.cmdCancel)->click();
                          }),
                  c.result);
        EXPECT_EQ(visit.deletedEntries, c.deleted);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
        // The handler above refers to variables of this pass, so leaving it in place would let the
        // next pass call it after they are gone.
        visit.on(c.failing, normal);
    }
}

// Closing the window must not count as agreement: the result is false and nothing is deleted.
TEST_F(DeleteAssoc, TheTitleBarCloseIsCancel)
{
    visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
    frmDeleteAssoc form;
    EXPECT_FALSE(execute(form, [](frmDeleteAssoc &f) { f.close(); }));
    EXPECT_TRUE(visit.deletedEntries.isEmpty());
}

// A delete whose reply is lost reads the item's entries on the visit back: gone counts as
// deleted (never sent again), still listed as not deleted, and one that cannot be told ends
// the untick with the item's own entry kept, for the control to read its list again.
TEST_F(DeleteAssoc, ADeleteWhoseReplyIsLostIsReadBackAndNeverSentTwice)
{
    const QString diagnosis = QStringLiteral("9000010.07^302");
    const QString own = QStringLiteral("9000010.18^301");
    // ran tells whether the delete took effect before its reply was lost. sent lists every delete
    // call in order, while left is what the visit holds at the end; the two differ where a delete
    // was sent but did not run.
    const struct
    {
        const char *name;
        QString losing; // the VFDEL argument whose reply is lost
        bool ran;
        bool readFails;
        QStringList told;
        bool result;
        QStringList sent;
        QStringList left; // the entries the visit still holds
    } cases[] = {
        {"the diagnosis, deleted", diagnosis, true, false, {"The server did not answer, but DIABETES (Diagnosis) was deleted."},
         true, {diagnosis, own}, {}},
        {"the diagnosis, not deleted", diagnosis, false, false,
         {"DIABETES (Diagnosis) is still on file: it was not deleted",
          "was removed from the visit, but these entries of it could not be deleted and stay on the visit:\r\n\r\n"
          "--> DIABETES (Diagnosis)"},
         true, {diagnosis, own}, {"302"}},
        {"the diagnosis, unreadable", diagnosis, true, true, {"cannot be told whether DIABETES (Diagnosis) was deleted"},
         false, {diagnosis}, {"301"}},
        {"the item, deleted", own, true, false, {"but 99213 OFFICE VISIT (CPT Procedure) was deleted"}, true, {diagnosis, own}, {}},
        {"the item, not deleted", own, false, false, {"99213 OFFICE VISIT (CPT Procedure) is still on file"}, true,
         {diagnosis, own, own}, {}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.deletedEntries.clear();
        prompts.clearShown();
        // The item and the diagnosis are enough here, so each case turns on one associated entry
        // and the item's own.
        QStringList listed = entries.mid(0, 2);
        int failReads = 0;
        bool lose = true;
        visit.on(QStringLiteral("TAVCPTPR VSTASSOC"), [&](const FakeCall &) {
            if (failReads > 0 && failReads--)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(listed);
        });
        visit.on(QStringLiteral("TAVUTL VFDEL"), [&](const FakeCall &call) {
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            // Recorded before the outcome is decided, so a delete sent twice shows up twice,
            // whether it ran or not.
            visit.deletedEntries << argument;
            const bool lost = lose && argument == c.losing;
            // A line goes when its fifth piece equals the number after the caret, as 302 does for
            // "9000010.07^302".
            if (!lost || c.ran)
                listed.removeIf([&](const QString &line) { return line.section(u'^', 4, 4) == argument.section(u'^', 1, 1); });
            if (!lost)
                return FakeReply::text(QStringLiteral("1"));
            lose = false;
            // Set after the delete, so the listing that opened the form has succeeded and it is
            // the read-back that fails.
            failReads = c.readFails ? 1 : 0;
            return FakeReply::lost();
        });
        for (const QString &told : c.told)
            prompts.answer(ui::IDOK, told);
        frmDeleteAssoc form;
        // When the diagnosis cannot be told, the form closes itself and 301 is never sent; only
        // the case of the item not deleted needs the second click.
        const bool result = execute(form, [&c](frmDeleteAssoc &f) {
            tick(f, 2);
            f.cmdOK->click();
            // Still on the visit: Delete sends the item's own entry once more.
            if (f.isVisible() && c.losing.endsWith(QLatin1String("301")))
                f.cmdOK->click();
            if (f.isVisible())
                f.cmdCancel->click();
        });
        EXPECT_EQ(result, c.result);
        EXPECT_EQ(visit.deletedEntries, c.sent);
        QStringList left;
        for (const QString &line : listed)
            left << line.section(u'^', 4, 4);
        EXPECT_EQ(left, c.left);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}

// The server lists every entry of the item's kinds on the visit. When this item's tick was
// made here, an entry the visit held before it is marked and cannot be ticked, so Delete never
// takes it; the entries the tick stored, and all of them when the tick is not known here, are
// offered unticked as before.
TEST_F(DeleteAssoc, AnEntryTheVisitHeldBeforeTheTickIsMarkedAndNeverDeleted)
{
    using KepTavItems::ItemEntries;
    // The tick's record belongs to one visit: kept for 900 it fixes the diagnosis, kept for 901 or
    // not at all it has no effect on visit 900.
    const struct
    {
        const char *name;
        const char *visit; // the visit the tick was kept for, "" none
        bool heldFixed;    // the diagnosis 302 is marked and fixed
    } cases[] = {
        {"ticked here", "900", true},
        {"ticked on another visit", "901", false},
        {"not ticked here", "", false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        visit.deletedEntries.clear();
        if (*c.visit) {
            // The first list holds what the tick stored, the second what the visit held before it.
            // Here 303 may be ticked and 302 may not; 399 is held as well but is not among the
            // listed entries.
            KepTavItems::keepItemEntries(QString::fromLatin1(c.visit), QStringLiteral("301"),
                                         ItemEntries{{QStringLiteral("7^303")}, {QStringLiteral("0^302"), QStringLiteral("3^399")}});
        }
        visit.onList(QStringLiteral("TAVCPTPR VSTASSOC"), entries);
        frmDeleteAssoc form;
        EXPECT_TRUE(execute(form, [&c](frmDeleteAssoc &f) {
            EXPECT_EQ(f.fgAssoc->textMatrix(2, frmDeleteAssoc::ColDataType),
                      c.heldFixed ? QStringLiteral("Diagnosis (on the visit before)") : QStringLiteral("Diagnosis"));
            EXPECT_EQ(f.fgAssoc->textMatrix(3, frmDeleteAssoc::ColDataType), QStringLiteral("Immunization"));
            for (int row : {2, 3}) {
                bool cancel = false;
                // The row's fixed state must show in the answer to beforeEdit, not just in its
                // caption.
                Q_EMIT f.fgAssoc->beforeEdit(row, frmDeleteAssoc::ColCheck, &cancel);
                EXPECT_EQ(cancel, row == 2 && c.heldFixed) << row;
            }
            // Space on each: a fixed row stays unticked.
            for (int row : {2, 3}) {
                // The space key works on the current cell, so row and column are set first.
                f.fgAssoc->setRow(row);
                f.fgAssoc->setCol(frmDeleteAssoc::ColCheck);
                QTest::keyClick(f.fgAssoc, Qt::Key_Space);
            }
            f.cmdOK->click();
        }));
        QStringList deleted{QStringLiteral("TAVVIMM^303"), QStringLiteral("9000010.18^301")};
        // Where the diagnosis is not fixed, the space key ticked it, so it is deleted ahead of the
        // immunization.
        if (!c.heldFixed)
            deleted.prepend(QStringLiteral("9000010.07^302"));
        EXPECT_EQ(visit.deletedEntries, deleted);
        // The item is off the visit: what its tick kept goes with it.
        EXPECT_FALSE(KepTavItems::itemEntries(QStringLiteral("900"), QStringLiteral("301")));
        // Removing the item from visit 900 does not clear what was kept for 901, and that record
        // would otherwise outlive this test.
        KepTavItems::forgetItemEntries(QStringLiteral("901"), QStringLiteral("301"));
    }
}

// A delete whose outcome cannot be told (two replies lost in a row, or No to reconnecting)
// names the deletes of the untick it did not send, the item's own entry among them, and keeps
// them owed; finished later, only what the visit still holds of them is deleted.
TEST_F(DeleteAssoc, AnUnclearDeleteNamesTheDeletesNotSentAndTheResumeSendsOnlyWhatIsMissing)
{
    const QString diagnosis = QStringLiteral("9000010.07^302");
    const QString own = QStringLiteral("9000010.18^301");
    const QString immunization = QStringLiteral("TAVVIMM^303");
    // gone picks how the read-back fails: the connection is closed, or the next listing fails.
    // owed is what must be kept as kind and number, the unclear delete included, and resumed is
    // what the later run must send.
    const struct
    {
        const char *name;
        QString losing; // the delete whose reply is lost
        bool ran;
        bool gone; // No to reconnecting, else the read-back's reply lost too
        QString notSent;
        QStringList owed;
        QStringList resumed; // sent by the resume
        const char *told;
    } cases[] = {
        {"the diagnosis, ran, two replies lost", diagnosis, true, false,
         "Not sent until that is known: the delete of MMR (Immunization) and the delete of the item's own entry, 99213 "
         "OFFICE VISIT (CPT Procedure).",
         {"0^302", "7^303", "2^301"}, {immunization, own}, "99213 OFFICE VISIT was removed from the visit."},
        {"the diagnosis, never ran, no reconnection", diagnosis, false, true,
         "Not sent until that is known: the delete of MMR (Immunization) and the delete of the item's own entry",
         {"0^302", "7^303", "2^301"}, {diagnosis, immunization, own}, "99213 OFFICE VISIT was removed from the visit."},
        {"the item's own entry, ran, no reconnection", own, true, true, "whether 99213 OFFICE VISIT (CPT Procedure) was deleted",
         {"2^301"}, {}, "it is off the visit."},
        {"the item's own entry, never ran, two replies lost", own, false, false,
         "whether 99213 OFFICE VISIT (CPT Procedure) was deleted", {"2^301"}, {own},
         "99213 OFFICE VISIT was removed from the visit."},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A case that ended signed off would otherwise leave the next one without a connection.
        session().setConnectionState(1);
        visit.deletedEntries.clear();
        QStringList listed = entries.mid(0, 3);
        int failReads = 0;
        bool lose = true;
        visit.on(QStringLiteral("TAVCPTPR VSTASSOC"), [&](const FakeCall &) {
            if (failReads > 0 && failReads--)
                return FakeReply::failure(QStringLiteral("link down"));
            return FakeReply::list(listed);
        });
        // The server lists the item's entries only while its own entry is there.
        const auto deleting = [&](const QString &Logged, const QString &Entry) {
            const bool lost = lose && Logged == c.losing;
            if (!lost || c.ran) {
                // Unlike a log of calls, this notes only deletes that took effect, so a lost one
                // that never ran is missing until the resume sends it.
                visit.deletedEntries << Logged;
                listed.removeIf([&](const QString &line) { return line.section(u'^', 4, 4) == Entry; });
                if (Entry == QLatin1String("301"))
                    listed.clear();
            }
            if (!lost)
                return FakeReply::text(QStringLiteral("1"));
            lose = false;
            // Either way the form cannot read the entries back: signed off nothing is read, and
            // otherwise the next listing fails once.
            if (c.gone)
                session().setConnectionState(0);
            else
                failReads = 1;
            return FakeReply::lost();
        };
        visit.on(QStringLiteral("TAVUTL VFDEL"), [&](const FakeCall &call) {
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            return deleting(argument, argument.section(u'^', 1, 1));
        });
        visit.on(QStringLiteral("TAVVIMM DEL"), [&](const FakeCall &call) {
            const QString argument = testkit::VisitFixture::argumentText(call.params);
            // The argument is just the entry number, so the call's name is put in front to keep it
            // apart from the file and number of "TAVUTL VFDEL".
            return deleting(QStringLiteral("TAVVIMM^") + argument, argument);
        });
        prompts.answer(ui::IDOK, c.notSent, modShared::LostReplyTitle());
        frmDeleteAssoc form;
        EXPECT_FALSE(execute(form, [](frmDeleteAssoc &f) {
            tick(f, 2);
            tick(f, 3);
            f.cmdOK->click();
            EXPECT_FALSE(f.isVisible()) << "no second Delete while it cannot be told";
            if (f.isVisible())
                f.cmdCancel->click();
        }));
        // What is owed is kept per visit outside the form, so it can be fetched after the dialog
        // has closed and handed to another one.
        const QList<KepTavItems::OwedItemDelete> owed = KepTavItems::owedItemDeletes(QStringLiteral("900"));
        ASSERT_EQ(owed.size(), 1);
        // When the diagnosis is unclear, all three entries are owed, since nothing after it was
        // sent. When the item's own entry is unclear, the other two are already gone and "2^301"
        // is left.
        EXPECT_EQ(owed.first().entries, c.owed);

        // While signed off nothing is read: it stays owed.
        if (c.gone) {
            frmDeleteAssoc early;
            // Starts as true, so the false expected below must have been set by Resume().
            bool read = true;
            EXPECT_FALSE(early.Resume(owed.first(), &read));
            EXPECT_FALSE(read);
            EXPECT_EQ(KepTavItems::owedItemDeletes(QStringLiteral("900")).size(), 1);
            session().setConnectionState(1);
        }
        // Marks the end of what the first dialog deleted, so that mid() below gives the resume's
        // deletes alone.
        const int before = int(visit.deletedEntries.size());
        prompts.answer(ui::IDOK, QString::fromLatin1(c.told), QStringLiteral("Item Removed"));
        frmDeleteAssoc resume;
        // The resume reads the list again and sends what is still on it. In the first case 302 is
        // gone, so 303 and then 301 are sent; in the third the list is empty, so nothing is sent
        // and the user is told that the item is off the visit.
        EXPECT_TRUE(resume.Resume(owed.first()));
        EXPECT_EQ(visit.deletedEntries.mid(before), c.resumed);
        EXPECT_TRUE(KepTavItems::owedItemDeletes(QStringLiteral("900")).isEmpty());
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    }
}
