/*
 * Tests the read-back check that decides whether a store really reached the record.
 * RecordFieldsOf() gives the fields for one kind of store; sent() reads the argument as the form
 * sends it, held() reads the record as the server returns it, and comparing the two gives Found or
 * Missing with the names of the fields that differ. The first test runs each table row against a
 * fake server, once before and once after a single change. The second covers a pregnancy flag that
 * decides what the other fields must hold.
 */
#include "Objects/tavRepHist/RecordFields.h"
#include "testkit/host/FakeSession.h"
#include "testkit/host/PersonalHistoryAnswers.h"
#include "testkit/host/VisitFixture.h"

#include <QStringList>

#include <gtest/gtest.h>

using KEPtavRepHist::RecordFieldsOf;

// Each kind's store with one field changed alone. Read back from the record as the server held
// it before (a store that reached the server and was never run), the change is not on file,
// and the field that differs is named; read back from what the server holds once it ran the
// store, it is. A comparison that skipped the field would call the never-run change stored.
TEST(RecordFields, AChangeOfOneFieldAloneIsOnFileOnlyOnceTheRecordHoldsIt)
{
    // Several rows share one argument and change a different piece of it, so each field is tried
    // apart from the rest.
    const struct
    {
        const char *nameSpace;
        const char *argument; // as the form sends the record unchanged
        // Must lie within the argument: the piece is replaced in place and the list is not
        // extended.
        int piece;            // the piece changed, from 0
        // An empty text clears the piece. Taking the FEF 25-75 from 60 to nothing is a change like
        // any other and has to be named. The birth weight is tried both as pounds and ounces, 7-8,
        // and as kilograms, 3.4K.
        const char *changed;
        // The exact wording the comparison reports, so renaming a field there means changing it
        // here.
        const char *field;
    } rows[] = {
        {"TAVVIF", "901^123^1", 2, "3", "the feeding choice"},
        {"TAVVELD", "41^99^INDEPENDENT^NEEDS HELP^^^^^^^^^^^SAME^NO", 3, "INDEPENDENT", "the bathing"},
        {"TAVVELD", "41^99^INDEPENDENT^NEEDS HELP^^^^^^^^^^^SAME^NO", 14, "DECLINE", "the change in status"},
        {"TAVVELD", "41^99^INDEPENDENT^NEEDS HELP^^^^^^^^^^^SAME^NO", 15, "YES", "whether the patient is a caregiver"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 2, "3", "the severity"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 3, "85", "the FEV 1"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 4, "", "the FEF 25-75"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 5, "400", "the peak flow"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 6, "No", "the tobacco smoke"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 8, "Yes", "the dust mites"},
        {"TAVVAST", "51^88^2^82^60^350^Yes^No^^Yes", 9, "No", "the management plan"},
        {"TAVVTXC", "61^77^P^11/15/2024^9", 2, "M", "the contract type"},
        {"TAVVTXC", "61^77^P^11/15/2024^9", 3, "11/16/2024", "the date initiated"},
        {"TAVVTXC", "61^77^P^11/15/2024^9", 4, "10", "the provider"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 2, "E", "the urgency"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 3, "W", "who brought the patient in"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 5, "TRAIN", "the other means of arrival"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 6, "P", "who was notified"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 7, "ANN", "the informant"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 9, "SHELTER", "the other disposition"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 10, "3240115.15", "the departure"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 12, "FAIR", "the condition on departure"},
        {"TAVVER", "81^123^U^A^O^BUS^R^JOE^O^HOME^3240115.143^^STABLE^VEN.`301", 13, "LOC.`12", "the place of transfer"},
        {"TAVBMSR", "42^7-8^1^2M^6M^4M^8", 1, "7-9", "the birth weight"},
        {"TAVBMSR", "42^3.4K^1^2M^6M^4M^8", 1, "3.5K", "the birth weight"},
        {"TAVBMSR", "42^7-8^1^2M^6M^4M^8", 2, "2", "the birth order"},
        {"TAVBMSR", "42^7-8^1^2M^6M^4M^8", 4, "7M", "when breast feeding stopped"},
        {"TAVBMSR", "42^7-8^1^2M^6M^4M^8", 6, "11", "the mother"},
        {"TAVREP", "42^G3P2LC2SA0TA0^3/1/2024^Oral Contraceptives^1/5/2020^1^9/1/2026^Sonogram", 1, "G3P3LC3SA0TA0",
         "the gravida-para formula"},
        {"TAVREP", "42^G3P2LC2SA0TA0^3/1/2024^Oral Contraceptives^1/5/2020^1^9/1/2026^Sonogram", 2, "3/2/2024", "the LMP"},
        {"TAVREP", "42^G3P2LC2SA0TA0^3/1/2024^Oral Contraceptives^1/5/2020^1^9/1/2026^Sonogram", 3, "IUD",
         "the family planning method"},
        {"TAVREP", "42^G3P2LC2SA0TA0^3/1/2024^Oral Contraceptives^1/5/2020^1^9/1/2026^Sonogram", 6, "9/2/2026",
         "the estimated delivery date"},
        {"TAVREF", "71^MAMMOGRAM^9^42^12/01/2026^Not today", 2, "10", "the refused item"},
        {"TAVREF", "71^MAMMOGRAM^9^42^12/01/2026^Not today", 4, "12/02/2026", "the date refused"},
        {"TAVREF", "71^MAMMOGRAM^9^42^12/01/2026^Not today", 5, "Later", "the comment"},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(std::string(row.nameSpace) + ": " + row.field);
        // Made anew for each row, so a record stored by one row cannot answer for the next. Each
        // object is built on the one before it, which fixes their order.
        zv::testkit::FakeSession session;
        zv::testkit::VisitFixture visit(session);
        zv::testkit::PersonalHistoryAnswers server(visit);
        const QString nameSpace = QString::fromLatin1(row.nameSpace);
        const KEPtavRepHist::RecordFields fields = RecordFieldsOf(nameSpace);
        const QString argument = QString::fromLatin1(row.argument);
        // Puts the unchanged record on file and keeps its text, which stays as it was when the
        // server stores again below.
        const QString before = server.store(nameSpace, argument);
        // The unchanged argument has to match first. If it did not, a Missing further down would
        // prove nothing about the changed field.
        EXPECT_EQ(fields.sent(argument).verdict(fields.held(before)), zv::ReadBack::Found);

        QStringList pieces = argument.split(u'^');
        // With "901^123^1", piece 2 and "3" the argument becomes "901^123^3".
        pieces[row.piece] = QString::fromLatin1(row.changed);
        const QString changed = pieces.join(u'^');
        // Compares the new argument with the old record, which is what a read-back finds when the
        // store was never run.
        const zv::SentFields::Comparison neverRun = fields.sent(changed).compare(fields.held(before));
        EXPECT_EQ(neverRun.verdict, zv::ReadBack::Missing);
        // Exactly one name is expected: a second would mean the change is also seen in a field
        // that did not move.
        EXPECT_EQ(neverRun.differing, QStringList{QString::fromLatin1(row.field)});
        // Now the server runs the changed store, and its new record must satisfy the same argument
        // that failed above.
        EXPECT_EQ(fields.sent(changed).verdict(fields.held(server.store(nameSpace, changed))), zv::ReadBack::Found);
    }
}

// Not pregnant, a reproductive history shows no delivery date or method: one left on file from
// before is no store of "not pregnant".
TEST(RecordFields, NotPregnantIsOnFileOnlyWithoutADeliveryDate)
{
    // What is sent and what is held are laid out differently. The sent text starts with the
    // patient and has the flag in piece 5, then the date and the method; the record has no flag
    // and holds the method before the date. Days are compared by value, so 3/1/2024 matches
    // 03/01/2024.
    const KEPtavRepHist::RecordFields fields = RecordFieldsOf(QStringLiteral("TAVREP"));
    const QString pregnant = QStringLiteral("G3P2LC2SA0TA0^03/01/2024^Oral Contraceptives^01/05/2020^Sonogram^09/01/2026");
    // The last two pieces, method and delivery date, are empty.
    const QString notPregnant = QStringLiteral("G3P2LC2SA0TA0^03/01/2024^Oral Contraceptives^01/05/2020^^");
    // The flag is 0, but the date and method are still sent along. They equal those of the
    // pregnant record, so comparing them piece by piece would wrongly give Found.
    const QString sent = QStringLiteral("42^G3P2LC2SA0TA0^3/1/2024^Oral Contraceptives^1/5/2020^0^9/1/2026^Sonogram");
    EXPECT_EQ(fields.sent(sent).verdict(fields.held(pregnant)), zv::ReadBack::Missing);
    // Matches although the sent date and method are not on file: with the flag at 0 the record has
    // to have both empty.
    EXPECT_EQ(fields.sent(sent).verdict(fields.held(notPregnant)), zv::ReadBack::Found);
}
