#pragma once

#include "Objects/shared/control/KeptContext.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

#include <optional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace modShared {
class HostedDate;
class LookupBox;
struct VCptSaveArgs;
} // namespace modShared

namespace KepTavProceduresViewer {

// The source name the form gives its error reports.
inline const QString frmAddProcedureModule = QStringLiteral("frmAddProcedure");

// "Add Historical Service": a service the patient had elsewhere or earlier, chosen from a
// super-bill or looked up, with the date and place of that visit, stored as a historical
// entry.
class frmAddProcedure : public QDialog
{
    Q_OBJECT
public:
    enum Tab { PickListTab = 0, ProcedureTab = 1 };

    explicit frmAddProcedure(QWidget *parent = nullptr);

    // In: the viewer's filter index; out, after a save: the filter of the saved service.
    int m_iPrcView = 0;
    bool m_bOK = false;
    // The save's reply was lost: whatever the read-back found, the list is read again.
    bool m_bReadAgain = false;
    // The procedure box's text when it was entered, or the name a lookup chose.
    QString m_sCPT;

    // Saves exactly as "&Save" does.
    void AutoAddProcedure();

    void LoadCats(int Wanted);
    void LoadPx();

    QTabWidget *SSTab1 = nullptr;
    QComboBox *cboCat = nullptr;
    QListWidget *lstItems = nullptr;
    QLineEdit *txtCPT = nullptr;
    QPushButton *cmdCPT = nullptr;
    QLabel *lblNoICD = nullptr;
    QPlainTextEdit *txtNarrative = nullptr;
    modShared::HostedDate *pvDat = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Facility, "opt(1)" Other
    QPushButton *cmdOK = nullptr;
    QPushButton *cmdCancel = nullptr;

    // The super-bill item chosen: the one the list shows selected; null for none.
    QListWidgetItem *chosenItem() const;
    // The chosen procedure's and location's internal entry numbers, "" for none.
    QString cptIen() const;
    QString locationIen() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Form_Activate();
    // The selection changed: the chosen item alone is ticked.
    void lstItems_Click();
    // A tick changed, by a click on its box or Space.
    void lstItems_ItemCheck(QListWidgetItem *Item);
    void opt_Click(int Index);
    // True when a procedure was chosen.
    bool cmdCPT_Click();
    void pvDat_NewDateEntered();
    void cmdOK_Click();
    // The save's checks in order; false, after their box, when the form stays as it is or
    // went behind a question.
    bool checkSave(const modShared::KeptContext &Kept);
    // The keys of the patient's services of every type, read with no box; none when that failed.
    std::optional<QStringList> patientEntries(const modShared::KeptContext &Kept) const;
    // After the lost reply of the save of Saved: the patient's services read again, and one the
    // patient did not hold Before that shows every field sent (the code, day, quantity,
    // narrative, place and provider) as sent is the save's; what stands told, and the form
    // closed unless nothing was stored.
    void settleLostSave(const modShared::KeptContext &Kept, const modShared::VCptSaveArgs &Saved, const QString &Place,
                        const std::optional<QStringList> &Before, const QString &What);

    // The patient and visit the form was opened for: its items are marked for that visit and
    // its save goes to them; it closes once it told the user that the host holds another.
    modShared::KeptContext m_kept{this, modShared::KeptContext::OnChange::CloseOwner};
    modShared::LookupBox *m_cptBox = nullptr;
    modShared::LookupBox *m_location = nullptr;
    bool m_bActivated = false;
    bool m_bMatchingTicks = false;
    bool m_bChosen = false; // the user chose an item since the list was loaded
};

} // namespace KepTavProceduresViewer
