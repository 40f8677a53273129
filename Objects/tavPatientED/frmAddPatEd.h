#pragma once

#include "Objects/shared/forms/entry/EducationEventFields.h"

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/VPedSaveArgs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;
class QRadioButton;

namespace modShared {
class LookupBox;
class HistoricalEventFrame;
class HostedDate;
} // namespace modShared

namespace KepTavPatientED {

// "Add Patient Education Event": one education event recorded or changed on the server,
// current or historical, with the patient's learning health factors beside it.
class frmAddPatEd : public QDialog, public modShared::EducationEventFields
{
    Q_OBJECT
public:
    explicit frmAddPatEd(QWidget *parent = nullptr);

    bool m_bAdded = false; // the save was sent and not refused
    QString m_sEDTien;
    QString m_sVPEDien; // empty: a new event
    QString m_sIcdIen;
    QString m_sICD;
    QString m_sCPTien;
    QString m_sCPT;
    QString m_sName;
    QString m_sVien;
    qint16 m_iLookupOpt = 0;
    QString m_sGoal; // "|"-separated objectives for Goal Set, Goal Met, Goal Not Met
    bool m_bRequireCACKey = false;
    bool IsHistorical = false;

    // The save argument: 16 "^" pieces and a closing "^".
    QString VPedSaveArgs() const;
    // The patient's events (by entry) before this form stores one, as the control lists them:
    // a lost reply's new event is none of them.
    QStringList m_heldEvents;
    // A lost reply left it open whether the event was stored: the list is to be read again.
    bool readAgain() const { return m_bReadAgain; }

    // The lookup boxes' stored IENs, and setting a box's text then its IEN.
    QString topicIen() const;
    QString providerIen() const;
    QString locationIen() const;
    void setTopic(const QString &Text, const QString &Ien);
    void setProvider(const QString &Text, const QString &Ien);
    void setLocation(const QString &Text, const QString &Ien);

    QLineEdit *txtEd = nullptr;
    QPushButton *cmdEd = nullptr;
    QLabel *lblEd = nullptr;
    QGroupBox *fraStatus = nullptr;
    QGroupBox *fraHistorical = nullptr;
    modShared::HostedDate *pvDatEvent = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Facility, "opt(1)" Other
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QCheckBox *chkHistorical = nullptr;
    QPushButton *cmdStandard = nullptr;
    QPushButton *cmdHF = nullptr;
    QListWidget *lstHF = nullptr;
    QFrame *Line2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // False when the form must stop: it closed, its control ended, or the host holds another
    // patient or visit than it was opened for (the user is told); a shown form closes.
    bool keepsContext(bool AfterPrepare = false);
    void Form_Load();
    void Form_Activate();
    void applyHistorical();
    void refreshTopicLabel();
    // True when a topic was chosen.
    bool cmdEd_Click();
    void txtEd_LostFocus();
    void cmdStandard_Click();
    void LoadHF();
    void cmdHF_Click();
    void lstHF_DblClick();
    void cmdOK_Click();
    modShared::VPedSaveArgs saveArgs() const;
    // After a lost reply: whether the server holds the event as this save sent it.
    modTKC::Finding lostSaveStands(const modShared::VPedSaveArgs &Sent) const;
    QString storeName(const modShared::VPedSaveArgs &Sent) const;
    // Sends the entries; a lost reply is read back (lostStore).
    void store();
    void lostStore(const modShared::VPedSaveArgs &Sent, const modTKC::Finding &Found);
    // Looks for the event an earlier Save could not read back; true when this Save is to store it.
    bool settlePending();

    modShared::LookupBox *m_topic = nullptr;
    bool m_bReadAgain = false;
    std::optional<modShared::VPedSaveArgs> m_pending; // a lost store the gone session kept from being read
    modShared::HistoricalEventFrame *m_historical = nullptr;
    bool m_bActivated = false;
    modShared::KeptContext m_kept{this}; // the patient and visit the form was opened for
};

} // namespace KepTavPatientED
