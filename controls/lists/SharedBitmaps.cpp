/*
 * Draws small check box, radio button and button pictures in code and hands them out by index.
 * GetSharedBitmap keeps what it draws in a cache object under the application, which a
 * control-singleton reset deletes and the next request makes again. The overload with a palette
 * draws the drop arrows and the dots afresh in the palette's text colour and takes the rest from
 * the cache. SetSharedIcon uses that overload through a keeper attached to the button, which
 * renews the icon when the palette or style changes.
 */
#include "controls/lists/SharedBitmaps.h"

#include "controls/lists/ControlSingletons.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QEvent>
#include <QIcon>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>

#include <array>

namespace zv {

namespace {

// Read by index in SharedBitmapName, so the order must follow TImageIndexes; a name too few would
// leave a null pointer at the end.
const char *const kNames[SharedBitmapCount] = {
    "ORCB_UNCHECKED", "ORCB_CHECKED", "ORCB_GRAYED", "ORCB_QUESTIONMARK", "ORCB_BLUEQUESTIONMARK",
    "ORCB_DISABLED_UNCHECKED", "ORCB_DISABLED_CHECKED", "ORCB_DISABLED_GRAYED",
    "ORCB_DISABLED_QUESTIONMARK", "ORLB_FLAT_UNCHECKED", "ORLB_FLAT_CHECKED", "ORLB_FLAT_GRAYED",
    "ORCB_RADIO_UNCHECKED", "ORCB_RADIO_CHECKED", "ORCB_RADIO_DISABLED_UNCHECKED",
    "ORCB_RADIO_DISABLED_CHECKED", "BMP_CBODOWN", "BMP_CBODOWN_DISABLED", "BMP_CALENDAR",
    "BMP_ELLIPSIS",
};

const QColor kShadow(128, 128, 128);
const QColor kDarkShadow(64, 64, 64);
const QColor kFace(212, 208, 200);
const QColor kLight(255, 255, 255);

// A new QPixmap holds undefined pixels, so it is cleared to transparent before anything is
// painted.
QPixmap blank(int w, int h)
{
    QPixmap pixmap(w, h);
    pixmap.fill(Qt::transparent);
    return pixmap;
}

// A 13 x 13 box: sunken 3-D edges, or one dark line when flat; white inside, face when disabled.
void drawBox(QPainter &p, bool flat, bool disabled)
{
    const QColor inside = disabled ? kFace : kLight;
    if (flat) {
        p.fillRect(0, 0, 13, 13, kShadow);
        p.fillRect(1, 1, 11, 11, inside);
        return;
    }
    // Each fill leaves one line of the fill before it in view: light at the outer right and
    // bottom, shadow at the outer top and left, face at the inner right and bottom, dark shadow at
    // the inner top and left.
    p.fillRect(0, 0, 13, 13, kLight);
    p.fillRect(0, 0, 12, 12, kShadow);
    p.fillRect(1, 1, 11, 11, kFace);
    p.fillRect(1, 1, 10, 10, kDarkShadow);
    p.fillRect(2, 2, 9, 9, inside);
}

void drawCheck(QPainter &p, const QColor &color)
{
    // The classic 7-pixel tick, three pixels thick.
    static const int ys[7] = {5, 6, 7, 6, 5, 4, 3};
    for (int i = 0; i < 7; ++i)
        p.fillRect(3 + i, ys[i], 1, 3, color);
}

void drawQuestionMark(QPainter &p, const QColor &color)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(10);
    font.setBold(true);
    p.setFont(font);
    p.setPen(color);
    p.drawText(QRect(2, 1, 9, 11), Qt::AlignCenter, QStringLiteral("?"));
}

QPixmap checkImage(int kind, bool flat, bool disabled)
{
    // kind: 0 unchecked, 1 checked, 2 grayed, 3 question mark, 4 blue question mark
    QPixmap pixmap = blank(13, 13);
    QPainter p(&pixmap);
    // The grayed state has the face colour inside even when enabled, and its tick is grey in both
    // cases.
    drawBox(p, flat, disabled || kind == 2);
    const QColor mark = disabled ? kShadow : Qt::black;
    switch (kind) {
    case 1:
        drawCheck(p, mark);
        break;
    case 2:
        drawCheck(p, kShadow);
        break;
    case 3:
        drawQuestionMark(p, mark);
        break;
    case 4:
        drawQuestionMark(p, disabled ? kShadow : QColor(0, 0, 255));
        break;
    default:
        break;
    }
    return pixmap;
}

QPixmap radioImage(bool checked, bool disabled)
{
    QPixmap pixmap = blank(13, 13);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kShadow, 1));
    p.setBrush(disabled ? kFace : kLight);
    // The half-pixel offset puts the one-pixel outline on whole pixels: the ellipse runs from 0.5
    // to 12.5, so the line covers 0 to 13, the full picture.
    p.drawEllipse(QRectF(0.5, 0.5, 12, 12));
    if (checked) {
        p.setPen(Qt::NoPen);
        p.setBrush(disabled ? kShadow : QColor(Qt::black));
        p.drawEllipse(QRectF(4, 4, 5, 5));
    }
    return pixmap;
}

QPixmap comboButton(const QColor &color)
{
    QPixmap pixmap = blank(7, 7);
    QPainter p(&pixmap);
    // Rows 7, 5, 3 and 1 pixels wide at heights 2 to 5 make an arrow that points down.
    for (int row = 0; row < 4; ++row)
        p.fillRect(row, 2 + row, 7 - 2 * row, 1, color);
    return pixmap;
}

QPixmap calendar()
{
    QPixmap pixmap = blank(16, 16);
    QPainter p(&pixmap);
    p.fillRect(1, 2, 14, 13, kLight);
    p.fillRect(1, 2, 14, 3, QColor(128, 0, 0));
    p.setPen(kShadow);
    p.drawRect(1, 2, 13, 12);
    for (int x = 4; x < 14; x += 3)
        p.drawLine(x, 6, x, 13);
    for (int y = 8; y < 14; y += 3)
        p.drawLine(2, y, 13, y);
    p.fillRect(4, 0, 1, 3, kDarkShadow);
    p.fillRect(11, 0, 1, 3, kDarkShadow);
    return pixmap;
}

QPixmap ellipsis(const QColor &color)
{
    QPixmap pixmap = blank(10, 8);
    QPainter p(&pixmap);
    for (int x = 0; x < 10; x += 4)
        p.fillRect(x, 5, 2, 2, color);
    return pixmap;
}

QPixmap draw(TImageIndexes index)
{
    switch (index) {
    case iiUnchecked: return checkImage(0, false, false);
    case iiChecked: return checkImage(1, false, false);
    case iiGrayed: return checkImage(2, false, false);
    case iiQMark: return checkImage(3, false, false);
    case iiBlueQMark: return checkImage(4, false, false);
    case iiDisUnchecked: return checkImage(0, false, true);
    case iiDisChecked: return checkImage(1, false, true);
    case iiDisGrayed: return checkImage(2, false, true);
    case iiDisQMark: return checkImage(3, false, true);
    case iiFlatUnChecked: return checkImage(0, true, false);
    case iiFlatChecked: return checkImage(1, true, false);
    case iiFlatGrayed: return checkImage(2, true, false);
    case iiRadioUnchecked: return radioImage(false, false);
    case iiRadioChecked: return radioImage(true, false);
    case iiRadioDisUnchecked: return radioImage(false, true);
    case iiRadioDisChecked: return radioImage(true, true);
    case iiComboBtn: return comboButton(Qt::black);
    case iiComboBtnGrayed: return comboButton(kShadow);
    case iiCalendar: return calendar();
    case iiEllipsis: return ellipsis(Qt::black);
    }
    return {};
}

// Keeps a button's icon in its palette; see SetSharedIcon.
class SharedIconKeeper : public QObject
{
public:
    // The button is the parent, so the keeper is deleted with it and needs no other owner.
    explicit SharedIconKeeper(QAbstractButton &button) : QObject(&button), m_button(button)
    {
        button.installEventFilter(this);
    }

    void setIndex(TImageIndexes index)
    {
        m_index = index;
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_button
            && (event->type() == QEvent::PaletteChange || event->type() == QEvent::StyleChange))
            apply();
        return false;
    }

private:
    void apply() { m_button.setIcon(QIcon(GetSharedBitmap(m_index, m_button.palette()))); }

    QAbstractButton &m_button;
    TImageIndexes m_index = iiComboBtn;
};

// Holds the pictures drawn so far; lives under the application and goes with a reset.
class SharedBitmapCache : public QObject
{
public:
    using QObject::QObject;
    std::array<QPixmap, SharedBitmapCount> pixmaps;
};

// QPointer turns null when the cache is deleted, by a reset or with the application, and
// GetSharedBitmap then makes a new one.
QPointer<SharedBitmapCache> g_cache;

// Registered during static initialisation. g_cache is read when the reset runs, and deleting a
// null pointer does nothing, so a reset may come before the first picture.
const bool g_bitmapsRegistered = [] {
    RegisterControlSingleton([] { delete g_cache.data(); });
    return true;
}();

} // namespace

QPixmap GetSharedBitmap(TImageIndexes index)
{
    if (index < 0 || index >= SharedBitmapCount)
        return {};
    if (!g_cache)
        g_cache = new SharedBitmapCache(QCoreApplication::instance());
    // A reference to the slot, so the drawn picture stays in the cache; a null pixmap marks one
    // not drawn yet.
    QPixmap &pixmap = g_cache->pixmaps[index];
    if (pixmap.isNull())
        pixmap = draw(index);
    return pixmap;
}

QPixmap GetSharedBitmap(TImageIndexes index, const QPalette &palette)
{
    // The first three depend on the palette and are left out of the cache, which is keyed by index
    // alone.
    switch (index) {
    case iiComboBtn: return comboButton(palette.color(QPalette::Active, QPalette::ButtonText));
    case iiComboBtnGrayed: return comboButton(palette.color(QPalette::Disabled, QPalette::ButtonText));
    case iiEllipsis: return ellipsis(palette.color(QPalette::Active, QPalette::ButtonText));
    default: return GetSharedBitmap(index);
    }
}

void SetSharedIcon(QAbstractButton &button, TImageIndexes index)
{
    // A button has one keeper; a second call changes its index instead of adding another event
    // filter. The class has no Q_OBJECT, which qobject_cast needs, hence dynamic_cast.
    for (QObject *child : button.children()) {
        if (auto *keeper = dynamic_cast<SharedIconKeeper *>(child)) {
            keeper->setIndex(index);
            return;
        }
    }
    (new SharedIconKeeper(button))->setIndex(index);
}

QString SharedBitmapName(TImageIndexes index)
{
    if (index < 0 || index >= SharedBitmapCount)
        return {};
    return QString::fromLatin1(kNames[index]);
}

} // namespace zv
