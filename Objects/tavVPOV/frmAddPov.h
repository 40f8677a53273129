#pragma once

#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/VPovSaveArgs.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QCheckBox;
class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace modShared {
class HostedDate;
class LookupBox;
} // namespace modShared

namespace KepTavVPOV {

// "Add POV for Current Visit" / "Edit POV": one diagnosis of the active visit with its
// narrative, onset, stage, modifier and injury data. Execute prepares, shows and reads it.
class frmAddPov : public QDialog
{
    Q_OBJECT
public:
    // What the server keeps of a narrative.
    static constexpr int NarrativeLength = 80;

    explicit frmAddPov(QWidget *parent = nullptr);
    ~frmAddPov() override;
    void reject() override;

    // Adds (sVpovIEN empty) or edits a diagnosis; true when one was saved. May change sIcd
    // (the looked-up description) and bAutoAdd (an injury diagnosis is always shown).
    bool Execute(QString &sNarrative, QString &sIcd, QString &sVpovIEN, QString &sICDIEN, bool &bAutoAdd, bool &bPrim);
    // Saves the loaded form without showing it.
    void AutoAddPov();
    // The visit's diagnoses (by entry) before this form stores one, as the control lists them:
    // a lost reply's new entry is none of them.
    void setHeldDiagnoses(const QStringList &Entries) { m_heldDiagnoses = Entries; }
    // A lost reply left it open whether something was stored: the list is to be read again.
    bool readAgain() const { return m_bReadAgain || m_pending.has_value(); }

    // The argument "TAVVPOV SET" gets for the entries as they stand.
    modShared::VPovSaveArgs SaveArgs() const;
    QString icdTag() const;
    void setIcd(const QString &Text, const QString &Tag);
    QString causeTag() const { return m_sCauseTag; }
    void setCause(const QString &Text, const QString &Tag);

    void cmdOK_Click();
    // True when a diagnosis was chosen.
    bool cmdIcd_Click();
    void cmdInjuryCause_Click();
    void cmdEd_Click();
    void chkInjury_Click();

    bool m_bOK = false;
    QString m_sICD;
    QString m_sVpovIen;
    QString m_sICDcode;
    QString m_sIcdIen;
    bool m_bUseLexicon = true;

    QLineEdit *txtIcd = nullptr;
    QPushButton *cmdIcd = nullptr;
    QLabel *lblNoICD = nullptr;
    QPlainTextEdit *txtNarrative = nullptr;
    modShared::HostedDate *pvDat = nullptr;
    QLineEdit *txtStage = nullptr;
    QScrollBar *scStage = nullptr;
    QComboBox *cboModifier = nullptr;
    QCheckBox *chkInjury = nullptr;
    QGroupBox *fraInjury = nullptr;
    modShared::HostedDate *pvDatInjury = nullptr;
    QComboBox *cboPlace = nullptr;
    QList<QRadioButton *> optFirst; // "optFirst(0)" First Visit, "optFirst(1)" Re-Visit
    QLineEdit *txtCause = nullptr;
    QPushButton *cmdInjuryCause = nullptr;
    QPushButton *cmdClearCause = nullptr;
    QComboBox *cboCause = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QCheckBox *chkPrimary = nullptr;
    QCheckBox *chkPL = nullptr;
    QPushButton *cmdEd = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Load();
    void Form_Activate();
    void pvDat_NewDateEntered();
    void pvDatInjury_NewDateEntered();
    void txtNarrative_LostFocus();
    void scStage_Change(int Value);
    void setVisitKind(int Index);
    // The steps of Save; each false when Save stops there (said so).
    bool storeDiagnosis();
    bool storeExtraCodes();
    bool makeUserPrimary();
    // After the diagnosis was stored and a later step failed: says so, and locks what stands.
    void keepForRetry(const QString &Prompt, const QString &Title);
    // Locks the entries that went (or may have gone) with a Save; Open opens them again.
    void keepEntries(bool Open = false);
    // goOnOnce after a door (While), naming what stands when the host moved on.
    bool keeps(const QString &While);
    // As keeps, after a lost reply's box: a change is told as what the visit holds.
    bool keepsStanding();
    // What a Save stored and what it left ("the diagnosis is stored, but not its code 493.90").
    QString leftUndone() const;
    // The steps of a Save still owed: its codes, the provider change, the problem-list entry.
    QStringList stepsLeft() const;
    // The diagnosis Entry stored: what follows it is owed.
    void diagnosisStored(const QString &Entry, bool IsNew);
    // What a lost store's box names: "the diagnosis X", or "the change of the diagnosis X".
    static QString storeName(const modShared::VPovSaveArgs &Args);
    // After a lost store: whether the visit holds what it sent.
    modTKC::Finding readBack(const modShared::VPovSaveArgs &Args) const;
    // The steps that follow the diagnosis's store, by name.
    QStringList laterSteps(bool IsNew) const;
    // A lost store the visit read again could not settle: the later steps are named and wait,
    // in the form (the next Save looks for the diagnosis first) or, the session gone, with the
    // control, the form closing.
    void holdPending(const modShared::VPovSaveArgs &Args, const modTKC::Finding &Found);
    // While the session is gone, the steps after a store that cannot be told wait with the
    // control, named in the box; false when nothing was owed.
    bool oweLaterSteps(const modShared::VPovSaveArgs &Args, const modTKC::Finding &Found);
    // The next Save's look for that diagnosis; true to go on with the Save.
    bool settlePending();
    // Execute's end: the problem list entry of a saved diagnosis, or what a Cancel left.
    void addToProblemList();
    void tellLeftUndone();

    modShared::LookupBox *m_icdBox = nullptr;
    // The patient and visit it was opened for; told of a change, it closes.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    QString m_sCauseTag;
    QString m_sCauseText; // the cause when its box got the focus
    QString m_sLexCode;   // of the last diagnosis lookup
    bool m_bActivated = false;
    bool m_bLoaded = false;
    bool m_bUpdatingStage = false;
    // What a Save stored and what it left for the next one.
    bool m_bDiagnosisStored = false;
    bool m_bProviderOwed = false;
    QList<int> m_owedCodes; // the "/"-pieces of m_sICDcode still to store
    QStringList m_heldDiagnoses;
    QStringList m_storedEntries; // the entries this form's Saves made
    bool m_bReadAgain = false;
    bool m_bToldChange = false; // the user heard of another patient or visit
    std::optional<modShared::VPovSaveArgs> m_pending; // a store whose outcome is not known yet
};

} // namespace KepTavVPOV
