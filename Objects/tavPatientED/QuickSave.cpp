/*
 * Turns the typed length and the chosen topics into server argument text: one function works out
 * each topic's share of the minutes, the other joins one event's fields with carets.
 */
#include "Objects/tavPatientED/QuickSave.h"

#include <QStringList>

#include <cmath>
#include <stdexcept>

namespace KepTavPatientED {

QString QuickSaveLength(const QString &Text, int Topics)
{
    if (Topics <= 0)
        throw std::invalid_argument("No topic is chosen to share the length");
    double value = 0;
    if (!IsPlainNumber(Text, &value))
        return {};
    const double minutes = std::nearbyint(value);
    if (minutes < -32768 || minutes > 32767)
        throw std::overflow_error("Overflow");
    // With 3 topics, "20.5" rounds to 20 and each topic gets 6; the 2 left over are dropped.
    return QString::number(int(minutes) / Topics);
}

QString QuickSaveArgument(const QString &TopicIen, int Dfn, int Visit, int User, const QString &Comprehension,
                          const QString &Type, const QString *Length)
{
    QStringList fields{QString(), TopicIen, QString::number(Dfn), QString::number(Visit), QString::number(User),
                       Comprehension, Type};
    if (Length)
        fields << *Length;
    return fields.join(QLatin1Char('^'));
}

} // namespace KepTavPatientED
