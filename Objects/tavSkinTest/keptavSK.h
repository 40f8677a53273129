#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/PatientGridControl.h"

#include <QString>
#include <QStringList>

class QLabel;
class QPushButton;

namespace KepTavSkinTest {

class frmSkinTest;
struct SkinTestRecord;

// The source name the control and its commands give their error reports.
inline const QString tavSkinTestModule = QStringLiteral("tavSkinTest");

// The skin test history control: the patient's skin tests and skin test refusals, newest
// first, the active visit's in blue, with the commands that add, edit and delete them.
class keptavSK : public modShared::PatientGridControl
{
    Q_OBJECT
public:
    enum Column {
        ColVisitDate, ColTest, ColLocation, ColAge, ColResult, ColReading, ColReadDate, ColReader, ColAdminBy,
        ColTestIen, ColVFileIen, ColAdminByIen, ColReaderIen, ColVisitIen, ColVisitCat, ColLocationIen, ColLocked,
        ColOtherLocation, ColRefusalIen, ColComment, ColumnCount
    };

    explicit keptavSK(QWidget *parent = nullptr);
    ~keptavSK() override;

    void setHideButtons(bool Value) override;

    void LoadGrid();
    void ReloadGrid() { RefreshGrid(); }
    void UpdateControls() override;
    void HighlightVisitRows() override;

    // 0 Add, 1 Edit, 2 Delete.
    void mnuCmd_Click(int Index);
    void cmdPrintRecord_Click();
    void mnuVisitDetail_Click() override;

    QStringList eventNames() const;

    QLabel *lbl0 = nullptr; // "lbl(0)"
    QPushButton *cmdPrintRecord = nullptr;

private:
    void SetupGrid() override;
    void followPatient(int Dfn) override;
    bool isOwnEvent(const QString &EventType) const override;
    void loadEntries() override { LoadGrid(); }
    void layoutControls() override;
    void addSkinTestRow(const SkinTestRecord &Record);
    void addRefusalRow(const SkinTestRecord &Record);
    int dfn() const;
    void Add() override;
    void Edit() override;
    void Delete() override;
    // Runs an add or edit form; after a lost reply the list is read again, for the server's
    // event may have been lost with the connection. False when the control went meanwhile.
    bool runForm(frmSkinTest &Form);
    // While the session is gone a command stops at once, saying so with the sign-on offered;
    // once connected, a load skipped meanwhile runs first. True when the command may go on.
    bool mayRunCommand();

    bool m_loadOwed = false;     // a load skipped while the session was gone
    int m_rowsFor = 0;           // the patient whose entries the list shows
    QStringList m_deletesUnsure; // rows whose delete the server never answered, by their keys

    modShared::ContextEventNames m_skinTestEvents; // "TKC.<DFN>.SK"
    modShared::ContextEventNames m_refusalEvents;  // "REFUSAL.<DFN>.SKIN TEST"
};

} // namespace KepTavSkinTest
