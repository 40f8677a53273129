/*
 * Writes the grid as tab-delimited lines and rebuilds it from them, in memory or through a file.
 * The first line read back becomes the column headers, the rest become rows. The file methods wrap
 * the text methods and keep the reason of a failure in m_error, which a success empties.
 */
#include "platform/grid/Grid.h"

#include "platform/grid/GridModel.h"
#include "platform/grid/TabText.h"

#include <QFile>
#include <QSaveFile>

#include <algorithm>

namespace zv::grid {

// The grid as tab-delimited text with its title row, in memory and in a file.

QString Grid::saveToText() const
{
    QList<QStringList> lines;
    lines.reserve(rows());
    for (int r = 0; r < rows(); ++r) {
        QStringList cells;
        cells.reserve(cols());
        for (int c = 0; c < cols(); ++c)
            cells.append(textMatrix(r, c));
        lines.append(cells);
    }
    // Without a fixed row the headers are put in front here; otherwise loadFromText would take the
    // first data row for the titles.
    if (m_model->fixedRows == 0) {
        QStringList title;
        for (int c = 0; c < cols(); ++c)
            title.append(m_model->cols[size_t(c)].header);
        lines.prepend(title);
    }
    return toTabText(lines);
}

void Grid::loadFromText(QStringView text)
{
    const QList<QStringList> lines = fromTabText(text);
    // The earlier state is restored at the end, so a caller that had redraw off keeps it off.
    const bool redrawWas = m_redraw;
    setRedraw(false);
    clear();
    qsizetype width = 0;
    // Lines may differ in length: with 2, 5 and 3 cells the grid gets 5 columns. They must exist
    // before the headers are written into them.
    for (const QStringList &line : lines)
        width = std::max(width, line.size());
    setCols(int(width));
    if (!lines.isEmpty()) {
        for (int c = 0; c < lines.front().size(); ++c)
            m_model->cols[size_t(c)].header = lines.front()[c];
    }
    for (qsizetype i = 1; i < lines.size(); ++i)
        addRow(lines[i]);
    m_pendingRow = -1;
    m_pendingSelection.clear();
    setRedraw(redrawWas);
}

bool Grid::saveGrid(const QString &fileName)
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly)) {
        m_error = file.errorString();
        return false;
    }
    file.write(saveToText().toUtf8());
    // QSaveFile replaces the target only here, and commit also fails after a failed write, so the
    // result of write needs no test of its own.
    if (!file.commit()) {
        m_error = file.errorString();
        return false;
    }
    m_error.clear();
    return true;
}

bool Grid::loadGrid(const QString &fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly)) {
        m_error = file.errorString();
        return false;
    }
    loadFromText(decodeTextFile(file.readAll()));
    m_error.clear();
    return true;
}

QString Grid::errorString() const
{
    return m_error;
}

} // namespace zv::grid
