/*
 * Runs one table of replies through the list readers of several record types, so that they agree
 * on where a record ends and what counts as an error reply. Each reader is reduced to a function
 * from the reply text to the first pieces of its records, which lets a single loop compare
 * otherwise unrelated types. Some types are read both through fromReply and through
 * ReplyRecordReader. A separate test reuses one record object across calls of next to check that
 * nothing carries over.
 */
#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/SuperBillItemRecord.h"
#include "Objects/shared/records/SuperBillRecord.h"
#include "Objects/shared/records/VPedRecord.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/records/VaccineLotRecord.h"

#include <gtest/gtest.h>

#include <functional>

using namespace modShared;

namespace {

// Each list reader, as the number of records it reads from a reply and the first piece of
// each (the piece every one of them keeps by name).
struct Reader
{
    const char *name;
    std::function<QStringList(const QString &)> firstPieces;
};

// The field is a pointer to member captured by value, so the function stays usable after this call
// returns. Record cannot be deduced from a plain Field type, so the caller names it.
template <class Record, class Field>
Reader reader(const char *name, Field field)
{
    return {name, [field](const QString &reply) {
                QStringList out;
                for (const Record &r : Record::fromReply(reply))
                    out << r.*field;
                return out;
            }};
}

// The same reader taking the records one at a time.
template <class Record, class Field>
Reader streamed(const char *name, Field field)
{
    return {name, [field](const QString &reply) {
                QStringList out;
                // The reference is not const, so the field can be moved out of the record; the
                // records that follow must still come out whole.
                for (Record &r : ReplyRecordReader<Record>(reply))
                    out << std::move(r.*field);
                return out;
            }};
}

// Each row must name the member that holds piece 1 of its type, such as topic or lotIen, or the
// expected lists below would not match.
const Reader readers[] = {
    streamed<ProblemRecord>("ProblemRecord one at a time", &ProblemRecord::id),
    streamed<VPedRecord>("VPedRecord one at a time", &VPedRecord::topic),
    streamed<SuperBillItemRecord>("SuperBillItemRecord one at a time", &SuperBillItemRecord::cptIen),
    streamed<VaccineLotRecord>("VaccineLotRecord one at a time", &VaccineLotRecord::lotIen),

    reader<VPovRecord>("VPovRecord", &VPovRecord::vpovIen),
    reader<VPedRecord>("VPedRecord", &VPedRecord::topic),
    reader<ProblemRecord>("ProblemRecord", &ProblemRecord::id),
    reader<SuperBillRecord>("SuperBillRecord", &SuperBillRecord::name),
    reader<SuperBillItemRecord>("SuperBillItemRecord", &SuperBillItemRecord::cptIen),
    reader<AssociationRecord>("AssociationRecord", &AssociationRecord::recordIen),
    reader<VaccineLotRecord>("VaccineLotRecord", &VaccineLotRecord::lotIen),
};

} // namespace

// The first line alone decides on an error: -7^Refused followed by 11^x gives nothing, while 11^x
// followed by -1^y gives two records.
TEST(RecordReply, EveryReaderTakesTheLinesEndedByCrLfAndNoErrorReply)
{
    const struct
    {
        const char *name;
        const char *reply;
        QStringList firstPieces;
    } cases[] = {
        {"empty reply", "", {}},
        {"one record", "11^x\r\n", {"11"}},
        {"a last record without CR LF is none", "11^x\r\n12^y", {"11"}},
        {"text without any CR LF is none", "11^x", {}},
        {"an empty line is a record of empty pieces", "11\r\n\r\n12\r\n", {"11", "", "12"}},
        {"a lone CR or LF stays inside its record", "1\n1^x\r\n1\r2\r\n", {"1\n1", "1\r2"}},
        {"error reply", "-1^No such patient\r\n", {}},
        {"error reply with further lines", "-7^Refused\r\n11^x\r\n", {}},
        {"error reply without CR LF", "-1^No such patient", {}},
        {"a negative piece after the first line is a record", "11^x\r\n-1^y\r\n", {"11", "-1"}},
        {"zero is no error", "0^none\r\n", {"0"}},
    };
    for (const Reader &r : readers) {
        for (const auto &c : cases) {
            // All combinations share one EXPECT, so a failure needs both names to be found.
            SCOPED_TRACE(std::string(r.name) + ": " + c.name);
            EXPECT_EQ(r.firstPieces(QString::fromLatin1(c.reply)), c.firstPieces);
        }
    }
}

TEST(RecordReply, ARecordReadOneAtATimeHoldsOnlyItsOwnPieces)
{
    // The fields of one record are moved away before the next is read: a short record after a
    // long one must not keep any of them.
    ReplyRecordReader<ProblemRecord> reader(QStringLiteral("B-1^^401.9^^P^FIRST^^A^^901^NOTE^^^SMITH,JOHN^500^2\r\n"
                                                           "B-2^^^^^SECOND\r\n"));
    ProblemRecord r;
    ASSERT_TRUE(reader.next(r));
    const QString notes = std::move(r.notes);
    EXPECT_EQ(notes, "NOTE");
    EXPECT_EQ(r.priority, "2");
    // The second line has six pieces: icd and historyClass are there but empty, while status and
    // the later ones are absent. Both kinds must replace what the first record left.
    ASSERT_TRUE(reader.next(r));
    EXPECT_EQ(r.id, "B-2");
    EXPECT_EQ(r.narrative, "SECOND");
    for (const QString &piece : {r.icd, r.historyClass, r.status, r.ien, r.notes, r.provider, r.facilityIen, r.priority})
        EXPECT_TRUE(piece.isEmpty());
    EXPECT_FALSE(reader.next(r));
    EXPECT_EQ(r.id, "B-2"); // left as it was at the end
}
