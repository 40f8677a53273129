#include "platform/ui/PaletteColours.h"

#include <QStyleOption>

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusVariant>
#include <QEvent>
#include <QPainter>
#include <QRect>
#include <QVariant>
#include <QWidget>

#include <cmath>

namespace zv::ui {

namespace {

double channel(int value)
{
    const double c = value / 255.0;
    return c <= 0.03928 ? c / 12.92 : std::pow((c + 0.055) / 1.055, 2.4);
}

QColor opaque(const QColor &colour)
{
    return QColor(colour.rgb());
}

// A translucent colour as it shows once laid on the background.
QColor laidOn(const QColor &colour, const QColor &background)
{
    if (colour.alpha() == 255)
        return colour;
    const double a = colour.alphaF();
    const auto mix = [a](int fore, int back) { return int(std::lround(fore * a + back * (1 - a))); };
    return QColor(mix(colour.red(), background.red()), mix(colour.green(), background.green()),
                  mix(colour.blue(), background.blue()));
}

double ratioOf(double a, double b)
{
    return (std::max(a, b) + 0.05) / (std::min(a, b) + 0.05);
}

// Keeps one text role of one widget readable; see keepTextColour.
class TextColourKeeper : public QObject
{
public:
    TextColourKeeper(QWidget &widget, QPalette::ColorRole text, QPalette::ColorRole background)
        : QObject(&widget), m_widget(widget), m_text(text), m_background(background)
    {
        widget.installEventFilter(this);
    }

    bool isFor(QPalette::ColorRole text) const { return text == m_text; }

    void setColour(const QColor &colour, QPalette::ColorRole background)
    {
        m_colour = colour;
        m_background = background;
        apply();
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == &m_widget) {
            switch (event->type()) {
            case QEvent::PaletteChange:
            case QEvent::StyleChange:
                apply();
                break;
            default:
                break;
            }
        }
        return false;
    }

private:
    // Setting the palette sends the widget another PaletteChange; it then finds nothing to do.
    void apply()
    {
        QPalette palette = m_widget.palette();
        const QPalette::ResolveMask own = ownBits();
        if (!m_colour.isValid()) {
            // The role goes back to the parent's, and follows it as any other.
            if (palette.resolveMask() & own) {
                palette.setResolveMask(palette.resolveMask() & ~own);
                m_widget.setPalette(palette);
            }
            return;
        }
        bool changed = false;
        for (const QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive, QPalette::Disabled}) {
            const QColor wanted = readableOn(m_colour, palette.color(group, m_background));
            if (palette.color(group, m_text) != wanted) {
                palette.setColor(group, m_text, wanted);
                changed = true;
            }
        }
        if (changed)
            m_widget.setPalette(palette);
    }

    // The bits by which a palette holds the text role as its own, in every group.
    QPalette::ResolveMask ownBits() const
    {
        QPalette probe;
        probe.setResolveMask(0);
        probe.setColor(m_text, QColor(Qt::black));
        return probe.resolveMask();
    }

    QWidget &m_widget;
    QPalette::ColorRole m_text;
    QPalette::ColorRole m_background;
    QColor m_colour;
};

} // namespace

double relativeLuminance(const QColor &colour)
{
    const QColor c = opaque(colour);
    return 0.2126 * channel(c.red()) + 0.7152 * channel(c.green()) + 0.0722 * channel(c.blue());
}

double contrastRatio(const QColor &foreground, const QColor &background)
{
    const QColor back = opaque(background);
    return ratioOf(relativeLuminance(laidOn(foreground, back)), relativeLuminance(back));
}

namespace {

// The colour of wanted's hue and saturation nearest to it, lighter or darker as asked, that
// reaches the ratio on the background; invalid where that side has no room for it.
QColor shifted(const QColor &wanted, const QColor &background, double ratio, bool lighten)
{
    const QColor back = opaque(background);
    const double lb = relativeLuminance(back);
    if (ratioOf(lighten ? 1.0 : 0.0, lb) < ratio)
        return {};
    float h = 0, s = 0, l = 0;
    laidOn(wanted, back).getHslF(&h, &s, &l);
    if (h < 0) {
        h = 0;
        s = 0;
    }
    const auto at = [&](double lightness) { return QColor(QColor::fromHslF(h, s, float(lightness)).rgb()); };
    // Readable, and on the side asked for: false up to one lightness, true beyond it.
    const auto reads = [&](double lightness) {
        const QColor c = at(lightness);
        const bool side = lighten ? relativeLuminance(c) >= lb : relativeLuminance(c) <= lb;
        return side && contrastRatio(c, back) >= ratio;
    };
    if (reads(l))
        return at(l);
    // Halve the gap to the nearest readable lightness.
    double near = l;
    double far = lighten ? 1.0 : 0.0;
    for (int i = 0; i < 24; ++i) {
        const double mid = (near + far) / 2;
        (reads(mid) ? far : near) = mid;
    }
    // Rounded to whole channel values, the colour may fall a little short: one more step.
    QColor result = at(far);
    for (double step = far; contrastRatio(result, back) < ratio && step > 0 && step < 1;) {
        step = std::clamp(step + (lighten ? 1.0 : -1.0) / 255, 0.0, 1.0);
        result = at(step);
    }
    return result;
}

} // namespace

QColor readableOn(const QColor &wanted, const QColor &background, double ratio)
{
    const QColor back = opaque(background);
    const QColor start = laidOn(wanted, back);
    if (contrastRatio(start, back) >= ratio)
        return wanted;
    const double lb = relativeLuminance(back);
    const QColor lighter = shifted(wanted, back, ratio, true);
    const QColor darker = shifted(wanted, back, ratio, false);
    if (!lighter.isValid() && !darker.isValid())
        return ratioOf(1.0, lb) >= ratioOf(0.0, lb) ? QColor(Qt::white) : QColor(Qt::black);
    // Away from the background on the side the colour already lies, where that side has room.
    if (lighter.isValid() && (!darker.isValid() || relativeLuminance(start) >= lb))
        return lighter;
    return darker;
}

QColor openVisitColour()
{
    return QColor(0, 0, 255);
}

QColor warningColour()
{
    return QColor(160, 0, 0);
}

QColor headingColour()
{
    return QColor(0, 0, 128);
}

QColor openVisitColour(const QPalette &palette, QPalette::ColorRole background)
{
    return readableOn(openVisitColour(), palette.color(background));
}

QColor warningColour(const QPalette &palette, QPalette::ColorRole background)
{
    return readableOn(warningColour(), palette.color(background));
}

QColor headingColour(const QPalette &palette, QPalette::ColorRole background)
{
    return readableOn(headingColour(), palette.color(background));
}

QColor stripeColour(const QPalette &palette)
{
    const QColor base = opaque(palette.color(QPalette::Base));
    if (relativeLuminance(base) >= 0.5)
        return QColor(0xEA, 0xF1, 0xFB);
    const QColor tint = opaque(palette.color(QPalette::Highlight));
    const auto mix = [](int a, int b) { return int(std::lround(a * 0.8 + b * 0.2)); };
    return QColor(mix(base.red(), tint.red()), mix(base.green(), tint.green()), mix(base.blue(), tint.blue()));
}

QPalette::ColorGroup paintedGroup(const QStyleOption &option)
{
    if (!(option.state & QStyle::State_Enabled))
        return QPalette::Disabled;
    return option.state & QStyle::State_Active ? QPalette::Active : QPalette::Inactive;
}

QColor focusMarkColour(const QPalette &palette, const QColor &background)
{
    // Against the fill around it, and against the base that a row's contents (a check box, a
    // picture's margin) show inside a selected fill.
    const QColor highlight = palette.color(QPalette::Highlight);
    const QColor base = opaque(palette.color(QPalette::Base));
    const QColor back = opaque(background);
    const auto standsOut = [&](const QColor &c) {
        return contrastRatio(c, back) >= MarkContrast && contrastRatio(c, base) >= MarkContrast;
    };
    const QColor nearest = readableOn(highlight, back, MarkContrast);
    if (standsOut(nearest))
        return nearest;
    // Darker than the darker of the two, or lighter than the lighter: the one nearer the highlight.
    const bool baseDarker = relativeLuminance(base) < relativeLuminance(back);
    const QColor darker = shifted(highlight, baseDarker ? base : back, MarkContrast, false);
    const QColor lighter = shifted(highlight, baseDarker ? back : base, MarkContrast, true);
    const auto distance = [&](const QColor &c) { return std::abs(relativeLuminance(c) - relativeLuminance(highlight)); };
    if (darker.isValid() && standsOut(darker) && (!lighter.isValid() || !standsOut(lighter) || distance(darker) <= distance(lighter)))
        return darker;
    if (lighter.isValid() && standsOut(lighter))
        return lighter;
    return nearest;
}

void paintFocusMark(QPainter &painter, const QRect &rect, const QPalette &palette, const QColor &background)
{
    QRect r = rect.adjusted(1, 1, -1, -1);
    if (r.width() < 6 || r.height() < 6)
        r = rect;
    if (r.width() < 4 || r.height() < 4)
        return;
    const QColor colour = focusMarkColour(palette, background);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 2), colour);
    painter.fillRect(QRect(r.left(), r.bottom() - 1, r.width(), 2), colour);
    painter.fillRect(QRect(r.left(), r.top() + 2, 2, r.height() - 4), colour);
    painter.fillRect(QRect(r.right() - 1, r.top() + 2, 2, r.height() - 4), colour);
    painter.restore();
}

QPalette darkPalette()
{
    const QColor window(0x35, 0x35, 0x35);
    const QColor base(0x2d, 0x2d, 0x2d);
    const QColor text(0xee, 0xee, 0xec);
    const QColor dimmed(0x91, 0x91, 0x90);
    QPalette p(text, window, QColor(0x4a, 0x4a, 0x4a), QColor(0x1b, 0x1b, 0x1b), QColor(0x28, 0x28, 0x28), text, text,
               base, window);
    p.setColor(QPalette::Button, QColor(0x3a, 0x3a, 0x3a));
    p.setColor(QPalette::Midlight, QColor(0x42, 0x42, 0x42));
    p.setColor(QPalette::Shadow, QColor(0x12, 0x12, 0x12));
    p.setColor(QPalette::AlternateBase, QColor(0x33, 0x33, 0x33));
    p.setColor(QPalette::Highlight, QColor(0x15, 0x53, 0x9e));
    p.setColor(QPalette::HighlightedText, Qt::white);
    p.setColor(QPalette::Link, QColor(0x78, 0xae, 0xed));
    p.setColor(QPalette::LinkVisited, QColor(0xc0, 0x9b, 0xe8));
    p.setColor(QPalette::ToolTipBase, QColor(0x26, 0x26, 0x26));
    p.setColor(QPalette::ToolTipText, text);
    p.setColor(QPalette::PlaceholderText, dimmed);
    p.setColor(QPalette::BrightText, QColor(0xff, 0x7b, 0x63));
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, dimmed);
    p.setColor(QPalette::Disabled, QPalette::Highlight, QColor(0x45, 0x45, 0x45));
    return p;
}

std::optional<uint> desktopColourScheme()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return std::nullopt;
    // A portal that is not running yet is started by the bus; one that hangs does not hold up
    // the program's start for long.
    constexpr int timeoutMs = 1000;
    // ReadOne answers the value; Read, all older portals have, wraps it in one more variant.
    for (const char *method : {"ReadOne", "Read"}) {
        QDBusMessage call = QDBusMessage::createMethodCall(
            QStringLiteral("org.freedesktop.portal.Desktop"), QStringLiteral("/org/freedesktop/portal/desktop"),
            QStringLiteral("org.freedesktop.portal.Settings"), QString::fromLatin1(method));
        call << QStringLiteral("org.freedesktop.appearance") << QStringLiteral("color-scheme");
        const QDBusMessage reply = bus.call(call, QDBus::Block, timeoutMs);
        if (reply.type() != QDBusMessage::ReplyMessage || reply.arguments().isEmpty()) {
            // No portal, or one that cannot be reached: none of its methods will answer.
            if (reply.errorName() != QLatin1String("org.freedesktop.DBus.Error.UnknownMethod"))
                return std::nullopt;
            continue;
        }
        QVariant value = reply.arguments().constFirst();
        while (value.metaType() == QMetaType::fromType<QDBusVariant>())
            value = qvariant_cast<QDBusVariant>(value).variant();
        if (value.metaType() != QMetaType::fromType<uint>())
            return std::nullopt;
        return value.toUInt();
    }
    return std::nullopt;
}

void followDesktopColourScheme()
{
    const QString theme = qEnvironmentVariable("GTK_THEME").toLower();
    const bool dark = theme.endsWith(u":dark") || theme.endsWith(u"-dark") || desktopColourScheme() == 1u;
    if (dark && relativeLuminance(QApplication::palette().color(QPalette::Window)) >= 0.5)
        QApplication::setPalette(darkPalette());
}

void keepTextColour(QWidget &widget, const QColor &colour, QPalette::ColorRole text, QPalette::ColorRole background)
{
    for (QObject *child : widget.children()) {
        if (auto *keeper = dynamic_cast<TextColourKeeper *>(child); keeper && keeper->isFor(text)) {
            keeper->setColour(colour, background);
            return;
        }
    }
    (new TextColourKeeper(widget, text, background))->setColour(colour, background);
}

} // namespace zv::ui
