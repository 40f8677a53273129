#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

class QAction;
class QCheckBox;
class QLineEdit;
class QMenu;
class QPushButton;
class QRadioButton;

namespace zv::grid {
class Grid;
}

namespace modShared {

// "Diagnosis Lookup": finds an ICD diagnosis through the lexicon or by code and checks it
// for the patient and date before returning it.
class frmLookupPov : public QDialog
{
    Q_OBJECT
public:
    explicit frmLookupPov(QWidget *parent = nullptr);

    // Runs the query the public fields describe and fills the grid; shows nothing.
    void RunQuery();

    QString m_sRefTable;
    QString m_sRpcCall;
    QString m_sParam;
    bool m_bInitQuery = false;
    bool m_bAllowAutoRecReturn = false;
    QString m_sLexCode;
    bool m_bEcodeMode = false;
    bool m_bAllowEcode = false;
    bool m_bDisplayShortText = false;
    bool m_bUpperCase = false;
    QString m_sLookupDate;
    QString m_sRecId;
    QString m_sName;
    QString m_sICDcode;
    QString m_sNarrative;
    bool m_bCancel = false;

    QRadioButton *optLookup0 = nullptr; // "opt(0)": Lexicon
    QRadioButton *optLookup1 = nullptr; // "opt(1)": ICD
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    zv::grid::Grid *fgLookup = nullptr;
    QCheckBox *chkNarrative = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;
    QMenu *mnuPopup = nullptr;

    // Runs a popup menu choice: 0 long narrative, 1 short text, 3 upper case, 4 mixed case.
    void mnuOpt_Click(int Index);

public Q_SLOTS:
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void LoadGrid(const QStringList &Records);
    void cmdSearch_Click();
    void cmdSelect_Click();
    void optionChosen(int Index);
    void applyUserParams();
    bool isIcd() const;

    QList<QAction *> m_menu; // by menu index; 2 is the separator
    QStringList m_records;
    QString m_argument;
    bool m_bSuppressEvents = false;
};

} // namespace modShared
