/*
 * Fills the form with one tool button and brings its clicks, whether by mouse, Space or Enter, to
 * ButtonClick inside ShowErrors. The glyph is kept as one strip of equal pictures, and each change
 * to the strip or its count ends in showGlyph, which cuts it into the icon's states.
 */
#include "components/zvActiveForms/TzvButtonX.h"

#include "components/zvActiveForms/FormGuard.h"

#include <QIcon>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QToolButton>
#include <QVBoxLayout>

namespace zvActiveForms {

namespace {

// Enter (or the keypad's) on the button presses it; the button's child.
class EnterPresses : public QObject
{
public:
    explicit EnterPresses(QToolButton *Button)
        : QObject(Button)
        , m_button(Button)
    {
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched != m_button || event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        // The keypad's Enter arrives with KeypadModifier set, so that bit is masked out first;
        // Ctrl+Enter is still left alone. Repeats of a held key are passed over, so one long press
        // clicks once.
        if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier || key->isAutoRepeat())
            return false;
        if (m_button->isEnabled())
            m_button->click();
        // Taken even when the button is disabled, so the key does not go on to a parent, such as a
        // dialog with a default button.
        return true;
    }

private:
    QToolButton *m_button; // the parent
};

} // namespace

TzvButtonX::TzvButtonX(QWidget *parent)
    : TzvBaseFormX(parent)
{
    Button = new QToolButton(this);
    Button->setObjectName(QStringLiteral("Button"));
    Button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    Button->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(Button);
    // A host that gives the control the focus gives it to the button, and Enter presses it as
    // Space does: a tool button takes only Space of itself.
    Button->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(Button);
    Button->installEventFilter(new EnterPresses(Button));
    connect(Button, &QToolButton::clicked, this, [this] { ShowErrors([this] { ButtonClick(); }); });
}

TzvButtonX::~TzvButtonX() = default;

QString TzvButtonX::Caption() const
{
    return Button->text();
}

void TzvButtonX::setCaption(const QString &text)
{
    Button->setText(text);
}

void TzvButtonX::setGlyph(const QImage &image)
{
    m_glyph = image;
    showGlyph();
}

void TzvButtonX::setNumGlyphs(int value)
{
    // Kept within 1 to 4: showGlyph divides by it and has four icon states to fill.
    m_numGlyphs = qBound(1, value, 4);
    showGlyph();
}

void TzvButtonX::setStandardGlyph(QStyle::StandardPixmap picture)
{
    const QIcon icon = style()->standardIcon(picture, nullptr, Button);
    // The size in force now, which showGlyph sets to that of the last glyph's pictures.
    const QSize size = Button->iconSize();
    QImage glyph(size.width() * 2, size.height(), QImage::Format_ARGB32_Premultiplied);
    glyph.fill(Qt::transparent);
    {
        // The inner scope ends the painting before the image is handed to setGlyph.
        QPainter painter(&glyph);
        painter.drawPixmap(QRect(QPoint(0, 0), size), icon.pixmap(size));
        painter.drawPixmap(QRect(QPoint(size.width(), 0), size), icon.pixmap(size, QIcon::Disabled));
    }
    // Must come before setGlyph, which divides the strip by it: at 16 by 16 the strip is 32 wide,
    // and a count of 1 would show both pictures as one.
    m_numGlyphs = 2;
    setGlyph(glyph);
}

void TzvButtonX::showGlyph()
{
    if (m_glyph.isNull())
        return;
    // Whole pixels only: a strip 50 wide with 4 pictures gives 12 each, and the last 2 columns go
    // unused. A strip narrower than its count gives 0 and cannot be cut.
    const int width = m_glyph.width() / m_numGlyphs;
    if (width <= 0)
        return;
    auto part = [&](int n) { return QPixmap::fromImage(m_glyph.copy(n * width, 0, width, m_glyph.height())); };
    QIcon icon(part(0));
    // With a single picture no disabled one is added, and QIcon derives that look from the first.
    if (m_numGlyphs > 1)
        icon.addPixmap(part(1), QIcon::Disabled);
    if (m_numGlyphs > 2)
        icon.addPixmap(part(2), QIcon::Active);
    if (m_numGlyphs > 3)
        icon.addPixmap(part(3), QIcon::Selected);
    Button->setIcon(icon);
    // The icon takes the size of one picture, so the button does not shrink a large glyph to its
    // default size.
    Button->setIconSize(QSize(width, m_glyph.height()));
}

void TzvButtonX::setButtonLayout(int value)
{
    m_layout = value;
    // The glyph below or right of the caption has no tool-button style of its own.
    Button->setToolButtonStyle(value >= 2 ? Qt::ToolButtonTextUnderIcon : Qt::ToolButtonTextBesideIcon);
}

} // namespace zvActiveForms
