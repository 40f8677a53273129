#include "Objects/tavSkinTest/SkinTestReadBack.h"

#include "Objects/shared/SharedText.h"
#include "Objects/tavSkinTest/SkinTestRecord.h"
#include "Objects/vaccination/EventDate.h"

#include <functional>

namespace KepTavSkinTest {

namespace {

using modShared::ReadBack;

ReadBack readBack(int Dfn, const std::function<bool(const SkinTestRecord &)> &Matches)
{
    return modShared::ReadBackRecords(QStringLiteral("TAVVSK GET"), QString::number(Dfn),
                                      [&](const QString &line) { return Matches(SkinTestRecord::fromLine(line)); });
}

} // namespace

bool HoldsSentSkinTest(const SkinTestRecord &Record, const SentSkinTest &Sent)
{
    if (Sent.refusal) {
        if (Record.kind != QLatin1String("R"))
            return false;
        if (!Sent.entry.isEmpty())
            return Record.piece(2).trimmed() == Sent.entry && zvVaccination::EventDateWithin(Record.piece(9), Sent.date);
        return Record.piece(5) == Sent.test && !Sent.known.contains(QStringLiteral("R^") + Record.piece(2).trimmed())
            && zvVaccination::EventDateWithin(Record.piece(9), Sent.date);
    }
    if (Record.kind != QLatin1String("S"))
        return false;
    if (!Sent.entry.isEmpty())
        return Record.piece(3).trimmed() == Sent.entry && modShared::EqualsNoCase(Record.piece(5).trimmed(), Sent.result)
            && (Sent.reading.isEmpty() || Record.piece(6).trimmed().toInt() == Sent.reading.trimmed().toInt());
    if (Record.piece(9) != Sent.test || Sent.known.contains(QStringLiteral("S^") + Record.piece(3).trimmed()))
        return false;
    const bool historical = Record.piece(14) == QLatin1String("E");
    if (Sent.historical)
        return historical && zvVaccination::EventDateWithin(Record.piece(2), Sent.date);
    return !historical && Record.piece(13) == Sent.visit;
}

ReadBack ReadBackSkinTest(int Dfn, const SentSkinTest &Sent)
{
    return readBack(Dfn, [&](const SkinTestRecord &r) { return HoldsSentSkinTest(r, Sent); });
}

ReadBack ReadBackSkinTestEntry(int Dfn, bool Refusal, const QString &Entry)
{
    return readBack(Dfn, [&](const SkinTestRecord &r) {
        return Refusal ? r.kind == QLatin1String("R") && r.piece(2).trimmed() == Entry
                       : r.kind == QLatin1String("S") && r.piece(3).trimmed() == Entry;
    });
}

} // namespace KepTavSkinTest
