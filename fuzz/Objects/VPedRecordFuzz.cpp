// The "TAVVPED GET" reader on arbitrary server text.

#include "RecordFuzz.h"

#include "Objects/shared/records/VPedRecord.h"

using modShared::VPedRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The record count is checked before the fields, so a reader that drops or adds a record
    // aborts even when its fields are sound. Only the members named here are tested for a stray
    // "^" or CR LF, so a new text field has to be added to the list to be covered.
    CheckListReader<VPedRecord>(FuzzReply(data, size), &VPedRecord::topic, &VPedRecord::visitDate,
                                &VPedRecord::comprehension, &VPedRecord::educator, &VPedRecord::trainingType,
                                &VPedRecord::minutes, &VPedRecord::procedure, &VPedRecord::comment,
                                &VPedRecord::status, &VPedRecord::objectives, &VPedRecord::visitLocked,
                                &VPedRecord::location, &VPedRecord::vpedIen, &VPedRecord::visitIen,
                                &VPedRecord::topicIen, &VPedRecord::locationIen, &VPedRecord::educatorIen,
                                &VPedRecord::visitCategory, &VPedRecord::icdName, &VPedRecord::goal,
                                &VPedRecord::icdIen, &VPedRecord::cptIen);
    return 0;
}
