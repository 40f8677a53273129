// The "TAVVPOV GET" reader on arbitrary server text.

#include "RecordFuzz.h"

#include "Objects/shared/records/VPovRecord.h"

using modShared::VPovRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // An empty input expects no records, and the field checks then have nothing to visit. With
    // records, the test stops at the first named field that holds a "^" or CR LF, and the process
    // aborts.
    CheckListReader<VPovRecord>(FuzzReply(data, size), &VPovRecord::vpovIen, &VPovRecord::icdCode,
                                &VPovRecord::icdName, &VPovRecord::narrative, &VPovRecord::modifier,
                                &VPovRecord::onsetDate, &VPovRecord::stage, &VPovRecord::visitKind, &VPovRecord::cause,
                                &VPovRecord::injuryDate, &VPovRecord::injuryCause, &VPovRecord::injuryPlace,
                                &VPovRecord::priority, &VPovRecord::icdIen, &VPovRecord::provider,
                                &VPovRecord::visitIen, &VPovRecord::visitLocked);
    return 0;
}
