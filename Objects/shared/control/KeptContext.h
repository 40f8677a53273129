#pragma once

#include <QPointer>
#include <QString>
#include <QWidget>

namespace modShared {

// Marks a control ended (its Terminate ran): a form or command still running under one of
// its questions stops quietly when the question closes.
void MarkControlEnded(QObject *Control);
// True when Object, or an object it sits in, belongs to a control that ended.
bool ControlEnded(const QObject *Object);
// The host's Prepare of its encounter for Mode (12: ready for lists and entries, 44: a visit to
// store on); false without an encounter. The one way to the host's Prepare: the host may ask
// the user meanwhile (to choose a visit), so it is a door. A control let go behind it is freed
// only once it returned, and the caller then stops quietly (ControlEnded, KeptContext::goOn);
// a command whose patient or visit changed behind it says so (KeptContext::goOnAfterPrepare).
bool PrepareEncounter(int Mode);

// The patient and visit a command began with. A save, a delete or a form opened for a patient
// takes one before its first question, sends only its DFN and visit, and after each door (a
// question, a lookup, the host's Prepare) and before it sends asks goOn(): the host may have
// committed another patient or visit meanwhile, or let the control go.
class KeptContext
{
public:
    // What goOn() does to its owner once it told the user of another patient or visit: a form
    // whose entries can no longer be saved may close as by Cancel.
    enum class OnChange { KeepOwner, CloseOwner };

    // The host's patient and visit now. Owner is the form or control the command runs in:
    // once it is deleted, closed after being shown, or its control ended, goOn() is false.
    explicit KeptContext(QWidget *Owner = nullptr, OnChange Change = OnChange::KeepOwner);

    int DFN() const { return m_dfn; }
    int VisitIEN() const { return m_visitIen; }
    QString PatientName() const { return m_patientName; }

    // The host holds this patient and visit still.
    bool holds() const;
    // The owner was deleted or closed, or its control ended: nothing is left to tell.
    bool ownerGone() const;
    // True when the command may go on. False quietly when the owner is gone; false after
    // telling the user when the host holds another patient or visit. While names the door
    // ("this form was open", "the question was open"), Nothing what did not happen.
    bool goOn(const QString &While = QStringLiteral("this form was open"),
              const QString &Nothing = QStringLiteral("nothing was saved")) const;
    // As goOn, for the steps of one command that each ask: the user hears of a change once,
    // from whichever check met it first (goOn and goOnAfterPrepare count).
    bool goOnOnce(const QString &While = QStringLiteral("this form was open"),
                  const QString &Nothing = QStringLiteral("nothing was saved")) const;
    // What the user is told about the change (empty while the host holds this context).
    QString changeMessage(const QString &While = QStringLiteral("this form was open"),
                          const QString &Nothing = QStringLiteral("nothing was saved")) const;
    // A command's closing words once its outcome is read (Stands: "The INFLUENZA vaccination is
    // on file"): as given, with a full stop, while the host holds this context; once the host
    // committed another patient or visit, they name the one the command began with and the one
    // now ("... is on file for DEMO,PATIENT ONE; the patient is now DEMO,CHILD TWO."), so that
    // a change behind a box never turns what the server holds into "nothing was saved".
    QString standing(const QString &Stands) const;
    // As goOnOnce, for a command whose last door came after it found what stands: a change is
    // told in standing()'s words ("The problem ... is on file for DEMO,PATIENT ONE; the patient
    // is now ..."), never as what did not happen; after words of several sentences, one of its
    // own says whom they speak of ("This is for DEMO,PATIENT ONE; ...").
    bool goOnStanding(const QString &Stands) const;
    // As goOn, after the command's own Prepare: a command that began with no visit takes the
    // one Prepare set up for the same patient as its own.
    bool goOnAfterPrepare(const QString &While = QStringLiteral("the visit was prepared"),
                          const QString &Nothing = QStringLiteral("nothing was saved"));
    // Takes the host's patient and visit afresh.
    void retake();

private:
    QPointer<QWidget> m_owner;
    bool m_hadOwner = false;
    OnChange m_onChange = OnChange::KeepOwner;
    int m_dfn = 0;
    int m_visitIen = 0;
    QString m_patientName;
    mutable bool m_told = false; // the user heard of the change that holds now
};

} // namespace modShared
