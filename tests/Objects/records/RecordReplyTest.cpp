#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/shared/records/ProblemRecord.h"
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

const Reader readers[] = {
    reader<VPovRecord>("VPovRecord", &VPovRecord::vpovIen),
    reader<VPedRecord>("VPedRecord", &VPedRecord::topic),
    reader<ProblemRecord>("ProblemRecord", &ProblemRecord::id),
    reader<SuperBillRecord>("SuperBillRecord", &SuperBillRecord::name),
    reader<SuperBillItemRecord>("SuperBillItemRecord", &SuperBillItemRecord::cptIen),
    reader<AssociationRecord>("AssociationRecord", &AssociationRecord::recordIen),
    reader<VaccineLotRecord>("VaccineLotRecord", &VaccineLotRecord::lotIen),
};

} // namespace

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
            SCOPED_TRACE(std::string(r.name) + ": " + c.name);
            EXPECT_EQ(r.firstPieces(QString::fromLatin1(c.reply)), c.firstPieces);
        }
    }
}
