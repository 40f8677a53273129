#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KEPtavRepHist {

class frmAsthmaReg;

// "Update Asthma Record": severity, lung function, triggers and the management plan of one
// asthma record, and below them the patient's asthma registry status, which holders of the
// registry key may change.
class frmAsthma : public QDialog
{
    Q_OBJECT
public:
    explicit frmAsthma(QWidget *parent = nullptr);
    ~frmAsthma() override;

    // The message of a lung function box's text (trimmed), "" when it may stay; Box 0 and 1
    // take 0 to 150, box 2 100 to 700.
    static QString LungEntryError(int Box, const QString &Text);

    QString m_sIEN;        // in: the record to change, "" to add one
    QString m_sVisit;      // in: the visit sent with the record
    bool m_bRegKey = false; // in: the user may change the registry
    StoredRecord m_stored{QStringLiteral("TAVVAST")}; // in: the records the control lists

    QComboBox *cboSeverity = nullptr;
    QGroupBox *fraLung = nullptr;
    QList<QLineEdit *> txt; // "txt(0)" FEV 1, "txt(1)" FEF 25-75, "txt(2)" PEF
    QGroupBox *fraTriggers = nullptr;
    QList<QComboBox *> cbo; // "cbo(0)" to "cbo(2)" the triggers, "cbo(3)" the plan
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;
    QGroupBox *fraRegister = nullptr;
    QLabel *lblStatus = nullptr;
    QPushButton *cmdActivate = nullptr;
    QPushButton *cmdEditReg = nullptr;
    zv::grid::Grid *fg = nullptr;

    bool isRegistryActive() const { return m_bActive; }
    // The registry actions; without the key they only say so.
    void cmdActivate_Click();
    void cmdEditReg_Click();

    void done(int Result) override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void LoadAst();
    // What the registry holds for the patient, shown; false when its status could not be read.
    bool LoadReg();
    void layoutRegistryGrid();
    bool checkLung(int Box);
    void runRegistryForm();
    void cmdAdd_Click();
    // What OK stores: "TAVVAST SET"'s ten pieces.
    QString SaveArgument() const;

    QPointer<frmAsthmaReg> m_registry; // the registry form while it is open
    bool m_bActivationUnsure = false;  // an activation's reply was lost and not found out since
    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bActive = false;
    bool m_bRegistryChanged = false; // the registry status was changed from this form
};

} // namespace KEPtavRepHist
