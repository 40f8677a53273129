/*
 * Tests the problem list module by sending its calls through a loopback server and reading the
 * lists back. A problem has two identities: the number shown to the user, such as DC-8, and the
 * internal one in piece 10, which the change, delete and note calls take. The tests read that
 * internal number from a list or from the reply to a save and pass it on, so the order of the
 * calls matters. Accepted changes to a problem or its notes each post one event to session "0",
 * while checks and refused calls post none. The last test covers a site parameter, answered with
 * both modules installed.
 */
#include "testkit/demo/DemoProblemModule.h"

#include "testkit/broker/SiteModule.h"
#include "testkit/demo/DemoRecords.h"

#include "DemoModuleCalls.h"

#include <gtest/gtest.h>

using namespace zv::testkit;

namespace {

// The problem module takes the site and the calls object takes the server's port, so both must be
// declared after what they use.
class DemoProblemModuleTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        server.installModule(site);
        server.installModule(problems);
        server.subscribe(QStringLiteral("0"), QStringLiteral("TKC.7.PRB"));
    }

    QByteArray text(const QByteArray &rpc, const QByteArray &argument) { return calls.text(rpc, argument); }
    QList<QByteArray> records(const QByteArray &rpc, const QByteArray &argument) { return calls.records(rpc, argument); }

    int events() const { return server.pendingCount(QStringLiteral("0")); }

    SiteModule site;
    DemoProblemModule problems{site};
    LoopbackBrokerServer server;
    DemoModuleCalls calls{server.port()};
};

} // namespace

TEST_F(DemoProblemModuleTest, TheDemoPatientsProblemsCarryTheirNotesStatusAndDiagnosis)
{
    const QList<QByteArray> list = records("TAVPROB GET", "7");
    ASSERT_EQ(list.size(), 5);
    for (const QByteArray &record : list)
        EXPECT_EQ(record.count('^'), 15) << record.constData();
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 1), "DC-1");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 3), "250.00");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 6), "DIABETES MELLITUS TYPE II");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 8), "A");
    // Piece 11 joins the texts of the problem's notes with a semicolon, the same two notes that
    // are fetched one by one below.
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 11), "CHECK A1C EVERY 3 MONTHS; FOOT EXAM EVERY YEAR");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 13), "250.00 - DIABETES MELLITUS TYPE II WITHOUT COMPLICATION");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[0], 15), "500");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[2], 8), "I");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[3], 5), "P");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[4], 5), "F");

    // The note calls want the internal number from piece 10, not the DC-1 shown to the user.
    const QList<QByteArray> notes = records("TAVPRBN GET", DemoModuleCalls::pieceOf(list[0], 10));
    ASSERT_EQ(notes.size(), 2);
    EXPECT_EQ(DemoModuleCalls::pieceOf(notes[0], 1), "500");
    EXPECT_EQ(DemoModuleCalls::pieceOf(notes[0], 3), "1");
    EXPECT_EQ(DemoModuleCalls::pieceOf(notes[0], 4), "CHECK A1C EVERY 3 MONTHS");
    EXPECT_EQ(DemoModuleCalls::pieceOf(notes[0], 6).size(), 7); // a FileMan date
    EXPECT_EQ(text("TAVPROB NEXTID", "7"), "DC-6");
}

TEST_F(DemoProblemModuleTest, AProblemAndItsNotesAreStoredChangedAndDeletedWithTheirEvent)
{
    // A new problem: the number typed, an onset, a priority.
    EXPECT_EQ(text("TAVPROB CKID", "7^8^500^"), "0");
    // The ten pieces end with the internal number, empty for a new problem, then the typed number
    // 8 and the priority 3. The reply is the internal number given to it.
    const QByteArray ien = text("TAVPROB SET", "2^HIGH BLOOD PRESSURE^500^03/04/2024^^A^7^^8^3");
    EXPECT_GT(ien.toInt(), 0);
    EXPECT_EQ(events(), 1);
    QList<QByteArray> list = records("TAVPROB GET", "7");
    ASSERT_EQ(list.size(), 6);
    // The typed 8 is kept although the next free number was 6.
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[5], 1), "DC-8");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[5], 9), "03/04/2024");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[5], 16), "3");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[5], 14), "DEMO,USER");

    // Changed: the same number (the check says not to send it), onset and priority cleared.
    EXPECT_EQ(text("TAVPROB CKID", "7^8^500^" + ien), "1");
    // Piece 9 is left empty and the problem keeps DC-8. The @ sign clears a field, here the onset
    // and the priority.
    EXPECT_EQ(text("TAVPROB SET", "2^HIGH BLOOD PRESSURE^500^@^P^I^7^" + ien + "^^@"), ien);
    list = records("TAVPROB GET", "7");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[5], 1), "DC-8");
    EXPECT_EQ(DemoModuleCalls::pieceOf(list[5], 5), "P");
    EXPECT_TRUE(DemoModuleCalls::pieceOf(list[5], 9).isEmpty());
    EXPECT_TRUE(DemoModuleCalls::pieceOf(list[5], 16).isEmpty());

    // A note, then its removal.
    const QByteArray note = text("TAVPRBN SET", ien + "^^500^^TAKES MEDICINE DAILY");
    // Piece 2 of the reply identifies the note and is what the delete below sends. Piece 4 is the
    // number shown, 1 for the first note of this problem.
    EXPECT_EQ(DemoModuleCalls::pieceOf(note, 1), ien);
    EXPECT_EQ(DemoModuleCalls::pieceOf(note, 3), "500");
    EXPECT_EQ(DemoModuleCalls::pieceOf(note, 4), "1");
    EXPECT_EQ(DemoModuleCalls::pieceOf(note, 5), "TAKES MEDICINE DAILY");
    EXPECT_EQ(DemoModuleCalls::pieceOf(note, 8), "DEMO,USER");
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVPROB GET", "7")[5], 11), "TAKES MEDICINE DAILY");
    EXPECT_EQ(text("TAVPRBN DEL", ien + "^500^" + DemoModuleCalls::pieceOf(note, 2)), "1");
    EXPECT_TRUE(records("TAVPRBN GET", ien).isEmpty());

    // The visit diagnosis's shortcut sends nine pieces: an active problem, the next number.
    const QByteArray shortcut = text("TAVPROB SET", "3^HYPERLIPIDEMIA^500^01/02/2023^^A^7^^");
    EXPECT_GT(shortcut.toInt(), 0);
    // The next number follows the highest in use, so after DC-8 comes DC-9, and the unused 6 and 7
    // are not filled.
    EXPECT_EQ(DemoModuleCalls::pieceOf(records("TAVPROB GET", "7")[6], 1), "DC-9");

    EXPECT_EQ(text("TAVPROB DEL", ien), "1");
    EXPECT_EQ(records("TAVPROB GET", "7").size(), 6);
    // Two problems added, one changed, one note added and removed, and one problem deleted make
    // six. The number checks in between add nothing.
    EXPECT_EQ(events(), 6);
}

TEST_F(DemoProblemModuleTest, WhatTheServerRefusesIsAnErrorReplyAndStoresNothing)
{
    // Some note calls below need a real problem, so that the refusal comes from the note's own
    // pieces and not from an unknown problem.
    const QByteArray first = DemoModuleCalls::pieceOf(records("TAVPROB GET", "7")[0], 10);
    // A save takes nine or ten pieces, so eight and eleven mark both sides of the limit. Most of
    // the other saves are one that would be accepted with a single piece made wrong.
    const struct
    {
        const char *rpc;
        QByteArray argument;
    } refused[] = {
        {"TAVPROB GET", "8"},                                          // another patient
        {"TAVPROB GET", ""},                                           // no patient
        {"TAVPROB NEXTID", "x"},
        {"TAVPROB CKID", "7^2^500^"},                                  // the ID of another problem
        {"TAVPROB CKID", "7^abc^500^"},                                // no number
        {"TAVPROB CKID", "7^1000^500^"},                               // above 999.99
        {"TAVPROB CKID", "7^6^500"},                                   // three pieces
        {"TAVPROB CKID", "7^6^500^999"},                               // an unknown problem
        {"TAVPROB SET", "2^NARRATIVE^500^^^A^7^"},                  // eight pieces
        {"TAVPROB SET", "2^NARRATIVE^500^^^A^7^^^^x"},              // eleven pieces
        {"TAVPROB SET", "htn^NARRATIVE^500^^^A^7^^^"},                // typed text for the diagnosis
        {"TAVPROB SET", "14^NARRATIVE^500^^^A^7^^^"},                 // a diagnosis no longer in use
        {"TAVPROB SET", "2^^500^^^A^7^^^"},                         // no narrative
        {"TAVPROB SET", "2^NARRATIVE^501^^^A^7^^^"},                // another facility
        {"TAVPROB SET", "2^NARRATIVE^500^13/45/2024^^A^7^^^"},      // no date
        {"TAVPROB SET", "2^NARRATIVE^500^01/01/2999^^A^7^^^"},      // ahead of today
        {"TAVPROB SET", "2^NARRATIVE^500^^X^A^7^^^"},               // an unknown history class
        {"TAVPROB SET", "2^NARRATIVE^500^^^Z^7^^^"},                // an unknown status
        {"TAVPROB SET", "2^NARRATIVE^500^^^A^7^999^^"},             // an unknown problem
        {"TAVPROB SET", "2^NARRATIVE^500^^^A^7^^2^"},               // the ID of another problem
        {"TAVPROB SET", "2^NARRATIVE^500^^^A^7^^^7"},               // priority out of range
        {"TAVPROB SET", "2^NARRATIVE^500^^^A^8^^^"},                // another patient
        {"TAVPROB DEL", "999"},
        {"TAVPROB DEL", ""},
        {"TAVPRBN GET", "999"},
        {"TAVPRBN SET", first + "^^500^^AB"},                          // too short
        {"TAVPRBN SET", first + "^^500^AB CD"},                        // four pieces
        {"TAVPRBN SET", "^^500^^A NOTE"},                              // no problem
        {"TAVPRBN DEL", first + "^500^99999"},                         // an unknown note
        {"TAVPRBN DEL", first + "^500"},
    };
    // The whole list is kept and compared again after the loop, which catches a changed field as
    // well as an added or missing problem.
    const QList<QByteArray> before = records("TAVPROB GET", "7");
    for (const auto &call : refused) {
        // Many rows share a call name, so the trace shows the argument too.
        SCOPED_TRACE(std::string(call.rpc) + " " + call.argument.constData());
        EXPECT_TRUE(text(call.rpc, call.argument).startsWith("-1^"));
    }
    EXPECT_EQ(records("TAVPROB GET", "7"), before);
    // The notes are counted on their own, since the refused note calls are aimed at this problem's
    // two.
    EXPECT_EQ(records("TAVPRBN GET", first).size(), 2);
    EXPECT_EQ(events(), 0);
}

TEST_F(DemoProblemModuleTest, TheDefaultFilterIsAParameterOfTheSite)
{
    // These calls take three separate parameters, which text() cannot send, so they go through
    // call() directly. A reply of 0 means the value was stored.
    EXPECT_EQ(calls.call("XANQMRPC SETPAR", {{1, QByteArray(), "TAV PL DEFAULT FILTER"}, {2, QByteArray(), "3"}, {3, QByteArray(), "USR"}}).data,
              "0");
    // The value is read back through the wire and must be the 3 just saved. The middle parameter
    // is left empty for a read.
    EXPECT_EQ(calls.call("XANQMRPC GETPAR", {{1, QByteArray(), "TAV PL DEFAULT FILTER"}, {2, QByteArray(), QByteArray()}, {3, QByteArray(), "1"}})
                  .data,
              "3");
}
