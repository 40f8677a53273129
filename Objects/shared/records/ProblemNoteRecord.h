#pragma once

#include "common/session/SentFields.h"

#include <QList>
#include <QString>
#include <QStringView>

namespace modShared {

// One line of "TAVPRBN GET": a note of a problem, its pieces by name (missing ones empty).
struct ProblemNoteRecord
{
    QString facility; // 1
    QString ien;      // 2
    QString number;   // 3
    QString text;     // 4
    QString status;   // 5
    QString fmDate;   // 6
    QString author;   // 7

    // How the note is named to the server ("facility^note").
    QString key() const { return facility.trimmed() + QLatin1Char('^') + ien.trimmed(); }
    // What it holds of what a note's save sends (ProblemNoteSentFields).
    zv::HeldFields heldFields() const;

    static ProblemNoteRecord fromLine(QStringView Line);
    // The records of a reply; none for an error reply, and the text after the last CR LF is
    // no record.
    static QList<ProblemNoteRecord> fromReply(const QString &Reply);
};

// What "TAVPRBN SET" tells the server of a new note (problem ^ ^ facility ^ ^ note), by the
// names the user knows: the note and its facility.
zv::SentFields ProblemNoteSentFields(const QString &Facility, const QString &Note);

} // namespace modShared
