#pragma once

#include <QList>
#include <QString>
#include <QStringView>

namespace KEPtavRepHist {

// One row of the personal health grid, read from one record of its kind.
struct PersonalHealthRow
{
    int type = 0;
    QString rowKey;    // names the record across reloads: "REPR", "BMSR", "IF^<IEN>", ...
    QString recordKey; // for the form and the delete: the IEN, or the DFN of a one-per-patient kind
    QString visit;
    QString lock; // "1": the visit is locked
    QString text;

    // The row of a record of Type; Dfn is the record key of the one-per-patient kinds.
    static PersonalHealthRow fromLine(int Type, QStringView Line, int Dfn);
    // The rows of a list reply (each record ended by CR LF); none for an error reply.
    static QList<PersonalHealthRow> fromReply(int Type, const QString &Reply, int Dfn);
};

// Appends "label=value" (or the value alone) of piece N, the part before its first "|", to
// Text after "; "; an empty value adds nothing. The value is put in proper case, commas parting
// words as blanks do ("SMITH,JOHN" reads "Smith,John"), unless KeepCase.
void AppendField(QStringView Record, QString &Text, int N, const QString &Label, bool KeepCase = false);
// The date of piece N (before its first "|") and ": ", or "" when it reads no date.
QString DatePrefix(QStringView Record, int N);
// The weight text of birth measurements, always ending in a blank.
QString BirthWeightText(QStringView Record);
// The refused item, with its type in brackets when they differ.
QString RefusalText(const QString &TypeName, const QString &ItemName);

} // namespace KEPtavRepHist
