#pragma once

#include "imaging/zvImagingExport.h"

#include <QPointer>
#include <QString>
#include <QWidget>

namespace zvImaging70 {

// The patient an imaging command began with. A save, a delete or a form opened for a patient
// takes one before its first question, files only under its DFN, and after each door (a
// question, a box) and right before it sends asks goOn(): the host may have committed another
// patient meanwhile, or the window the command runs in may have gone. Images belong to a
// patient, not to a visit, so a change of visit stops nothing here.
class ZV_IMAGING_EXPORT KeptPatient
{
public:
    // The host's patient now. Owner is the frame, form or window the command runs in: once
    // it is deleted, or its window was closed after being shown, goOn() is false.
    explicit KeptPatient(QWidget *Owner = nullptr);

    int DFN() const { return m_dfn; }
    QString PatientName() const { return m_patientName; }

    // The host holds this patient still.
    bool holds() const;
    // The owner was deleted or its window closed: nothing is left to tell.
    bool ownerGone() const;
    // True when the command may go on. False quietly when the owner is gone or the host's
    // patient cannot be reached; false after telling the user when the host holds another
    // patient. While names the door ("this form was open", "the question was open"), Nothing
    // what did not happen.
    bool goOn(const QString &While = QStringLiteral("this form was open"),
              const QString &Nothing = QStringLiteral("nothing was saved")) const;
    // What the user is told about the change (empty while the host holds this patient).
    QString changeMessage(const QString &While = QStringLiteral("this form was open"),
                          const QString &Nothing = QStringLiteral("nothing was saved")) const;
    // A command's closing words once its outcome is read (Stands: "The image \"Consent\" was
    // deleted"): as given, with a full stop, while the host holds this patient; once the host
    // committed another, they name the one the command began with and the one now ("... was
    // deleted for DEMO,PATIENT ONE; the patient is now DEMO,CHILD TWO."), so that a change
    // behind a box never turns what the server holds into "nothing was saved".
    QString standing(const QString &Stands) const;
    // standing() of the sentence of Text that names What (the suite's lost-reply words), the
    // sentences after it as they are.
    QString standingIn(const QString &Text, const QString &What) const;

private:
    QPointer<QWidget> m_owner;
    bool m_hadOwner = false;
    int m_dfn = 0;
    QString m_patientName;
};

} // namespace zvImaging70
