/*
 * Converts the rows of a super-bill to tab-separated text and back, leaving the disk access to
 * PickListExportFile. Write pads short rows, while Read accepts rows shorter than Write produces
 * and checks them all before handing any over.
 */
#include "Objects/tavItems/SuperBillFile.h"

#include "Objects/shared/forms/picklists/PickListExportFile.h"
#include "platform/grid/TabText.h"

#include <algorithm>

namespace KepTavItems::SuperBillFile {
namespace {

constexpr int Cells = 11;
constexpr int ReadCells = 3;

} // namespace

bool Write(const QString &FileName, const QList<QStringList> &Lines, QString *Error)
{
    QList<QStringList> rows = Lines;
    for (QStringList &row : rows) {
        // Only short rows grow: one of 3 cells gains 8 empty ones, one of 12 keeps all 12.
        while (row.size() < Cells)
            row << QString();
    }
    return modShared::PickListExportFile::WriteText(FileName, zv::grid::toTabText(rows), Error);
}

bool Read(const QString &FileName, QList<QStringList> &Lines, QString *Error)
{
    QString text;
    if (!modShared::PickListExportFile::ReadText(FileName, text, Error))
        return false;
    QList<QStringList> rows = zv::grid::fromTabText(text);
    // The emptiness test is needed because all_of is true for an empty list.
    const bool wellFormed = !rows.isEmpty()
        && std::all_of(rows.cbegin(), rows.cend(), [](const QStringList &row) { return row.size() >= ReadCells; });
    if (!wellFormed) {
        if (Error)
            *Error = QStringLiteral("The file is no super-bill file: every line must hold at least the frequency, "
                                    "narrative and CPT code.");
        return false;
    }
    // Assigned only after every check, so a failed read leaves the caller's rows untouched.
    Lines = rows;
    return true;
}

QString ProposedName(const QString &FileName)
{
    return modShared::PickListExportFile::ProposedName(FileName, QStringLiteral(".zgs"));
}

} // namespace KepTavItems::SuperBillFile
