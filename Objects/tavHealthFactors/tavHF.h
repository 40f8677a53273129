#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/tavHealthFactors/HealthFactorRecord.h"

#include <QList>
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

namespace KepTavHealthFactors {

// The source name the control gives its error reports.
inline const QString tavHFModule = QStringLiteral("tavHF");

// The health factors control: the patient's health factors with their category, visit date and
// comment, the active visit's rows in blue; a factor is added to the active visit, changed or
// deleted through the health factor form.
class tavHF : public QWidget
{
    Q_OBJECT
public:
    using enum HealthFactorRecord::Column;
    // Command indices of the buttons and their menu items.
    enum Command { CmdAdd = 0, CmdEdit = 1, CmdDelete = 2 };

    explicit tavHF(QWidget *parent = nullptr);
    ~tavHF() override;

    // The container's calls: once at creation, each time the host shows it, when it lets it go.
    void Initialize();
    void Show();
    void Terminate();

    bool HideButtons() const { return m_bHideButtons; }
    void setHideButtons(bool Value);

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadGrid();
    // Reloads keeping the selected entry and the user's header sort.
    void RefreshGrid();
    void HighlightVisitRows();
    void UpdateControls();

    // The commands by their index (buttons and menu items alike).
    void mnuCmd_Click(int Index);
    void mnuVisitDetail_Click();

    QString eventName() const { return m_patientNames.name(); }
    const std::shared_ptr<modShared::SessionSink<tavHF>> &sessionSink() const { return m_sessionSink; }
    qsizetype openForms() const { return m_forms.count(); }

    QLabel *AppIcon = nullptr;
    QLabel *lbl0 = nullptr; // "lbl(0)"
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit, "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd; // "mnuCmd(0)".."mnuCmd(2)"
    QAction *mnuVisitDetail = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetupGrid();
    void layoutControls();
    QString cell(int Col) const;
    // Makes the row of Key current again after a question; false (nothing current) when it went.
    bool findAgain(const QString &Key);
    void Add();
    void Edit();
    void Delete();

    bool m_bHideButtons = false;
    bool m_bShown = false;
    modShared::GridSelection m_selection; // kept across an event's reload

    std::shared_ptr<modShared::SessionSink<tavHF>> m_sessionSink;
    modShared::EventRegistrations m_events{m_sessionSink};
    // "TKC.<DFN>.HF", for DFN 0 too.
    modShared::ContextEventNames m_patientNames;
    modShared::OpenForms m_forms;
    modShared::ControlLifecycle<tavHF> m_life{this};
};

} // namespace KepTavHealthFactors
