#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "common/session/SentFields.h"

#include <QString>

namespace zv::grid {
class Grid;
}

// What both health factor forms do alike. They show the health factor types of
// "TAVVHF GETTYPES" as a two-level outline: bold category rows that open and close, each
// followed by its types in name order; a save takes the type of the current row and stores a
// new entry on the active visit.
namespace modShared {

class KeptContext;

enum HealthFactorColumn { ColCategory, ColShow, ColGroup, ColItems, ColIen, HealthFactorColumnCount };

// The grid as the forms make it: whole rows, one at a time, never edited.
void setUpHealthFactorGrid(zv::grid::Grid &Grid);
// Fills the outline from the reply's lines (piece 4 "C" a category, any other a type, empty
// skipped), shown collapsed with no row current.
void loadHealthFactorTypes(zv::grid::Grid &Grid, const QString &Reply);
// Opens the category of the first type named Name (any letter case) and makes its row current
// and seen; false when there is none.
bool selectHealthFactorType(zv::grid::Grid &Grid, const QString &Name);
// Right, Left and Space open or close a current category row: true when the key did.
bool toggleHealthFactorCategory(zv::grid::Grid &Grid, int Key);
// The type IEN of the current row; "" after the warning "Health Factor not Selected" when no
// row, or a category row, is current.
QString chosenHealthFactorType(const zv::grid::Grid &Grid);
// The visit a save stores on: Visit when the entry has one; else the active visit the host
// makes ready (Prepare 44), taken into Kept and Visit. False after the warning when none is
// ready, and when the form went or the host changed the patient or visit behind Prepare.
bool healthFactorVisit(KeptContext &Kept, QString &Visit);

// The argument of "TAVVHF SET": one health factor added or changed.
struct HealthFactorSaveArgs
{
    QString type;    // 1: the factor's type
    QString entry;   // 2: the entry changed; "" for a new one
    QString visit;   // 3
    QString level;   // 4: "M", "MO", "H"; "" leaves the level as it is
    QString user;    // 5: who enters it
    QString comment; // 7: as the form sends it ("@" takes it away)

    // The seven pieces joined by "^".
    QString text() const;
    // What the save sets on the entry, by the names the user knows: the health factor, its
    // visit, its level (when one is sent) and its comment. The user piece only names who
    // entered it, this session's user, and is no value of the entry.
    zv::SentFields sentFields() const;
};

// What a "TAVVHF GET" line shows of the fields above: the level by its code (the list names
// it), the comment as stored.
zv::HeldFields HeldHealthFactor(const QString &Line);
// After a lost "TAVVHF SET", the patient's health factors read again (no box): the entry
// changed, or for a new one any entry on its visit, compared with every field Sent sent (a
// factor the visit held already with all of them is what the user asked for, on file).
SentReadBack readBackHealthFactor(int Dfn, const HealthFactorSaveArgs &Sent);
// After a lost "TAVVHF DEL": Found while the entry Entry is still listed.
ReadBack readBackHealthFactorEntry(int Dfn, const QString &Entry);
// The words a health factor's store or delete uses for it: "the NO ALCOHOL USE health factor".
QString healthFactorWhat(const QString &Name);

} // namespace modShared
