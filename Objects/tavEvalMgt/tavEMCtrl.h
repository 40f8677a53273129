#pragma once

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/OpenForms.h"

#include "Objects/shared/records/VCptHeld.h"
#include "common/session/SentFields.h"

#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>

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
struct VCptSaveArgs;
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
    // A change whose step's outcome could not be told yet (the steps after it not sent): it is
    // finished from what the visit holds at the next read of the table for its patient and
    // visit, or at the next click.
    bool owesChange() const { return m_owed.has_value(); }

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
        QSet<QString> before; // a new entry's store: the visit's entries before it was sent
        bool done() const { return outcome == Outcome::Done; }
    };
    // Removes the row's entries (both of a minutes row); Done when none is left on the server.
    // The column keeps the IEN of an entry the server did not remove, and a minutes row's
    // codes show what it still holds. Later names the command's steps after this one, told
    // as not sent when this one's outcome cannot be told.
    Outcome deleteRowEntries(int Row, const modShared::KeptContext &Kept, const QStringList &Later = {});
    Outcome removeEntry(const QString &IEN, const modShared::KeptContext &Kept, const QStringList &Later = {});
    // What a new level takes over from the one it replaces: the diagnosis (its ICD IEN, and
    // the name the visit's services show it by), the modifiers (their IENs) and the flag.
    struct Carried
    {
        QString diagnosis;
        QString diagnosisName;
        QString modifier1;
        QString modifier2;
        QString principal;
        bool isEmpty() const { return diagnosis.isEmpty() && modifier1.isEmpty() && modifier2.isEmpty() && principal.isEmpty(); }
    };
    // A store: a new entry of Code (IEN empty) or IEN changed. A new one is told from the
    // entries of Before, the visit's entries read before it was sent; without them they are
    // read first, and the store is not sent when they cannot be.
    Step addEntry(const modShared::KeptContext &Kept, const QString &Code, const QString &IEN, const QString &Quantity,
                  const QString &Narrative, const Carried &Carry = {}, const QStringList &Later = {},
                  const QSet<QString> *Before = nullptr);
    Step deleteEntry(const modShared::KeptContext &Kept, const QString &IEN, const QStringList &Later = {});
    // What a store sends, and the fields the read-back of a lost one compares.
    modShared::VCptSaveArgs storeArgs(const modShared::KeptContext &Kept, const QString &Code, const QString &IEN,
                                      const QString &Quantity, const QString &Narrative, const Carried &Carry) const;
    static zv::SentFields sentOf(const modShared::VCptSaveArgs &Args);
    modShared::VCptNames namesOf(const Carried &Carry) const;
    // Among the lines of the visit's services: the entry a store made (one of its code that is
    // not in Before, or IEN when it changed one), all Sent compared; Unshown receives the fields
    // the list could not show.
    static modShared::ReadBack findIn(const QStringList &Lines, const zv::SentFields &Sent, const QString &IEN,
                                      const QSet<QString> &Before, const modShared::VCptNames &Names, QString *Found,
                                      QStringList *Unshown = nullptr);
    // The visit's services for Kept, read without a box: the lines, or nothing.
    std::optional<QStringList> readServices(const modShared::KeptContext &Kept) const;
    static QSet<QString> entriesOf(const QStringList &Lines);
    // The words a command that stops adds once the host moved on, read from the visit it began
    // with after its last door: ", so that visit holds 99214 and 99203" (the codes Relevant
    // takes, First named first), or that it could not be read.
    QString levelsHeld(const modShared::KeptContext &Kept, const std::function<bool(const QString &Code)> &Relevant,
                       const QString &First = QString()) const;
    // The codes of the visit's services Relevant takes (First first, AddOn with its quantity),
    // read after the command's last door; nothing when they cannot be read.
    std::optional<QStringList> heldCodes(const modShared::KeptContext &Kept,
                                         const std::function<bool(const QString &Code)> &Relevant,
                                         const QString &First = QString(), const QString &AddOn = QString()) const;
    // ", so that visit holds 99214 and 99203", or as a sentence "That visit holds ...".
    static QString heldWords(const std::optional<QStringList> &Codes, bool Sentence, const QString &None);
    // The same for the codes of minutes: ", so that visit holds 99291, 99292 x 3".
    QString minutesHeld(const modShared::KeptContext &Kept, const QString &FirstCode, const QString &AddCode) const;

    // A step the command still owes, in order; the first may be one whose outcome is unknown.
    struct OwedStep
    {
        enum Kind { Store, Remove };
        Kind kind = Store;
        QString code;
        QString ien; // Remove: the entry; Store: the entry changed, "" for a new one
        QString quantity;
        QString narrative;
        Carried carry;
        // "99214", "the removal of 99213", "99292 x 2" as a step not sent.
        QString name() const;
    };
    struct Owed
    {
        int dfn = 0;
        int visit = 0;
        QString change;          // "the level change to 99214"
        zv::SentFields sent;     // the unknown store's fields
        QSet<QString> before;    // the visit's entries before it was sent
        QList<OwedStep> steps;   // the unknown one first
    };
    static QStringList stepNames(const QList<OwedStep> &Steps, qsizetype From = 0);
    // Keeps Steps owed for Kept's visit: the first of them is the one whose outcome is unknown.
    void owe(const modShared::KeptContext &Kept, const QString &Change, const QList<OwedStep> &Steps,
             const zv::SentFields &Sent = {}, const QSet<QString> &Before = {});
    bool owedHere() const;
    // At a command: an owed change of this visit is finished first and the command stops (true).
    // NotDone says what the command did not do ("99211 was not stored") should the server not
    // be connected.
    bool settleBeforeCommand(const QString &NotDone);
    // Finds the owed step's outcome in the visit's services and sends only the steps still
    // missing; kept owed while the services cannot be read. Running: the commands running now
    // that let it (the one that asks); with more it waits for the next read.
    bool settleOwed(int Running = 0, const QString &NotDone = {});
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
    std::optional<Owed> m_owed;
    int m_running = 0; // commands running now: an owed change waits for them to end

    modShared::ControlLifecycle<tavEMCtrl> m_life{this};
    std::shared_ptr<modShared::SessionSink<tavEMCtrl>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::OpenForms m_forms{modShared::OpenForms::LastOpenedFirst};
};

} // namespace KepTavEM
