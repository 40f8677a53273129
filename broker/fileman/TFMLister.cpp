/*
 * Requests a list of records and turns the reply into record objects plus, if a target is given,
 * one display line per record. The option loPackedResults selects both the request flag and the
 * reader: packed replies carry a record on one caret-separated line, unpacked ones spread it over
 * parallel sections matched by position. Both readers hand their records to addRecord, which fills
 * Records. MoreData, ContinueFrom and ContinueFromIEN keep what the reply says about further
 * records.
 */
#include "broker/fileman/TFMLister.h"

#include "broker/TzvRPCB.h"
#include "common/mstrings/MFunctions.h"

#include <algorithm>

namespace zv {
namespace {

const QChar kCaret(QLatin1Char('^'));

QStringList names(const char *name)
{
    return {QString::fromLatin1(name)};
}

} // namespace

QString TFMLister::MissingProperty() const
{
    // The IENS is optional here: only a subfile listing gives one.
    if (FileNumber.isEmpty())
        return QStringLiteral(" File Number");
    return {};
}

// Used for the request and again for reading a packed reply, so the nth number here names the nth
// value column. Skipping blanks in only one of the two places would shift values to the wrong
// fields.
QStringList TFMLister::sentFields() const
{
    QStringList out;
    for (const QString &f : FieldNumbers) {
        if (!f.isEmpty())
            out << f;
    }
    return out;
}

void TFMLister::FetchList(QStringList *target)
{
    // RunLister adds to Records without clearing it, so the reset for a fresh list is done here.
    Records.clear();
    if (target)
        target->clear();
    RunLister(target);
}

void TFMLister::RunLister(QStringList *target)
{
    // readMisc sets this but does not clear it, so the answer of an earlier list is reset here.
    MoreData = false;
    Errors.clear();
    CheckBroker();
    CheckProperties();
    broker().RemoteProcedure = QStringLiteral("DDR LISTER");
    broker().RPCVersion = QStringLiteral("1");
    BuildListerParams();
    broker().Call();
    const QStringList lines = broker().Results();
    if (ListerOptions & loPackedResults)
        ReadListerReply(lines, target);
    else
        ReadUnpackedReply(lines, target);
    ReadReplySections(lines);
}

void TFMLister::BuildListerParams()
{
    TParamItem &p = broker().Params()[0];
    p.SetValue(names("FILE"), FileNumber);
    QString fields;
    for (const QString &f : sentFields())
        fields += f + QLatin1Char(';');
    p.SetValue(names("FIELDS"), fields);

    m_flags.clear();
    if (ListerFlags & lfInternal)
        m_flags += QLatin1Char('I');
    if (ListerFlags & lfBackwards)
        m_flags += QLatin1Char('B');
    if (ListerOptions & loPackedResults)
        m_flags += QLatin1Char('P');
    if (ListerOptions & loQuickList)
        m_flags += QLatin1Char('Q');
    if (ListerOptions & loMnemonicSuppression)
        m_flags += QLatin1Char('M');
    if (!m_flags.isEmpty())
        p.SetValue(names("FLAGS"), m_flags);

    m_options.clear();
    if (!Identifier.isEmpty()) {
        p.SetValue(names("ID"), Identifier);
        m_options = QStringLiteral("WID");
    }
    if (!IENS().isEmpty())
        p.SetValue(names("IENS"), IENS());
    if (!Number.isEmpty())
        p.SetValue(names("MAX"), Number);
    if (!PartList.isEmpty())
        p.SetValue(names("PART"), PartList.first());
    if (!Screen.isEmpty())
        p.SetValue(names("SCREEN"), Screen);
    if (!FMIndex.isEmpty())
        p.SetValue(names("XREF"), FMIndex);
    // An identifier has already added WID; the test keeps it from appearing twice.
    if ((ListerOptions & loReturnWriteIDs) && !m_options.contains(QLatin1String("WID")))
        m_options += QStringLiteral("WID");
    if (ListerOptions & loReturnIXValues)
        m_options += QStringLiteral("IX");
    p.SetValue(names("OPTIONS"), m_options);
}

// Returns how many leading lines to skip: 2 when the reply opens with the marker, otherwise 0.
// From a second line "x^A^7" it stores "A" and "7". A reply holding just the marker yields 2 as
// well, so ReadListerReply checks the index against the size.
int TFMLister::readMisc(const QStringList &lines)
{
    if (lines.isEmpty() || lines.first() != QLatin1String("[Misc]"))
        return 0;
    MoreData = true;
    if (lines.size() > 1) {
        ContinueFrom << Piece(lines.at(1), kCaret, 2);
        ContinueFromIEN = Piece(lines.at(1), kCaret, 3);
    }
    return 2;
}

void TFMLister::addRecord(std::shared_ptr<TFMRecordObj> record, QStringList *target)
{
    // Built before the move below, which leaves record null.
    const QString text = RecordDisplayText(*record);
    Records.emplace_back(record->IEN, std::move(record));
    if (target)
        *target << text;
}

void TFMLister::ReadListerReply(const QStringList &lines, QStringList *target)
{
    ContinueFrom.clear();
    if (lines.isEmpty())
        return;
    int i = readMisc(lines);
    if (i >= lines.size() || lines.at(i) != QLatin1String("[BEGIN_diDATA]"))
        return;
    const QStringList fields = sentFields();
    const bool internal = ListerFlags & lfInternal;
    for (++i; i < lines.size() && lines.at(i) != QLatin1String("[END_diDATA]"); ++i) {
        const QString &line = lines.at(i);
        auto record = std::make_shared<TFMRecordObj>();
        record->IEN = Piece(line, kCaret, 1);
        // Piece 1 is the IEN, so field n sits in piece n + 1: in "5^A^B^C" with two fields, A and
        // B are their values and C is left for WriteIDs.
        for (int n = 1; n <= fields.size(); ++n) {
            auto field = std::make_shared<TFMFieldObj>();
            field->FieldNumber = fields.at(n - 1);
            // In a subfile with the IENS "12,", record 5 is given "5,12,"; without an IENS it is
            // given "5,".
            field->SetIENS(record->IEN + QLatin1Char(',') + IENS());
            (internal ? field->InternalValue : field->ExternalValue) = Piece(line, kCaret, n + 1);
            record->Fields.emplace_back(field->FieldNumber, field);
        }
        if (ListerOptions & loReturnWriteIDs) {
            const int pieces = PieceCount(line, kCaret);
            for (int k = int(fields.size()) + 2; k <= pieces; ++k)
                record->WriteIDs << Piece(line, kCaret, k);
        }
        addRecord(std::move(record), target);
    }
}

// The IENs section sets the number of records. Record j takes its values from fixed-size blocks of
// the other sections, so the counts must be known before the records are walked.
void TFMLister::ReadUnpackedReply(const QStringList &lines, QStringList *target)
{
    ContinueFrom.clear();
    if (lines.isEmpty())
        return;
    const int idBegin = int(lines.indexOf(QStringLiteral("BEGIN_IDVALUES")));
    m_idFields.clear();
    m_idCount = 0;
    if (idBegin >= 0 && idBegin + 1 < lines.size()) {
        m_idFields = Piece(lines.at(idBegin + 1), kCaret, 1);
        m_idCount = Piece(lines.at(idBegin + 1), kCaret, 2).toInt();
    }
    const int ixBegin = int(lines.indexOf(QStringLiteral("BEGIN_IXVALUES")));
    m_ixCount = ixBegin >= 0 && ixBegin + 1 < lines.size() ? lines.at(ixBegin + 1).toInt() : 0;
    readMisc(lines);

    // Counts from the reply are bounded by the reply, so a broken count cannot overflow.
    const int limit = int(lines.size());
    m_idCount = std::clamp(m_idCount, 0, limit);
    m_ixCount = std::clamp(m_ixCount, 0, limit);
    const bool internal = ListerFlags & lfInternal;
    const QStringList idFields = m_idFields.split(QLatin1Char(';'));
    const int iensBegin = int(lines.indexOf(QStringLiteral("BEGIN_IENs")));
    if (iensBegin >= 0) {
        int j = 0;
        for (int i = iensBegin + 1; i < lines.size() && lines.at(i) != QLatin1String("END_IENs"); ++i) {
            ++j;
            auto record = std::make_shared<TFMRecordObj>();
            record->IEN = lines.at(i);
            if (ixBegin >= 0) {
                const qint64 from64 = ixBegin + 2 + qint64(m_ixCount) * (j - 1);
                const int from = int(std::min<qint64>(from64, limit));
                for (int k = from; k < from + m_ixCount && k < lines.size(); ++k) {
                    if (lines.at(k) == QLatin1String("END_IXVALUES"))
                        break;
                    (internal ? record->IXInternal : record->IXExternal) << lines.at(k);
                }
            }
            if (idBegin >= 0) {
                // With two values per record, record 3 starts at idBegin + 2 + 2 * 2, or idBegin +
                // 6. The product is formed in 64 bits and then cut to the reply's size, so it fits
                // an int.
                const qint64 from64 = idBegin + 2 + qint64(m_idCount) * (j - 1);
                const int from = int(std::min<qint64>(from64, limit));
                for (int k = from; k < from + m_idCount && k < lines.size(); ++k) {
                    // Keeps a short block from running into the next section.
                    if (lines.at(k) == QLatin1String("END_IDVALUES"))
                        break;
                    auto field = std::make_shared<TFMFieldObj>();
                    field->FieldNumber = idFields.value(k - from);
                    field->SetIENS(record->IEN + QLatin1Char(',') + IENS());
                    (internal ? field->InternalValue : field->ExternalValue) = lines.at(k);
                    record->Fields.emplace_back(field->FieldNumber, field);
                }
            }
            addRecord(std::move(record), target);
        }
    }
    // Read last, since each entry looks up a record that must already be in Records.
    const int widBegin = int(lines.indexOf(QStringLiteral("BEGIN_WIDVALUES")));
    if (widBegin >= 0)
        ReadWIDValues(lines, widBegin + 1);
}

// A header "WID^5^2" is followed by two lines for record 5. The lines of an unknown IEN are
// stepped over as well, otherwise they would be examined as headers.
void TFMLister::ReadWIDValues(const QStringList &lines, int begin)
{
    int i = begin;
    while (i < lines.size() && lines.at(i) != QLatin1String("END_WIDVALUES")) {
        const QString &line = lines.at(i++);
        if (Piece(line, kCaret, 1) != QLatin1String("WID"))
            continue;
        TFMRecordObj *record = RecordByIEN(Piece(line, kCaret, 2));
        const int count = Piece(line, kCaret, 3).toInt();
        for (int k = 0; k < count && i < lines.size(); ++k, ++i) {
            if (record)
                record->WriteIDs << lines.at(i);
        }
    }
}

// Gives the first match or null; the object belongs to Records, so the pointer must not be kept
// once that is cleared.
TFMRecordObj *TFMLister::RecordByIEN(const QString &ien) const
{
    for (const auto &entry : Records) {
        if (entry.first == ien)
            return entry.second.get();
    }
    return nullptr;
}

QString TFMLister::RecordDisplayText(const TFMRecordObj &record) const
{
    QStringList values;
    // The form follows the flags as they are now, so changing lfInternal after a fetch would pick
    // the form the readers left empty.
    const bool internal = ListerFlags & lfInternal;
    for (const QString &number : DisplayFields) {
        if (const TFMFieldObj *field = record.FieldByNumber(number))
            values << (internal ? field->InternalValue : field->ExternalValue);
    }
    return values.join(QStringLiteral("    "));
}

} // namespace zv
