#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/control/ShownRows.h"
#include "Objects/tavPatientED/frmLookupEd.h"

#include <QList>
#include <QPointer>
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

namespace KepTavPatientED {

// The source name the form and its commands give their error reports.
inline const QString tavPatEdModule = QStringLiteral("tavPatientEd");

// The patient education control: the current patient's education events, newest visit
// first, the active visit's rows in blue, and the commands that add, edit and delete them.
class tavPatEd : public QWidget
{
    Q_OBJECT
public:
    // The grid's columns.
    enum Column {
        ColVisitDate, ColTopic, ColComprehension, ColStatus, ColObjectives, ColComment, ColProvider, ColLength,
        ColType, ColLocation, ColVpedIen, ColVien, ColEdtIen, ColLocIen, ColPrvIen, ColVisitCat, ColIcdName,
        ColGoals, ColIcdIen, ColCptIen, ColCptName, ColVisitLocked, ColumnCount
    };

    explicit tavPatEd(QWidget *parent = nullptr);
    ~tavPatEd() override;

    // The container's calls: once at creation, at every showing, when the host lets it go.
    void Initialize();
    void Show();
    void Terminate();

    bool HideButtons() const { return m_bHideButtons; }
    void setHideButtons(bool Value);
    bool RequireCACKey() const { return m_bRequireCACKey; }
    void setRequireCACKey(bool Value) { m_bRequireCACKey = Value; }

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadEd();
    // Reloads keeping the user's header sort and selected event.
    void RefreshGrid();
    void UpdateControls();
    void ColorVisitRows();

    // The commands: 0 Add, 1 Edit, 2 Delete.
    void mnuCmd_Click(int Index);
    void mnuVisitDetail_Click();
    void mnuStandard_Click();
    void mnuWebRef_Click();

    QString eventName() const { return m_patientEvent.name(); }
    qint16 lastLookupOpt() const { return m_iLastLookupOpt; }
    const std::shared_ptr<modShared::SessionSink<tavPatEd>> &sessionSink() const { return m_sessionSink; }
    // The selector left open by a quick save that stopped early, null when none.
    frmLookupEd *keptSelector() const { return m_selector; }

    QLabel *AppIcon = nullptr;
    QLabel *lbl1 = nullptr; // "lbl(1)"
    QToolButton *cmdWebRef = nullptr;
    QPushButton *cmdStandard = nullptr;
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit, "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd;
    QAction *mnuVisitDetail = nullptr;
    QAction *mnuStandard = nullptr;
    QAction *mnuWebRef = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetupData();
    void fgData_DblClick();
    void fgData_MouseMove(int Row, int Col);
    void layoutControls();
    QString cell(int Col) const;

    // Commands (tavPatEdCommands.cpp).
    void Add();
    void QuickSave(frmLookupEd &Selector, modShared::KeptContext &Kept);
    void keepSelector(QPointer<frmLookupEd> Selector, const modShared::KeptContext &Kept);
    // After a quick save stopped part-way: the topics Done (stored, or perhaps stored) are ticked
    // off, and the length left keeps each remaining topic's Share of it.
    static void keepUnstored(frmLookupEd &Selector, const QStringList &Done, int Ticked, const QString &Share);
    // What a quick save stopped part-way leaves ("stored: A; not stored: B"), by the topics'
    // names.
    static QString quickSaveStands(const frmLookupEd &Selector, const QStringList &Stored, const QStringList &Unclear,
                                   const QStringList &Left);
    // Reloads the list with the events stored, then says which topics were stored and which wait.
    void tellStoredInPart(const QPointer<frmLookupEd> &Selector, const QStringList &Stored, const QStringList &Unclear);
    // The events (by entry) the list shows.
    QStringList listedEvents() const;
    void Edit();
    void Delete();

    bool m_bHideButtons = false;
    bool m_bRequireCACKey = false;
    bool m_bShown = false;
    qint16 m_iLastLookupOpt = 0;
    modShared::GridSelection m_selection; // kept across a reload
    modShared::ShownRows m_shownRows;     // a load while the session is gone keeps the patient's rows
    int m_lTipRow = 0;
    int m_lTipCol = 0;

    modShared::ControlLifecycle<tavPatEd> m_life{this};
    std::shared_ptr<modShared::SessionSink<tavPatEd>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_patientEvent; // "TKC.<DFN>.PED", for DFN 0 too
    modShared::OpenForms m_forms; // closed first opened first
    QPointer<frmLookupEd> m_selector;
    modShared::KeptContext m_selectorContext; // the patient and visit of the kept selector
};

} // namespace KepTavPatientED
