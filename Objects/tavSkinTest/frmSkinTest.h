#pragma once

#include "Objects/shared/control/KeptContext.h"

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;

namespace modShared {
class HostedDate;
class LookupBox;
class UpDown;
} // namespace modShared

namespace zvVaccination {
struct EntryFound;
}

namespace KepTavSkinTest {

// "Add Skin Test": one current, historical or refused skin test of the patient, set up from
// the public fields by Execute, saved by the form itself.
class frmSkinTest : public QDialog
{
    Q_OBJECT
public:
    enum EventType { NoType = -1, Current = 0, Historical = 1, Refusal = 2 };

    explicit frmSkinTest(QWidget *parent = nullptr);
    ~frmSkinTest() override;

    // Sets the form up, shows it modally and hides it again; nothing is read back.
    void Execute();
    EventType GetEventType() const;
    // Whether Save may run, by the event's type and result.
    bool EnableSave() const;
    // The patient's entries the control's list shows ("S^<entry>", "R^<refusal>"): after a lost
    // reply only an entry that is none of these is taken for the one this form stored.
    void setKnownEntries(const QStringList &Keys) { m_knownEntries = Keys; }
    // A save's reply was lost: the list is read again, for the server's event may have been
    // lost with the connection.
    bool readAgain() const { return m_readAgain; }

    QString m_sVFileIEN;
    QString m_sVisitIEN;
    QString m_sTestName;
    QString m_sTestIEN;
    QString m_sResults;
    QString m_sReading;
    QString m_sDateRead;
    QString m_sProvName;
    QString m_sProvIEN;
    QString m_sReaderName;
    QString m_sReaderIEN;
    QString m_sVisitDate;
    QString m_sVisitCat;
    QString m_sLocName;
    QString m_sLocIEN;
    QString m_sOtherLocation;

    QLabel *lblTest = nullptr;
    QLineEdit *txtTest = nullptr;
    QPushButton *cmdTest = nullptr;
    QGroupBox *fraSkinTest = nullptr;
    QLabel *lblAdminBy = nullptr;
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QLabel *lblResults = nullptr;
    QComboBox *cboResults = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdCancel = nullptr;
    QGroupBox *fraType = nullptr;
    QList<QRadioButton *> optType; // "optType(0)" Current, (1) Historical, (2) Refusal
    QGroupBox *fraHistorical = nullptr;
    QLabel *lblEventDate = nullptr;
    modShared::HostedDate *zvDatEvent = nullptr;
    QGroupBox *fraLocation = nullptr;
    QLabel *lblLocation = nullptr;
    QLineEdit *txtLocation = nullptr;
    QPushButton *cmdLocation = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" Facility, "opt(1)" Other
    QGroupBox *fraCurrent = nullptr;
    QGroupBox *fraReading = nullptr;
    QLabel *lblReading = nullptr;
    QLineEdit *txtNumRead = nullptr;
    modShared::UpDown *udNumRead = nullptr;
    QLabel *lblMM = nullptr;
    QLabel *lblDateRead = nullptr;
    modShared::HostedDate *zvDatRead = nullptr;
    QLabel *lblReadingProv = nullptr;
    QLineEdit *txtReader = nullptr;
    QPushButton *cmdReader = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void createDates();
    void selectType(int Index);
    void optType_Click(int Index);
    void LoadResults();
    void AddResult(const QString &Result);
    void cboResults_Click();
    void cboResults_LostFocus();
    void txtNumRead_Change();
    void udNumRead_Change();
    bool txtNumRead_Validate();
    void readingDefaults();
    void UpdateSave();
    QString result() const;
    bool cmdTest_Click();
    void opt_Click(int Index);
    void zvDatEvent_NewDateEntered();
    void cmdAdd_Click();
    // The one place a save whose reply was lost ends, from what the read-back found: the words
    // for the patient the form was opened for, and whether it closes.
    void endLostSave(const zvVaccination::EntryFound &Found, const QString &What);
    static QString unclearText(const QString &What);
    // False when the form must stop: it closed, its control ended, or the host holds another
    // patient or visit than it was opened for (the user is told); a shown form closes.
    bool keepsContext();
    void closeUnsaved();
    // Runs the general lookup of Mode on Search; a chosen record fills Name and Ien.
    bool lookup(int Mode, const QString &Search, QString &Name, QString &Ien);
    // The "..." of a provider or location box: the box then shows the pair, so a cancelled
    // lookup brings the last choice back. Errors are reported as Procedure's.
    bool lookUpBox(int Mode, modShared::LookupBox *Box, QString &Name, QString &Ien, const QString &Procedure);

    bool m_settingUp = false;
    bool m_shown = false;
    modShared::KeptContext m_kept{this};
    bool m_inReading = false;
    bool m_saveUnsure = false; // a save's reply was lost and not found out since
    bool m_readAgain = false;
    QStringList m_knownEntries;
    modShared::LookupBox *m_prvBox = nullptr;
    modShared::LookupBox *m_readerBox = nullptr;
    modShared::LookupBox *m_locBox = nullptr;
};

} // namespace KepTavSkinTest
