#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QString>

class QListWidget;
class QListWidgetItem;
class QPushButton;

namespace KEPtavRepHist {

// "Infant Feeding Choice": how an infant is fed, one of five choices from exclusive
// breastfeeding to formula only.
class frmInf : public QDialog
{
    Q_OBJECT
public:
    explicit frmInf(QWidget *parent = nullptr);

    // The code a stored choice ("<text>|<code>") reads, 0 for none.
    static int StoredCode(const QString &Choice);

    QString m_sIEN;   // in: the record to change, "" to add one
    QString m_sVisit; // in: the visit sent with the record
    StoredRecord m_stored{QStringLiteral("TAVVIF")}; // in: the records the control lists

    QListWidget *lstINF = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;

private:
    void Form_Activate();
    void LoadIF();
    void lstINF_ItemCheck(QListWidgetItem *Item);
    void cmdAdd_Click();
    // What OK stores: "TAVVIF SET"'s three pieces; the choice's code is "" without one.
    QString SaveArgument() const;

    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_checking = false;
};

} // namespace KEPtavRepHist
