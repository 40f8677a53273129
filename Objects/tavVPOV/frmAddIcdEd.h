#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/entry/EducationEventFields.h"
#include "Objects/shared/records/VPedSaveArgs.h"

#include <QDialog>
#include <QList>
#include <QString>

class QAction;
class QFrame;
class QGroupBox;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QRadioButton;

namespace modShared {
class HistoricalEventFrame;
class HostedDate;
class LookupBox;
} // namespace modShared

namespace KepTavVPOV {

// "Document Patient Education" for a diagnosis: pairs the diagnosis with a topic item,
// then stores the education event on the visit; beside it the patient's learning health
// factors. For a historical visit the event's date and place are asked too.
class frmAddIcdEd : public QDialog, public modShared::EducationEventFields
{
    Q_OBJECT
public:
    explicit frmAddIcdEd(QWidget *parent = nullptr);
    ~frmAddIcdEd() override;

    // Caption, height, comprehension list and provider; the caller then fills the diagnosis.
    void Form_Load();
    QString icdTag() const;
    // The diagnosis text, then its internal number.
    void setIcd(const QString &Text, const QString &Tag);
    bool isHistorical() const { return m_bHistorical; }
    // The argument "TAVVPED SET" gets for the entries as they stand.
    modShared::VPedSaveArgs SaveArgs() const;

    void cmdOK_Click();
    // True when a diagnosis was chosen.
    bool cmdIcd_Click();
    void cmdHF_Click();
    void mnuDeleteHF_Click();
    void LoadHF();

    bool m_bAdded = false;
    QString m_sEDTien;
    QString m_sName;
    QString m_sVPEDien;
    QString m_sICD;
    QString m_sVien;
    QString m_sGoal;

    QLineEdit *txtIcd = nullptr;
    QPushButton *cmdIcd = nullptr;
    QGroupBox *fraTopic = nullptr;
    QListWidget *lstTopic = nullptr;
    QGroupBox *fraGoal = nullptr;
    QGroupBox *fraHistorical = nullptr;
    modShared::HostedDate *pvDatEvent = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Facility, "opt(1)" Other
    QPushButton *cmdHF = nullptr;
    QListWidget *lstHF = nullptr;
    QMenu *mnuHF = nullptr;
    QAction *mnuDeleteHF = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QFrame *Line2 = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    bool pvDatEvent_Validate();

    modShared::LookupBox *m_icdBox = nullptr;
    modShared::HistoricalEventFrame *m_historical = nullptr;
    // The patient and visit it was loaded for; told of a change, it closes.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bHistorical = false;
    bool m_bActivated = false;
    bool m_bLoaded = false;
};

} // namespace KepTavVPOV
