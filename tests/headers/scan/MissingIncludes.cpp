// Names a Qt type and a standard one whose headers its own includes do not reach: with the
// precompiled headers it builds, without them it does not.
#include <QString>

QString when(const QDateTime &at)
{
    std::map<int, QString> names;
    return names[0] + at.toString();
}
