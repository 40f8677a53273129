#include "Objects/tavItems/tavItemsForm.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedLists.h"
#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/SuperBillItemRecord.h"
#include "Objects/shared/records/SuperBillRecord.h"
#include "Objects/tavItems/SuperBillText.h"
#include "Objects/tavItems/VisitEntryForms.h"
#include "Objects/tavItems/forms/ItemDeletes.h"
#include "Objects/tavItems/forms/ItemStores.h"
#include "Objects/tavItems/forms/frmAddAssoc.h"
#include "Objects/tavItems/forms/frmDeleteAssoc.h"
#include "Objects/tavItems/frmManageCPT.h"
#include "common/mstrings/Delimiters.h"
#include "platform/Error.h"
#include "platform/ui/FirstMove.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QDialog>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSplitter>
#include <QStyle>
#include <QTimer>
#include <QVBoxLayout>

namespace KepTavItems {
namespace {

const QString tavItemsFormModule = QStringLiteral("tavItems");
using zv::caret;
constexpr int RecordRole = Qt::UserRole;

QString itemPiece(const QString &Text, int N)
{
    return modShared::GetPiece(Text, caret, N);
}

QCheckBox *newCheck(QWidget *parent, const QString &name, const char *caption, const char *tip)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(name);
    box->setToolTip(QString::fromLatin1(tip));
    return box;
}

template <class T>
T &required(const std::shared_ptr<T> &object)
{
    if (!object)
        throw zv::Error(QStringLiteral("Object variable or With block variable not set"));
    return *object;
}

} // namespace

tavItemsForm::tavItemsForm(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<modShared::SessionSink<tavItemsForm>>(this))
    , m_events(m_sessionSink)
    , m_visitEvent(m_events, QStringLiteral("VISIT."), {QStringLiteral("CPT")})
    , m_patientEvent(m_events, QStringLiteral("TKC."), {QStringLiteral("VST")})
{
    setObjectName(QStringLiteral("tavItems"));

    AppIcon = new QLabel(this);
    AppIcon->setObjectName(QStringLiteral("AppIcon"));
    const int icon = modShared::TwipsToPixels(this, 480);
    AppIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogDetailedView).pixmap(icon, icon));
    AppIcon->setFixedSize(icon, icon);
    AppIcon->setScaledContents(true);

    cmd = new QPushButton(QStringLiteral("&Super-Bills"), this);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setToolTip(QStringLiteral("Add or Edit SuperBills and Manage their Items"));
    QFont bold = cmd->font();
    bold.setBold(true);
    cmd->setFont(bold);

    fraDisplay = new QFrame(this);
    fraDisplay->setObjectName(QStringLiteral("fraDisplay"));
    fraDisplay->setFrameShape(QFrame::NoFrame);
    auto *lblDisplay = new QLabel(QStringLiteral("Display"), fraDisplay);
    chk[2] = newCheck(fraDisplay, QStringLiteral("chk(2)"), "Freq. Rank", "Sort the Items into Frequency Order");
    chk[0] = newCheck(fraDisplay, QStringLiteral("chk(0)"), "Code", "Display the CPT Code and Name");
    chk[1] = newCheck(fraDisplay, QStringLiteral("chk(1)"), "Description", "Display the CPT Code Description");
    auto *lblCols = new QLabel(QStringLiteral("Cols"), fraDisplay);
    txNumCols = new QLineEdit(QStringLiteral("1"), fraDisplay);
    txNumCols->setObjectName(QStringLiteral("txNumCols"));
    lblCols->setBuddy(txNumCols);
    txNumCols->setReadOnly(true);
    txNumCols->setAlignment(Qt::AlignCenter);
    txNumCols->setFixedWidth(fontMetrics().horizontalAdvance(QStringLiteral("00")) + 12);
    udNumCols = new QScrollBar(Qt::Vertical, fraDisplay);
    udNumCols->setObjectName(QStringLiteral("udNumCols"));
    udNumCols->setAccessibleName(QStringLiteral("Cols"));
    udNumCols->setRange(1, 9);
    udNumCols->setPageStep(1);
    udNumCols->setInvertedAppearance(true); // the up arrow adds a column
    udNumCols->setFixedHeight(txNumCols->sizeHint().height());
    auto *display = new QHBoxLayout(fraDisplay);
    display->setContentsMargins(0, 0, 0, 0);
    display->addWidget(lblDisplay);
    display->addWidget(chk[2]);
    display->addWidget(chk[0]);
    display->addWidget(chk[1]);
    display->addStretch(1);
    display->addWidget(lblCols);
    display->addWidget(txNumCols);
    display->addWidget(udNumCols);
    display->setSpacing(6);

    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    lstCat = new QListWidget(SSSplitter1);
    lstCat->setObjectName(QStringLiteral("lstCat"));
    lstCat->setAccessibleName(QStringLiteral("Super-bills"));
    lstItems = new QListWidget(SSSplitter1);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setAccessibleName(QStringLiteral("Items"));
    // Sorted once per load, not kept sorted: a list that sorts itself does so after every
    // change of an entry, a tick too, and a tick's questions may have emptied the list by
    // then (another patient), which the list's own sorting does not survive.
    lstItems->setFlow(QListView::TopToBottom);
    lstItems->setWrapping(true);
    lstItems->setResizeMode(QListView::Adjust);
    lstItems->setUniformItemSizes(true);
    lstItems->setMouseTracking(true);
    lstItems->viewport()->installEventFilter(this);
    // The first arrow takes the item the focus marks, as in every list.
    zv::ui::followFirstMoveRule(*lstItems);
    SSSplitter1->setStretchFactor(0, 1);
    SSSplitter1->setStretchFactor(1, 3);
    SSSplitter1->setChildrenCollapsible(false);

    chkShowAll = newCheck(this, QStringLiteral("chkShowAll"), "Show All",
                          "Display All SuperBills including those not Related to this Visit");

    auto *top = new QHBoxLayout;
    top->addWidget(AppIcon);
    top->addWidget(cmd);
    top->addWidget(fraDisplay, 1);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addLayout(top);
    layout->addWidget(SSSplitter1, 1);
    layout->addWidget(chkShowAll);
    setMinimumSize(modShared::TwipsToPixels(this, 4000), modShared::TwipsToPixels(this, 2000));
    resize(modShared::TwipsToPixels(this, 8010), modShared::TwipsToPixels(this, 2910));

    setTabOrder(cmd, chk[2]);
    setTabOrder(chk[2], chk[0]);
    setTabOrder(chk[0], chk[1]);
    // Cols is set by its up-down, in reading order after the display boxes; the number beside
    // it only shows the count.
    txNumCols->setFocusPolicy(Qt::NoFocus);
    udNumCols->setFocusPolicy(Qt::StrongFocus);
    udNumCols->setInvertedControls(false); // Up adds a column, as the up arrow does
    setTabOrder(chk[1], udNumCols);
    setTabOrder(udNumCols, lstCat);
    setTabOrder(lstCat, lstItems);
    setTabOrder(lstItems, chkShowAll);
    applyColumns();

    using zv::ui::guarded;
    connect(cmd, &QPushButton::clicked, this, guarded([this](bool) { cmd_Click(); }));
    for (int i = 0; i < int(chk.size()); ++i)
        connect(chk[i], &QCheckBox::toggled, this, guarded([this, i](bool) { chk_Click(i); }));
    connect(chkShowAll, &QCheckBox::clicked, this, guarded([this](bool) { LoadCats(0); }));
    connect(udNumCols, &QScrollBar::valueChanged, this, guarded([this](int value) { udNumCols_Change(value); }));
    connect(lstCat, &QListWidget::currentRowChanged, this, guarded([this](int) { lstCat_Click(); }));
    connect(lstItems, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *item) { lstItems_ItemCheck(item); }));
}

tavItemsForm::~tavItemsForm() = default;

void tavItemsForm::Initialize()
{
    if (m_bInitialized)
        return;
    m_bInitialized = true;
    modShared::InitObjects(true);
    modShared::CheckSecurity(QStringLiteral("TAV DISABLE CPT EDITING"), QStringLiteral("TAVZ VCPT EDIT"));
    AppIcon->setToolTip(modShared::VersionText());
    RequireCACKey = false;
    // Context changes reach the control through the host's patient and encounter objects.
    zv::ui::guard([this] {
        if (modShared::HostPatient)
            m_patientConnection.connect(modShared::HostPatient,
                                        std::make_shared<modShared::PatientSink<tavItemsForm>>(this));
    });
    zv::ui::guard([this] {
        if (modShared::HostEncounter)
            m_encounterConnection.connect(modShared::HostEncounter,
                                          std::make_shared<modShared::EncounterSink<tavItemsForm>>(this));
    });
}

void tavItemsForm::Show()
{
    if (m_bShown || m_bTerminated)
        return;
    m_bShown = true;
    try {
        m_sDispOpt = modShared::GetUserParam(QStringLiteral("CptPL-DispOpt"), QString());
        if (m_sDispOpt == QLatin1String("2"))
            chk[2]->setChecked(true);
        else if (m_sDispOpt == QLatin1String("0"))
            chk[0]->setChecked(true);
        SetColumnCount(0, false);
        EncounterCommitted();
        m_events.add(modShared::RefreshEvent);
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("UserControl_Show"));
    }
}

void tavItemsForm::Terminate()
{
    if (m_bTerminated)
        return;
    m_bTerminated = true;
    // What still runs under one of the control's questions stops when it closes.
    modShared::MarkControlEnded(this);
    // Errors are of no use to anyone now: each step is tried on its own.
    const auto quietly = [](auto &&step) {
        try {
            step();
        } catch (...) {
        }
    };
    m_events.removeAll();
    quietly([this] { m_patientConnection.disconnect(); });
    quietly([this] { m_encounterConnection.disconnect(); });
    quietly([this] {
        QDialog *form = m_openForm.data();
        if (!form)
            return;
        // A form the open one opened goes first.
        const QList<QDialog *> inner = form->findChildren<QDialog *>();
        for (auto it = inner.rbegin(); it != inner.rend(); ++it) {
            if ((*it)->isVisible())
                (*it)->reject();
        }
        form->reject();
    });
    if (m_bInitialized)
        quietly([] { modShared::ReleaseObjects(); });
}

void tavItemsForm::SyncContext()
{
    if (!modShared::HostEncounter)
        throw zv::Error(QStringLiteral("Object variable or With block variable not set"));
    m_visitEvent.followChange(modShared::HostEncounter->VisitIEN());
    m_patientEvent.followChange(required(modShared::HostPatient).DFN());
    LoadCats(0);
}

int tavItemsForm::selectedCat() const
{
    QListWidgetItem *item = lstCat->currentItem();
    return item ? item->data(RecordRole).toInt() : 0;
}

bool tavItemsForm::isChecked(int Index) const
{
    return chk[Index]->isChecked();
}

void tavItemsForm::LoadCats(int Select)
{
    requestLoad(Load::Bills, Select);
}

void tavItemsForm::LoadPx(double Number)
{
    if (Number == 0)
        requestLoad(Load::Items);
    else
        refreshItems(Number);
}

void tavItemsForm::requestLoad(Load What, int Select)
{
    // The super-bills' load ends by choosing one, which loads its items: it covers an items
    // load asked for meanwhile, and only a new super-bills load replaces it.
    if (What == Load::Bills) {
        m_asked = Load::Bills;
        m_askedSelect = Select;
    } else if (m_asked == Load::None) {
        m_asked = Load::Items;
    }
    m_loads.run(
        [this] {
            const Load what = std::exchange(m_asked, Load::None);
            ++m_loadsStarted;
            if (what == Load::Bills)
                loadBills(m_askedSelect);
            else if (what == Load::Items)
                loadItems();
        },
        [this] { return m_bTerminated; });
}

bool tavItemsForm::endedBehindDoor() const
{
    return m_bTerminated || modShared::ControlEnded(this);
}

void tavItemsForm::loadBills(int Select)
{
    try {
        // With the session gone nothing can be read: the lists stay while they are the visit's
        // on show, and the REFRESH of the next sign-on loads them again.
        const modShared::ShownRows::Load shown =
            m_shownLists.before(modShared::HostEncounter ? modShared::HostEncounter->VisitIEN() : 0);
        if (shown == modShared::ShownRows::Keep)
            return;
        m_shownLists.shownFor(0);
        m_shownBill = 0;
        const bool updating = m_bUpdating;
        m_bUpdating = true;
        lstItems->clear();
        m_bUpdating = updating;
        {
            const QSignalBlocker block(lstCat);
            lstCat->clear();
        }
        if (shown == modShared::ShownRows::Drop)
            return;
        const bool ready = modShared::PrepareEncounter(12);
        // The host's Prepare is a door: the control may have been let go behind it, or another
        // load of the super-bills asked for, which does this one's work for what holds now.
        if (endedBehindDoor() || m_asked == Load::Bills || !ready)
            return;
        const QString argument = caret + QString::number(modShared::HostEncounter->LocationIEN()) + caret
            + QString::number(required(modShared::HostUser).Handle()) + caret + caret
            + (chkShowAll->isChecked() ? QStringLiteral("1") : QString());
        const QString reply = modShared::RunRPCText(QStringLiteral("TAVCPTPR GETCATS"), argument);
        if (endedBehindDoor() || m_asked == Load::Bills)
            return;
        if (reply.isEmpty() || modShared::CheckRPCError(reply, QString()))
            return;
        m_shownLists.shownFor(modShared::HostEncounter->VisitIEN());
        int selected = -1;
        {
            const QSignalBlocker block(lstCat);
            for (const modShared::SuperBillRecord &record : modShared::SuperBillRecord::fromReply(reply)) {
                auto *entry = new QListWidgetItem(modShared::ProperCase(record.name));
                const int ien = int(NumericValue(record.ien));
                entry->setData(RecordRole, ien);
                lstCat->addItem(entry);
                if (ien == Select)
                    selected = lstCat->count() - 1;
            }
        }
        if (selected < 0 && lstCat->count() > 0)
            selected = 0;
        if (selected >= 0)
            lstCat->setCurrentRow(selected); // its selection handler asks for the items
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("LoadCats"));
    }
}

void tavItemsForm::lstCat_Click()
{
    try {
        if (lstCat->currentRow() >= 0)
            LoadPx(0);
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("lstCat_Click"));
    }
}

QString tavItemsForm::itemsArgument() const
{
    return QString::number(selectedCat()) + caret
        + QString::number(AgeSexGroup(required(modShared::HostPatient).Age(), modShared::HostPatient->Sex())) + caret
        + QString::number(modShared::HostEncounter->VisitIEN()) + caret + (isChecked(2) ? QStringLiteral("1") : QString());
}

bool tavItemsForm::chooseFirstBill()
{
    if (lstCat->currentRow() >= 0)
        return true;
    if (lstCat->count() == 0)
        return false;
    const QSignalBlocker block(lstCat);
    lstCat->setCurrentRow(0);
    return true;
}

void tavItemsForm::loadItems()
{
    const bool updating = m_bUpdating;
    try {
        // Gone, nothing is read: the items on show stay (another super-bill's go), and the
        // REFRESH of the next sign-on reads them again.
        if (modShared::SessionGone()) {
            if (selectedCat() != m_shownBill) {
                m_bUpdating = true;
                lstItems->clear();
                m_bUpdating = updating;
                m_sItems = QStringList{QString()};
                m_shownBill = 0;
            }
            return;
        }
        m_shownBill = 0;
        m_bUpdating = true;
        lstItems->clear();
        m_bUpdating = updating;
        m_sItems = QStringList{QString()};
        SetColumnCount(isChecked(1) ? 1 : 0, false);
        if (!chooseFirstBill())
            return;
        const bool ready = modShared::PrepareEncounter(12);
        // Behind the host's Prepare the control may have been let go, or another load asked
        // for: that one reads the list for what holds now.
        if (endedBehindDoor() || m_asked != Load::None || !ready)
            return;
        const QString reply = modShared::RunRPCText(QStringLiteral("TAVCPTPR GETITEMS"), itemsArgument());
        if (endedBehindDoor() || m_asked != Load::None)
            return;
        if (reply.isEmpty() || modShared::CheckRPCError(reply, QString()))
            return;
        m_bUpdating = true;
        // Read one at a time; the first record replaces the empty list's placeholder.
        int index = 0;
        for (modShared::SuperBillItemRecord &record : modShared::ReplyRecordReader<modShared::SuperBillItemRecord>(reply)) {
            if (index == 0)
                m_sItems.clear();
            auto *entry = new QListWidgetItem(ItemText(record.line, isChecked(1), isChecked(0), isChecked(2)));
            entry->setData(RecordRole, index++);
            entry->setFlags(entry->flags() | Qt::ItemIsUserCheckable);
            entry->setCheckState(record.isOnVisit() ? Qt::Checked : Qt::Unchecked);
            m_sItems << std::move(record.line);
            lstItems->addItem(entry);
        }
        lstItems->sortItems();
        m_shownBill = selectedCat();
        m_bUpdating = updating;
        settleSoon();
    } catch (...) {
        m_bUpdating = updating;
        modShared::ReportError(tavItemsFormModule, QStringLiteral("LoadPx"));
    }
}

void tavItemsForm::refreshItems(double Number)
{
    // Gone, nothing can be read: the next sign-on's REFRESH reads every item.
    if (m_bUpdating || modShared::SessionGone())
        return;
    // A load running now (behind one of its doors) may have read the items already.
    if (m_loads.isLoading()) {
        requestLoad(Load::Items);
        return;
    }
    const bool updating = m_bUpdating;
    try {
        SetColumnCount(isChecked(1) ? 1 : 0, false);
        if (!chooseFirstBill())
            return;
        const int loads = m_loadsStarted;
        const bool ready = modShared::PrepareEncounter(12);
        // A load behind the host's Prepare read every item afresh.
        if (endedBehindDoor() || m_loadsStarted != loads || !ready)
            return;
        m_bUpdating = true;
        const QString reply = modShared::RunRPCText(QStringLiteral("TAVCPTPR GETITEMS"), itemsArgument());
        if (endedBehindDoor())
            return;
        if (!reply.isEmpty() && !modShared::CheckRPCError(reply, QString())) {
            for (const modShared::SuperBillItemRecord &record :
                 modShared::ReplyRecordReader<modShared::SuperBillItemRecord>(reply)) {
                if (Number > 0 && NumericValue(record.cptIen) != Number)
                    continue;
                const int index = UpdateItemRecord(record.line);
                if (index >= 0)
                    lstItems->item(index)->setCheckState(record.isOnVisit() ? Qt::Checked : Qt::Unchecked);
            }
            settleSoon();
        }
        m_bUpdating = updating;
    } catch (...) {
        m_bUpdating = updating;
        modShared::ReportError(tavItemsFormModule, QStringLiteral("LoadPx"));
    }
}

QString tavItemsForm::GetItemRecord(QListWidgetItem *Item) const
{
    return m_sItems.value(Item->data(RecordRole).toInt());
}

void tavItemsForm::SetItemRecord(QListWidgetItem *Item, const QString &Record)
{
    const int index = Item->data(RecordRole).toInt();
    if (index >= 0 && index < m_sItems.size())
        m_sItems[index] = Record;
}

int tavItemsForm::UpdateItemRecord(const QString &Record)
{
    const QString item = itemPiece(Record, 9);
    for (int i = 0; i < lstItems->count(); ++i) {
        if (itemPiece(GetItemRecord(lstItems->item(i)), 9) == item) {
            SetItemRecord(lstItems->item(i), Record);
            return i;
        }
    }
    return -1;
}

void tavItemsForm::SetColumnCount(qint16 Count, bool Save)
{
    Count = Count == 0 ? ColumnCountOf(modShared::GetUserParam(QStringLiteral("CptPL-Cols"), QStringLiteral("2")))
                       : modShared::Clamp(Count, 1, 9);
    m_bSettingCols = true;
    udNumCols->setValue(Count);
    m_bSettingCols = false;
    txNumCols->setText(QString::number(Count));
    if (m_columns != Count) {
        m_columns = Count;
        applyColumns();
    }
    if (Save)
        modShared::SetUserParam(QStringLiteral("CptPL-Cols"), zv::com::Variant(int(Count)));
}

void tavItemsForm::applyColumns()
{
    const int width = std::max(40, lstItems->viewport()->width() / std::max(1, m_columns));
    lstItems->setGridSize(QSize(width, lstItems->fontMetrics().height() + 6));
}

void tavItemsForm::udNumCols_Change(int Value)
{
    if (!m_bSettingCols)
        SetColumnCount(qint16(Value), true);
}

void tavItemsForm::chk_Click(int Index)
{
    try {
        if (Index != 1 && chk[Index]->isChecked())
            modShared::SetUserParam(QStringLiteral("CptPL-DispOpt"), zv::com::Variant(Index));
        else
            modShared::SetUserParam(QStringLiteral("CptPL-DispOpt"), zv::com::Variant(9));
        LoadPx(0);
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("chk_Click"));
    }
}

void tavItemsForm::UndoItemCheck(QListWidgetItem *Item)
{
    const bool updating = m_bUpdating;
    m_bUpdating = true;
    Item->setCheckState(Item->checkState() == Qt::Checked ? Qt::Unchecked : Qt::Checked);
    m_bUpdating = updating;
}

void tavItemsForm::lstItems_ItemCheck(QListWidgetItem *Item)
{
    if (m_bUpdating || !Item)
        return;
    QPointer<tavItemsForm> self(this);
    try {
        // Every question below lets the rest in: a reload may free the entry meanwhile. It is
        // held by its key, the super-bill and the item's number, and found again after each.
        const bool checked = Item->checkState() == Qt::Checked;
        const int cat = selectedCat();
        const QString itemIen = itemPiece(GetItemRecord(Item), 9);
        const auto findEntry = [&]() -> QListWidgetItem * {
            if (!self || m_bTerminated || itemIen.isEmpty() || selectedCat() != cat)
                return nullptr;
            for (int i = 0; i < lstItems->count(); ++i) {
                if (itemPiece(GetItemRecord(lstItems->item(i)), 9) == itemIen)
                    return lstItems->item(i);
            }
            return nullptr;
        };
        // The entry still showing the user's change; null when it went, or was marked again
        // from the server: then the change is over and nothing more is said.
        const auto changedEntry = [&]() -> QListWidgetItem * {
            QListWidgetItem *entry = findEntry();
            return entry && (entry->checkState() == Qt::Checked) == checked ? entry : nullptr;
        };

        if (!modShared::CanEdit(false)) {
            if (QListWidgetItem *entry = changedEntry())
                UndoItemCheck(entry);
            return;
        }
        // A mark changed with no entry current belongs to no choice of the user's: it is put back.
        if (lstItems->currentRow() < 0) {
            UndoItemCheck(Item);
            return;
        }
        // The patient and visit the tick is stored for; the visit may be set up by Prepare,
        // which is a door: the control may be let go behind it (then it stops quietly), or the
        // host may commit another patient or visit (then the user hears so, whatever the list
        // shows by now).
        modShared::KeptContext kept(this);
        // The use count's read-back lists the items for this patient, whatever the host holds
        // after a door.
        const QString ageSex = QString::number(AgeSexGroup(required(modShared::HostPatient).Age(), modShared::HostPatient->Sex()));
        const bool prepared = modShared::PrepareEncounter(44);
        if (!self || endedBehindDoor())
            return;
        if (!kept.goOnAfterPrepare(QStringLiteral("the visit was prepared"), QStringLiteral("nothing was changed"))) {
            if (QListWidgetItem *entry = changedEntry())
                UndoItemCheck(entry);
            return;
        }
        QListWidgetItem *entry = changedEntry();
        if (!entry)
            return;
        if (!prepared) {
            modShared::WarningBox(QStringLiteral("Cannot add the item because an active visit has not been selected."),
                                  QStringLiteral("Active Visit Not Selected"));
            if ((entry = changedEntry()))
                UndoItemCheck(entry);
            return;
        }
        QString record = GetItemRecord(entry);

        // Refreshes arriving while the form is up wait; the list is read again afterwards.
        m_bUpdating = true;
        bool done = false;
        int visitProcedure = 0;
        try {
            // The forms belong to the control: when it ends they stop with it.
            if (checked)
                done = StoreItemOnVisit(this, QString::number(cat), itemIen, visitProcedure, m_openForm);
            else
                done = DeleteItemFromVisit(this, QString::number(cat), itemIen, QString::number(kept.VisitIEN()), m_openForm);
        } catch (...) {
            if (self)
                m_bUpdating = false;
            throw;
        }
        if (!self || m_bTerminated)
            return;

        // The list may have been loaded again meanwhile.
        entry = findEntry();
        if (done) {
            modShared::ReplacePiece(record, caret, 6, checked ? QString::number(visitProcedure) : QString());
            if (entry)
                SetItemRecord(entry, record);
            countUse(cat, record, checked,
                     QString::number(cat) + caret + ageSex + caret + QString::number(kept.VisitIEN()) + caret);
        } else if (entry && (entry->checkState() == Qt::Checked) == checked) {
            UndoItemCheck(entry);
        }
        m_bUpdating = false;
        LoadPx(-1);
    } catch (...) {
        if (self)
            m_bUpdating = false;
        modShared::ReportError(tavItemsFormModule, QStringLiteral("lstItems_ItemCheck"));
    }
}

QString tavItemsForm::itemsQuery(int Cat, int Visit) const
{
    return QString::number(Cat) + caret
        + QString::number(AgeSexGroup(required(modShared::HostPatient).Age(), modShared::HostPatient->Sex())) + caret
        + QString::number(Visit) + caret;
}

void tavItemsForm::countUse(int Cat, const QString &Record, bool Added, const QString &ItemsQuery, bool Again)
{
    const modShared::RpcReply reply = modShared::RunStepRPC(
        QStringLiteral("TAVCPTPR SETFREQ"), QString::number(Cat) + caret + itemPiece(Record, 1) + (Added ? QStringLiteral("^1") : QStringLiteral("^-1")));
    if (!reply.unknown()) {
        if (!reply.failed)
            modShared::CheckRPCError(reply.text, QString(), QStringLiteral("The item's use count"));
        return;
    }
    // The items read back tell whether the count moved: moved, it is done; not moved, it is
    // sent once more; not to be told, the user hears so and it is not sent again.
    bool isNumber = false;
    const int before = itemPiece(Record, 5).toInt(&isNumber);
    const QString item = itemPiece(Record, 9);
    const QString name = itemPiece(Record, 4).isEmpty() ? itemPiece(Record, 3) : itemPiece(Record, 4);
    modShared::ReadBack back = modShared::ReadBackRecords(
        QStringLiteral("TAVCPTPR GETITEMS"), ItemsQuery,
        [&](const QString &Line) { return itemPiece(Line, 9) == item && itemPiece(Line, 5).toInt() == before + (Added ? 1 : -1); });
    if (!isNumber)
        back = modShared::ReadBack::Unreadable;
    if (back == modShared::ReadBack::Missing && !Again) {
        countUse(Cat, Record, Added, ItemsQuery, true);
        return;
    }
    if (back != modShared::ReadBack::Found)
        modShared::TellLostStore(back, QStringLiteral("the new use count of ") + modShared::ProperCase(name));
}

void tavItemsForm::settleSoon()
{
    if (!modShared::HostEncounter)
        return;
    const QString visit = QString::number(modShared::HostEncounter->VisitIEN());
    if (owedItemDeletes(visit).isEmpty() && owedItemStores(visit).isEmpty())
        return;
    QTimer::singleShot(0, this, zv::ui::guarded([self = QPointer<tavItemsForm>(this)] {
        if (self)
            self->settleOwed();
    }));
}

void tavItemsForm::settleOwed()
{
    if (m_bTerminated || m_bUpdating || m_openForm || modShared::SessionGone() || !modShared::HostEncounter)
        return;
    QPointer<tavItemsForm> self(this);
    const QString visit = QString::number(modShared::HostEncounter->VisitIEN());
    bool settled = false;
    for (const OwedItemDelete &owed : owedItemDeletes(visit)) {
        m_bUpdating = true;
        bool removed = false;
        bool read = false;
        {
            QPointer<frmDeleteAssoc> form = new frmDeleteAssoc(this);
            m_openForm = form.data();
            removed = form->Resume(owed, &read);
            delete form.data();
        }
        if (!self || m_bTerminated)
            return;
        m_bUpdating = false;
        settled = settled || read;
        // The untick is done now: the item's use count moves down as the untick's would have.
        if (removed && QString::number(selectedCat()) == owed.cat) {
            for (int i = 0; i < lstItems->count(); ++i) {
                const QString record = GetItemRecord(lstItems->item(i));
                if (itemPiece(record, 9) == owed.item)
                    countUse(selectedCat(), record, false, itemsQuery(selectedCat(), visit.toInt()));
            }
        }
    }
    for (const OwedItemStore &owed : owedItemStores(visit)) {
        m_bUpdating = true;
        bool added = false;
        bool read = false;
        qint32 entry = 0;
        {
            QPointer<frmAddAssoc> form = new frmAddAssoc(this);
            m_openForm = form.data();
            added = form->Resume(owed, entry, &read);
            delete form.data();
        }
        if (!self || m_bTerminated)
            return;
        m_bUpdating = false;
        settled = settled || read;
        // The tick is done now: the item's use count moves up as the tick's would have.
        if (added && QString::number(selectedCat()) == owed.cat) {
            for (int i = 0; i < lstItems->count(); ++i) {
                const QString record = GetItemRecord(lstItems->item(i));
                if (itemPiece(record, 9) == owed.item)
                    countUse(selectedCat(), record, true, itemsQuery(selectedCat(), visit.toInt()));
            }
        }
    }
    if (settled)
        LoadPx(-1);
}

void tavItemsForm::lstItems_MouseMove(const QPoint &Pos)
{
    QListWidgetItem *item = lstItems->itemAt(Pos);
    const QString tip = item ? itemPiece(GetItemRecord(item), 11) : QString();
    if (tip != m_sLastTip) {
        m_sLastTip = tip;
        lstItems->setToolTip(tip);
    }
}

void tavItemsForm::cmd_Click()
{
    try {
        if (RequireCACKey && !modShared::HasCACKey) {
            modShared::ErrorBox(QStringLiteral("You do not have the 'TAVZ CAC' security key, thus you cannot edit the pick lists."),
                                QStringLiteral("Insufficient Permissions"));
            return;
        }
        QPointer<tavItemsForm> self(this);
        int previous = 0;
        // Owned by the host's window, not by the control: the host may end the control while
        // the manager is up, and the manager must outlive that moment.
        QPointer<frmManageCPT> manager = new frmManageCPT(window());
        if (lstCat->currentRow() >= 0) {
            previous = selectedCat();
            manager->m_iDefaultCat = previous;
        }
        m_openForm = manager.data();
        zv::ui::runModal(*manager);
        delete manager.data();
        if (!self || m_bTerminated)
            return;
        LoadCats(previous);
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("cmd_Click"));
    }
}

void tavItemsForm::EncounterCommitted()
{
    if (!m_bShown || m_bTerminated)
        return;
    try {
        SyncContext();
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("ILYS_EncounterEvents_Committed"));
    }
}

void tavItemsForm::PatientCommitted()
{
    if (!m_bShown || m_bTerminated)
        return;
    try {
        SyncContext();
        const bool updating = m_bUpdating;
        m_bUpdating = true;
        lstItems->clear();
        m_bUpdating = updating;
        const QSignalBlocker block(lstCat);
        lstCat->clear();
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("ILYS_PatientEvents_Committed"));
    }
}

void tavItemsForm::EventCallback(const QString &EventType, const QString &EventStub)
{
    if (m_bTerminated)
        return;
    try {
        if (m_visitEvent.isName(EventType))
            LoadPx(NumericValue(itemPiece(EventStub, 4)));
        else if (modShared::IsRefreshEvent(EventType) && lstCat->count() == 0)
            SyncContext(); // none read while the session was gone: the super-bills come first
        else if (modShared::IsRefreshEvent(EventType))
            LoadPx(0);
        else if (m_patientEvent.isName(EventType))
            SyncContext();
    } catch (...) {
        modShared::ReportError(tavItemsFormModule, QStringLiteral("ILYS_SessionEvents_EventCallback"));
    }
}

void tavItemsForm::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    applyColumns();
}

bool tavItemsForm::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstItems->viewport()) {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
            // A press beside the entries leaves none current.
            if (!lstItems->itemAt(static_cast<QMouseEvent *>(event)->position().toPoint()))
                lstItems->setCurrentRow(-1);
            break;
        case QEvent::MouseMove:
            lstItems_MouseMove(static_cast<QMouseEvent *>(event)->position().toPoint());
            break;
        case QEvent::Resize:
            applyColumns();
            break;
        default:
            break;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace KepTavItems
