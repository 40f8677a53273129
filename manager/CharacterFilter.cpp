/*
 * Cleans an edit's text in place instead of rejecting it, so a paste loses just its unaccepted
 * characters.
 */
#include "manager/CharacterFilter.h"

#include "platform/text/AsciiCase.h"

namespace zvManager {

CharacterFilter::CharacterFilter(std::function<bool(QChar)> accepts, bool upperCase, QObject *parent)
    : QValidator(parent)
    , m_accepts(std::move(accepts))
    , m_upperCase(upperCase)
{
}

QValidator::State CharacterFilter::validate(QString &input, int &position) const
{
    QString kept;
    kept.reserve(input.size());
    int newPosition = position;
    for (qsizetype i = 0; i < input.size(); ++i) {
        QChar c = input.at(i);
        if (m_upperCase)
            c = QChar(zv::text::asciiUpper(c.unicode()));
        // Each character dropped before the cursor moves it back one: with digits accepted, "a1b"
        // at 2 becomes "1" at 1.
        if (m_accepts(c))
            kept += c;
        else if (i < position)
            --newPosition;
    }
    input = kept;
    position = newPosition;
    return Acceptable;
}

} // namespace zvManager
