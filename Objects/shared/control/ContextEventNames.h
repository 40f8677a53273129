#pragma once

#include <QString>
#include <QStringList>

namespace modShared {

class EventRegistrations;

// The server event names a control holds for one number of its context, the patient's DFN or
// the visit's IEN: a prefix made of a stem and the number ("TKC.7.") and a name of it for each
// data type ("TKC.7.PED"), registered while held. Number 0 (no patient, no visit) gives no
// prefix and no names, unless the control registers its names for 0 too.
class ContextEventNames
{
public:
    enum ZeroRule { NoNamesForZero, NamesForZero };

    ContextEventNames(EventRegistrations &Registrations, const QString &Stem, const QStringList &Types,
                      ZeroRule Zero = NoNamesForZero);

    // Drops the names held and takes (and registers) those of Number.
    void follow(int Number);
    // follow, only when Number differs from the one held (0 at first); true when it did.
    bool followChange(int Number);

    int number() const { return m_number; }
    const QString &prefix() const { return m_prefix; }
    const QStringList &names() const { return m_names; }
    // The first name, "" when none is held.
    QString name() const { return m_names.value(0); }

    // EventType is one of the names held, exactly.
    bool isName(const QString &EventType) const;
    // EventType begins with the prefix in any letter case; never while no prefix is held.
    bool hasPrefix(const QString &EventType) const;

private:
    EventRegistrations &m_registrations; // the control's, living as long as this
    QString m_stem;
    QStringList m_types;
    ZeroRule m_zero = NoNamesForZero;
    int m_number = 0;
    QString m_prefix;
    QStringList m_names;
};

} // namespace modShared
