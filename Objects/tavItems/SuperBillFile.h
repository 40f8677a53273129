#pragma once

#include <QList>
#include <QString>
#include <QStringList>

// The super-bill exchange file (.zgs): the items grid as tab-separated text, the first line
// its titles, every line 11 cells (cell 10 an item's association records, CR LF included).
// Cells holding a tab, a line break or a leading quote are written in double quotes, so each
// line reads back as one row; the text is UTF-8.
namespace KepTavItems::SuperBillFile {

// Every line padded to 11 cells. False, with the reason in *Error, when it cannot be written.
bool Write(const QString &FileName, const QList<QStringList> &Lines, QString *Error);
// False, with the reason in *Error, when the file cannot be read or is no super-bill file:
// no title line, or a line with fewer than three cells.
bool Read(const QString &FileName, QList<QStringList> &Lines, QString *Error);
// The name a new super-bill takes from a file: the name after the folder, cut before the
// first ".zgs" (exact case), in proper case.
QString ProposedName(const QString &FileName);

} // namespace KepTavItems::SuperBillFile
