#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QList>
#include <QString>

class QButtonGroup;
class QGroupBox;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace modShared {
class LookupBox;
class HostedDate;
} // namespace modShared

namespace KEPtavRepHist {

// "Update Emergency Room Visit": urgency, arrival, who was notified, the informant, the
// disposition with the place a transferred patient went to, the departure and the condition.
class frmER : public QDialog
{
    Q_OBJECT
public:
    explicit frmER(QWidget *parent = nullptr);
    ~frmER() override;

    // The code stored for the chosen option of a group, "" for none.
    static QString ChosenCode(const QList<QRadioButton *> &Group);

    QString m_sIEN;   // in: the record to change, "" to add one
    QString m_sVisit; // in: the visit sent with the record
    StoredRecord m_stored{QStringLiteral("TAVVER")}; // in: the records the control lists

    QList<QRadioButton *> opt;         // urgency
    QList<QRadioButton *> optArrival;  // means of arrival; the last is "Other:"
    QList<QRadioButton *> optEntered;
    QList<QRadioButton *> optNotified;
    QList<QRadioButton *> optDisch;    // disposition; "Transferred" third, "Other" last
    QList<QRadioButton *> optTransfer; // "Outside Provider", "Facility"
    QLineEdit *txtOther = nullptr;
    QLineEdit *txtDispOth = nullptr;
    QLineEdit *txtInformant = nullptr;
    QGroupBox *fraTransfer = nullptr;
    QLineEdit *txtLoc = nullptr;
    QPushButton *cmdLoc = nullptr;
    QLineEdit *txtCond = nullptr;
    modShared::HostedDate *datDepart = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    modShared::LookupBox *placeBox() const { return m_place; }
    // The TAVVER SET argument of the current entries.
    QString SaveArgument() const;

protected:

private:
    void Form_Activate();
    void LoadER();
    void optArrival_Click();
    void optDisch_Click();
    void optTransfer_Click();
    // True when a place was chosen.
    bool cmdLoc_Click();
    void cmdOK_Click();

    modShared::LookupBox *m_place = nullptr;
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
};

} // namespace KEPtavRepHist
