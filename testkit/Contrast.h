#pragma once

#include "platform/grid/Grid.h"
#include "platform/ui/PaletteColours.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QHash>
#include <QImage>
#include <QItemSelectionModel>
#include <QPalette>
#include <QPointer>
#include <QStyle>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace zv::testkit {

// Contrast as painted: what a widget shows on screen, measured in its pixels by WCAG 2.1's
// relative luminance, under a light palette and dark ones.

struct NamedPalette
{
    const char *name;
    QPalette palette;
};

// Fusion's dark palette as programs commonly make it: grey window, white text, a mid-blue
// highlight with black text on it.
inline QPalette fusionDarkPalette()
{
    QPalette p;
    const QColor window(53, 53, 53);
    p.setColor(QPalette::Window, window);
    p.setColor(QPalette::WindowText, Qt::white);
    p.setColor(QPalette::Base, QColor(42, 42, 42));
    p.setColor(QPalette::AlternateBase, QColor(66, 66, 66));
    p.setColor(QPalette::ToolTipBase, window);
    p.setColor(QPalette::ToolTipText, Qt::white);
    p.setColor(QPalette::PlaceholderText, QColor(127, 127, 127));
    p.setColor(QPalette::Text, Qt::white);
    p.setColor(QPalette::Button, window);
    p.setColor(QPalette::ButtonText, Qt::white);
    p.setColor(QPalette::BrightText, Qt::red);
    p.setColor(QPalette::Light, QColor(80, 80, 80));
    p.setColor(QPalette::Midlight, QColor(66, 66, 66));
    p.setColor(QPalette::Mid, QColor(44, 44, 44));
    p.setColor(QPalette::Dark, QColor(35, 35, 35));
    p.setColor(QPalette::Shadow, QColor(20, 20, 20));
    p.setColor(QPalette::Link, QColor(42, 130, 218));
    p.setColor(QPalette::Highlight, QColor(42, 130, 218));
    p.setColor(QPalette::HighlightedText, Qt::black);
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, QColor(127, 127, 127));
    return p;
}

// The application style's own light palette, the desktop's dark one the programs take, and
// Fusion's common dark one.
inline std::vector<NamedPalette> testPalettes()
{
    return {{"light", QApplication::style()->standardPalette()},
            {"desktop dark", zv::ui::darkPalette()},
            {"Fusion dark", fusionDarkPalette()}};
}

// Gives a window, and the widgets made while it lasts, a palette for a scope, and the ones they
// had back at the end. (Outside its event loop, as in a test, the application tells no widget
// made before of a palette of its own, so the window is given it directly.)
class PaletteGuard
{
public:
    // The application's only: for widgets made after it, as a program's are.
    explicit PaletteGuard(const QPalette &palette) : m_savedApplication(QApplication::palette())
    {
        QApplication::setPalette(palette);
    }
    PaletteGuard(QWidget &widget, const QPalette &palette)
        : m_window(widget.window()), m_savedWindow(m_window->palette()), m_savedApplication(QApplication::palette())
    {
        m_savedWindow.setResolveMask(m_window->testAttribute(Qt::WA_SetPalette) ? m_savedWindow.resolveMask() : 0);
        QApplication::setPalette(palette);
        m_window->setPalette(palette);
    }
    ~PaletteGuard()
    {
        if (m_window)
            m_window->setPalette(m_savedWindow);
        QApplication::setPalette(m_savedApplication);
    }
    PaletteGuard(const PaletteGuard &) = delete;
    PaletteGuard &operator=(const PaletteGuard &) = delete;

private:
    QPointer<QWidget> m_window;
    QPalette m_savedWindow;
    QPalette m_savedApplication;
};

// An area of a painting: the colour most of its pixels have, and its ink, the pixel farthest
// from that in contrast (a text's letters at their full colour).
struct Painted
{
    QColor background;
    QColor ink;
    double contrast = 1; // of the ink on the background; 1 where all is background
};

inline Painted paintedIn(const QImage &image, const QRect &area)
{
    const QRect r = area & image.rect();
    QHash<QRgb, int> counts;
    for (int y = r.top(); y <= r.bottom(); ++y) {
        for (int x = r.left(); x <= r.right(); ++x)
            ++counts[image.pixel(x, y) | 0xff000000u];
    }
    Painted painted;
    int most = 0;
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            painted.background = QColor(it.key());
        }
    }
    for (auto it = counts.cbegin(); it != counts.cend(); ++it) {
        const double c = zv::ui::contrastRatio(QColor(it.key()), painted.background);
        if (c > painted.contrast) {
            painted.contrast = c;
            painted.ink = QColor(it.key());
        }
    }
    return painted;
}

// Whether a text's ink is of the open visit's blue (lightened or darkened as it may be), not the
// grey or white of a plain text.
inline bool blueInk(const QColor &ink)
{
    return ink.blue() > std::max(ink.red(), ink.green()) + 40;
}

// Shows the grid's window and gives the grid the focus, as a user's click would.
inline bool focusGrid(grid::Grid &grid)
{
    QWidget &window = *grid.window();
    window.show();
    window.activateWindow();
    QApplication::setActiveWindow(&window);
    grid.setFocus(Qt::OtherFocusReason);
    return waitFor([&] { return grid.hasFocus(); });
}

// The painted text of a data row, cell by cell (check cells and empty ones aside): the lowest
// contrast of them, and the colour of that cell's ink. Contrast 0 when no cell shows text. A
// text of a letter or two ("Y", "1") may have no pixel its letters cover whole, and so none at
// its full colour: such cells count only in a row that has no longer texts.
struct RowText
{
    double contrast = 0;
    QColor ink;
};

inline RowText rowText(const QImage &viewport, grid::Grid &grid, int row)
{
    RowText text;
    bool longTexts = false;
    for (int col = 0; col < grid.cols(); ++col)
        longTexts = longTexts || (!grid.isColumnHidden(col) && grid.displayText(row, col).trimmed().size() >= 3);
    for (int col = 0; col < grid.cols(); ++col) {
        if (grid.isColumnHidden(col) || grid.cellChecked(row, col) != grid::CheckState::None)
            continue;
        if (longTexts && grid.displayText(row, col).trimmed().size() < 3)
            continue;
        const QRect cell = grid.visualRect(grid.model()->index(row - grid.firstDataRow(), col));
        if (cell.width() < 8 || cell.height() < 8)
            continue;
        // Inside the cell's edges, where a focus mark or a grid line would lie.
        const Painted painted = paintedIn(viewport, cell.adjusted(3, 3, -3, -3));
        if (painted.contrast < 1.3)
            continue; // no letters
        if (text.contrast == 0 || painted.contrast < text.contrast)
            text = {painted.contrast, painted.ink};
    }
    return text;
}

// A focus mark painted inside rect (zv::ui::paintFocusMark's frame) against what lies on either
// side of it: the pixel outside it at the top and the bottom, and the fill inside (the colour
// most of the inside has, wherever a text comes close to the mark). The lowest of those.
inline double frameContrast(const QImage &shot, const QRect &cell)
{
    const QColor inside = paintedIn(shot, cell.adjusted(3, 3, -3, -3)).background;
    double lowest = 21;
    for (const int x : {cell.left() + cell.width() / 3, cell.left() + 2 * cell.width() / 3}) {
        for (const auto &[outside, mark] : {std::pair(cell.top(), cell.top() + 1), std::pair(cell.bottom(), cell.bottom() - 1)}) {
            const QColor m(shot.pixel(x, mark));
            lowest = std::min({lowest, zv::ui::contrastRatio(m, QColor(shot.pixel(x, outside))),
                               zv::ui::contrastRatio(m, inside)});
        }
    }
    return lowest;
}

// The current cell's focus mark as the grid paints it; 0 when no cell is current.
inline double focusMarkContrast(grid::Grid &grid)
{
    const QModelIndex current = grid.currentIndex();
    if (!current.isValid())
        return 0;
    return frameContrast(grid.viewport()->grab().toImage(), grid.visualRect(current));
}

// The focus mark along a list's edge (zv::ui::showFocusOnFrame) as its window paints it, at the
// middle of its left and top sides: its two pixels against the window beside the list and the
// list's inside next to them. The lowest of those; 1 where the window shows no mark there.
inline double frameFocusContrast(QWidget &list)
{
    QWidget &window = *list.window();
    const QImage shot = window.grab().toImage();
    const QRect r(list.mapTo(&window, QPoint(0, 0)), list.size());
    const auto at = [&](QPoint p) { return QColor(shot.pixel(p)); };
    double lowest = 21;
    for (const auto &[edge, inward] : {std::pair(QPoint(r.left(), r.center().y()), QPoint(1, 0)),
                                       std::pair(QPoint(r.center().x(), r.top()), QPoint(0, 1))}) {
        const QColor outside = at(edge - inward);
        const QColor inside = at(edge + 2 * inward);
        for (const QPoint mark : {edge, edge + inward}) {
            lowest = std::min({lowest, zv::ui::contrastRatio(at(mark), outside), zv::ui::contrastRatio(at(mark), inside)});
        }
    }
    return lowest;
}

// A check box's or an option button's outline as painted on the row y of an image, found from x
// rightwards (the first pixel unlike the one at x, which lies around it): against what lies around
// it and against its face a few pixels inside. The lower of the two; 1 where nothing is drawn.
inline double indicatorContrast(const QImage &shot, int x, int y)
{
    const QColor around(shot.pixel(x, y));
    int edge = x;
    while (edge < shot.width() - 5 && QColor(shot.pixel(edge, y)) == around)
        ++edge;
    if (edge >= shot.width() - 5)
        return 1;
    const QColor outline(shot.pixel(edge, y));
    const QColor face(shot.pixel(edge + 4, y));
    return std::min(zv::ui::contrastRatio(outline, around), zv::ui::contrastRatio(outline, face));
}

// A mark as painted: the pixels that differ between a painting without it (plain) and with it
// (marked), of the same size. Its colour is the one most of them have; it is measured against
// the colours lying beside it (unchanged pixels next to one of its own), each that makes up a
// tenth of those at least: what it runs between (the window outside, a face or a base inside),
// not a letter it passes (the palette's text colours do not count). The lowest of those; 1 where
// nothing differs or nothing unchanged but letters lies beside it (a tint over a whole face).
inline double markContrast(const QImage &plain, const QImage &marked, const QPalette &palette)
{
    QList<QRgb> letters;
    for (const QPalette::ColorRole role : {QPalette::Text, QPalette::WindowText, QPalette::ButtonText, QPalette::HighlightedText})
        letters << (palette.color(QPalette::Active, role).rgb() | 0xff000000u);
    if (plain.size() != marked.size())
        return 1;
    const auto changed = [&](int x, int y) { return plain.pixel(x, y) != marked.pixel(x, y); };
    QHash<QRgb, int> markColours;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            if (changed(x, y))
                ++markColours[marked.pixel(x, y) | 0xff000000u];
        }
    }
    if (markColours.isEmpty())
        return 1;
    QRgb mark = 0;
    int most = 0;
    for (auto it = markColours.cbegin(); it != markColours.cend(); ++it) {
        if (it.value() > most) {
            most = it.value();
            mark = it.key();
        }
    }
    QHash<QRgb, int> beside;
    int besideCount = 0;
    for (int y = 0; y < marked.height(); ++y) {
        for (int x = 0; x < marked.width(); ++x) {
            if (!changed(x, y) || (marked.pixel(x, y) | 0xff000000u) != mark)
                continue;
            for (const QPoint step : {QPoint(1, 0), QPoint(-1, 0), QPoint(0, 1), QPoint(0, -1)}) {
                const QPoint next = QPoint(x, y) + step;
                if (!marked.rect().contains(next) || changed(next.x(), next.y())
                    || letters.contains(marked.pixel(next) | 0xff000000u))
                    continue;
                ++beside[marked.pixel(next) | 0xff000000u];
                ++besideCount;
            }
        }
    }
    if (besideCount == 0)
        return 1;
    double lowest = 21;
    for (auto it = beside.cbegin(); it != beside.cend(); ++it) {
        if (it.value() * 10 >= besideCount)
            lowest = std::min(lowest, zv::ui::contrastRatio(QColor(mark), QColor(it.key())));
    }
    return lowest;
}

// Paints the grid under each test palette and expects each data row shown to have its text
// at 4.5:1 or more, and the current cell's focus mark at 3:1 or more, on a row not chosen and
// on a chosen one. Row is called with each palette's painting, for the caller's own checks.
template <class EachRow>
void expectGridReadableInEveryPalette(grid::Grid &grid, EachRow eachRow)
{
    ASSERT_GT(grid.rows(), grid.firstDataRow()) << "a grid with rows to paint";
    for (const NamedPalette &p : testPalettes()) {
        SCOPED_TRACE(p.name);
        const PaletteGuard palette(grid, p.palette);
        // No row chosen and no focus: the rows as they are read.
        grid.window()->show();
        grid.clearFocus();
        grid.setRow(-1);
        QCoreApplication::processEvents();
        const QImage shot = grid.viewport()->grab().toImage();
        for (int row = grid.firstDataRow(); row < grid.rows(); ++row) {
            if (!grid.isRowVisible(row))
                continue;
            SCOPED_TRACE("row " + std::to_string(row));
            const RowText text = rowText(shot, grid, row);
            EXPECT_GE(text.contrast, zv::ui::TextContrast) << "ink " << text.ink.name().toStdString();
            eachRow(row, text);
        }
        ASSERT_TRUE(focusGrid(grid));
        const QModelIndex first = grid.model()->index(0, 0);
        int shownCol = 0;
        while (shownCol < grid.cols() && (grid.isColumnHidden(shownCol) || grid.columnWidth(shownCol) < 12))
            ++shownCol;
        grid.selectionModel()->setCurrentIndex(first.siblingAtColumn(shownCol), QItemSelectionModel::NoUpdate);
        EXPECT_GE(focusMarkContrast(grid), zv::ui::MarkContrast) << "the focus on a row not chosen";
        grid.setRow(grid.firstDataRow());
        grid.selectionModel()->setCurrentIndex(grid.currentIndex().siblingAtColumn(shownCol), QItemSelectionModel::NoUpdate);
        EXPECT_GE(focusMarkContrast(grid), zv::ui::MarkContrast) << "the focus on a chosen row";
        grid.setRow(-1);
    }
}

inline void expectGridReadableInEveryPalette(grid::Grid &grid)
{
    expectGridReadableInEveryPalette(grid, [](int, const RowText &) {});
}

} // namespace zv::testkit
