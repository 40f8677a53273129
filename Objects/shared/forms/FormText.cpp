#include "Objects/shared/forms/FormText.h"

#include "platform/text/AsciiCase.h"

#include <QApplication>
#include <QBoxLayout>
#include <QEvent>
#include <QFont>
#include <QFontMetrics>
#include <QStyle>
#include <QWidget>

#include <algorithm>

namespace modShared {

namespace {

bool isAsciiLetter(char16_t u)
{
    return (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z');
}

// A word of capitals that reads wrong with one: a Roman numeral of two or more letters
// ("TYPE II") or an abbreviation the server's names use ("(EKG)"). Asked at each word start of
// long lists, so it allocates nothing.
bool keepsCapitals(QStringView Word)
{
    static constexpr QStringView abbreviations[] = {u"COPD", u"CT",  u"ECG", u"EEG", u"EKG", u"HIV",
                                                    u"HPV",  u"IPV", u"MMR", u"MRI", u"PPD", u"TB"};
    if (Word.size() < 2 || Word.size() > 7)
        return false;
    // The word is ASCII letters: an ASCII comparison, and only of words of its length (a
    // comparison without case through Unicode cost a tenth of loading a long problem list).
    for (const QStringView abbreviation : abbreviations) {
        if (abbreviation.size() == Word.size() && zv::text::asciiEqualsNoCase(Word, abbreviation))
            return true;
    }
    // X{0,3}(IX|IV|V?I{0,3}): tens, then nine, four, or an optional five and ones.
    qsizetype i = 0;
    const auto is = [&Word](qsizetype at, char16_t letter) {
        return at < Word.size() && (Word.at(at).unicode() | 0x20) == (letter | 0x20);
    };
    while (i < 3 && is(i, 'X'))
        ++i;
    if (is(i, 'I') && (is(i + 1, 'X') || is(i + 1, 'V'))) {
        i += 2;
    } else {
        if (is(i, 'V'))
            ++i;
        for (int ones = 0; ones < 3 && is(i, 'I'); ++ones)
            ++i;
    }
    return i == Word.size();
}

} // namespace

QString ProperCase(const QString &Text, QStringView Separators)
{
    QString out = Text;
    bool wordStart = true;
    for (qsizetype i = 0; i < out.size(); ++i) {
        const QChar c = out.at(i);
        // The separators are a character or two: a search call for each character of a long
        // list's texts cost more than the rest of the loop. "/" parts words too ("E/M").
        if (c.isSpace() || c == u'/' || std::find(Separators.begin(), Separators.end(), c) != Separators.end()) {
            wordStart = true;
            continue;
        }
        // ASCII only: the texts travel back to the server, whose 8-bit set Unicode mapping can break.
        const char16_t u = c.unicode();
        if (wordStart && isAsciiLetter(u)) {
            qsizetype end = i;
            while (end < out.size() && isAsciiLetter(out.at(end).unicode()))
                ++end;
            if (keepsCapitals(QStringView(out).mid(i, end - i))) {
                for (; i < end; ++i) {
                    if (out.at(i).unicode() >= 'a')
                        out[i] = QChar(out.at(i).unicode() - 32);
                }
                i = end - 1;
                wordStart = false;
                continue;
            }
        }
        if (wordStart && u >= 'a' && u <= 'z')
            out[i] = QChar(u - 32);
        else if (!wordStart && u >= 'A' && u <= 'Z')
            out[i] = QChar(u + 32);
        // Signs before a word's first letter or digit ("(EKG)") leave it to begin there.
        if (isAsciiLetter(u) || (u >= '0' && u <= '9') || u > 127)
            wordStart = false;
    }
    return out;
}

QStringList ReplyRecords(const QString &Reply)
{
    QStringList records = Reply.split(QStringLiteral("\r\n"));
    records.removeLast();
    return records;
}

int TwipsToPixels(const QWidget *Widget, int Twips)
{
    const int dpi = Widget ? Widget->logicalDpiY() : 96;
    return (Twips * dpi + 720) / 1440;
}

int TitleWidth(const QWidget *Window)
{
    return Window ? TitleWidth(Window, Window->windowTitle()) : 0;
}

int TitleWidth(const QWidget *Window, const QString &Caption)
{
    if (!Window)
        return 0;
    // The desktop's title font where the platform names one, else the window's own in bold, as
    // title bars draw it.
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    if (font == QApplication::font()) {
        font = Window->font();
        font.setBold(true);
    }
    const QStyle *style = Window->style();
    // The icon, the buttons and the room around the caption are each about as wide as the bar
    // is high; the frame runs down both sides.
    const int bar = style->pixelMetric(QStyle::PM_TitleBarHeight, nullptr, Window);
    const int frame = style->pixelMetric(QStyle::PM_MdiSubWindowFrameWidth, nullptr, Window);
    return QFontMetrics(font).horizontalAdvance(Caption) + 5 * bar + 2 * frame;
}

namespace {

// Widens its window to its captions' width: at once for the captions it will take, and again
// each time its caption changes.
class TitleRoom : public QObject
{
public:
    TitleRoom(QWidget *Window, const QStringList &Captions)
        : QObject(Window)
    {
        Window->installEventFilter(this);
        int need = TitleWidth(Window);
        for (const QString &caption : Captions)
            need = std::max(need, TitleWidth(Window, caption));
        widen(Window, need);
    }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::WindowTitleChange && watched == parent()) {
            auto *window = static_cast<QWidget *>(watched);
            widen(window, TitleWidth(window));
        }
        return false;
    }

private:
    static void widen(QWidget *Window, int Need)
    {
        // A column layout sizes its window (a fixed-size one too) to at least its widest strut.
        auto *column = qobject_cast<QBoxLayout *>(Window->layout());
        if (column && (column->direction() == QBoxLayout::TopToBottom || column->direction() == QBoxLayout::BottomToTop)) {
            const QMargins margins = column->contentsMargins();
            column->addStrut(Need - margins.left() - margins.right());
            return;
        }
        if (Window->minimumWidth() == Window->maximumWidth())
            Window->setFixedWidth(std::max(Window->width(), Need));
        else
            Window->setMinimumWidth(std::max(Window->minimumWidth(), Need));
    }
};

} // namespace

void keepTitleWhole(QWidget *Window, const QStringList &Captions)
{
    if (Window)
        new TitleRoom(Window, Captions);
}

} // namespace modShared
