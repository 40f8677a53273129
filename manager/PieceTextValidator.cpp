#include "manager/PieceTextValidator.h"

#include "common/widgets/EntryTip.h"

#include <QLineEdit>

namespace zvManager {

PieceTextValidator::PieceTextValidator(QLineEdit *edit, int maxLength)
    : QValidator(edit)
    , m_edit(edit)
    , m_maxLength(maxLength)
{
}

QString PieceTextValidator::hintFor(const QString &input)
{
    return zv::RefusedCharacterTip(input.contains(QLatin1Char('^')) ? QChar(u'^') : QChar(u'\n'));
}

QValidator::State PieceTextValidator::validate(QString &input, int &pos) const
{
    const bool clean = !input.contains(QLatin1Char('^')) && !input.contains(QLatin1Char('\r'))
                       && !input.contains(QLatin1Char('\n'));
    if (!clean) {
        zv::ShowEntryTip(m_edit, hintFor(input));
        return Invalid;
    }
    if (m_maxLength <= 0 || input.size() <= m_maxLength)
        return Acceptable;
    // What does not fit is the end of what was just typed or pasted, which ends at the cursor:
    // the text around it stays, and the user is told at once.
    const qsizetype over = input.size() - m_maxLength;
    if (pos >= over) {
        input.remove(pos - over, over);
        pos -= int(over);
    } else {
        input.truncate(m_maxLength);
        pos = std::min(pos, m_maxLength);
    }
    zv::ShowEntryTip(m_edit, zv::LengthLimitText(input.size(), m_maxLength, over));
    return Acceptable;
}

} // namespace zvManager
