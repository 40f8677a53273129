/*
 * Draws a caption with an access key in two passes: first its letters as one run, then a line
 * under each key, placed by a text layout of the same letters. Captions it does not handle go to
 * MarkStyle with their text and flags unchanged. The installer wraps a new style of the
 * application's present kind, found by walking down the chain of proxies, and knows its own style
 * by the object name.
 */
#include "platform/ui/CaptionStyle.h"

#include "platform/ui/MarkStyle.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QList>
#include <QPainter>
#include <QStyleFactory>
#include <QTextLayout>

#include <cmath>

namespace zv::ui {

namespace {

const QString captionStyleName = QStringLiteral("zvCaptionStyle");

class CaptionStyle : public MarkStyle
{
public:
    using MarkStyle::MarkStyle;

    void drawItemText(QPainter *painter, const QRect &rect, int flags, const QPalette &pal, bool enabled,
                      const QString &text, QPalette::ColorRole textRole) const override
    {
        // A wrapped or multi-line caption, a hidden key, right to left and the dithered look stay
        // Qt's own.
        const bool shown = (flags & Qt::TextShowMnemonic) && !(flags & (Qt::TextHideMnemonic | Qt::TextWordWrap));
        if (!shown || !text.contains(u'&') || painter->layoutDirection() == Qt::RightToLeft
            || proxy()->styleHint(SH_DitherDisabledText)) {
            MarkStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
            return;
        }
        // The letters as Qt measures the caption ("&&" is one "&"), and the keys among them.
        QString letters;
        // Positions in letters, not in text: "Save && &Exit" becomes "Save & Exit" with the key at
        // 7.
        QList<int> keys;
        for (qsizetype i = 0; i < text.size(); ++i) {
            QChar letter = text.at(i);
            if (letter == u'&') {
                // The character after an "&" is taken here, so the second of "&&" never starts a
                // marker of its own; a lone "&" at the end is dropped.
                if (++i == text.size())
                    break;
                letter = text.at(i);
                if (letter != u'&')
                    keys << int(letters.size());
            }
            letters += letter;
        }
        if (letters.contains(u'\n') || letters.contains(u'\t')) {
            MarkStyle::drawItemText(painter, rect, flags, pal, enabled, text, textRole);
            return;
        }
        // With the mnemonic flag off, an "&" that came from "&&" is drawn as it stands instead of
        // being read as a marker again.
        MarkStyle::drawItemText(painter, rect, flags & ~Qt::TextShowMnemonic, pal, enabled, letters, textRole);
        if (keys.isEmpty())
            return;

        // The letters' line where drawText put it, and each key's underline where and as thick as
        // Qt draws one.
        QTextLayout layout(letters, painter->font(), painter->device());
        layout.beginLayout();
        QTextLine line = layout.createLine();
        line.setLineWidth(0x01000000); // no wrap
        layout.endLayout();
        qreal left = rect.x();
        if (flags & Qt::AlignRight)
            left += rect.width() - line.horizontalAdvance();
        else if (flags & Qt::AlignHCenter)
            left += (rect.width() - line.horizontalAdvance()) / 2;
        qreal top = rect.y();
        if (flags & Qt::AlignBottom)
            top += rect.height() - line.height();
        else if (flags & Qt::AlignVCenter)
            top += (rect.height() - line.height()) / 2;
        const QFontMetricsF metrics(painter->font(), painter->device());
        const qreal y = top + line.ascent() + std::ceil(metrics.underlinePos()) + 0.5;
        painter->save();
        // The same colour as the letters: the role's brush when a role is given, else the
        // painter's own pen.
        QPen pen(textRole != QPalette::NoRole ? pal.brush(textRole) : painter->pen().brush(), metrics.lineWidth());
        // The default square cap would carry the line half the pen's width past each end of the
        // key.
        pen.setCapStyle(Qt::FlatCap);
        painter->setPen(pen);
        for (const int key : keys) {
            const qreal from = left + line.cursorToX(key);
            const qreal to = left + line.cursorToX(key + 1);
            painter->drawLine(QLineF(std::floor(from), y, std::floor(to), y));
        }
        painter->restore();
    }
};

} // namespace

QString applicationStyleKind()
{
    // Each proxy gives way to its base, so a CaptionStyle over Fusion still answers "fusion".
    const QStyle *style = QApplication::style();
    while (const auto *adjusted = qobject_cast<const QProxyStyle *>(style))
        style = adjusted->baseStyle();
    return style ? style->name() : QString();
}

void installCaptionStyle()
{
    QStyle *current = QApplication::style();
    if (!current || current->objectName() == captionStyleName)
        return;
    // Built on a new base rather than on the current style, because a proxy owns its base and
    // setStyle deletes the application's previous style.
    auto *style = new CaptionStyle(QStyleFactory::create(applicationStyleKind()));
    style->setObjectName(captionStyleName);
    QApplication::setStyle(style);
}

} // namespace zv::ui
