#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/shared/records/VPrcSaveArgs.h"
#include "Objects/shared/records/VTcSaveArgs.h"
#include "Objects/tavVcpt/VCptRecord.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>

class QCheckBox;
class QFrame;
class QGroupBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QScrollBar;

namespace modShared {
class LookupBox;
} // namespace modShared

namespace zvVaccination {
class frmVaccination;
} // namespace zvVaccination

namespace KepTavVCPT {

// "Add Procedure for Current Visit": one service of the active visit in one of three code
// sets (CPT procedure, ICD procedure, transaction code). The opener sets the fields and
// boxes, shows it modally and unloads it; Save stores the entry and hides the form.
class frmAddProcedure : public QDialog
{
    Q_OBJECT
public:
    enum CodeSet { CptCode = 0, IcdProcedureCode = 1, TransactionCode = 2 };
    // What the server keeps of a narrative.
    static constexpr int NarrativeLength = 80;

    explicit frmAddProcedure(QWidget *parent = nullptr);
    ~frmAddProcedure() override;

    // Fills the diagnosis list from the visit's diagnoses.
    void LoadDX();
    // Saves as the Save button does, without showing the form.
    void AutoAddProcedure();
    // Shows the code set's boxes (an option's click).
    void opt_Click(int Index);
    // Selects the option and lays the form out for it, even when it was selected already.
    void selectCodeSet(int Index);
    int codeSet() const;

    void cmdOK_Click();
    bool cmdCPT_Click();
    bool cmdMod_Click(int Index);
    bool cmdPrv_Click();
    bool cmdAnesth_Click();
    bool cmdTran_Click();
    // The details of a transaction code into the labels.
    void LoadTran(const QString &TransactionIen);

    // The record numbers the boxes stand for (their tags); the text first, then the tag.
    QString cptTag() const;
    void setCpt(const QString &Text, const QString &Tag);
    QString modTag(int Index) const;
    void setMod(int Index, const QString &Text, const QString &Tag);
    QString prvTag() const;
    void setPrv(const QString &Text, const QString &Tag);
    QString anesthTag() const;
    void setAnesth(const QString &Text, const QString &Tag);
    QString tranTag() const;
    void setTran(const QString &Text, const QString &Tag);

    // The arguments of the three saves for the entries as they stand.
    modShared::VCptSaveArgs CptSaveArgs() const;
    modShared::VPrcSaveArgs PrcSaveArgs() const;
    modShared::VTcSaveArgs TcSaveArgs() const;
    // The ICD IEN of the upper checked diagnosis, "" when none is checked.
    QString checkedDiagnosis() const;

    bool m_bOK = false;
    // The visit's services may have changed though m_bOK is false (a save whose outcome could
    // not be told): the opener reads the list again.
    bool m_bListChanged = false;
    // The entry the last save stored or changed, in every code set ("" when none).
    QString m_sSavedEntry;
    bool m_bEditMode = false;
    QString m_sVprocedureIen;
    QString m_sCPTien;
    QString m_sCPT;
    QString m_sCPTcode;
    QString m_sDx;

    QFrame *fraSave = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QCheckBox *chkPrimary = nullptr;
    QFrame *fraOpt = nullptr;
    QLabel *lblCodeSet = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" CPT, "opt(1)" ICD procedure, "opt(2)" transaction code
    QFrame *fra0 = nullptr;    // "fra(0)": the procedure page
    QLineEdit *txtCPT = nullptr;
    QPushButton *cmdCPT = nullptr;
    QLabel *lblNoICD = nullptr;
    QPlainTextEdit *txtNarrative = nullptr;
    QListWidget *lstDx = nullptr;
    QLabel *lblQty = nullptr;
    QLineEdit *txNumQty = nullptr;
    QScrollBar *udNumQty = nullptr;
    QGroupBox *fraMods = nullptr;
    QList<QLineEdit *> txtMod;    // "txtMod(0)", "txtMod(1)"
    QList<QPushButton *> cmdMod;  // "cmdMod(0)", "cmdMod(1)"
    QGroupBox *fraIcd = nullptr;
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QCheckBox *chkInfection = nullptr;
    QLineEdit *txtAnesth = nullptr;
    QPushButton *cmdAnesth = nullptr;
    QLineEdit *txNumAnesthTime = nullptr;
    QScrollBar *udNumAnesthTime = nullptr;
    QFrame *fra2 = nullptr; // "fra(2)": the transaction page
    QLineEdit *txtTran = nullptr;
    QPushButton *cmdTran = nullptr;
    QLabel *lblSvrClass = nullptr;
    QLabel *lblCptName = nullptr;
    QLabel *lblMod = nullptr;
    QLabel *lblRevn = nullptr;
    QLabel *lblCAN = nullptr;
    QLabel *lblCharge = nullptr;
    QLabel *lblDept = nullptr;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void lstDx_Click(QListWidgetItem *Item);
    void lstDx_ItemChanged(QListWidgetItem *Item);
    // The diagnosis list as tall as the code set's design, or as its rows need up to a
    // limit, and wide enough for its longest name.
    void fitDiagnosisList();
    void txNumQty_Change();
    void udNumQty_Change(int Value);
    void txNumAnesthTime_Change();
    // The narrative and first-character checks of the two procedure saves; false stops.
    bool checkNarrative();
    // Stores the entry through Rpc; false, the user told and m_bOK false, when it is not known
    // to be stored: the call failed, the server refused it, the user would not add a service
    // the visit already holds again, or its reply was lost and the visit does not show it (or
    // cannot be read: the form then closes for the list to be read again). A new entry's
    // services of the visit are read first: they tell a lost reply's entry from those before.
    // Sent: every field the argument carries, which a lost reply's read-back compares.
    bool store(const QString &Rpc, const QString &Args, const zv::SentFields &Sent, const QString &NotSaved,
               const QString &Title, QString &Reply);
    // The entry of the code set on show is one the visit holds as Record: the same code.
    bool sameService(const VCptRecord &Record) const;
    // What a line of the visit's services shows of the fields a save of the code set on show
    // sends, diagnoses and the user named as the form knows them.
    zv::HeldFields heldFields(const QString &Line) const;
    // After a lost reply: the visit's services read back for the entry the save sent (a new
    // one not among Before, or the entry changed), every field of Sent compared; the user is
    // told what stands. Found gives its key; Unreadable closes the form for the list to be
    // read again.
    modShared::ReadBack readBackSave(const QStringList &Before, const QString &Changed, const zv::SentFields &Sent,
                                     QString &Found);
    // The visit's services, or nothing (the user told that Standing stands) when they cannot
    // be read.
    std::optional<QList<VCptRecord>> visitServices(const QString &Standing);
    void saveIcdProcedure();
    void saveTransactionCode();
    void saveCptProcedure();
    // Hands a new vaccine code to the vaccination form; true when the code is to be stored
    // as a procedure after all, false when the save is over (stopped, declined, handed over).
    bool vaccineGoesOn();
    // The visit's entries of the CPT code, or nothing (the user told that Standing stands)
    // when they cannot be read.
    std::optional<QStringList> entriesOfCode(const QString &Cpt, const QString &Standing);
    // After the vaccination form stored the immunization: the diagnosis, principal flag,
    // narrative, quantity and modifiers go onto the service the server filed with it (or a
    // new one when it filed none). A failed step leaves the form open; Save then sends only
    // what did not go through.
    void completeVaccineService();
    // What was recorded when it is no vaccination of Vaccine given at this visit (a refusal, a
    // historical one, another vaccine), "" when it is.
    static QString notGivenHere(const zvVaccination::frmVaccination &Vaccination, const QString &Vaccine);
    // The code the user chose, to name it in a message.
    QString serviceName() const;
    // The entry of the code set on show, named in a message.
    QString entryName() const;
    // What stands when the save stops for another patient or visit.
    QString notSaved() const;

    // The patient and visit it was opened for; told of a change, it closes.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    modShared::LookupBox *m_cptBox = nullptr;
    QList<modShared::LookupBox *> m_modBoxes;
    modShared::LookupBox *m_prvBox = nullptr;
    modShared::LookupBox *m_anesthBox = nullptr;
    modShared::LookupBox *m_tranBox = nullptr;
    bool m_bActivated = false;
    bool m_loadingDx = false;
    int m_dxTwips = 960; // the diagnosis list's design height for the code set shown
    bool m_syncingQty = false;
    bool m_syncingAnesthTime = false;
    // A vaccine whose immunization is recorded: it is never handed over again.
    struct VaccineService
    {
        QString cpt;
        QStringList entriesBefore; // the visit's entries of the code before the hand-over
        QString entry;             // the entry filed with the immunization, once found
        bool found = false;        // the visit was read after the immunization was stored
    };
    std::optional<VaccineService> m_vaccine;
};

} // namespace KepTavVCPT
