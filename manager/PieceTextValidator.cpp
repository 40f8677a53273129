#include "manager/PieceTextValidator.h"

#include <QLineEdit>
#include <QToolTip>

namespace zvManager {

PieceTextValidator::PieceTextValidator(QLineEdit *edit)
    : QValidator(edit)
    , m_edit(edit)
{
}

QString PieceTextValidator::hintFor(const QString &input)
{
    if (input.contains(QLatin1Char('^')))
        return QStringLiteral("The character \"^\" cannot be used here.");
    return QStringLiteral("Line breaks cannot be used here.");
}

QValidator::State PieceTextValidator::validate(QString &input, int &) const
{
    const bool clean = !input.contains(QLatin1Char('^')) && !input.contains(QLatin1Char('\r'))
                       && !input.contains(QLatin1Char('\n'));
    if (clean)
        return Acceptable;
    QToolTip::showText(m_edit->mapToGlobal(QPoint(0, m_edit->height())), hintFor(input), m_edit, QRect(), 4000);
    return Invalid;
}

} // namespace zvManager
