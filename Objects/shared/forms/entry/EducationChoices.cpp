/*
 * Holds the fixed choices of an education entry and the rules that tie comprehension level to
 * training type. The two follow functions work in opposite directions, and each leaves a choice
 * alone that already fits, so a form that connects both to change signals does not send them round
 * in a circle.
 */
#include "Objects/shared/forms/entry/EducationChoices.h"

#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>

namespace modShared {
namespace {

const QString groupLevel = QStringLiteral("GROUP - NO ASSESSMENT");

} // namespace

QList<std::pair<QString, int>> ComprehensionLevels()
{
    return {{QStringLiteral("POOR"), 1}, {QStringLiteral("FAIR"), 2}, {QStringLiteral("GOOD"), 3},
            {groupLevel, 4}, {QStringLiteral("REFUSED"), 5}};
}

void fillComprehension(QComboBox *Levels)
{
    // Items are appended without clearing the box, so a second call on the same box would list the
    // levels twice.
    for (const auto &[text, code] : ComprehensionLevels())
        Levels->addItem(text, code);
    Levels->setCurrentIndex(Levels->findText(QStringLiteral("GOOD")));
}

void followComprehension(const QString &Level, QRadioButton *Group, QLineEdit *Length)
{
    if (Level.startsWith(QLatin1String("GROUP"))) {
        if (!Group->isChecked())
            Group->setChecked(true);
    } else if (Level.startsWith(QLatin1String("REFUSED"))) {
        Length->clear();
    }
}

void followTrainingType(bool Group, QComboBox *Levels)
{
    const int group = Levels->findText(groupLevel);
    // A box that has not been filled has no group level, and its selection is left alone.
    if (group < 0)
        return;
    if (Group && Levels->currentIndex() != group)
        Levels->setCurrentIndex(group);
    else if (!Group && Levels->currentIndex() == group)
        Levels->setCurrentIndex(-1);
}

QString outcomeCode(const QList<QRadioButton *> &Goals)
{
    static const char *const codes[] = {"GS", "GM", "GNM"};
    // The position of a button decides its code: with only the second one checked, i stops at 1
    // and the result is "GM".
    for (int i = 0; i < Goals.size() && i < 3; ++i) {
        if (Goals[i]->isChecked())
            return QString::fromLatin1(codes[i]);
    }
    return {};
}

} // namespace modShared
