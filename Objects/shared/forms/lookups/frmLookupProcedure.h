#pragma once

#include <QDialog>
#include <QList>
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

// "Procedure Lookup": finds a CPT procedure through the lexicon or by code, limited to the
// code sets the user ticks.
class frmLookupProcedure : public QDialog
{
    Q_OBJECT
public:
    explicit frmLookupProcedure(QWidget *parent = nullptr);

    // Shows the form when it is not on screen; true unless the user cancelled.
    bool RunQuery(const QString &Lookup, bool UseEncounterDate);

    QString m_sRecId;
    QString m_sName;
    QString m_sCPTcode;
    QString m_sNarrative;

    QRadioButton *optLookup0 = nullptr; // "opt(0)": Lexicon
    QRadioButton *optLookup1 = nullptr; // "opt(1)": CPT
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QList<QCheckBox *> chkCodeSet; // "chkCodeSet(0)".."chkCodeSet(7)"
    zv::grid::Grid *fgLookup = nullptr;
    QCheckBox *chkNarrative = nullptr;
    QPushButton *cmdSelect = nullptr;
    QPushButton *cmdCancel = nullptr;
    QMenu *mnuPopup = nullptr;

    // A popup menu choice: 0 long narrative, 1 short text, 3 upper case, 4 mixed case.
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
    void applyUserParams();

    QList<QAction *> m_menu;
    QStringList m_records;
    QString m_lookupDate;
    bool m_shortText = false;
    bool m_upperCase = false;
    bool m_cancelled = false;
    bool m_bSuppressEvents = false;
};

} // namespace modShared
