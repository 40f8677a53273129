#pragma once

#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/control/ShownRows.h"
#include "Objects/tavRepHist/RecordTypes.h"

#include <QList>
#include <QPair>
#include <QSet>
#include <QString>
#include <QStringList>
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

namespace modShared {
class KeptContext;
}

namespace KEPtavRepHist {

// The source name the control gives its error reports.
inline const QString tavRepHistModule = QStringLiteral("tavRepHist");

// The personal health control: the patient's reproductive history, infant feeding, birth
// measurements, functional status, asthma status, treatment contracts and refusals, one row a
// record, and the commands that add, edit and delete them.
class keptavRepHistCtrl : public QWidget
{
    Q_OBJECT
public:
    // The grid's columns; 2 to 5 are hidden.
    enum Column { ColName, ColText, ColKey, ColVisit, ColLock, ColType, ColumnCount };

    explicit keptavRepHistCtrl(QWidget *parent = nullptr);
    ~keptavRepHistCtrl() override;

    // The container's calls: once at creation, at every showing, when the host lets it go.
    void Initialize();
    void Show();
    void Terminate();

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadGrid();
    // Reloads, the selected record selected again when it is still there.
    void RefreshGrid();
    void UpdateControls();
    void HighlightVisitRows();
    void LoadRecordTypes();

    // The record-type rights and commands (keptavRepHistCommands.cpp). Quiet checks show nothing.
    bool CanEditType(int Type, bool Quiet) const;
    // Opens the kind's form for a new record (no key) or the record named by Key.
    void EditRecord(int Type, const QString &Key = QString(), const QString &Visit = QString());
    void DelRec(int Type, const QString &Key, const QString &DisplayName);

    // The commands: 0 Add, 1 Edit, 2 Delete.
    void mnuCmd_Click(int Index);
    void mnuVisitDetail_Click();

    const TypeRights &rights() const { return m_rights; }
    QString patientEventName() const { return m_patientEventName; }
    QString refusalEventName() const { return m_refusalEventName; }
    const std::shared_ptr<modShared::SessionSink<keptavRepHistCtrl>> &sessionSink() const { return m_sessionSink; }
    const modShared::OpenForms &openForms() const { return m_forms; }

    QLabel *AppIcon = nullptr;
    QLabel *lblTitle = nullptr;
    QComboBox *cboType = nullptr;
    QList<QPushButton *> cmd; // "cmd(0)" Add, "cmd(1)" Edit, "cmd(2)" Delete
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd;
    QAction *mnuVisitDetail = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;

private:
    void SetupGrid();
    void ClearPatientControls();
    void AddRecordType(int Type, const QString &Name);
    void ShowDenied(const QString &Message, bool Quiet) const;
    // One kind's records as grid rows (cells, row key); false when the read failed.
    bool loadKind(int Type, const QString &Rpc, const QString &Argument, bool Single, int Dfn,
                  QList<QPair<QStringList, QString>> &Rows);
    void loadOnce();
    void layoutControls();
    void fitText();
    QString cell(int Col) const;
    int dfn() const;
    // The record keys of the kind Type the grid lists.
    QStringList listedKeys(int Type) const;
    // The asthma delete's registry step: true once the patient is inactive in the registry;
    // false after the user was told why not (the record DisplayName is not deleted then). Owed
    // is the record's "DFN^key": a step whose outcome cannot be told is kept under it.
    bool inactivateInRegistry(const modShared::KeptContext &Kept, const QString &DisplayName, const QString &Owed);

    bool m_bShown = false;
    bool m_bLoading = false;       // a load runs (perhaps under one of its error boxes)
    bool m_bReloadPending = false; // asked for while it ran: runs once it ends
    QString m_patientEventName; // "TKC.<DFN>", empty without a patient
    QString m_refusalEventName; // "REFUSAL.<DFN>"
    TypeRights m_rights;
    // "DFN^key" of each asthma record whose delete inactivated its patient in the registry and
    // did not go through: a retry deletes without that step.
    QSet<QString> m_inactivated;
    // "DFN^key" of each whose registry step's reply was lost and could not be read back: the
    // next delete reads the registry first, and sends that step only when it did not take.
    QSet<QString> m_inactivationUnsure;
    modShared::GridSelection m_selection; // the selected record, by its row key
    modShared::ShownRows m_shownRows;     // whose rows the grid shows, for a load while signed off
    bool m_bLoadSkipped = false;          // a load skipped while signed off, owed once connected

    modShared::ControlLifecycle<keptavRepHistCtrl> m_life{this};
    std::shared_ptr<modShared::SessionSink<keptavRepHistCtrl>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::OpenForms m_forms;
};

} // namespace KEPtavRepHist
