#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/entry/HealthFactorForms.h"

#include <QDialog>
#include <QString>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;

namespace zv::grid {
class Grid;
}

namespace modShared {

class HostedDate;
class LookupBox;

// Health factor entry: on its first page a health factor of the active visit, on its second
// a refusal (type, item, date, comment). Callers may also hand it one recorded factor to
// save again or delete.
class frmAddHF : public QDialog
{
    Q_OBJECT
public:
    // The health-factor grid's columns.
    using enum HealthFactorColumn;

    explicit frmAddHF(QWidget *parent = nullptr);

    bool m_bLearningHfOnly = false;
    QString m_sVisit;
    QString m_sUser;
    QString m_sVHFien;
    bool m_bAdded = false;
    bool m_bRequireCACKey = false;
    QString m_sRefusalIen; // kept for callers; the form does not use it

    // Fills the level choice and the health-factor list; without a connected session it does nothing.
    void LoadHF();

    QTabWidget *SSTab1 = nullptr;
    zv::grid::Grid *fgHF = nullptr;
    QLabel *lblLevel = nullptr;
    QLabel *lblQuantity = nullptr;
    QComboBox *cboHF = nullptr;
    QPlainTextEdit *txtComment = nullptr;
    QListWidget *lstRefusals = nullptr;
    QLabel *lblItem = nullptr;
    QLineEdit *txtItem = nullptr;
    QPushButton *cmdItem = nullptr;
    HostedDate *datRefused = nullptr;
    QPlainTextEdit *txtRefComment = nullptr;
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;
    QPushButton *cmdDelete = nullptr;

    // The chosen refusal item's IEN, "" for none.
    QString itemIen() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    bool isConnected() const;
    void SSTab1_Click(int Page);
    bool fgHF_KeyDown(int Key);
    void fgHF_DblClick(int Row);
    void lstRefusals_ItemCheck(QListWidgetItem *Item);
    void txtItem_Change();
    // The item box's leave rule: a changed text loses its item; text without one is looked up,
    // and goes when that chose nothing.
    // True when an item was chosen.
    bool cmdItem_Click();
    void datRefused_NewDateEntered();
    // A refused date after the server's day is set back to today (false, after its box).
    bool refusedDatePassed();
    // The save's check of the date box: its own check of the text and the rule above.
    bool checkRefusedDate();
    // False, after its box, when the comment may not be saved. At a save the focus goes to
    // the box; as the box is left its leave rule keeps the focus there.
    enum CheckedOn { Saving, Leaving };
    bool checkComment(CheckedOn On = Saving);
    bool checkRefComment(CheckedOn On = Saving);
    void cmdOK_Click();
    // Each save goes on from the copy Kept of the form's context, which tells whether the form
    // is still there after each question.
    void saveHealthFactor(KeptContext Kept);
    void saveRefusal(const KeptContext &Kept);
    // After a lost reply to a save: tells what the read-back Found (Check: what the user looks
    // at when it cannot be told), and closes the form unless nothing was stored. A read-back the
    // gone connection kept from running keeps the form: ReadAgain runs once signed on from the
    // box, or at the next OK.
    void settleLostStore(const KeptContext &Kept, const SentReadBack &Found, const QString &What, const QString &Check,
                         const std::function<SentReadBack()> &ReadAgain);
    void cmdDelete_Click();
    QListWidgetItem *selectedType() const;
    void setItem(const QString &Text, const QString &Ien);

    // The patient and visit the form was opened for: its saves go only to them, and it closes
    // once it told the user that the host holds another.
    KeptContext m_kept{this, KeptContext::OnChange::CloseOwner};
    LookupBox *m_item = nullptr;
    // The read-back of a save whose reply was lost while signed off, owed before anything is sent.
    std::function<SentReadBack()> m_lostReadBack;
    QString m_lostWhat;
    QString m_lostCheck;
    bool m_bLoaded = false;
    bool m_bActivated = false;
    bool m_bSuppressEvents = false;
};

} // namespace modShared
