// Includes what it uses; a type it only points to is declared ahead.
#include <QDateTime>
#include <QString>

#include <map>

class QLabel;

void show(QLabel *label);

QString when(const QDateTime &at)
{
    std::map<int, QString> names;
    return names[0] + at.toString();
}
