// The "TAVVCPT GET" reader on arbitrary server text: every record has the grid's columns.

#include "RecordFuzz.h"

#include "Objects/tavVcpt/VCptRecord.h"

using KepTavVCPT::VCptRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString reply = FuzzReply(data, size);
    // The columns are a list rather than named members, so the checks of CheckListReader are
    // spelled out here.
    const QList<VCptRecord> records = VCptRecord::fromReply(reply);
    if (records.size() != ExpectedRecords(reply))
        std::abort();
    for (const VCptRecord &r : records) {
        // A record the server cut short must still have the full number of columns.
        if (r.columns.size() != VCptRecord::ColumnCount)
            std::abort();
        for (const QString &column : r.columns) {
            if (!IsOnePiece(column))
                std::abort();
        }
        // The two kinds exclude each other; a record may be neither.
        if (r.isTransactionCode() && r.isIcdProcedure())
            std::abort();
    }
    return 0;
}
