#pragma once

#include "Objects/shared/control/ContextEventNames.h"
#include "Objects/shared/control/ControlSinks.h"
#include "Objects/shared/control/EventRegistrations.h"
#include "Objects/shared/control/LoadInFlight.h"
#include "Objects/shared/control/ShownRows.h"
#include "platform/com/EventConnection.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <array>
#include <memory>

class QCheckBox;
class QDialog;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QPushButton;
class QScrollBar;
class QSplitter;

namespace KepTavItems {

// The super-bill control's window and behaviour: the super-bills of the current encounter on
// the left, the items of the chosen one on the right, ticked when coded on the visit. Ticking
// stores the item and its associated entries on the visit, unticking removes them, and each
// change moves the item's frequency. It follows the host's patient, encounter and server events.
class tavItemsForm : public QWidget
{
    Q_OBJECT

public:
    explicit tavItemsForm(QWidget *parent = nullptr);
    ~tavItemsForm() override;

    bool RequireCACKey = false;

    // Host objects, permissions and the icon's tooltip; once, when the control is created.
    void Initialize();
    // The first showing: display options, columns, event names and the first load.
    void Show();
    // The host is done with the control: its events, sinks, forms and host objects go.
    void Terminate();

    // Context and server events (through the control's sinks).
    void EncounterCommitted();
    void PatientCommitted();
    void EventCallback(const QString &EventType, const QString &EventStub);

    // The registered event names, empty when none.
    QString visitEvent() const { return m_visitEvent.name(); }
    QString patientEvent() const { return m_patientEvent.name(); }
    // The item records in reply order, and the columns the item list shows.
    const QStringList &itemRecords() const { return m_sItems; }
    int itemColumns() const { return m_columns; }

    QLabel *AppIcon = nullptr;
    QPushButton *cmd = nullptr;
    QFrame *fraDisplay = nullptr;
    std::array<QCheckBox *, 3> chk{}; // 0 Code, 1 Description, 2 Freq. Rank
    QLineEdit *txNumCols = nullptr;
    QScrollBar *udNumCols = nullptr;
    QSplitter *SSSplitter1 = nullptr;
    QListWidget *lstCat = nullptr;
    QListWidget *lstItems = nullptr;
    QCheckBox *chkShowAll = nullptr;

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // What a load reads: the super-bills (and then the chosen one's items), or the items.
    enum class Load { None, Items, Bills };

    void SyncContext();
    void LoadCats(int Select);
    void LoadPx(double Number);
    // A load asked for while another runs (behind its Prepare or error box) runs once it ended.
    void requestLoad(Load What, int Select = 0);
    void loadBills(int Select);
    void loadItems();
    // The records and marks of the items of CPT Number (all when negative), in place.
    void refreshItems(double Number);
    QString itemsArgument() const;
    // Makes the first super-bill current when none is; false when there is none.
    bool chooseFirstBill();
    // The control was let go (behind a door): what runs stops quietly.
    bool endedBehindDoor() const;
    int UpdateItemRecord(const QString &Record);
    void SetColumnCount(qint16 Count, bool Save);
    void applyColumns();
    QString GetItemRecord(QListWidgetItem *Item) const;
    void SetItemRecord(QListWidgetItem *Item, const QString &Record);
    void UndoItemCheck(QListWidgetItem *Item);
    int selectedCat() const;
    bool isChecked(int Index) const;

    void lstCat_Click();
    void chk_Click(int Index);
    void udNumCols_Change(int Value);
    void lstItems_ItemCheck(QListWidgetItem *Item);
    // Moves the item's use count in the super-bill up (Added) or down by one; Again when it
    // is sent a second time, the first having been lost before the server counted it.
    // Moves the item's use count; a lost reply is read back from ItemsQuery, the item list
    // ("TAVCPTPR GETITEMS") of the patient and visit the tick began with.
    void countUse(int Cat, const QString &Record, bool Added, const QString &ItemsQuery, bool Again = false);
    // That list's argument for the host's patient and Visit.
    QString itemsQuery(int Cat, int Visit) const;
    void lstItems_MouseMove(const QPoint &Pos);
    void cmd_Click();
    // After a read of the items: a tick or untick of this visit whose store or delete could
    // not be told is finished from what the visit holds, once the handlers running now have
    // returned.
    void settleSoon();
    void settleOwed();

    std::shared_ptr<modShared::SessionSink<tavItemsForm>> m_sessionSink;
    modShared::EventRegistrations m_events;
    modShared::ContextEventNames m_visitEvent;   // "VISIT.<visit>.CPT"
    modShared::ContextEventNames m_patientEvent; // "TKC.<DFN>.VST"
    zv::com::EventConnection m_patientConnection;
    zv::com::EventConnection m_encounterConnection;
    // The form this control has open, for Terminate to close.
    QPointer<QDialog> m_openForm;

    modShared::LoadInFlight m_loads;
    modShared::ShownRows m_shownLists; // keyed by visit: a load while the session is gone keeps the lists
    int m_shownBill = 0;              // the super-bill whose items are on show; 0 for none
    Load m_asked = Load::None;
    int m_askedSelect = 0;
    int m_loadsStarted = 0;

    QString m_sLastTip;
    QString m_sDispOpt;
    QStringList m_sItems{QString()};
    bool m_bUpdating = false;
    bool m_bShown = false;
    bool m_bSettingCols = false;
    bool m_bInitialized = false;
    bool m_bTerminated = false;
    int m_columns = 3;
};

} // namespace KepTavItems
