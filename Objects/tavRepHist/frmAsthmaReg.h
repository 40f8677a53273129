#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/SentReadBack.h"

#include <QDialog>
#include <QList>
#include <QString>

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;

namespace modShared {
class LookupBox;
class HostedDate;
} // namespace modShared

namespace KEPtavRepHist {

// "Update Asthma Registry": the patient's last asthma visit, next appointment, case manager
// and comments in the asthma registry; saving keeps the patient active.
class frmAsthmaReg : public QDialog
{
    Q_OBJECT
public:
    explicit frmAsthmaReg(QWidget *parent = nullptr);
    ~frmAsthmaReg() override;

    // The comments as sent: their lines parted by CR LF, each "^" a blank.
    static QString SavedComments(const QString &Text);

    // Not read: the form works on the host's patient.
    QString m_sIEN;
    QString m_sVisit;
    bool m_bRegKey = false;

    QList<modShared::HostedDate *> dat; // "dat(0)" last visit, "dat(1)" (hidden) due, "dat(2)" next
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QPlainTextEdit *txtComments = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblStatus = nullptr;       // never shown
    QPushButton *cmdActivate = nullptr; // never shown

    modShared::LookupBox *managerBox() const { return m_manager; }

protected:

private:
    void Form_Activate();
    void LoadReg();
    void dat_NewDateEntered(int Index);
    void cmdAdd_Click();
    // What OK stores: "TAVVAST SETREG"'s seven pieces.
    QString SaveArgument() const;
    // After a lost reply to OK: whether the registry holds what Argument sent.
    modShared::SentReadBack readBackSaved(const QString &Argument) const;

    modShared::LookupBox *m_manager = nullptr;
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bLoaded = false;
    QString m_unreadDue; // the stored date due, when it reads as no date
};

} // namespace KEPtavRepHist
