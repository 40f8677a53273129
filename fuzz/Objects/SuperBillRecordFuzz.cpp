// The super-bill readers ("TAVCPTPR GETCATS", "GETITEMS" and "GETASSOC") on arbitrary server
// text; the first byte picks the reader. An item keeps its line as sent.

#include "RecordFuzz.h"

#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/shared/records/SuperBillItemRecord.h"
#include "Objects/shared/records/SuperBillRecord.h"

using modShared::AssociationRecord;
using modShared::SuperBillItemRecord;
using modShared::SuperBillRecord;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    // The selector byte must exist before data[0] is read.
    if (size < 1)
        return 0;
    // The selector is kept out of the reply, so the reader sees only the text after it; a one-byte
    // input gives an empty reply.
    const QString reply = FuzzReply(data + 1, size - 1);
    // A first byte of 4 leaves 1 and so runs the item reader; 5 leaves 2 and runs the association
    // reader.
    switch (data[0] % 3) {
    case 0:
        CheckListReader<SuperBillRecord>(reply, &SuperBillRecord::name, &SuperBillRecord::ien);
        break;
    case 1: {
        // The line member is left out of this list because it keeps its "^" delimiters, which the
        // one-piece check would reject.
        const auto items = CheckListReader<SuperBillItemRecord>(
            reply, &SuperBillItemRecord::cptIen, &SuperBillItemRecord::cptCode, &SuperBillItemRecord::cptName,
            &SuperBillItemRecord::itemName, &SuperBillItemRecord::frequency, &SuperBillItemRecord::visitEntryIen,
            &SuperBillItemRecord::unitCharge, &SuperBillItemRecord::frequencyRank, &SuperBillItemRecord::itemIen,
            &SuperBillItemRecord::description);
        for (const SuperBillItemRecord &item : items) {
            // The line followed by CR LF must be found in the reply, so a reader that altered it
            // would abort here. An item counts as on the visit exactly when it has a visit entry
            // number.
            if (item.line.contains(QStringLiteral("\r\n")) || !reply.contains(item.line + QStringLiteral("\r\n"))
                || (item.isOnVisit() != !item.visitEntryIen.isEmpty()))
                std::abort();
        }
        break;
    }
    default:
        CheckListReader<AssociationRecord>(reply, &AssociationRecord::recordIen, &AssociationRecord::recordName,
                                           &AssociationRecord::dataType, &AssociationRecord::autoAdd,
                                           &AssociationRecord::defaultAdd, &AssociationRecord::noDuplicates,
                                           &AssociationRecord::askCharge, &AssociationRecord::associationIen,
                                           &AssociationRecord::defaultQuantity, &AssociationRecord::typeId);
        break;
    }
    return 0;
}
