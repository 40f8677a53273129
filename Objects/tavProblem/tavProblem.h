#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/control/ShownRows.h"
#include "Objects/tavProblem/ProblemOrder.h"
#include "common/host/ILYS_SessionEvents.h"
#include "platform/com/EventConnection.h"

#include <QString>
#include <QWidget>

#include <memory>
#include <vector>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace zv::grid {
class Grid;
enum class SortOrder;
} // namespace zv::grid

namespace KepTavProblem {

class frmAddProblem;

// The problem list control's window and its behaviour: the current patient's problems in a
// grid under a filter list, with add, edit, delete, set-as-purpose-of-visit and the default
// filter. The COM object (tavProblemControl) and the host's event sinks call in here; the
// sinks hold it in a QPointer, so an event for a window that went is dropped.
class tavProblem : public QWidget
{
    Q_OBJECT
public:
    explicit tavProblem(QWidget *parent = nullptr);
    ~tavProblem() override;

    // The host's life cycle.
    void Initialize();
    void Show();
    void Terminate();

    // ILYS_PatientEvents / ILYS_EncounterEvents / ILYS_SessionEvents.
    void PatientCommitted();
    void EncounterCommitted();
    void RPCCallback(zv::RpcHandle Handle, const QString &Data);
    void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText);
    void EventCallback(const QString &EventType, const QString &EventStub);

    bool RunAsync() const { return m_bRunAsync; }
    void SetRunAsync(bool Value) { m_bRunAsync = Value; }
    bool AllowAddPOV() const { return m_bAllowAddPOV; }
    void SetAllowAddPOV(bool Value) { m_bAllowAddPOV = Value; }
    bool HideButtons() const { return m_bHideButtons; }
    void SetHideButtons(bool Value);
    bool UseLexicon() const { return m_bUseLexicon; }
    void SetUseLexicon(bool Value) { m_bUseLexicon = Value; }

    // The state tests and the benchmark look at.
    bool isBusy() const { return m_bBusy; }
    zv::RpcHandle pendingHandle() const { return m_lHandle; }
    int defaultFilter() const { return m_iDefFilter; }
    QString eventName() const { return m_patientEvent.name(); }
    // Fills the grid from a reply as a load does.
    void LoadGrid(const QString &Data);

    QLabel *AppIcon = nullptr;
    QLabel *lbl36 = nullptr; // "lbl(36)"
    QComboBox *cboProblems = nullptr;
    QPushButton *cmdPOV = nullptr;
    QPushButton *cmd[3] = {};
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QAction *mnuPOV = nullptr;
    QAction *mnuCmd[3] = {};
    QAction *mnuSetFilter = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetupGrid();
    void LoadProblems(bool ForceSync);
    void ApplyFilter();
    void AbortAsync();
    void RefreshProblems();
    void SaveSelection();
    void ClearSelection();
    void RestoreSelection();
    void UpdateControls();
    void prepareSortKeys();
    int fgData_Compare(int RowA, int RowB);
    void fgData_BeforeSort(int Col, zv::grid::SortOrder *Order);
    void fgData_AfterSort(int Col, zv::grid::SortOrder Order);
    void fgData_MouseUp(Qt::MouseButton Button, int Row);
    void fgData_DblClick();
    void cboProblems_Click();
    void cmd_Click(int Index);
    void cmdPOV_Click();
    void mnuSetFilter_Click();
    void DoCommand(int Action);
    void AddProblem();
    // Told: the step ended on another patient or visit and said so.
    QString EditProblem(int Row, bool &Told);
    // More: rows chosen after this one, which a change behind its boxes leaves as they are.
    QString DeleteProblem(int Row, const modShared::KeptContext &Kept, bool &Told, bool More = false);
    // Sends what a command left owed for the patient on show (modTKC::SettleOwed).
    void settleOwed();
    // Whether a row may go to today's visit as a diagnosis: a personal or family history one
    // only when the user says so. False too when the host moved on behind the question (Told
    // then set, the user told).
    bool historyMayBePOV(int Row, const modShared::KeptContext &Kept, bool &Told);
    void AdjustFilter(int StatusOption);
    void setFilterIndex(int Index);
    int currentDFN() const;

    std::shared_ptr<modShared::SessionSink<tavProblem>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_patientEvent; // "TKC.<DFN>.PRB"
    zv::com::EventConnection m_patientEvents;
    zv::com::EventConnection m_encounterEvents;
    modShared::OpenForms m_forms{modShared::OpenForms::LastOpenedFirst};
    std::vector<ProblemSortKey> m_keys;
    Qt::KeyboardModifiers m_mouseModifiers; // of the last mouse release on the grid
    bool m_bInitialized = false;
    bool m_bTerminated = false;

    bool m_bRunAsync = false;
    bool m_bAllowAddPOV = true;
    bool m_bHideButtons = false;
    bool m_bUseLexicon = true;

    zv::RpcHandle m_lHandle = 0;
    modShared::ShownRows m_shownRows; // a load while the session is gone keeps the patient's rows
    int m_iDefFilter = 0;
    bool m_bInclPersHist = false;
    int m_lSortCol = 0;
    bool m_bSortAsc = true;
    int m_lUserSortCol = -1;
    int m_iUserSortOrder = 0;
    QString m_sSelIENs;
    bool m_bBusy = false;
    bool m_bShown = false;
};

} // namespace KepTavProblem
