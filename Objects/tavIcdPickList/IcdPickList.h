#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlLifecycle.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/OpenForms.h"
#include "Objects/shared/control/ShownRows.h"

#include <QHash>
#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <memory>

class QCheckBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QSplitter;

namespace modShared {
class KeptContext;
class UpDown;
}

namespace KepTavIcdPickList {

class frmManageICD;
struct IcdItemRecord;

// The source name the control gives its error reports.
inline const QString IcdPickListModule = QStringLiteral("IcdPickList");

// The ICD pick list control: the server's ICD pick lists for the encounter, and the items of
// the chosen one as a check list; checking an item codes its diagnosis on the active visit,
// clearing it removes that diagnosis.
class IcdPickList : public QWidget
{
    Q_OBJECT
public:
    // The display options' indexes, as their boxes are named.
    enum Option { OptCode = 0, OptDescription = 1, OptRank = 2 };

    explicit IcdPickList(QWidget *parent = nullptr);
    ~IcdPickList() override;

    // The container's calls: once at creation, at every showing, when the host lets it go.
    void Initialize();
    void Show();
    void Terminate();

    // The host's notices, through the sinks.
    void PatientCommitted();
    void EncounterCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    bool RequireCACKey() const { return m_bRequireCACKey; }
    void setRequireCACKey(bool Value) { m_bRequireCACKey = Value; }

    void SyncContext();
    void LoadCats(int SelectIEN);
    // 0: a full load; negative: every item's record and check again; positive: those of the
    // items of that ICD IEN.
    void LoadDx(int Mode);
    void SetColumns(int Count, bool Save);
    // The record of list entry ListIndex ("" for none).
    QString GetItemRecord(int ListIndex) const;
    void SetItemRecord(int ListIndex, const QString &Record);
    // The first entry from the top whose item (piece 8) is Record's gets Record; its index, -1 for none.
    int UpdateItemRecord(const QString &Record);
    void RevertCheck(int ListIndex);

    void cmd_Click();
    void chk_Click(int Index);
    int columns() const { return m_columns; }
    bool isBusy() const { return m_bBusy; }
    QString visitEvent() const { return m_visitEvent.name(); }
    QString patientEvent() const { return m_patientEvent.name(); }
    // The manager window while it is open or its query still runs.
    frmManageICD *manager() const;
    const std::shared_ptr<modShared::SessionSink<IcdPickList>> &sessionSink() const { return m_sessionSink; }

    QLabel *AppIcon = nullptr;
    QPushButton *cmd = nullptr;
    QFrame *fraDisplay = nullptr;
    QLabel *lbl[2] = {};
    QCheckBox *chk[3] = {};
    QLineEdit *txNumCols = nullptr;
    modShared::UpDown *udNumCols = nullptr;
    QSplitter *SSSplitter1 = nullptr;
    QListWidget *lstCat = nullptr;
    QListWidget *lstItems = nullptr;
    QCheckBox *chkShowAll = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    enum class Pending { None, Full, Context };
    class LoadScope;

    void lstCat_Click();
    void lstItems_ItemCheck(QListWidgetItem *Entry);
    void storeCheck(modShared::KeptContext &Kept, QListWidgetItem *Entry, bool Checked);
    // The visit diagnosis clearing Item removes: "" when the visit holds none of its code; stop
    // when nothing is to be removed (the user cancelled, the diagnoses could not be read, or the
    // command ended behind a door).
    struct Removal
    {
        QString povIen;
        bool stop = false;
    };
    Removal diagnosisToRemove(modShared::KeptContext &Kept, const IcdItemRecord &Item);
    static QString tickKey(const modShared::KeptContext &Kept, const QString &ItemIen);
    void endCheck();
    // A check being stored or a load running: events wait for its end.
    bool isHeld() const;
    // What an event asked for while the control was held, once it no longer is.
    void runParked();
    // Decides whether the manager window goes now: not while shown, nor while the query Exit
    // left running goes on; it is deleted once every door has closed.
    void releaseManager();
    void emptyItems();
    void setEntryCheck(QListWidgetItem *Entry, bool Checked);
    QListWidgetItem *entryOfItem(const QString &ItemIen) const;
    void indexEntries();
    int currentCatIen() const;
    void updateTip(const QPoint &Pos);
    void layoutControls();
    void layoutItemColumns();

    bool m_bRequireCACKey = false;
    bool m_bShown = false;
    bool m_bBusy = false;
    bool m_bSuppressCat = false;
    int m_loading = 0;                 // loads running (one inside another's box counts too)
    Pending m_pending = Pending::None; // what an event asked for while a check or a load ran
    int m_columns = 1;
    int m_shownCat = 0;                       // the pick list whose items are on show; 0 for none
    modShared::ShownRows m_shownLists;        // keyed by visit: a load while the session is gone keeps them
    QStringList m_Items;                      // the records of the pick list on show, by reply order
    QHash<QString, QListWidgetItem *> m_byItem; // the topmost entry of each item IEN
    QString m_sLastTip;
    // The visit diagnosis each item's tick stored, by "<visit>^<item IEN>": clearing the item
    // removes that one when the visit holds several of its code.
    QHash<QString, QString> m_tickedPovs;

    modShared::ControlLifecycle<IcdPickList> m_life{this};
    std::shared_ptr<modShared::SessionSink<IcdPickList>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_visitEvent;   // "VISIT.<visit>.POV"
    modShared::ContextEventNames m_patientEvent; // "TKC.<DFN>.VST"
    modShared::OpenForms m_forms{modShared::OpenForms::LastOpenedFirst};
    QPointer<frmManageICD> m_manager;
};

} // namespace KepTavIcdPickList
