// The vaccination form's readers ("TAVVIMM LOADIMM" and "TAVVIMM LOT") on arbitrary server
// text; the first byte picks the reader.

#include "RecordFuzz.h"

#include "Objects/shared/records/VaccineDefaults.h"
#include "Objects/shared/records/VaccineLotRecord.h"

using modShared::VaccineDefaults;
using modShared::VaccineLotRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    const QString reply = FuzzReply(data + 1, size - 1);
    if (data[0] % 2 == 0) {
        CheckListReader<VaccineLotRecord>(reply, &VaccineLotRecord::lotIen, &VaccineLotRecord::lotNumber,
                                          &VaccineLotRecord::detail);
        return 0;
    }
    // Defaults exactly when there is a first record; every further record one contraindication.
    const std::optional<VaccineDefaults> d = VaccineDefaults::fromReply(reply);
    const qsizetype records = ExpectedRecords(reply);
    if (d.has_value() != (records > 0))
        std::abort();
    if (d) {
        if (d->contraindications.size() != records - 1 || !IsOnePiece(d->lotIen) || !IsOnePiece(d->volume)
            || !IsOnePiece(d->sheetDate))
            std::abort();
        for (const QString &text : d->contraindications) {
            if (!IsOnePiece(text))
                std::abort();
        }
    }
    return 0;
}
