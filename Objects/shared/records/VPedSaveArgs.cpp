/*
 * Lays out the argument for an education event and lists which of its pieces can be checked
 * against a record read back. The piece numbers in sentFields repeat the order in text, so the two
 * must change together.
 */
#include "Objects/shared/records/VPedSaveArgs.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/records/FieldRules.h"

namespace modShared {

QString VPedSaveArgs::text(Length length) const
{
    // The bare {} holds the place of piece 9; without it the comment and all after it would move
    // up by one.
    return JoinArgumentPieces({vpedIen, topicIen, dfn, visitIen, provider, comprehension, trainingType, minutes, {},
                               comment, outcome, objective, eventDate, locationIen, locationText, historical},
                              length);
}

zv::SentFields VPedSaveArgs::sentFields(int Pieces) const
{
    using namespace vpedField;
    const auto clean = [](const QString &Piece) { return SanitizeArgumentText(Piece); };
    // The mark is piece 16, so a shorter send counts as a current event whatever historical holds.
    const bool isHistorical = Pieces >= 16 && historical.trimmed() == QLatin1String("1");
    struct Field
    {
        int piece;
        const QString &name;
        QString value;
        zv::SameValue same = {};
    };
    const Field fields[] = {
        {2, Topic, clean(topicIen)},
        {4, Visit, clean(visitIen)},
        {5, Provider, clean(provider)},
        {6, Comprehension, clean(comprehension)},
        {7, TrainingType, clean(trainingType)},
        {8, Minutes, clean(minutes), zv::SameNumber},
        {10, Comment, clean(comment), SameNarrative},
        {11, Outcome, clean(outcome)},
        {12, Objective, clean(objective), SameNarrative},
        {13, EventDate, clean(eventDate), SameEntryDate},
        {14, Location, clean(locationIen)},
        {15, LocationText, clean(locationText)},
    };
    zv::SentFields sent;
    // The table must stay in ascending order, as the first piece past Pieces ends the loop. With
    // Pieces 7, fields 2, 4, 5, 6 and 7 are added, empty ones too.
    for (const Field &f : fields) {
        if (f.piece > Pieces)
            break;
        // The visit of a historical event is the server's; its date and place are the user's.
        const bool historicalOnly = f.piece >= 13;
        // With all 16 pieces, a mark of "1" drops piece 4 and keeps 13 to 15; "0" does the
        // reverse.
        if ((f.piece == 4 && isHistorical) || (historicalOnly && !isHistorical))
            continue;
        sent.add(f.name, f.value, f.same);
    }
    return sent;
}

} // namespace modShared
