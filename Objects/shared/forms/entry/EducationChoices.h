#pragma once

#include <QList>
#include <QString>

#include <utility>

class QComboBox;
class QLineEdit;
class QRadioButton;

// The choices an education event entry offers beside its topic: comprehension level, type of
// training and status/outcome, and how the first two follow each other.
namespace modShared {

// "POOR" 1 to "REFUSED" 5, each with the code the save sends.
QList<std::pair<QString, int>> ComprehensionLevels();
// Fills Levels with them (the codes as item data) and selects "GOOD".
void fillComprehension(QComboBox *Levels);
// A level beginning "GROUP" chooses group training; one beginning "REFUSED" empties the length.
void followComprehension(const QString &Level, QRadioButton *Group, QLineEdit *Length);
// Group training selects "GROUP - NO ASSESSMENT"; individual training leaves that level
// unselected. A level already in place is not set again.
void followTrainingType(bool Group, QComboBox *Levels);
// "GS", "GM" or "GNM" for the first checked of Goal Set, Goal Met, Goal Not Met; "" for none.
QString outcomeCode(const QList<QRadioButton *> &Goals);

} // namespace modShared
