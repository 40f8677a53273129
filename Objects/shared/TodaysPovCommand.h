#pragma once

#include <QString>
#include <QStringList>

namespace modShared {
class KeptContext;
}

namespace modTKC {

// What a command that stores rows says when it ends: "Added to <Where>: A; B. Not added: C."
// or "Nothing was added to <Where> (C).", with the rows a lost reply left unclear ("Perhaps
// added (check the list): D."), "" when it tried no row.
QString StoredSummary(const QString &Where, const QStringList &Added, const QStringList &NotAdded,
                      const QStringList &Unclear = {});

// What a command that stores rows tells of its stop behind a door: "nothing was stored", or
// "only A was stored" ("only A; B were stored"), with the rows a lost reply left unclear
// ("... and it cannot be told whether C was").
QString StoppedAfter(const QStringList &Stored, const QStringList &Unclear = {});

// "Set as Today's POV" over the rows a control chose: each row's diagnosis goes to the visit
// and patient the command kept (a code the visit holds already only when the user says so),
// and when the command ends the host's status line says what it added and what not.
class TodaysPovCommand
{
public:
    explicit TodaysPovCommand(modShared::KeptContext &Kept);

    // One row's diagnosis; Label names it to the user ("401.9 Hypertension"). False when the
    // command is to stop: the host holds another patient or visit (the user was told) or the
    // command's owner went. A row not stored for any other reason (no visit, a refusal, a
    // failed call, the user's No) has been said so and the command goes on.
    bool add(const QString &IcdIEN, const QString &Narrative, const QString &Onset, const QString &Label);
    // A row the user left out before it was tried.
    void leaveOut(const QString &Label) { m_notAdded << Label; }
    const QStringList &added() const { return m_added; }
    const QStringList &notAdded() const { return m_notAdded; }
    const QStringList &unclear() const { return m_unclear; }
    // Puts what the command did on the status line; nothing when it tried no row or the host
    // holds another patient or visit by now.
    void finish() const;
    // "Added to today's visit: ..." with what was not, "" when no row was tried.
    QString summary() const;

private:
    modShared::KeptContext &m_kept;
    QStringList m_added;
    QStringList m_notAdded;
    QStringList m_unclear; // a lost reply the visit read again could not settle
};

} // namespace modTKC
