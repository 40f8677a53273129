#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// A pick-list exchange file: tab-separated text, one line per row, the first line the column
// titles. Cells are written plain (no quoting), so a tab, CR or LF inside a cell becomes a blank.
namespace modShared::PickListExportFile {

// False, with the reason in *Error, when the file cannot be written.
bool Write(const QString &FileName, const QList<QStringList> &Lines, QString *Error);
// Every line split at tabs (CR LF and LF line ends alike; a final line end adds no line).
// False, with the reason in *Error, when the file cannot be read.
bool Read(const QString &FileName, QList<QStringList> &Lines, QString *Error);

// What every kind of exchange file shares.
// The name a new pick list takes from a file: the name after the folder, cut before the first
// Extension (exact case), in proper case.
QString ProposedName(const QString &FileName, const QString &Extension);
// The whole file as text: UTF-8, or Windows-1252 when it is no valid UTF-8. False, with the
// reason in *Error, when the file cannot be read.
bool ReadText(const QString &FileName, QString &Text, QString *Error);
// Text as UTF-8; the file is replaced only once all of it is written. False, with the reason
// in *Error, when it cannot be written.
bool WriteText(const QString &FileName, const QString &Text, QString *Error);

} // namespace modShared::PickListExportFile
