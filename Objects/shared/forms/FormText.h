#pragma once

#include <QString>
#include <QStringList>

class QWidget;

// Small text and layout helpers of the shared lookup and pick-list forms.
namespace modShared {

// The first letter of every word upper case, the rest lower case; white space and "/" start a
// new word, and so does each character of Separators (a hyphen does not unless listed). Signs
// before a word's first letter are passed over ("(Adult)"); Roman numerals and a few
// abbreviations keep their capitals ("Type II", "(EKG)").
QString ProperCase(const QString &Text, QStringView Separators = {});
// The records of a list reply: the reply cut at CR LF, without the text after the last CR LF
// (a list reply ends every record with CR LF).
QStringList ReplyRecords(const QString &Reply);
// Pixels of a height given in twips, for the widget's screen.
int TwipsToPixels(const QWidget *Widget, int Twips);
// The width a window needs for its whole caption in the title bar: the caption in bold type
// (as title bars draw it) and room for the bar's icon and buttons. A window of a fixed size
// is made at least this wide, so the caption is not cut.
int TitleWidth(const QWidget *Window);
int TitleWidth(const QWidget *Window, const QString &Caption);
// Keeps Window wide enough for its caption, also when its layout fixes its size, and for each
// of Captions it will take once shown ("Update ..." becoming "Add ... Record" as the form
// opens): room made before the show, as a window resized on screen may be moved by the desktop.
// A caption it takes later that needs more widens it then. Made once the layout is in place.
void keepTitleWhole(QWidget *Window, const QStringList &Captions = {});

} // namespace modShared
