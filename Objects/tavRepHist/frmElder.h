#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QList>
#include <QString>

class QComboBox;
class QPushButton;

namespace KEPtavRepHist {

// "Update Functional Status Record": a patient's independence in fourteen activities of daily
// living, entered or changed.
class frmElder : public QDialog
{
    Q_OBJECT
public:
    explicit frmElder(QWidget *parent = nullptr);

    QString m_sIEN;   // in: the record to change, "" to enter one
    QString m_sVisit; // in: the visit sent with the record
    StoredRecord m_stored{QStringLiteral("TAVVELD")}; // in: the records the control lists

    QList<QComboBox *> cbo; // "cbo(0)" to "cbo(13)"
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void Form_Activate();
    void LoadEld();
    void cmdAdd_Click();
    // What OK stores: "TAVVELD SET"'s sixteen pieces.
    QString SaveArgument() const;

    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
};

} // namespace KEPtavRepHist
