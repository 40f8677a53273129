#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QList>
#include <QString>

class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace modShared {
class LookupBox;
class HostedDate;
} // namespace modShared

namespace KEPtavRepHist {

// "Update Treatment Contract": a pain or mental health contract initiated with the patient
// on a day within the last year, by a provider.
class frmTxc : public QDialog
{
    Q_OBJECT
public:
    explicit frmTxc(QWidget *parent = nullptr);
    ~frmTxc() override;

    QString m_sIEN;   // in: the contract to change, "" to add one
    QString m_sVisit; // in: the visit sent with the record
    StoredRecord m_stored{QStringLiteral("TAVVTXC")}; // in: the records the control lists

    QGroupBox *fraTypes = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Pain, "opt(1)" Mental Health
    modShared::HostedDate *datInit = nullptr;
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;

    modShared::LookupBox *providerBox() const { return m_provider; }

protected:

private:
    void Form_Activate();
    void LoadTXC();
    void datInit_NewDateEntered();
    void cmdAdd_Click();
    // What OK stores: "TAVVTXC SET"'s five pieces (the type "" when none is chosen).
    QString SaveArgument() const;

    modShared::LookupBox *m_provider = nullptr;
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bLoaded = false;
};

} // namespace KEPtavRepHist
