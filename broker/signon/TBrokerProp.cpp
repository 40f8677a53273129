/*
 * Keeps two sets of dialog preferences in memory and converts them to and from the texts of the
 * settings files. The first call to DefaultPrefs or SignonPrefs reads both sets: the default from
 * the Settings section over the built-in values, then the user's from the Preferences section over
 * a copy of that default. Writing and clearing act on the stored keys, while ResetPreferences
 * changes only the set in memory. The references handed out lead to the shared objects themselves,
 * so one caller's change is seen by later callers at once.
 */
#include "broker/signon/TBrokerProp.h"

#include "broker/BrokerSettings.h"
#include "platform/text/AsciiCase.h"

#include <QRegularExpression>
#include <QStringList>

#include <algorithm>
#include <array>
#include <optional>

namespace zv {
namespace {

struct NamedColor
{
    const char *name;
    quint32 bgr; // the $BBGGRR form the settings carry
};

// The colour names the settings files use, with their values.
constexpr std::array<NamedColor, 24> kColors{{
    {"Black", 0x000000}, {"Maroon", 0x000080}, {"Green", 0x008000}, {"Olive", 0x008080},
    {"Navy", 0x800000}, {"Purple", 0x800080}, {"Teal", 0x808000}, {"Gray", 0x808080},
    {"Silver", 0xC0C0C0}, {"Red", 0x0000FF}, {"Lime", 0x00FF00}, {"Yellow", 0x00FFFF},
    {"Blue", 0xFF0000}, {"Fuchsia", 0xFF00FF}, {"Aqua", 0xFFFF00}, {"White", 0xFFFFFF},
    {"MoneyGreen", 0xC0DCC0}, {"SkyBlue", 0xF0CAA6}, {"Cream", 0xF0FBFF}, {"MedGray", 0xA4A0A0},
    {"LtGray", 0xC0C0C0}, {"DkGray", 0x808080}, {"BtnFace", 0xF0F0F0}, {"Window", 0xFFFFFF},
}};

QColor fromBgr(quint32 bgr)
{
    // The lowest byte is red: 0xF0CAA6 gives red 0xA6, green 0xCA and blue 0xF0.
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

quint32 toBgr(const QColor &c)
{
    return quint32(c.red()) | (quint32(c.green()) << 8) | (quint32(c.blue()) << 16);
}

// A piece that is absent, blank or not a whole number gives missing; QStringList::value returns an
// empty string past the end, so short texts need no length check.
int number(const QStringList &pieces, int index, int missing = 0)
{
    bool ok = false;
    const int v = pieces.value(index).trimmed().toInt(&ok);
    return ok ? v : missing;
}

QStringList pieces(const QString &text)
{
    static const QRegularExpression separators(QStringLiteral("[,;]"));
    return text.split(separators);
}

bool g_loaded = false;
TBrokerProp g_default;
TBrokerProp g_signon;

void load()
{
    if (g_loaded)
        return;
    // Set before anything is read: ReadPreferences asks for DefaultPrefs when a stored colour is
    // unknown, which comes back here. Set later, that would recurse without end; as it is, the
    // inner call finds the built-in colour.
    g_loaded = true;
    g_default = TBrokerProp{};
    ReadPreferences(g_default, ssSettings);
    g_signon = g_default;
    ReadPreferences(g_signon, ssPreferences);
}

} // namespace

TBrokerProp &DefaultPrefs()
{
    load();
    return g_default;
}

TBrokerProp &SignonPrefs()
{
    load();
    return g_signon;
}

QString ColorToText(const QColor &color)
{
    const quint32 bgr = toBgr(color);
    // The first match wins, so values listed twice come back under the earlier name: 0xC0C0C0 is
    // "Silver", not "LtGray", and 0xFFFFFF is "White", not "Window".
    for (const NamedColor &c : kColors) {
        if (c.bgr == bgr)
            return QString::fromLatin1(c.name);
    }
    return QStringLiteral("$%1").arg(bgr, 6, 16, QLatin1Char('0')).toUpper();
}

QColor TextToColor(const QString &text)
{
    QString t = text.trimmed();
    if (t.startsWith(QLatin1Char('$'))) {
        bool ok = false;
        const quint32 v = t.mid(1).toUInt(&ok, 16);
        return ok && v <= 0xFFFFFF ? fromBgr(v) : QColor();
    }
    if (!t.isEmpty() && t.at(0).isDigit()) {
        bool ok = false;
        const quint32 v = t.toUInt(&ok);
        return ok && v <= 0xFFFFFF ? fromBgr(v) : QColor();
    }
    if (text::asciiStartsWithNoCase(t, u"cl"))
        t = t.mid(2);
    for (const NamedColor &c : kColors) {
        if (text::asciiEqualsNoCase(t, QString::fromLatin1(c.name)))
            return fromBgr(c.bgr);
    }
    return {};
}

void ReadPreferences(TBrokerProp &prefs, int section)
{
    // The default colour is read only when a colour key needs it: reading it loads the defaults.
    std::optional<QColor> fallback;
    const QString colour = ReadSetting(section, QStringLiteral("SignonColor"));
    if (!colour.isEmpty() && !TextToColor(colour).isValid())
        fallback = DefaultPrefs().Color;
    ReadPreferences(prefs, [section](const QString &key) { return ReadSetting(section, key); },
                    fallback.value_or(prefs.Color));
}

void ReadPreferences(TBrokerProp &prefs, const PreferenceLookup &read, const QColor &fallbackColor)
{
    // An empty text leaves its fields as they were, which is how the user's set inherits the
    // default. Modes are clamped: "7,40,60" gives PositionMode 2, Top 40 and Left 60.
    QString v = read(QStringLiteral("SignonPosition"));
    if (!v.isEmpty()) {
        const QStringList p = pieces(v);
        prefs.PositionMode = std::clamp(number(p, 0), 0, 2);
        prefs.Top = number(p, 1);
        prefs.Left = number(p, 2);
    }
    v = read(QStringLiteral("SignonSize"));
    if (!v.isEmpty()) {
        const QStringList p = pieces(v);
        prefs.SizeMode = std::clamp(number(p, 0), 0, 3);
        prefs.Width = number(p, 1);
        prefs.Height = number(p, 2);
    }
    v = read(QStringLiteral("SignonColor"));
    if (!v.isEmpty()) {
        const QColor c = TextToColor(v);
        prefs.Color = c.isValid() ? c : fallbackColor;
    }
    v = read(QStringLiteral("SignonFont"));
    if (!v.isEmpty()) {
        const QStringList p = pieces(v);
        prefs.FontName = p.value(0).trimmed();
        prefs.FontSize = number(p, 1, 12);
        // Only the four TFontStyle bits are kept: 19 becomes 3, bold and italic.
        prefs.FontStyle = unsigned(number(p, 2)) & 15u;
    }
    v = read(QStringLiteral("SignonAlign"));
    if (!v.isEmpty())
        prefs.Alignment = std::clamp(number({v}, 0), 0, 2);
}

void WritePreferences(int section)
{
    const TBrokerProp &p = SignonPrefs();
    const QString sep = QStringLiteral(",");
    WriteSetting(section, QStringLiteral("SignonPosition"),
                 QStringList{QString::number(p.PositionMode), QString::number(p.Top), QString::number(p.Left)}.join(sep));
    WriteSetting(section, QStringLiteral("SignonSize"),
                 QStringList{QString::number(p.SizeMode), QString::number(p.Width), QString::number(p.Height)}.join(sep));
    WriteSetting(section, QStringLiteral("SignonColor"), ColorToText(p.Color));
    WriteSetting(section, QStringLiteral("SignonFont"),
                 QStringList{p.FontName, QString::number(p.FontSize), QString::number(p.FontStyle)}.join(sep));
    WriteSetting(section, QStringLiteral("SignonAlign"), QString::number(p.Alignment));
    // Later resets in this run then go back to what was just written, without reading the file
    // again.
    if (section == ssSettings)
        DefaultPrefs() = p;
}

void ClearPreferences()
{
    // Only the stored keys go; the preferences in use stay until ResetPreferences.
    for (const char *key : {"SignonPosition", "SignonSize", "SignonColor", "SignonFont", "SignonAlign"})
        DeleteSetting(ssPreferences, QString::fromLatin1(key));
}

void ResetPreferences()
{
    SignonPrefs() = DefaultPrefs();
}

} // namespace zv
