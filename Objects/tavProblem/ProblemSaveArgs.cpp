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
    if (!f.icdTag.isEmpty() && f.icdTag != QLatin1String("0"))
        return clean(f.icdTag);
    if (!f.icdText.isEmpty()) {
        const qsizetype dash = f.icdText.indexOf(QLatin1String(" - "));
        return clean(dash < 0 ? f.icdText : f.icdText.left(dash));
    }
    return QStringLiteral(".9999");
}

} // namespace

QString ProblemSaveArgs(const ProblemSaveFields &f)
{
    QString onset = f.keepOnset ? QString() : (f.onset.isEmpty() ? QStringLiteral("@") : clean(f.onset));
    QString history;
    if (f.status == 3)
        history = QStringLiteral("P");
    else if (f.status == 4)
        history = QStringLiteral("F");
    QString priority = f.priority == QLatin1String(" ") ? QStringLiteral("@") : clean(f.priority);
    return QStringList{icdPiece(f),
                       clean(f.narrative),
                       clean(f.facilityIEN),
                       onset,
                       history,
                       f.status == 1 ? QStringLiteral("A") : QStringLiteral("I"),
                       clean(f.dfn),
                       clean(f.problemIEN),
                       clean(f.number),
                       priority}
        .join(QLatin1Char('^'));
}

QString ProblemNoteSaveArgs(const QString &ProblemIEN, const QString &FacilityIEN, const QString &Note)
{
    return QStringList{clean(ProblemIEN), QString(), clean(FacilityIEN), QString(), clean(Note)}.join(QLatin1Char('^'));
}

} // namespace KepTavProblem
