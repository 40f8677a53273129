#pragma once

#include <QString>
#include <QStringList>

namespace zv {

struct TFMHelpObj;

// An IENS always ends in a comma: "12" becomes "12,", an empty text stays empty and a text
// that already holds a comma is kept as it is.
QString NormalizeIENS(const QString &iens);

// Raises ENullParam for an empty text.
bool RequireParam(const QString &value);

// Reads one help entry at lines[index] (a header file^field^kind^count and its text lines)
// and leaves index on the line after it.
void ReadHelpEntry(const QStringList &lines, int &index, TFMHelpObj &entry);

} // namespace zv
