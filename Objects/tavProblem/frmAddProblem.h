#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/ProblemRecord.h"
#include "Objects/shared/records/ProblemSetArgs.h"

#include <QDialog>
#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>

#include <optional>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;

namespace zv::grid {
class Grid;
}
namespace modShared {
class HostedDate;
class LookupBox;
class frmLookupPov;
class OpenForms;
class UpDown;
} // namespace modShared

namespace KepTavProblem {

struct ProblemSaveFields;

// "Problem Maintenance": adds a problem to the patient's list or changes one, with its notes.
// The caller fills the fields and controls, shows it modally, then reads m_bOK and
// m_sProbIEN. Save checks the ID on the server before storing; a refused or failed call
// leaves the form open with what the user entered.
class frmAddProblem : public QDialog
{
    Q_OBJECT
public:
    // Forms this one opens (the diagnosis lookup, the note form) are added to Forms, so the
    // control that opened it can close them all.
    explicit frmAddProblem(QWidget *parent = nullptr, modShared::OpenForms *Forms = nullptr);
    ~frmAddProblem() override;

    // The Save command's steps on the loaded form.
    void AutoAddProblem();

    // The ICD box's tag (the ICD entry number once one is known); set it after the text,
    // since a change of the text clears it.
    QString icdTag() const;
    void setIcdTag(const QString &Tag);
    // The chosen status option, 1 to 4.
    int statusOption() const;
    void setStatusOption(int Index);

    QString m_sProbIEN;
    bool m_bOK = false;
    // The form ended because the host took another patient or visit, and said so.
    bool contextLost() const { return m_bContextLost; }
    // The patient's problems (by entry) before this form stores one, as the control lists them:
    // a lost reply's new problem is none of them.
    QStringList m_heldProblems;
    // The problems the control lists: a new one of a diagnosis active there is asked about.
    QList<modShared::ProblemRecord> m_listedProblems;
    // A lost reply left it open whether something was stored: the list is to be read again.
    bool readAgain() const { return m_bReadAgain; }
    // A Save whose problem could not be read back waits for the next, which looks for it first.
    bool pending() const { return m_pending.has_value(); }
    QString m_sICD;
    QString m_sIcdIEN;
    QString m_sFacilityIEN;
    QString m_sOrigID;
    bool m_bUseLexicon = false;

    QLabel *lblFacility = nullptr;
    QLineEdit *txtProbNum = nullptr;
    QLineEdit *txtPriority = nullptr;
    modShared::UpDown *udPriority = nullptr;
    QLineEdit *txtIcd = nullptr;
    QPushButton *cmdIcd = nullptr;
    QLabel *lblNoICD = nullptr;
    QPlainTextEdit *txtNarrative = nullptr;
    modShared::HostedDate *zvDat = nullptr;
    QGroupBox *fraStatus = nullptr;
    QRadioButton *optStatus[5] = {}; // 1 to 4
    QLabel *lblNotes = nullptr;
    QPlainTextEdit *txtNotes = nullptr;
    QLabel *lblNoteCount = nullptr; // how much of the note's room it takes
    zv::grid::Grid *fgNotes = nullptr;
    QPushButton *cmdNote[3] = {}; // 0 "&Add Note", 2 "&Delete Note"
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QLabel *lblEntered = nullptr;
    QLabel *lblModified = nullptr;

public Q_SLOTS:
    // Cancel, Esc and the title bar: closes; m_bOK keeps its value.
    void reject() override;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    void cmdOK_Click();
    // True when a diagnosis was chosen.
    bool cmdIcd_Click();
    void optStatus_Click(int Index);
    void udPriority_Change(int Value);
    void txtNarrative_Change();
    void txtProbNum_Validate();
    void cmdNote_Click(int Index);
    void LoadNotes();
    void AddNote();
    void DeleteNote();
    void save();
    // The note of a new problem just stored; the form stays open while it is owed.
    void saveNote();
    // The first rule the ID number breaks ("" when none).
    QString probNumRule() const;
    QString serverToday() const;
    bool isNewProblem() const;
    // False when the form must stop: it closed, its control ended, or the host holds another
    // patient or visit than it was opened for (the user is told); a shown form closes.
    bool keepsContext(const QString &Nothing = QStringLiteral("nothing was saved"));
    // The notes listed, by "facility^note".
    QStringList listedNotes() const;
    // What a lost store's box names: "the problem X", or "the change of the problem X".
    static QString storeName(const modShared::ProblemSetArgs &Args);
    // After a lost store: whether the patient's list holds what it sent.
    modTKC::Finding readBack(const modShared::ProblemSetArgs &Args) const;
    // The problem Entry stored (AfterBox: a lost reply's box came first): its note follows.
    void problemStored(const QString &Entry, bool IsNew, bool AfterBox);
    // A lost store the list read again could not settle: its note is named and waits, in the
    // form (the next Save looks for the problem first) or, the session gone, with the control,
    // the form closing.
    void holdPending(const modShared::ProblemSetArgs &Args, const modTKC::Finding &Found);
    // The note of a new problem whose store cannot be told now waits with the control; once
    // the user signed on from the box (SettleNow) the problem is read again at once.
    void oweNote(const modShared::ProblemSetArgs &Args, const QString &Note, bool SettleNow = false);
    // The next Save's look for that problem; true to go on with the Save.
    bool settlePending();
    // The problem's boxes locked while what they sent is stored, or may be.
    void lockProblemBoxes(bool Locked);
    // As keepsContext, after a lost reply's box: a change is told as what the list holds.
    bool keepsStanding(bool NoteFollows);

    modShared::OpenForms *m_forms = nullptr;
    modShared::LookupBox *m_icd = nullptr;
    QPointer<modShared::frmLookupPov> m_lookup;
    bool m_bActivated = false;
    bool m_bContextLost = false;
    bool m_bNoteOwed = false; // the problem is stored, its note not yet
    bool m_bReadAgain = false;
    std::optional<modShared::ProblemSetArgs> m_pending; // a store whose outcome is not known yet
    modShared::KeptContext m_kept{this}; // the patient and visit the form was opened for
};

} // namespace KepTavProblem
