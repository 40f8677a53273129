#pragma once

#include "common/session/LostReply.h"
#include "common/zvCommonExport.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

// Whether a record read back holds what a step sent. The step lists every field it sent, by
// the name the user knows it by ("the VIS date"); the record reader fills the values it can
// show under the same names; one walk over the sent fields decides. A field the reply cannot
// show leaves the answer Unreadable: a never-run edit of that field alone must not be "on file".
namespace zv {

// How two values of one field compare: Sent as the step sent it, Held as the reader filled it.
using SameValue = std::function<bool(const QString &Sent, const QString &Held)>;

// Equal once trimmed, ASCII letter case aside: the default rule.
ZV_COMMON_EXPORT bool SameText(const QString &Sent, const QString &Held);
// Equal as numbers where both are ("0.50" and ".5"), else as text.
ZV_COMMON_EXPORT bool SameNumber(const QString &Sent, const QString &Held);

// What a record read back holds, by field name; a name not set is a field the reply cannot show.
class ZV_COMMON_EXPORT HeldFields
{
public:
    HeldFields &set(const QString &Name, const QString &Value);
    bool shows(const QString &Name) const { return m_values.contains(Name); }
    QString value(const QString &Name) const { return m_values.value(Name); }

private:
    QHash<QString, QString> m_values;
};

// The fields a step sent, in the order it sent them.
class ZV_COMMON_EXPORT SentFields
{
public:
    SentFields &add(const QString &Name, const QString &Value, SameValue Same = {});
    bool isEmpty() const { return m_fields.isEmpty(); }
    QStringList names() const;

    struct Comparison
    {
        ReadBack verdict = ReadBack::Found;
        QStringList differing; // shown, and not as sent
        QStringList unshown;   // sent, and not shown by the reply
    };
    // Missing when a shown field differs (the step did not take), else Unreadable when one
    // cannot be shown, else Found.
    Comparison compare(const HeldFields &Held) const;
    ReadBack verdict(const HeldFields &Held) const { return compare(Held).verdict; }

private:
    struct Field
    {
        QString name;
        QString value;
        SameValue same;
    };
    QList<Field> m_fields;
};

// The verdict over several candidate records: Found when one holds everything sent, else
// Unreadable when one might (a field it cannot show), else Missing (none, or all differ).
ZV_COMMON_EXPORT ReadBack BestOf(const QList<ReadBack> &Verdicts);

// The Unreadable words for a field the server's list cannot show: names the fields, and what
// the user checks ("the patient's immunizations") before saving again.
ZV_COMMON_EXPORT QString UnshownFieldsText(const QString &What, const QStringList &Unshown, const QString &Check);

} // namespace zv
