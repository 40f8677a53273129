/*
 * Writes and reads pick-list rows as tab-separated text, and derives a list name from a file name.
 * Write flattens the cells, joins them and hands the text to WriteText; Read takes its text from
 * ReadText and splits it again. Failures come back as false with the reason in Error, which may be
 * null.
 */
#include "Objects/shared/forms/picklists/PickListExportFile.h"

#include "Objects/shared/forms/FormText.h"
#include "platform/grid/TabText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace modShared::PickListExportFile {
namespace {

QString plainCell(QString cell)
{
    // A tab or line end left in a cell would be read back as an extra column or row, because
    // nothing is quoted.
    for (QChar &c : cell) {
        if (c == QLatin1Char('\t') || c == QLatin1Char('\r') || c == QLatin1Char('\n'))
            c = QLatin1Char(' ');
    }
    return cell;
}

} // namespace

bool Write(const QString &FileName, const QList<QStringList> &Lines, QString *Error)
{
    QString text;
    for (const QStringList &line : Lines) {
        QStringList cells;
        cells.reserve(line.size());
        for (const QString &cell : line)
            cells << plainCell(cell);
        text += cells.join(QLatin1Char('\t')) + QLatin1Char('\n');
    }
    return WriteText(FileName, text, Error);
}

bool Read(const QString &FileName, QList<QStringList> &Lines, QString *Error)
{
    QString text;
    if (!ReadText(FileName, text, Error))
        return false;
    Lines.clear();
    QStringList rows = text.split(QLatin1Char('\n'));
    // Text ending in LF splits into one empty row too many: "a\n" gives "a" and "". An empty file
    // gives a single empty row, so dropping it leaves no lines at all.
    if (!rows.isEmpty() && rows.last().isEmpty())
        rows.removeLast();
    for (QString row : rows) {
        if (row.endsWith(QLatin1Char('\r')))
            row.chop(1);
        Lines << row.split(QLatin1Char('\t'));
    }
    return true;
}

QString ProposedName(const QString &FileName, const QString &Extension)
{
    // A separator that is not found counts as -1, so a bare file name is kept from position 0. For
    // "C:/lists/knee.txt" and ".txt" the cut leaves "knee".
    const qsizetype folder = std::max(FileName.lastIndexOf(QLatin1Char('\\')), FileName.lastIndexOf(QLatin1Char('/')));
    QString name = FileName.mid(folder + 1);
    const qsizetype extension = name.indexOf(Extension);
    if (extension >= 0)
        name.truncate(extension);
    return ProperCase(name);
}

bool ReadText(const QString &FileName, QString &Text, QString *Error)
{
    QFile file(FileName);
    if (!file.open(QIODevice::ReadOnly)) {
        if (Error)
            *Error = file.errorString();
        return false;
    }
    const QByteArray bytes = file.readAll();
    // readAll has no failure result of its own and may return part of the file, so the error state
    // is asked afterwards.
    if (file.error() != QFileDevice::NoError) {
        if (Error)
            *Error = file.errorString();
        return false;
    }
    Text = zv::grid::decodeTextFile(bytes);
    return true;
}

bool WriteText(const QString &FileName, const QString &Text, QString *Error)
{
    QSaveFile file(FileName);
    // The order matters: commit is reached only after a successful open and write, and without it
    // QSaveFile leaves the existing file as it was.
    if (!file.open(QIODevice::WriteOnly) || file.write(Text.toUtf8()) < 0 || !file.commit()) {
        if (Error)
            *Error = file.errorString();
        return false;
    }
    return true;
}

} // namespace modShared::PickListExportFile
