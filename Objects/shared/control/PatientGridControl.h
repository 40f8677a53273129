#pragma once

#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridColumn.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/control/ShownRows.h"
#include "platform/grid/Grid.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <span>

class QAction;
class QLabel;
class QMenu;
class QPushButton;

namespace modShared {

class GridRowCommands;

// A clinical control listing the patient's entries of several visits in one grid, newest
// visit first, the active visit's rows in blue, under a strip of Add, Edit and Delete with a
// context menu of the same commands and the visit detail. It runs the control's time with the
// host, reloads on its server events keeping the selected entry and the user's sort, and
// routes the commands; a control adds its columns, its event names, its load, the commands'
// enabling and what each command does.
class PatientGridControl : public QWidget
{
    Q_OBJECT
public:
    // Command indices of the buttons and their menu items.
    enum Command { CmdAdd = 0, CmdEdit = 1, CmdDelete = 2 };

    ~PatientGridControl() override;

    // The container's calls: once at creation, each time the host shows it, when it lets it go.
    void Initialize();
    void Show();
    void Terminate();

    bool HideButtons() const { return m_bHideButtons; }
    // Shows or hides every command button; the menu stays.
    virtual void setHideButtons(bool Value);

    // The host's notices, through the sinks.
    void PatientCommitted();
    // Once shown: the rows are recoloured, the list stays.
    virtual void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);
    // Replies to the control's asynchronous calls; a control that makes none drops them.
    virtual void RPCCallback(zv::RpcHandle Handle, const QString &Data) {}
    virtual void RPCCallbackError(zv::RpcHandle Handle, int ErrorCode, const QString &ErrorText) {}

    // Reloads keeping the selected entry and the user's header sort.
    void RefreshGrid();
    // The rows of the encounter's visit in blue, the others black.
    virtual void HighlightVisitRows();
    virtual void UpdateControls() = 0;
    virtual void mnuVisitDetail_Click();

    const std::shared_ptr<SessionSink<PatientGridControl>> &sessionSink() const { return m_sessionSink; }
    qsizetype openForms() const { return m_forms.count(); }

    QLabel *AppIcon = nullptr;
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit, "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd; // "mnuCmd(0)".."mnuCmd(2)"
    QAction *mnuVisitDetail = nullptr;

protected:
    // What tells one control of this kind from another.
    struct Setup
    {
        QString module;        // the source name of its error reports
        QString securityParam; // CheckSecurity's parameter and key
        QString securityKey;
        std::span<const GridColumn> columns; // the first is the visit date, newest first
        int visitColumn = 0;                 // holds a row's visit IEN
        OpenForms::CloseOrder formsOrder = OpenForms::FirstOpenedFirst;
        // At a showing, "REFRESH" is registered after the patient's names, not before them.
        bool refreshAfterPatient = false;
    };

    PatientGridControl(const Setup &Details, QWidget *parent);

    // The strip of an entry list, in creation order: the icon, the bold title TitleName reading
    // Title, "&Add", "&Edit" (both with pictures) and "&Delete", the grid, and the context menu
    // of MenuCaptions, a separator and "Display &Visit Detail"; a minimum size of 4100 x 600
    // twips, and Tab from Add through Edit and Delete to the grid. The title stands TitleTop
    // twips from the top.
    QLabel *createEntryStrip(const QString &TitleName, const QString &Title, const QStringList &MenuCaptions, int TitleTop);
    // The buttons and menu entries run Command by their index, the visit detail its own; a new
    // current row or a header sort updates the commands; Enter and a double click run an enabled
    // Edit, the right button opens Popup (the strip's context menu when null). Gives the grid's
    // row commands, for a control that adds to them.
    GridRowCommands *connectCommands(const std::function<void(int)> &Command, QMenu *Popup = nullptr);

    // The columns of the setup, in the report "SetupGrid".
    virtual void SetupGrid();
    // The event names of patient Dfn replace those held.
    virtual void followPatient(int Dfn) = 0;
    // EventType is one of the control's own (REFRESH is seen to already).
    virtual bool isOwnEvent(const QString &EventType) const = 0;
    // The control's load, run by a patient change and by RefreshGrid.
    virtual void loadEntries() = 0;
    // At each showing, before the patient's load.
    virtual void showing() {}
    // When Terminate begins, before anything is let go.
    virtual void controlTerminating() {}
    // After Terminate has let everything go.
    virtual void controlTerminated() {}
    // The strip of createEntryStrip over the grid; a control with more in its strip places it.
    virtual void layoutControls();
    void resizeEvent(QResizeEvent *event) override;

    // One load, reported as Procedure: the grid is cut to its titles and the commands updated;
    // for a patient, Rpc is asked with the DFN and After under the status Status, and each
    // Record of a good reply adds a row keyed by the record; the rows are fitted up to
    // LastFitted, sorted newest first, none current; then the commands and the colours follow.
    // While the session is gone nothing is asked, and the patient's rows stay (m_shownRows).
    template <class Record>
    void loadRecords(const QString &Procedure, const QString &Status, const QString &Rpc, const QString &After,
                     int LastFitted)
    {
        loadRows(Procedure, Status, Rpc, After, LastFitted, [this](const QString &Reply) {
            for (const Record &record : Record::fromReply(Reply)) {
                const int row = fgData->addRow(record.columns);
                fgData->setRowData(row, record.key());
            }
        });
    }
    void loadRows(const QString &Procedure, const QString &Status, const QString &Rpc, const QString &After,
                  int LastFitted, const std::function<void(const QString &)> &AddRows);

    // The command Index, reported as Procedure unless the control has ended; with OnlyEnabled
    // only when its menu entry is enabled (the enabled commands are the guard: nothing asks for
    // rights again).
    void runCommand(const QString &Procedure, int Index, bool OnlyEnabled);
    virtual void Add() {}
    virtual void Edit() {}
    virtual void Delete() {}
    // The enabling of the buttons, their menu entries and the visit detail.
    void enableCommands(bool AddOn, bool EditOn, bool DeleteOn, bool VisitDetailOn);

    // How a command tells the user why it stopped (KeptContext::goOn): the door it was behind
    // and what did not happen.
    static inline const QString QuestionOpen = QStringLiteral("the question was open");
    static inline const QString PreparingVisit = QStringLiteral("the visit was being prepared");
    static inline const QString NothingDeleted = QStringLiteral("nothing was deleted");
    static inline const QString NothingAdded = QStringLiteral("nothing was added");

    // The current row's text in Col, "" when no data row is current.
    QString cell(int Col) const;
    // Makes the row of Key current again after a question; false (nothing current) when it
    // went. Asked only once the command's KeptContext goes on: the control is there still.
    bool findAgain(const QString &Key);
    bool isTerminated() const { return m_life.isTerminated(); }
    bool isShown() const { return m_bShown; }
    const QString &module() const { return m_setup.module; }

    std::shared_ptr<SessionSink<PatientGridControl>> m_sessionSink;
    EventRegistrations m_events{m_sessionSink};
    OpenForms m_forms;
    GridSelection m_selection; // kept across an event's reload
    ShownRows m_shownRows;     // a load while the session is gone keeps the patient's rows
    ControlLifecycle<PatientGridControl> m_life{this};

private:
    Setup m_setup;
    bool m_bHideButtons = false;
    bool m_bShown = false;
    QLabel *m_title = nullptr; // the strip's title, when createEntryStrip made it
    int m_titleTop = 0;
};

} // namespace modShared
