#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/GridSelection.h"
#include "Objects/shared/control/OpenForms.h"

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

namespace KepTavSkinTest {

struct SkinTestRecord;

// The source name the control and its commands give their error reports.
inline const QString tavSkinTestModule = QStringLiteral("tavSkinTest");

// The skin test history control: the patient's skin tests and skin test refusals, newest
// first, the active visit's in blue, with the commands that add, edit and delete them.
class keptavSK : public QWidget
{
    Q_OBJECT
public:
    enum Column {
        ColVisitDate, ColTest, ColLocation, ColAge, ColResult, ColReading, ColReadDate, ColReader, ColAdminBy,
        ColTestIen, ColVFileIen, ColAdminByIen, ColReaderIen, ColVisitIen, ColVisitCat, ColLocationIen, ColLocked,
        ColOtherLocation, ColRefusalIen, ColComment, ColumnCount
    };

    explicit keptavSK(QWidget *parent = nullptr);
    ~keptavSK() override;

    void Initialize();
    void Show();
    void Terminate();

    bool HideButtons() const { return m_bHideButtons; }
    void setHideButtons(bool Value);

    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadGrid();
    void ReloadGrid();
    void UpdateControls();
    void HighlightVisitRows();

    // 0 Add, 1 Edit, 2 Delete.
    void mnuCmd_Click(int Index);
    void cmdPrintRecord_Click();
    void mnuVisitDetail_Click();

    QStringList eventNames() const;
    const std::shared_ptr<modShared::SessionSink<keptavSK>> &sessionSink() const { return m_sessionSink; }

    QLabel *AppIcon = nullptr;
    QLabel *lbl0 = nullptr; // "lbl(0)"
    QPushButton *cmdPrintRecord = nullptr;
    QList<QPushButton *> cmd;
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QList<QAction *> mnuCmd;
    QAction *mnuVisitDetail = nullptr;

private:
    void SetupGrid();
    void addSkinTestRow(const SkinTestRecord &Record);
    void addRefusalRow(const SkinTestRecord &Record);
    void layoutControls();
    QString cell(int Col) const;
    int dfn() const;
    void Add();
    void Edit();
    void Delete();

    bool m_bHideButtons = false;
    bool m_bShown = false;
    modShared::GridSelection m_selection;

    modShared::ControlLifecycle<keptavSK> m_life{this};
    std::shared_ptr<modShared::SessionSink<keptavSK>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_skinTestEvents; // "TKC.<DFN>.SK"
    modShared::ContextEventNames m_refusalEvents;  // "REFUSAL.<DFN>.SKIN TEST"
    modShared::OpenForms m_forms{modShared::OpenForms::LastOpenedFirst};
};

} // namespace KepTavSkinTest
