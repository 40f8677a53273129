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

} // namespace modShared::PickListExportFile
