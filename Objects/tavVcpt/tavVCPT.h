#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/LoadInFlight.h"
#include "Objects/shared/control/ShownRows.h"
#include "Objects/tavVcpt/forms/ProcedureForm.h"
#include "platform/com/EventConnection.h"

#include <QList>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QDialog;
class QLabel;
class QMenu;
class QPushButton;
class QToolButton;

namespace zv::grid {
class Grid;
}

namespace KepTavVCPT {

// The source name the form and its commands give their error reports.
inline const QString tavVCPTModule = QStringLiteral("tavVCPT");

// The visit services control: the CPT procedures, ICD procedures and transaction codes of the
// encounter's visit, reloaded when the server announces a change to the patient's services,
// and the commands that add, change and delete them through the procedure entry form.
class tavVCPT : public QWidget
{
    Q_OBJECT
public:
    using enum VCptRecord::Column;
    // Command indices of the buttons and their menu items.
    enum Command { CmdAdd = 0, CmdEdit = 1, CmdDelete = 2 };

    // How the commands open the procedure entry form; a test may put its own in. What the
    // form saved is read again into the list at once, the saved entry current.
    using AddOpener = std::function<ProcedureSaved(QWidget *Owner, bool VisitHasPrincipal)>;
    using EditOpener = std::function<ProcedureSaved(QWidget *Owner, const VCptRecord &Row, const CodeSetFlags &Flags)>;

    explicit tavVCPT(QWidget *parent = nullptr);
    ~tavVCPT() override;

    // The container's calls: once at creation, each time the host shows it, when it lets it go.
    void Initialize();
    void Show();
    void Terminate();

    bool AllowAddProcedure() const { return m_bAllowAddProcedure; }
    void setAllowAddProcedure(bool Value) { m_bAllowAddProcedure = Value; }
    bool HideButtons() const { return m_bHideButtons; }
    void setHideButtons(bool Value);

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadGrid();
    // Reloads keeping the selected service and the user's header sort.
    void RefreshGrid();
    void UpdateControls();

    // The commands by their index (buttons and menu items alike).
    void cmd_Click(int Index);
    void AddProcedure();
    void EditProcedure();
    void DeleteProcedure();
    void cmdInfo_Click();
    void mnuVisitDetail_Click();

    void setProcedureFormOpeners(AddOpener Add, EditOpener Edit);
    const CodeSetFlags &codeSetFlags() const { return m_codeSetFlags; }
    QString eventPrefix() const { return m_patientNames.prefix(); }
    const std::shared_ptr<modShared::SessionSink<tavVCPT>> &sessionSink() const { return m_sessionSink; }
    // The row under the current row's cells, as the entry form reads it.
    VCptRecord currentRecord() const;

    QLabel *AppIcon = nullptr;
    QLabel *lbl = nullptr;
    QToolButton *cmdInfo = nullptr;
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit, "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd;                  // "mnuCmd(0)".."mnuCmd(4)"; 3 is null, 4 a separator
    QAction *mnuVisitDetail = nullptr;
    QAction *mnuVisitProcedure6 = nullptr;    // "mnuVisitProcedure(6)", a separator
    QAction *mnuVisitProcedure7 = nullptr;    // "mnuVisitProcedure(7)" "&Web References"

private:
    void SetupGrid();
    void readCodeSetFlags();
    void loadDiagnosisNames(int Visit);
    void loadOnce();
    void layoutControls();
    QString cell(int Col) const;
    void closeOwnForms();
    // After the entry form closed: the list read again when the visit's services changed,
    // with the saved entry current.
    void showSaved(const ProcedureSaved &Saved);
    // "Added to the current visit: 93000 - Ecg." on the status line, for the entry listed.
    void tellAdded(const QString &Entry);

    bool m_bAllowAddProcedure = true;
    bool m_bHideButtons = false;
    bool m_bIsShown = false;
    modShared::LoadInFlight m_loads; // a load asked for behind another's box runs after it
    modShared::GridSelection m_selection; // kept across a reload
    CodeSetFlags m_codeSetFlags;
    modShared::ShownRows m_shownRows; // keyed by visit: a load while the session is gone keeps the rows
    int m_loadedVisit = 0; // the visit and patient whose services the grid shows
    int m_loadedDfn = 0;
    AddOpener m_addForm = AddProcedureForm;
    EditOpener m_editForm = EditProcedureForm;

    std::shared_ptr<modShared::SessionSink<tavVCPT>> m_sessionSink;
    modShared::EventRegistrations m_events{m_sessionSink};
    // "TKC.<DFN>." + CPT, PRC and TC while a patient is selected.
    modShared::ContextEventNames m_patientNames;
    modShared::ControlLifecycle<tavVCPT> m_life{this};
};

} // namespace KepTavVCPT
