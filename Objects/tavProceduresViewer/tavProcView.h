#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/tavProceduresViewer/HistoricalServiceRecord.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QComboBox;
class QLabel;
class QMenu;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KepTavProceduresViewer {

// The source name the control gives its error reports.
inline const QString tavProcViewModule = QStringLiteral("tavProcView");

// The historical services control: the services of the patient's past visits under one
// service type, newest visit first, the active visit's rows in blue; a service given elsewhere
// is recorded through frmAddProcedure, an entry deleted, or copied onto the active visit.
class tavProcView : public QWidget
{
    Q_OBJECT
public:
    using enum HistoricalServiceRecord::Column;
    // Command indices of the buttons and their menu items; Edit is never shown.
    enum Command { CmdAdd = 0, CmdEdit = 1, CmdDelete = 2 };

    explicit tavProcView(QWidget *parent = nullptr);
    ~tavProcView() override;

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
    // Reloads keeping the selected entry and the user's header sort.
    void RefreshGrid();
    void UpdateControls();

    // The commands by their index (buttons and menu items alike).
    void cmd_Click(int Index);
    void cmdAddProcedure_Click();
    void mnuVisitDetail_Click();

    QString eventPrefix() const { return m_patientNames.prefix(); }
    const std::shared_ptr<modShared::SessionSink<tavProcView>> &sessionSink() const { return m_sessionSink; }
    qsizetype openForms() const { return m_forms.count(); }

    QLabel *AppIcon = nullptr;
    QLabel *lbl = nullptr;
    QComboBox *cboType = nullptr;
    QPushButton *cmdAddProcedure = nullptr;
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit (invisible), "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QAction *mnuAddProcedure = nullptr;
    QList<QAction *> mnuCmd; // "mnuCmd(0)".."mnuCmd(2)"; 1 is invisible
    QAction *mnuVisitDetail = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetupGrid();
    void cboType_Click();
    void layoutControls();
    QString cell(int Col) const;
    // Makes the row of Key current again after a question; false (nothing current) when it went.
    bool findAgain(const QString &Key);

    // Commands (tavProcViewCommands.cpp).
    void AddHistorical();
    void DeleteHistorical();

    bool m_bAllowAddProcedure = true;
    bool m_bHideButtons = false;
    bool m_bShown = false;
    modShared::GridSelection m_selection; // kept across an event's reload

    std::shared_ptr<modShared::SessionSink<tavProcView>> m_sessionSink;
    modShared::EventRegistrations m_events{m_sessionSink};
    // "TKC.<DFN>." + CPT, TC, PRC and DEN while a patient is selected.
    modShared::ContextEventNames m_patientNames;
    modShared::OpenForms m_forms;
    modShared::ControlLifecycle<tavProcView> m_life{this};
};

} // namespace KepTavProceduresViewer
