/*
 * Turns one "^" record into the texts the grid shows and decides which rows a filter lets through.
 * RecordPiece cuts out a field, and the Problem...Text functions work out the columns that do not
 * show a piece as it comes. The filter and the entry form's status option then go by the finished
 * status text, so they depend on the exact strings ProblemStatusText returns.
 */
#include "Objects/tavProblem/ProblemRecord.h"

#include "Objects/shared/forms/FormText.h"

namespace KepTavProblem {
namespace {

// Shared, so ten thousand rows hold four texts between them.
const QString &activeText()
{
    static const QString text = QStringLiteral("Active");
    return text;
}
const QString &inactiveText()
{
    static const QString text = QStringLiteral("Inactive");
    return text;
}
const QString &personalText()
{
    static const QString text = QStringLiteral("Personal History");
    return text;
}
const QString &familyText()
{
    static const QString text = QStringLiteral("Family History");
    return text;
}

} // namespace

QStringList ProblemHeadings()
{
    // The order follows ProblemColumn and ProblemColumnPieces: a column added to one has to be
    // added to all three at the same place.
    return {QStringLiteral("ID"),       QStringLiteral("Provider Narrative"), QStringLiteral("Status"),
            QStringLiteral("Modified"), QStringLiteral("Priority"),           QStringLiteral("Notes"),
            QStringLiteral("Onset"),    QStringLiteral("Entered"),            QStringLiteral("Provider"),
            QStringLiteral("ICD"),      QStringLiteral("ICD Name"),           QStringLiteral("Ien"),
            QStringLiteral("ICD Ien"),  QStringLiteral("Facility Ien")};
}

QStringList ProblemFilterEntries()
{
    // Each entry's index is its ProblemFilter value, so reordering the texts would make an entry
    // filter by another's rule.
    return {QStringLiteral("All Problems"), QStringLiteral("Active Only"), QStringLiteral("Inactive Only"),
            QStringLiteral("Personal History"), QStringLiteral("Family History")};
}

const std::vector<int> &ProblemColumnPieces()
{
    // The zeros stand at Status, Notes and Provider.
    static const std::vector<int> pieces = {piece::ID,      piece::Narrative, 0,          piece::Modified,
                                            piece::Priority, 0,               piece::Onset, piece::Entered,
                                            0,              piece::ICD,       piece::ICDName, piece::Ien,
                                            piece::ICDIen,  piece::FacilityIen};
    return pieces;
}

QStringView RecordPiece(QStringView Record, int N)
{
    if (N < 1)
        return {};
    qsizetype start = 0;
    // Steps past N - 1 carets. In "7^^250.00" piece 2 is empty and piece 3 is "250.00"; piece 4
    // comes back empty too, so a missing piece looks like an empty one. The result points into
    // Record and must not outlast its text.
    for (int i = 1; i < N; ++i) {
        const qsizetype next = Record.indexOf(u'^', start);
        if (next < 0)
            return {};
        start = next + 1;
    }
    const qsizetype end = Record.indexOf(u'^', start);
    return end < 0 ? Record.sliced(start) : Record.sliced(start, end - start);
}

QString ProblemStatusText(QStringView Status, QStringView Class)
{
    // The class wins over the status: an active record of class "F" reads "Family History".
    if (Class == u"P")
        return personalText();
    if (Class == u"F")
        return familyText();
    return Status == u"A" ? activeText() : inactiveText();
}

QString ProblemProviderText(QStringView Provider)
{
    if (Provider.isEmpty())
        return {};
    QString text = Provider.toString();
    // "LAST,FIRST" becomes "LAST, FIRST" before the shared function sets the case.
    text.replace(QLatin1Char(','), QLatin1String(", "));
    return modShared::ProperCase(text);
}

QString ProblemNotesText(QStringView Notes)
{
    return Notes.toString();
}

bool ProblemFilterShows(int Filter, QStringView Status, bool InclPersHist)
{
    switch (Filter) {
    case AllProblems:
        return true;
    case ActiveOnly:
        return Status == activeText() || (InclPersHist && Status == personalText());
    case InactiveOnly:
        return Status == inactiveText();
    case PersonalHistoryOnly:
        return Status == personalText();
    case FamilyHistoryOnly:
        return Status == familyText();
    default:
        // An index outside the list, such as -1, hides nothing.
        return true;
    }
}

int ProblemStatusOption(QStringView Status)
{
    // The numbers are those of ProblemSaveFields::status, so a status read from the grid can go
    // back out in a save.
    if (Status == activeText())
        return 1;
    if (Status == inactiveText())
        return 2;
    if (Status == personalText())
        return 3;
    if (Status == familyText())
        return 4;
    return 0;
}

} // namespace KepTavProblem
