#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/tavExams/ExamRecord.h"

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

namespace KepTavExams {

// The source name the control gives its error reports.
inline const QString tavExamsModule = QStringLiteral("tavExams");

// The exams control: the patient's exams and exam refusals in one list, newest first, the
// active visit's exams in blue; an exam or refusal is added, changed or deleted through the
// exam form.
class tavExams : public QWidget
{
    Q_OBJECT
public:
    using enum ExamRecord::Column;
    // Command indices of the buttons and their menu items.
    enum Command { CmdAdd = 0, CmdEdit = 1, CmdDelete = 2 };

    explicit tavExams(QWidget *parent = nullptr);
    ~tavExams() override;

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

    void LoadExams();
    // Reloads keeping the selected entry and the user's header sort.
    void RefreshGrid();
    void HighlightVisitRows();
    void UpdateControls();

    // The commands by their index (buttons and menu items alike).
    void mnuCmd_Click(int Index);
    void mnuVisitDetail_Click();

    QStringList eventNames() const { return m_examNames.names() + m_refusalNames.names(); }
    const std::shared_ptr<modShared::SessionSink<tavExams>> &sessionSink() const { return m_sessionSink; }
    qsizetype openForms() const { return m_forms.count(); }

    QLabel *AppIcon = nullptr;
    QLabel *lbl2 = nullptr; // "lbl(2)"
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

    std::shared_ptr<modShared::SessionSink<tavExams>> m_sessionSink;
    modShared::EventRegistrations m_events{m_sessionSink};
    // "TKC.<DFN>.XAM" and "REFUSAL.<DFN>.EXAM", for DFN 0 too.
    modShared::ContextEventNames m_examNames;
    modShared::ContextEventNames m_refusalNames;
    modShared::OpenForms m_forms;
    modShared::ControlLifecycle<tavExams> m_life{this};
};

} // namespace KepTavExams
