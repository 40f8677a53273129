#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/LoadInFlight.h"
#include "Objects/shared/control/ShownRows.h"

#include <QMap>
#include <QString>
#include <QWidget>

#include <memory>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace zv::grid {
class Grid;
}

namespace KepTavPovHistory {

// The source name the control gives its error reports.
inline const QString tavPovHistoryModule = QStringLiteral("tavPovHistory");

// The diagnosis history control: the diagnoses the current patient received at earlier
// visits, and the commands that copy them onto the active visit or the problem list.
class tavPovHistory : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        ColVisitDate, ColNarrative, ColIcd, ColIcdName, ColFacility, ColPovIen, ColVisitIen, ColIcdIen, ColOnset,
        ColumnCount
    };
    // The menu entries' indexes, as the buttons run them too.
    enum Command { SetAsCurrentPov = 2, AddToProblemList = 3, ViewVisitDetail = 5 };

    explicit tavPovHistory(QWidget *parent = nullptr);
    ~tavPovHistory() override;

    // The container's calls: once at creation, at every showing, when the host lets it go.
    void Initialize();
    void Show();
    void Terminate();

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadPOV(bool Synchronous);
    void LoadGrid(const QString &Reply);
    void UpdateControls();
    // Reloads keeping the user's header sort and current row; while a command runs, once after it.
    void RefreshGrid();
    void mnuHistPov_Click(int Index);

    QString eventName() const { return m_patientEvent.name(); }
    bool isBusy() const { return m_bBusy; }
    const std::shared_ptr<modShared::SessionSink<tavPovHistory>> &sessionSink() const { return m_sessionSink; }

    QLabel *AppIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QPushButton *cmdAddPL = nullptr;
    QPushButton *cmdAddPov = nullptr;
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QMap<int, QAction *> mnuHistPov; // by index: 2, 3, 4 (the separator), 5

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetupGrid();
    void EndCommand();
    void loadOnce();
    void layoutControls();

    QString m_sMaxEntries;
    bool m_bShown = false;
    bool m_bCanSetPov = false;
    bool m_bCanAddProblem = false;
    bool m_bBusy = false;
    bool m_bRefreshPending = false;
    modShared::LoadInFlight m_loads; // a load asked for behind another's box runs after it
    modShared::ShownRows m_shownRows; // a load while the session is gone keeps the patient's rows
    modShared::GridSelection m_selection;

    modShared::ControlLifecycle<tavPovHistory> m_life{this};
    std::shared_ptr<modShared::SessionSink<tavPovHistory>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_patientEvent; // "TKC.<DFN>.POV", for DFN 0 too
};

} // namespace KepTavPovHistory
