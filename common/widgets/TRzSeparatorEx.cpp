/*
 * Draws a two-tone line through the middle of the widget and lays up to three caption parts over
 * it. CaptionLayout decides which parts appear and where, from the current size and font.
 * paintEvent draws the line first, then fills a box behind each part so that the line breaks
 * around the text. The setters store a value and ask for a repaint; no layout is kept between
 * paints.
 */
#include "common/widgets/TRzSeparatorEx.h"

#include "common/mstrings/MFunctions.h"

#include <QFontMetrics>
#include <QPainter>

namespace zv {

TRzSeparatorEx::TRzSeparatorEx(QWidget *parent)
    : QWidget(parent)
{
    setAttribute(Qt::WA_TranslucentBackground);
}

void TRzSeparatorEx::SetCaption(const QString &caption)
{
    if (caption == m_caption)
        return;
    m_caption = caption;
    update();
}

void TRzSeparatorEx::SetOrientation(Qt::Orientation orientation)
{
    if (orientation == m_orientation)
        return;
    m_orientation = orientation;
    // The size hint swaps its sides with the orientation, so a parent layout has to ask for it
    // again.
    updateGeometry();
    update();
}

QSize TRzSeparatorEx::sizeHint() const
{
    const int breadth = fontMetrics().height() + 2;
    return m_orientation == Qt::Horizontal ? QSize(100, breadth) : QSize(breadth, 100);
}

QList<TRzSeparatorEx::CaptionPart> TRzSeparatorEx::CaptionLayout() const
{
    const bool vertical = m_orientation == Qt::Vertical;
    const QFontMetrics fm(font());
    const int length = vertical ? height() : width();
    const int breadth = vertical ? width() : height();
    const int lineHeight = fm.boundingRect(QStringLiteral("Xy")).height();
    const int cross = (breadth - lineHeight) / 2;
    QList<CaptionPart> parts;
    // Empty parts are skipped while the others keep their number and place: the caption "\Middle"
    // gives one entry, with part 2.
    for (int i = 1; i <= 3; ++i) {
        const QString text = Piece(m_caption, QLatin1Char('\\'), i);
        if (text.isEmpty())
            continue;
        const int textWidth = fm.horizontalAdvance(text);
        // In a length of 200, a text 40 wide starts at 5 as part 1, at 80 as part 2 and at 155 as
        // part 3.
        const int along = i == 1 ? 5 : (i == 2 ? (length - textWidth) / 2 : length - textWidth - 5);
        // Vertical text runs upwards, so its distance along the line counts from the bottom edge.
        parts << CaptionPart{i, text, vertical ? QPoint(cross, length - along) : QPoint(along, cross)};
    }
    return parts;
}

void TRzSeparatorEx::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const QColor dark = palette().color(QPalette::Dark);
    const QColor light = palette().color(QPalette::Light);
    if (m_orientation == Qt::Horizontal) {
        const int y = height() / 2;
        p.setPen(dark);
        p.drawLine(0, y - 1, width(), y - 1);
        p.setPen(light);
        p.drawLine(0, y, width(), y);
    } else {
        const int x = width() / 2;
        p.setPen(dark);
        p.drawLine(x - 1, 0, x - 1, height());
        p.setPen(light);
        p.drawLine(x, 0, x, height());
    }
    const QFontMetrics fm(font());
    p.setPen(palette().color(QPalette::WindowText));
    for (const CaptionPart &part : CaptionLayout()) {
        const int textWidth = fm.horizontalAdvance(part.text);
        const int lineHeight = fm.boundingRect(QStringLiteral("Xy")).height();
        p.save();
        // The caption's background hides the line under the text.
        if (m_orientation == Qt::Horizontal) {
            const QRect box(part.origin, QSize(textWidth, lineHeight));
            p.fillRect(box.adjusted(-2, 0, 2, 0), palette().color(QPalette::Window));
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part.text);
        } else {
            // After this turn x grows upwards and y to the right, so the box starts at the part's
            // origin.
            p.translate(part.origin);
            p.rotate(-90);
            const QRect box(QPoint(0, 0), QSize(textWidth, lineHeight));
            p.fillRect(box.adjusted(-2, 0, 2, 0), palette().color(QPalette::Window));
            p.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, part.text);
        }
        p.restore();
    }
}

} // namespace zv
