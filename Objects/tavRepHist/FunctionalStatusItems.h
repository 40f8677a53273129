#pragma once

#include <QStringList>

namespace KEPtavRepHist {

// One rated item of a functional status record, in the order of its record pieces (4 to 17).
struct FunctionalStatusItem
{
    const char *editLabel; // on the entry form, with its access key
    const char *viewLabel; // in the view
    const char *tip;
    int choices; // which choice list: 0 levels, 1 status change, 2 yes/no
};

inline constexpr FunctionalStatusItem functionalStatusItems[] = {
    {"&Toileting", "Toileting", nullptr, 0},
    {"&Bathing", "Bathing", nullptr, 0},
    {"&Dressing", "Dressing", nullptr, 0},
    {"T&ransfers", "Transfers", nullptr, 0},
    {"&Feeding", "Feeding", nullptr, 0},
    {"Co&ntinence", "Continence", nullptr, 0},
    {"Fin&ances", "Finance", nullptr, 0},
    {"Coo&king", "Cooking", nullptr, 0},
    {"&Shopping", "Shopping", nullptr, 0},
    {"&Housework", "Housework", nullptr, 0},
    {"&Medications", "Medications", nullptr, 0},
    {"Transportat&ion", "Transportation", nullptr, 0}, // Alt+T is Toileting's
    {"Change in Stat&us", "Status Change", "Change in status since last assessment?", 1},
    {"&Patient is Caregiver to Others", "Caregiver", "Is the patient a caregiver to others?", 2},
};
inline constexpr int FunctionalStatusItemCount = int(std::size(functionalStatusItems));
// The record piece of the first item.
inline constexpr int FirstItemPiece = 4;

QStringList functionalStatusChoices(int List);

} // namespace KEPtavRepHist
