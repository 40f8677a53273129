#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/control/ShownRows.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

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

namespace KepTavVPOV {

// The source name the form and its commands give their error reports.
inline const QString tavVPOVModule = QStringLiteral("tavVPOV");

// The visit diagnosis control: the diagnoses of the encounter's visit in Priority order,
// reloaded when the server announces a change, and the commands that add, edit and delete
// them, put one on the problem list and document education for one.
class tavVPOV : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        ColNumber, ColNarrative, ColIcd, ColIcdName, ColPriority, ColCause, ColInjuryDate, ColInjuryCause,
        ColInjuryPlace, ColModifier, ColOnset, ColStage, ColRevisit, ColProvider, ColVpovIen, ColIcdIen,
        ColVisitIen, ColVisitLocked, ColumnCount
    };
    // Menu indices; the buttons' indices are those of the same command.
    enum Command {
        CmdAdd = 0, CmdEdit = 1, CmdDelete = 2, CmdProblem = 5, CmdVisitDetail = 7, CmdEducation = 8, CmdWeb = 10,
        MenuCount = 11
    };

    explicit tavVPOV(QWidget *parent = nullptr);
    ~tavVPOV() override;

    // The container's calls: once at creation, at the first showing, when the host lets it go.
    void Initialize();
    void Show();
    void Terminate();

    QString SecurityText() const;
    bool HideButtons() const { return m_bHideButtons; }
    void setHideButtons(bool Value);
    bool UseLexicon() const;
    void setUseLexicon(bool Value);

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void RegisterEvents();
    void LoadGrid();
    // Reloads keeping the selected diagnosis and the user's header sort.
    void RefreshGrid();
    void UpdateControls();

    // Runs the command of a menu index (the buttons pass theirs).
    void mnuCmd_Click(int Index);
    void cmdInfo_Click();

    QString visitEventName() const { return m_visitEvent.name(); }
    QString patientEventName() const { return m_patientEvent.name(); }
    QStringList registeredNames() const { return m_events.names(); }
    const std::shared_ptr<modShared::SessionSink<tavVPOV>> &sessionSink() const { return m_sessionSink; }

    QLabel *AppIcon = nullptr;
    QLabel *lbl34 = nullptr; // "lbl(34)"
    QToolButton *cmdInfo = nullptr;
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit, "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd; // by menu index; 3 is null, 4, 6 and 9 are separators

private:
    void SetupGrid();
    void ActivateInHost();
    void editIfEnabled();
    void fgData_MouseMove(int Row, int Col);
    void layoutControls();
    QString cell(int Col) const;

    // Commands (tavVPOVCommands.cpp).
    void Add();
    void Edit();
    void Delete();
    void AddToProblemList();
    void DocumentEducation();
    // Opens frmAddPov on a diagnosis, new when VpovIen is "".
    void runPovForm(QString Narrative, QString Icd, QString VpovIen, QString IcdIen, bool Primary);

    bool m_bHideButtons = false;
    bool m_bListed = false; // the last load got the visit's list from the server (it may be empty)
    modShared::ShownRows m_shownRows; // keyed by visit: a load while the session is gone keeps the rows
    modShared::GridSelection m_selection; // kept across a reload

    modShared::ControlLifecycle<tavVPOV> m_life{this};
    std::shared_ptr<modShared::SessionSink<tavVPOV>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_visitEvent;   // "VISIT.<visit>.POV"
    modShared::ContextEventNames m_patientEvent; // "TKC.<DFN>.VST"
    modShared::OpenForms m_forms; // closed first opened first
};

} // namespace KepTavVPOV
