#pragma once

#include <QString>

#include <optional>

namespace modShared {

// The argument of "TAVREF SET": one refusal added or changed. The caller gives the date and
// the comment as its form sends them (a date text or "T"; the comment as typed or "@"); the
// provider and the reason are sent only when given, so a refusal of the personal health form
// goes in six pieces and one of the exam or vaccination form in eight.
struct RefusalSaveArgs
{
    QString refusalIen;              // 1: the refusal being changed; empty for a new one
    QString typeName;                // 2: upper case, "MEASUREMENTS", "IMMUNIZATION", ...
    QString itemIen;                 // 3: the refused item
    QString dfn;                     // 4
    QString refusedDate;             // 5
    QString comment;                 // 6
    std::optional<QString> provider; // 7
    std::optional<QString> reason;   // 8

    // The pieces joined by "^", none of them carrying "^", CR or LF of its own.
    QString text() const;
};

} // namespace modShared
