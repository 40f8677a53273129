#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/tavRepHist/StoredRecord.h"

#include <QDialog>
#include <QList>
#include <QString>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace modShared {
class HostedDate;
class UpDown;
} // namespace modShared

namespace KEPtavRepHist {

// "Update Reproductive History": the patient's one reproductive history record, loaded at the
// first showing and saved whole.
class frmRepHist : public QDialog
{
    Q_OBJECT
public:
    explicit frmRepHist(QWidget *parent = nullptr);
    ~frmRepHist() override;

    // The five counts of a gravida-para formula ("G10P3LC3SA1TA6"), each "0" when missing; a
    // letter with no digit after it reads 0.
    static QStringList FormulaCounts(const QString &Formula);
    // The "TAVREP SET" argument of the fields as they stand.
    QString SaveArgument() const;
    bool isLoaded() const { return m_bLoaded; }

    StoredRecord m_stored{QStringLiteral("TAVREP")};

    QWidget *fraWH = nullptr;
    QList<QLineEdit *> txNumRH;         // "txNumRH(0)" .. "txNumRH(4)"
    QList<modShared::UpDown *> udNumRH; // "udNumRH(0)" .. "udNumRH(4)"
    QList<QLabel *> lblFP;              // "lblFP(0)" .. "lblFP(4)"
    QList<QLabel *> lbl;                // "lbl(0)" LMP, "lbl(1)" FP began, "lbl(2)" method
    modShared::HostedDate *datLMP = nullptr;
    QComboBox *cboFP = nullptr;
    modShared::HostedDate *datFP = nullptr;
    QCheckBox *chkPregnant = nullptr;
    QWidget *fraPregnant = nullptr;
    QList<QLabel *> lblPreg; // "lblPreg(0)", "lblPreg(1)"
    modShared::HostedDate *datDelivery = nullptr;
    QComboBox *cboEstMethod = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void LoadLists();
    void LoadRepHist();
    void EnableForm(bool Enabled);
    void chkPregnant_Click();
    void txNumRH_Change(int Index);
    void datPast_NewDateEntered(modShared::HostedDate *Box, const QString &Procedure);
    void datDelivery_NewDateEntered();
    void cmdAdd_Click();
    bool isEligible() const;

    // The patient and visit it was opened for; another committed meanwhile closes it.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    bool m_bLoaded = false;
    bool m_adjusting = false;
};

} // namespace KEPtavRepHist
