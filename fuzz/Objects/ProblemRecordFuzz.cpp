// The "TAVPROB GET" reader on arbitrary server text.

#include "RecordFuzz.h"

#include "Objects/shared/records/ProblemRecord.h"

using modShared::ProblemRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // Each member pointer names a field that must be free of "^" and CR LF in every record; a
    // field left out of this list goes unchecked. A reply with two CR LF must give two records, or
    // none if it carries an error code.
    CheckListReader<ProblemRecord>(FuzzReply(data, size), &ProblemRecord::id, &ProblemRecord::icd,
                                   &ProblemRecord::modified, &ProblemRecord::historyClass, &ProblemRecord::narrative,
                                   &ProblemRecord::entered, &ProblemRecord::status, &ProblemRecord::onset,
                                   &ProblemRecord::ien, &ProblemRecord::notes, &ProblemRecord::icdIen,
                                   &ProblemRecord::icdName, &ProblemRecord::provider, &ProblemRecord::facilityIen,
                                   &ProblemRecord::priority);
    return 0;
}
