/*
 * Turns lines of the patient's skin test list into records, and their values into the form a save
 * sends, so that the two can be compared. fromReply() builds its records through fromLine();
 * held() then picks pieces by kind and converts the result and location.
 */
#include "Objects/tavSkinTest/SkinTestRecord.h"

#include "Objects/shared/forms/FormText.h"
#include "Objects/tavSkinTest/SkinTestSaveArgs.h"
#include "Objects/vaccination/VImmSaveArgs.h"
#include "platform/text/AsciiCase.h"

namespace KepTavSkinTest {

namespace {

// The code a result is sent as, from the text the list shows: pending ("") is "@".
QString resultCode(const QString &Text)
{
    const QString text = zv::text::asciiUpper(QStringView(Text).trimmed());
    if (text.isEmpty() || text == QLatin1String("PENDING"))
        return QStringLiteral("@");
    // "O", because the first letter would be the code of NEGATIVE.
    if (text == QLatin1String("NO TAKE"))
        return QStringLiteral("O");
    for (const char *known : {"POSITIVE", "NEGATIVE", "DOUBTFUL"}) {
        if (text == QLatin1String(known))
            return text.left(1);
    }
    return text;
}

} // namespace

QString SkinTestRecord::sub(int N, int K) const
{
    // section() counts from 0, so K = 1 takes "12" from "12~name".
    return piece(N).section(QLatin1Char('~'), K - 1, K - 1);
}

zv::HeldFields SkinTestRecord::held() const
{
    namespace f = skinfield;
    zv::HeldFields held;
    const auto show = [&](int N, const QString &Name, const QString &Value) {
        // Pieces count from 1 with the kind as the first: a record of six pieces shows its reading
        // (6) but no date read (7). An empty piece that is present is still shown, as an empty
        // value.
        if (pieces.size() >= N)
            held.set(Name, Value);
    };
    if (kind == QLatin1String("R")) {
        show(7, f::provider, piece(7));
        show(9, f::refusalDate, piece(9));
        return held;
    }
    if (kind != QLatin1String("S"))
        return held;
    show(2, f::eventDate, piece(2));
    // Outside, the place's text; else its entry.
    show(15, f::location, zvVaccination::LocationKey(piece(4).trimmed().isEmpty() ? sub(15, 1) : QString(), piece(4)));
    show(5, f::result, resultCode(piece(5)));
    show(6, f::reading, piece(6));
    show(7, f::dateRead, piece(7));
    show(11, f::provider, sub(11, 1));
    show(12, f::reader, sub(12, 1));
    return held;
}

SkinTestRecord SkinTestRecord::fromLine(const QString &Line)
{
    SkinTestRecord r;
    r.pieces = Line.split(QLatin1Char('^'));
    r.kind = r.pieces.value(0);
    return r;
}

QList<SkinTestRecord> SkinTestRecord::fromReply(const QString &Reply)
{
    QList<SkinTestRecord> out;
    for (const QString &line : modShared::ReplyRecords(Reply))
        out << fromLine(line);
    return out;
}

} // namespace KepTavSkinTest
