#pragma once

#include <QList>
#include <QString>

class QFontMetrics;
class QPainter;
class QRect;

namespace zv {

// Text with tab characters laid on pixel tab stops, measured from the left of the text:
// a positive stop starts the next part there, a negative one ends it there (right-aligned).
// Past the last stop, parts start at the next multiple of eight average character widths.
// The text is drawn as plain text: no mnemonic "&", no markup.
int TabbedTextWidth(const QFontMetrics &metrics, const QString &text, const QList<int> &stops, int averageWidth);
void DrawTabbedText(QPainter &painter, const QRect &rect, const QString &text, const QList<int> &stops,
                    int averageWidth);

} // namespace zv
