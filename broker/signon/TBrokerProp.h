#pragma once

#include <QColor>
#include <QString>

#include <functional>

namespace zv {

enum TFontStyle : unsigned { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

// The sign-on dialog's preferences: where it stands, how big it is and how the server's
// message looks.
struct TBrokerProp
{
    int Left = 0;
    int Top = 0;
    int Height = 300;
    int Width = 500;
    int PositionMode = 0; // 0 centre, 1 current, 2 remember
    int SizeMode = 0;     // 0 auto, 1 current, 2 remember, 3 default
    QString FontName = QStringLiteral("System");
    int FontSize = 12;
    unsigned FontStyle = 0; // TFontStyle bits
    QColor Color = QColor(0xA6, 0xCA, 0xF0); // sky blue
    int Alignment = 2;      // 0 left, 1 right, 2 centre

    bool operator==(const TBrokerProp &) const = default;
};

// The global default (built-in values, then the Settings keys) and the user's preferences in
// use (the default, then the Preferences keys); both are read on first use.
TBrokerProp &DefaultPrefs();
TBrokerProp &SignonPrefs();

// Reads the five Signon keys of section (ssSettings or ssPreferences) into prefs.
void ReadPreferences(TBrokerProp &prefs, int section);
// The same from any source of the key texts; an unknown colour gives fallbackColor.
using PreferenceLookup = std::function<QString(const QString &key)>;
void ReadPreferences(TBrokerProp &prefs, const PreferenceLookup &read, const QColor &fallbackColor);
// ssSettings: writes SignonPrefs as the global default, which it then becomes;
// ssPreferences: writes them as the user's.
void WritePreferences(int section);
void ClearPreferences();
void ResetPreferences();

// A colour's text form: a name without "cl" for the named ones ("SkyBlue"), else "$BBGGRR".
QString ColorToText(const QColor &color);
// "clSkyBlue", "SkyBlue", "$F0CAA6", "15780518"; an invalid colour when unknown.
QColor TextToColor(const QString &text);

} // namespace zv
