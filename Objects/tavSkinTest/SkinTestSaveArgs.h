#pragma once

#include "common/session/SentFields.h"

#include <QString>

namespace KepTavSkinTest {

// The argument of "TAVVSK SET": one current or historical skin test, 13 pieces.
struct SkinTestSaveArgs
{
    QString visitIen;     // 1
    bool historical = false; // 2: "1", else "0"
    QString dfn;          // 3
    QString testIen;      // 4
    QString entryIen;     // 5: the skin test changed; empty for a new one
    QString eventDate;    // 6: the event date as the date box shows it
    QString locationIen;  // 7
    QString outside;      // 8: an outside location, sent when 7 is empty
    QString result;       // 9: "P", "N", "D", "O", or "@" for pending
    QString reading;      // 10: millimetres, or "@" (current) or "0" (historical) for none
    QString day;          // 11: FileMan day of the event (historical) or of the reading (current)
    QString reader;       // 12
    QString provider;     // 13

    QString text() const;
    // Every value the step stores, by the names SkinTestRecord::held() shows them under. A
    // current skin test is given at its visit, whose date and place the list shows; a
    // historical one has no reader and its day is its event date.
    zv::SentFields fields() const;
};

// The field names a skin test's store and the skin test list share.
namespace skinfield {
inline const QString result = QStringLiteral("the result");
inline const QString reading = QStringLiteral("the reading");
inline const QString dateRead = QStringLiteral("the date read");
inline const QString reader = QStringLiteral("the reader");
inline const QString provider = QStringLiteral("the provider");
inline const QString eventDate = QStringLiteral("the event date");
inline const QString location = QStringLiteral("the location");
inline const QString refusalDate = QStringLiteral("the date");
} // namespace skinfield

} // namespace KepTavSkinTest
