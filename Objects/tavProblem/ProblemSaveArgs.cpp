/*
 * Builds the arguments of the two store calls. Values from the form are sanitized piece by piece,
 * because a stray "^" would shift the pieces after it; fixed marks such as "@" and ".9999" are
 * added as they are.
 */
#include "Objects/tavProblem/ProblemSaveArgs.h"

#include "Objects/shared/ArgumentText.h"

#include <QStringList>

namespace KepTavProblem {
namespace {

QString clean(const QString &text)
{
    return modShared::SanitizeArgumentText(text);
}

QString icdPiece(const ProblemSaveFields &f)
{
    // A known entry number comes first, and a tag of "0" counts as none. Otherwise "250.00 -
    // Diabetes" sends "250.00".
    if (!f.icdTag.isEmpty() && f.icdTag != QLatin1String("0"))
        return clean(f.icdTag);
    if (!f.icdText.isEmpty()) {
        const qsizetype dash = f.icdText.indexOf(QLatin1String(" - "));
        return clean(dash < 0 ? f.icdText : f.icdText.left(dash));
    }
    return QStringLiteral(".9999");
}

} // namespace

modShared::ProblemSetArgs ProblemSetArgsOf(const ProblemSaveFields &f)
{
    modShared::ProblemSetArgs a;
    a.icd = icdPiece(f);
    a.icdIsEntry = !f.icdTag.isEmpty() && f.icdTag != QLatin1String("0");
    a.narrative = clean(f.narrative);
    a.facility = clean(f.facilityIEN);
    // An empty piece leaves the stored onset alone, while "@" removes it, so the two must not be
    // mixed up.
    a.onset = f.keepOnset ? QString() : (f.onset.isEmpty() ? QStringLiteral("@") : clean(f.onset));
    if (f.status == 3)
        a.history = QStringLiteral("P");
    else if (f.status == 4)
        a.history = QStringLiteral("F");
    // Only status 1 goes as active: both histories are sent as "I" beside their "P" or "F".
    a.status = f.status == 1 ? QStringLiteral("A") : QStringLiteral("I");
    a.dfn = clean(f.dfn);
    a.problemIen = clean(f.problemIEN);
    a.number = clean(f.number);
    // A blank removes the stored priority; an empty text, never set, goes as an empty piece.
    a.priority = f.priority == QLatin1String(" ") ? QStringLiteral("@") : clean(f.priority);
    return a;
}

QString ProblemSaveArgs(const ProblemSaveFields &f)
{
    return ProblemSetArgsOf(f).text();
}

QString ProblemNoteSaveArgs(const QString &ProblemIEN, const QString &FacilityIEN, const QString &Note)
{
    return QStringList{clean(ProblemIEN), QString(), clean(FacilityIEN), QString(), clean(Note)}.join(QLatin1Char('^'));
}

} // namespace KepTavProblem
