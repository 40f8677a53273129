#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/OpenForms.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>

#include <memory>

class QAction;
class QLabel;
class QListWidget;
class QMenu;
class QRadioButton;
class QSplitter;

namespace zv::grid {
class Grid;
}
namespace modShared {
class KeptContext;
}

namespace KepTavEM {

struct EMServiceRecord;

// The source name the control gives its error reports.
inline const QString tavEvalMgtModule = QStringLiteral("tavEvalMgt");

// The evaluation and management control: the types of service that fit the visit, the levels
// of the chosen type with the one stored on the visit checked, and the storing of a level
// (or of critical-care minutes) when the user checks its row.
class tavEMCtrl : public QWidget
{
    Q_OBJECT
public:
    enum Column { ColCheck, ColDescription, ColComplexity, ColTime, ColCode, ColVcptIen, ColumnCount };
    enum TableKind { Exclusive, Minutes, Open };

    explicit tavEMCtrl(QWidget *parent = nullptr);
    ~tavEMCtrl() override;

    void Initialize();
    void Show();
    void Terminate();

    bool RequireSelection() const { return m_bRequireSelection; }
    void setRequireSelection(bool Value) { m_bRequireSelection = Value; }

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    void LoadServices();
    // Builds the selected type's table and checks the levels stored on the visit.
    void lstType_Click();
    void fgData_Click();
    void mnuMenu_Click(int Index);

    // Store and remove one visit CPT entry: the reply, "" when refused or when the call failed.
    QString AddEM(const QString &Code, const QString &IEN, const QString &Quantity, const QString &Narrative);
    QString DeleteEM(const QString &IEN);

    TableKind tableKind() const;
    int openForms() const { return int(m_forms.count()); }

    QLabel *AppIcon = nullptr;
    QLabel *Label1 = nullptr;
    QLabel *lbl0 = nullptr; // "lbl(0)"
    QLabel *lblLevel = nullptr;
    QList<QRadioButton *> opt; // "opt(0)" New Patient, "opt(1)" Established
    QSplitter *SSSplitter1 = nullptr;
    QListWidget *lstType = nullptr;
    zv::grid::Grid *fgData = nullptr;
    QMenu *mnuContextPopup = nullptr;
    QAction *mnuMenu0 = nullptr; // "mnuMenu(0)"

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void SetupGrid();
    void ActivateInHost();
    void fgData_BeforeRowColChange(int OldRow, int OldCol, int NewRow, int NewCol, bool *Cancel);
    void ApplyCareMinutes(int Row, int Col, const QString &Text, bool *Cancel);
    // The host's visit to store a code on, asked as a click asks it: Stop when the context
    // changed or the control went meanwhile, NoVisit once the user was told there is none.
    enum class VisitStep { Ready, Stop, NoVisit };
    VisitStep visitToStoreOn(modShared::KeptContext &Kept, const std::function<bool()> &Stale);
    void fgData_MouseUp(Qt::MouseButton Button, int Row);
    void checkStoredRows();
    // The steps of a click or of typed minutes act for the patient and visit Kept holds: each
    // stops, storing and removing nothing more, once the host moved on (the user told once).
    void storeExclusive(int Row, const modShared::KeptContext &Kept);

    // How a store or a removal came out: done; refused (nothing changed: the server's refusal,
    // a call that never went out, or a lost reply whose read-back shows nothing changed); or
    // unclear (the reply was lost and the read-back could not tell). The user has been told
    // of a lost reply; an unclear step has the table read again.
    enum class Outcome { Done, Refused, Unclear };
    struct Step
    {
        Outcome outcome = Outcome::Refused;
        QString ien;   // the entry a store made or changed
        QString reply; // the server's reply, "" when none came
        bool done() const { return outcome == Outcome::Done; }
    };
    // Removes the row's entries (both of a minutes row); Done when none is left on the server.
    // The column keeps the IEN of an entry the server did not remove, and a minutes row's
    // codes show what it still holds.
    Outcome deleteRowEntries(int Row, const modShared::KeptContext &Kept);
    Outcome removeEntry(const QString &IEN, const modShared::KeptContext &Kept);
    // What a new level takes over from the one it replaces: the diagnosis (its ICD IEN), the
    // modifiers (their IENs) and the principal flag.
    struct Carried
    {
        QString diagnosis;
        QString modifier1;
        QString modifier2;
        QString principal;
        bool isEmpty() const { return diagnosis.isEmpty() && modifier1.isEmpty() && modifier2.isEmpty() && principal.isEmpty(); }
    };
    Step addEntry(const modShared::KeptContext &Kept, const QString &Code, const QString &IEN, const QString &Quantity,
                  const QString &Narrative, const Carried &Carry = {});
    Step deleteEntry(const modShared::KeptContext &Kept, const QString &IEN);
    // After a lost store: the entry the visit holds for it (a new one of Code that was not on
    // the visit before, or IEN changed to Quantity and Narrative), read back.
    modShared::ReadBack findStored(const modShared::KeptContext &Kept, const QString &Code, const QString &IEN,
                                   const QString &Quantity, const QString &Narrative, QString *Found);
    // What the new level for the entries Replaced takes over (from the principal one, or the
    // first that holds anything), into Carry; Dropped the lines telling what it cannot take
    // over, Source the replaced entry it takes from. False when the visit's diagnoses, which
    // the take-over needs, could not be read: the level is then not changed.
    bool takeOver(const QList<EMServiceRecord> &Replaced, const modShared::KeptContext &Kept, Carried &Carry,
                  QStringList &Dropped, qsizetype &Source);
    // An unclear step: the table is read again once the handler has returned (a handler that
    // asks stale() stops at once).
    void rebuildSoon();
    // "99213 stays on the visit." for the levels Codes that a change left on the visit; None
    // when there are none.
    static QString standingText(const QStringList &Codes,
                                const QString &None = QStringLiteral("No other level of service is stored on the visit."));
    // The code text of a minutes row for the entries it holds: "99291", "99291, 99292 x 2",
    // "99292 x 2" (the add-on alone) or "".
    QString minutesCodes(int Row, bool First, bool AddOn, const QString &Quantity) const;
    // A minutes cell that holds no minutes (blanks are none).
    bool minutesEmpty(int Row) const;
    void setChecked(int Row, bool Checked);
    bool isChecked(int Row) const;
    QString cell(int Row, int Col) const;
    void openMinutes(int Row);
    void layoutControls();

    bool m_bRequireSelection = false;
    bool m_bSuppressHosp = false;
    bool m_bSuppressER = false;
    bool m_bShown = false;
    bool m_bRightClick = false;
    int m_lMouseDownY = 0;
    int m_toggledRow = -1; // the row whose box the grid toggled for the click being handled
    int m_builds = 0;      // counts table builds, so a handler sees one made behind its question
    int m_loadedDfn = 0;   // the patient the types and tables were last loaded for
    int m_loadedVisit = 0; // and the visit
    // The visit's entries the control has seen (read or stored), with their codes: a lost
    // store's entry is one of its code that is not among them.
    QHash<QString, QString> m_entryCodes;

    modShared::ControlLifecycle<tavEMCtrl> m_life{this};
    std::shared_ptr<modShared::SessionSink<tavEMCtrl>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::OpenForms m_forms{modShared::OpenForms::LastOpenedFirst};
};

} // namespace KepTavEM
