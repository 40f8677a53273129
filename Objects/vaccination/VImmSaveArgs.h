#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace zvVaccination {

// The argument of "TAVVIMM SET": one current (15 pieces) or historical (13 pieces)
// vaccination of a visit.
struct VImmSaveArgs
{
    QString visitIen;     // 1
    bool historical = false; // 2: "1", else "0"
    QString dfn;          // 3
    QString immIen;       // 4: the vaccine
    QString vimmIen;      // 5: the vaccination being changed; empty for a new one
    QString provider;     // 6
    QString locationIen;  // 7: empty for a free-text location
    QString locationText; // 8
    QString eventDate;    // 9: FileMan date
    QString lot;          // 10: lot entry, "0" for no lot specified (current only)
    QString reaction;     // 11: reaction entry, "0" for none
    QString visDate;      // 12: FileMan date of the information sheet (current only)
    QString doseOverride; // 13
    QString injectionSite; // 14 (current only)
    QString volume;       // 15 (current only)
    // The names the patient's immunizations show for pieces 10 and 11: the lot number ("" for
    // no lot specified) and the reaction ("" for none).
    QString lotNumber;
    QString reactionName;

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text() const;
    // Every value the step stores, by the names ImmunizationRecord::held() shows them under.
    // A current vaccination is filed at its visit, whose date and place the list shows instead
    // of pieces 7 to 9; a lot, reaction or dose override left unchosen is no value sent.
    zv::SentFields fields() const;
};

// The field names a vaccination's store and the immunization list share.
namespace field {
inline const QString provider = QStringLiteral("the provider");
inline const QString location = QStringLiteral("the location");
inline const QString eventDate = QStringLiteral("the event date");
inline const QString lot = QStringLiteral("the lot");
inline const QString reaction = QStringLiteral("the reaction");
inline const QString visDate = QStringLiteral("the VIS date");
inline const QString doseOverride = QStringLiteral("the dose override");
inline const QString injectionSite = QStringLiteral("the injection site");
inline const QString volume = QStringLiteral("the volume");
inline const QString refusalDate = QStringLiteral("the date");
} // namespace field

// A location as the comparison takes it: "#<entry>" for a listed one, else its text.
QString LocationKey(const QString &Ien, const QString &Text);
// Two dates, full or partial, equal as the FileMan dates they stand for ("06/2015" is
// "3150600", never 06/20/2015); texts that are no dates compare as text.
bool SameEventDate(const QString &Sent, const QString &Held);

} // namespace zvVaccination
