#include "Objects/shared/records/VPovRecord.h"

#include "Objects/shared/SharedText.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/VPovSaveArgs.h"
#include "platform/text/AsciiCase.h"

#include <QStringList>

#include <cstddef>

namespace modShared {
namespace {

struct Coded
{
    const char *name;
    const char *code;
};
// The names the server lists the entry form's choices by, with the codes the save sends.
constexpr Coded modifiers[] = {{"CONSIDER", "C"}, {"DOUBTFUL", "D"}, {"FOLLOW UP", "F"}, {"MAYBE", "M"},   {"RULE OUT", "O"},
                               {"PROBABLE", "P"}, {"RESOLVED", "R"}, {"SUSPECT", "S"},    {"STATUS POST", "T"}};
constexpr Coded associations[] = {{"HOSPITAL ACQUIRED", "1"},  {"ALCOHOL RELATED", "2"},           {"BATTERED CHILD", "3"},
                                  {"EMPLOYMENT RELATED", "4"}, {"DOMESTIC VIOLENCE RELATED", "5"}};
constexpr Coded visitKinds[] = {{"FIRST VISIT", "1"}, {"REVISIT", "2"}};

// Sets Name to the code of a listed name ("" for none); leaves it out for a name not known.
template <std::size_t N>
void setCoded(zv::HeldFields &Held, const QString &Name, const QString &Listed, const Coded (&Table)[N])
{
    const QString listed = Listed.trimmed();
    if (listed.isEmpty()) {
        Held.set(Name, QString());
        return;
    }
    for (const Coded &c : Table) {
        if (zv::text::asciiEqualsNoCase(listed, QString::fromLatin1(c.name))) {
            Held.set(Name, QString::fromLatin1(c.code));
            return;
        }
    }
}

} // namespace

zv::HeldFields VPovRecord::heldFields() const
{
    using namespace vpovField;
    zv::HeldFields held;
    if (!icdIen.trimmed().isEmpty())
        held.set(Diagnosis, QLatin1Char('`') + icdIen.trimmed());
    if (!icdCode.trimmed().isEmpty())
        held.set(DiagnosisCode, icdCode);
    held.set(Narrative, narrative).set(Stage, stage);
    setCoded(held, Modifier, modifier, modifiers);
    setCoded(held, Association, cause, associations);
    setCoded(held, VisitKind, visitKind, visitKinds);
    // "name~key" and "name~letter": the key and the letter are what the save sent.
    held.set(InjuryCause, injuryCause.section(QLatin1Char('~'), 1, 1))
        .set(InjuryPlace, injuryPlace.section(QLatin1Char('~'), 1, 1))
        // Only the primary diagnosis is marked; any other is secondary.
        .set(Priority, priority.trimmed() == QLatin1String("PRIMARY") ? QStringLiteral("P") : QStringLiteral("S"))
        .set(InjuryDate, injuryDate)
        .set(OnsetDate, onsetDate);
    return held;
}

VPovRecord VPovRecord::fromLine(const QString &Line)
{
    const QStringList p = SplitMin(Line, QStringLiteral("^"), 19);
    VPovRecord r;
    r.vpovIen = p[0];
    r.icdCode = p[4];
    r.icdName = p[5];
    r.narrative = p[6];
    r.modifier = p[7];
    r.onsetDate = p[8];
    r.stage = p[9];
    r.visitKind = p[10];
    r.cause = p[11];
    r.injuryDate = p[12];
    r.injuryCause = p[13];
    r.injuryPlace = p[14];
    r.priority = p[15];
    r.icdIen = p[16];
    r.provider = p[17];
    r.visitIen = p[18];
    r.visitLocked = p[19];
    return r;
}

QList<VPovRecord> VPovRecord::fromReply(const QString &Reply)
{
    return ReadReplyRecords<VPovRecord>(Reply);
}

} // namespace modShared
