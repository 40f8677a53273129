#include "Objects/tavIcdPickList/IcdPickList.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/UpDown.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "Objects/shared/records/RecordReply.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/tavIcdPickList/IcdItemRecord.h"
#include "Objects/tavIcdPickList/frmChoosePov.h"
#include "Objects/tavIcdPickList/frmManageICD.h"
#include "common/session/SignOnOffer.h"
#include "common/mstrings/Delimiters.h"
#include "platform/ui/Doors.h"
#include "platform/ui/Guard.h"

#include <QCheckBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMouseEvent>
#include <QPushButton>
#include <QSplitter>
#include <QStyle>

namespace KepTavIcdPickList {

using namespace modShared;

namespace {

constexpr int RecordRole = Qt::UserRole;      // the index of the entry's record in m_Items
constexpr int ShownCheckRole = Qt::UserRole + 1; // the check as last set, to tell check changes from others

// The item list keeps its entries sorted by text, as a sorted list box does: letter case aside.
class SortedEntry : public QListWidgetItem
{
public:
    using QListWidgetItem::QListWidgetItem;
    bool operator<(const QListWidgetItem &other) const override
    {
        const int order = QString::compare(text(), other.text(), Qt::CaseInsensitive);
        return order != 0 ? order < 0 : text() < other.text();
    }
};

QCheckBox *option(QWidget *parent, int index, const char *caption, const char *tip)
{
    auto *box = new QCheckBox(QString::fromLatin1(caption), parent);
    box->setObjectName(QStringLiteral("chk(%1)").arg(index));
    box->setToolTip(QString::fromLatin1(tip));
    return box;
}

int visitIen()
{
    return HostEncounter ? HostEncounter->VisitIEN() : 0;
}

bool prepared(int Mode)
{
    return PrepareEncounter(Mode);
}

// The number a text starts with, 0 for none.
int leadingNumber(const QString &Text)
{
    qsizetype digits = 0;
    while (digits < Text.size() && Text.at(digits).isDigit() && Text.at(digits).unicode() < 128)
        ++digits;
    bool ok = false;
    const int value = Text.left(digits).toInt(&ok);
    return ok ? value : 0;
}

} // namespace

// Marks a load of the lists as running for its lifetime. When the outermost load ends, what
// was parked behind its calls and boxes runs.
class IcdPickList::LoadScope
{
public:
    explicit LoadScope(IcdPickList &Control)
        : m_control(&Control)
    {
        ++Control.m_loading;
    }
    ~LoadScope()
    {
        if (m_control && --m_control->m_loading == 0)
            m_control->runParked();
    }
    LoadScope(const LoadScope &) = delete;
    LoadScope &operator=(const LoadScope &) = delete;

private:
    QPointer<IcdPickList> m_control;
};

IcdPickList::IcdPickList(QWidget *parent)
    : QWidget(parent)
    , m_sessionSink(std::make_shared<SessionSink<IcdPickList>>(this))
    , m_events(m_sessionSink)
    , m_visitEvent(m_events, QStringLiteral("VISIT."), {QStringLiteral("POV")})
    , m_patientEvent(m_events, QStringLiteral("TKC."), {QStringLiteral("VST")})
{
    setObjectName(QStringLiteral("IcdPickList"));
    QFont tahoma(QStringLiteral("Tahoma"));
    tahoma.setPointSizeF(8.25);
    setFont(tahoma);

    AppIcon = new QLabel(this);
    AppIcon->setObjectName(QStringLiteral("AppIcon"));
    AppIcon->setPixmap(style()->standardIcon(QStyle::SP_FileDialogListView).pixmap(TwipsToPixels(this, 480)));
    cmd = new QPushButton(QStringLiteral("&ICD Pick Lists"), this);
    cmd->setObjectName(QStringLiteral("cmd"));
    cmd->setToolTip(QStringLiteral("Add or Edit ICD PickLists and Manage their Items"));
    cmd->setAutoDefault(false);
    QFont bold = cmd->font();
    bold.setBold(true);
    cmd->setFont(bold);

    fraDisplay = new QFrame(this);
    fraDisplay->setObjectName(QStringLiteral("fraDisplay"));
    fraDisplay->setFrameShape(QFrame::NoFrame);
    lbl[0] = new QLabel(QStringLiteral("Display"), fraDisplay);
    lbl[0]->setObjectName(QStringLiteral("lbl(0)"));
    chk[OptRank] = option(fraDisplay, OptRank, "Freq. Rank", "Sort the Items into Frequency Order");
    chk[OptCode] = option(fraDisplay, OptCode, "Code", "Display to ICD Code and Name");
    chk[OptDescription] = option(fraDisplay, OptDescription, "Description", "Display the ICD Description");
    lbl[1] = new QLabel(QStringLiteral("Cols"), fraDisplay);
    lbl[1]->setObjectName(QStringLiteral("lbl(1)"));
    txNumCols = new QLineEdit(fraDisplay);
    txNumCols->setObjectName(QStringLiteral("txNumCols"));
    lbl[1]->setBuddy(txNumCols);
    txNumCols->setReadOnly(true);
    txNumCols->setFocusPolicy(Qt::NoFocus);
    txNumCols->setFixedWidth(TwipsToPixels(this, 330));
    txNumCols->setAlignment(Qt::AlignCenter);
    udNumCols = new modShared::UpDown(1, 9, fraDisplay);
    udNumCols->setObjectName(QStringLiteral("udNumCols"));
    udNumCols->setAccessibleName(QStringLiteral("Cols"));
    udNumCols->setButtonSize(QSize());
    udNumCols->setFixedSize(TwipsToPixels(this, 255), txNumCols->sizeHint().height());
    auto *display = new QHBoxLayout(fraDisplay);
    display->setContentsMargins(0, 0, 0, 0);
    display->addWidget(lbl[0]);
    display->addWidget(chk[OptRank]);
    display->addWidget(chk[OptCode]);
    display->addWidget(chk[OptDescription]);
    display->addSpacing(TwipsToPixels(this, 120));
    display->addWidget(lbl[1]);
    display->addWidget(txNumCols);
    display->addWidget(udNumCols);
    display->addStretch(1);

    SSSplitter1 = new QSplitter(Qt::Horizontal, this);
    SSSplitter1->setObjectName(QStringLiteral("SSSplitter1"));
    SSSplitter1->setChildrenCollapsible(false);
    lstCat = new QListWidget(SSSplitter1);
    lstCat->setObjectName(QStringLiteral("lstCat"));
    lstCat->setAccessibleName(QStringLiteral("ICD pick lists"));
    lstCat->setToolTip(QStringLiteral("Select an ICD Pick List to use."));
    lstItems = new QListWidget(SSSplitter1);
    lstItems->setObjectName(QStringLiteral("lstItems"));
    lstItems->setAccessibleName(QStringLiteral("Items"));
    lstItems->setFlow(QListView::TopToBottom);
    lstItems->setWrapping(true);
    lstItems->setResizeMode(QListView::Adjust);
    lstItems->setUniformItemSizes(true);
    lstItems->setMouseTracking(true);
    SSSplitter1->addWidget(lstCat);
    SSSplitter1->addWidget(lstItems);
    SSSplitter1->setStretchFactor(0, 1);
    SSSplitter1->setStretchFactor(1, 3);
    chkShowAll = new QCheckBox(QStringLiteral("Show All"), this);
    chkShowAll->setObjectName(QStringLiteral("chkShowAll"));
    chkShowAll->setToolTip(QStringLiteral("Display all pick lists including those not related to the visit demographics"));

    setMinimumSize(TwipsToPixels(this, 4000), TwipsToPixels(this, 2000));
    resize(TwipsToPixels(this, 7965), TwipsToPixels(this, 2835));
    setTabOrder(cmd, chk[OptRank]);
    setTabOrder(chk[OptRank], chk[OptCode]);
    setTabOrder(chk[OptCode], chk[OptDescription]);
    setTabOrder(chk[OptDescription], udNumCols);
    setTabOrder(udNumCols, lstCat);
    setTabOrder(lstCat, lstItems);
    setTabOrder(lstItems, chkShowAll);

    using zv::ui::guarded;
    connect(cmd, &QPushButton::clicked, this, guarded([this](bool) { cmd_Click(); }));
    for (const int index : {int(OptCode), int(OptDescription), int(OptRank)})
        connect(chk[index], &QCheckBox::toggled, this, guarded([this, index](bool) { chk_Click(index); }));
    connect(udNumCols, &modShared::UpDown::valueChanged, this, guarded([this](int value) { SetColumns(value, true); }));
    connect(chkShowAll, &QCheckBox::toggled, this, guarded([this](bool) { LoadCats(0); }));
    connect(lstCat, &QListWidget::currentRowChanged, this, guarded([this](int) {
                if (!m_bSuppressCat)
                    lstCat_Click();
            }));
    connect(lstItems, &QListWidget::itemChanged, this, guarded([this](QListWidgetItem *entry) {
                // Only a change of the check is one; the list sends text changes too.
                const bool checked = entry->checkState() == Qt::Checked;
                if (entry->data(ShownCheckRole).toBool() == checked)
                    return;
                entry->setData(ShownCheckRole, checked);
                lstItems_ItemCheck(entry);
            }));
    lstItems->viewport()->installEventFilter(this);
    SetColumns(1, false);
}

IcdPickList::~IcdPickList()
{
    Terminate();
}

frmManageICD *IcdPickList::manager() const
{
    return m_manager.data();
}

void IcdPickList::Initialize()
{
    try {
        m_life.holdObjects();
        CheckSecurity(QStringLiteral("TAV DISABLE POV EDITING"), QStringLiteral("TAVZ VPOV EDIT"));
        AppIcon->setToolTip(VersionText());
        m_bRequireCACKey = false;
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("UserControl_Initialize"));
    }
    m_life.connectContext();
}

void IcdPickList::Show()
{
    if (m_life.isTerminated())
        return;
    m_bShown = true;
    try {
        const QString option = GetUserParam(QStringLiteral("IcdPL-DispOpt"), QString());
        if (option == QLatin1String("2"))
            chk[OptRank]->setChecked(true);
        else if (option == QLatin1String("0"))
            chk[OptCode]->setChecked(true);
        SetColumns(0, false);
        SyncContext();
        m_events.add(RefreshEvent);
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("UserControl_Show"));
    }
}

void IcdPickList::PatientCommitted()
{
    if (!m_bShown || m_life.isTerminated())
        return;
    if (isHeld()) {
        // The change being stored, or the load under way, ends first; the new patient's lists
        // come right after it.
        m_pending = Pending::Context;
        return;
    }
    try {
        emptyItems();
        m_bSuppressCat = true;
        lstCat->setCurrentRow(-1);
        m_bSuppressCat = false;
        SyncContext();
    } catch (...) {
        m_bSuppressCat = false;
    }
}

void IcdPickList::EncounterCommitted()
{
    if (!m_bShown || m_life.isTerminated())
        return;
    if (isHeld()) {
        m_pending = Pending::Context;
        return;
    }
    try {
        SyncContext();
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("ILYS_EncounterEvents_Committed"));
    }
}

void IcdPickList::EventCallback(const QString &EventType, const QString &EventStub)
{
    if (!m_bShown || m_life.isTerminated())
        return;
    try {
        if (m_loading > 0 && (m_visitEvent.isName(EventType) || IsRefreshEvent(EventType))) {
            // The load under way may have read the list before the change: one full load
            // follows it.
            if (m_pending != Pending::Context)
                m_pending = Pending::Full;
        } else if (m_visitEvent.isName(EventType)) {
            LoadDx(leadingNumber(GetPiece(EventStub, zv::caret, 4)));
        } else if (IsRefreshEvent(EventType)) {
            // No lists (none read while the session was gone): they are read first.
            if (lstCat->count() == 0)
                SyncContext();
            else
                LoadDx(0);
        } else if (m_patientEvent.isName(EventType)) {
            if (isHeld())
                m_pending = Pending::Context;
            else
                SyncContext();
        }
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("ILYS_SessionEvents_EventCallback"));
    }
}

void IcdPickList::SyncContext()
{
    m_visitEvent.followChange(visitIen());
    m_patientEvent.followChange(HostPatient ? HostPatient->DFN() : 0);
    LoadCats(0);
}

int IcdPickList::currentCatIen() const
{
    QListWidgetItem *current = lstCat->currentItem();
    return current && current->isSelected() ? current->data(Qt::UserRole).toInt() : 0;
}

void IcdPickList::emptyItems()
{
    lstItems->clear();
    m_shownCat = 0;
    m_Items.clear();
    m_byItem.clear();
    m_sLastTip.clear();
    lstItems->setToolTip(QString());
}

void IcdPickList::LoadCats(int SelectIEN)
{
    // With the session gone nothing can be read: the lists stay while they are the visit's on
    // show, and the REFRESH of the next sign-on loads them again.
    const ShownRows::Load shown = m_shownLists.before(visitIen());
    if (shown == ShownRows::Keep)
        return;
    const LoadScope loading(*this);
    QPointer<IcdPickList> self(this);
    try {
        m_bSuppressCat = true;
        lstCat->clear();
        m_bSuppressCat = false;
        emptyItems();
        m_shownLists.shownFor(0);
        if (shown == ShownRows::Drop)
            return;
        if (!prepared(12) || !self || m_life.isTerminated())
            return;
        const QString argument = QLatin1Char('^') + QString::number(HostEncounter->LocationIEN()) + QLatin1Char('^')
            + QString::number(HostUser ? HostUser->Handle() : 0) + QStringLiteral("^^")
            + (chkShowAll->isChecked() ? QStringLiteral("1") : QString());
        const QString reply = RunRPCText(QStringLiteral("TAVICDPR GETCATS"), argument);
        // A control that ended behind the call's box loads nothing more.
        if (!self || m_life.isTerminated() || reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        m_shownLists.shownFor(visitIen());
        int selected = -1;
        m_bSuppressCat = true;
        for (const QString &record : ReplyRecords(reply)) {
            const int ien = ToLongDefault(GetPiece(record, zv::caret, 2), 0);
            auto *entry = new QListWidgetItem(ProperCase(GetPiece(record, zv::caret, 1)), lstCat);
            entry->setData(Qt::UserRole, ien);
            if (selected < 0 && ien == SelectIEN && SelectIEN != 0)
                selected = lstCat->count() - 1;
        }
        if (selected < 0 && lstCat->count() > 0)
            selected = 0;
        lstCat->setCurrentRow(selected);
        m_bSuppressCat = false;
        if (selected >= 0)
            lstCat_Click();
    } catch (...) {
        if (!self)
            return;
        m_bSuppressCat = false;
        ReportError(IcdPickListModule, QStringLiteral("LoadCats"));
    }
}

void IcdPickList::lstCat_Click()
{
    try {
        if (lstCat->currentRow() >= 0)
            LoadDx(0);
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("lstCat_Click"));
    }
}

void IcdPickList::LoadDx(int Mode)
{
    if (m_bBusy) {
        // A partial reload waits for nothing: the change being stored ends with one of every
        // item. A full load runs once the change is stored, instead of that one.
        if (Mode == 0 && m_pending != Pending::Context)
            m_pending = Pending::Full;
        return;
    }
    const bool full = Mode == 0;
    // Gone, nothing is read: the items on show stay (those of another list go), and the
    // REFRESH of the next sign-on reads them again.
    if (SessionGone()) {
        QListWidgetItem *current = lstCat->currentItem();
        if (full && (!current || current->data(Qt::UserRole).toInt() != m_shownCat))
            emptyItems();
        return;
    }
    const LoadScope loading(*this);
    QPointer<IcdPickList> self(this);
    try {
        if (full)
            emptyItems();
        SetColumns(chk[OptDescription]->isChecked() ? 1 : 0, false);
        if (lstCat->currentRow() < 0) {
            if (lstCat->count() == 0)
                return;
            // Chosen here, loaded here: the selection handler starts no second load.
            m_bSuppressCat = true;
            lstCat->setCurrentRow(0);
            m_bSuppressCat = false;
        }
        if (!prepared(12) || !self || m_life.isTerminated() || !lstCat->currentItem())
            return;
        const int cat = lstCat->currentItem()->data(Qt::UserRole).toInt();
        const QString argument = QString::number(cat) + QStringLiteral("^^")
            + QString::number(visitIen()) + QLatin1Char('^') + (chk[OptRank]->isChecked() ? QStringLiteral("1") : QString());
        const QString reply = RunRPCText(QStringLiteral("TAVICDPR GETITEMS"), argument);
        if (!self || m_life.isTerminated())
            return;
        if (!reply.isEmpty() && !CheckRPCError(reply, QString())) {
            ReplyRecordReader<IcdItemRecord> records(reply);
            if (full) {
                const bool description = chk[OptDescription]->isChecked();
                const bool code = chk[OptCode]->isChecked();
                const bool rank = chk[OptRank]->isChecked();
                lstItems->setSortingEnabled(false);
                for (IcdItemRecord &r : records) {
                    QString text = description ? r.description : r.narrative;
                    if (text.isEmpty())
                        text = r.icdName;
                    if (code)
                        text = r.icdCode + QStringLiteral(" - ") + text;
                    if (rank)
                        text = r.rank + QStringLiteral(": ") + text;
                    auto *entry = new SortedEntry(text);
                    entry->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
                    entry->setData(RecordRole, int(m_Items.size()));
                    const bool checked = !r.povIen.isEmpty();
                    entry->setData(ShownCheckRole, checked);
                    entry->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
                    m_Items << std::move(r.line);
                    lstItems->addItem(entry);
                }
                lstItems->sortItems(Qt::AscendingOrder);
                indexEntries();
                m_shownCat = cat;
            } else {
                for (const IcdItemRecord &r : records) {
                    int icd = 0;
                    // A record without an ICD number names no item to refresh.
                    if (!r.icdNumber(icd) || (Mode > 0 && icd != Mode))
                        continue;
                    const int index = UpdateItemRecord(r.line);
                    if (index >= 0)
                        setEntryCheck(lstItems->item(index), !r.povIen.isEmpty());
                }
            }
        }
    } catch (...) {
        if (!self)
            return;
        m_bSuppressCat = false;
        emptyItems();
        ReportError(IcdPickListModule, QStringLiteral("LoadDx"));
    }
}

bool IcdPickList::isHeld() const
{
    return m_bBusy || m_loading > 0;
}

void IcdPickList::runParked()
{
    if (isHeld() || m_life.isTerminated())
        return;
    const Pending pending = std::exchange(m_pending, Pending::None);
    if (pending == Pending::Context)
        PatientCommitted();
    else if (pending == Pending::Full)
        LoadDx(0);
}

void IcdPickList::indexEntries()
{
    m_byItem.clear();
    m_byItem.reserve(lstItems->count());
    for (int row = 0; row < lstItems->count(); ++row) {
        QListWidgetItem *entry = lstItems->item(row);
        const QString item = GetPiece(m_Items.value(entry->data(RecordRole).toInt()), zv::caret, 8);
        if (!m_byItem.contains(item))
            m_byItem.insert(item, entry);
    }
}

QListWidgetItem *IcdPickList::entryOfItem(const QString &ItemIen) const
{
    return m_byItem.value(ItemIen, nullptr);
}

void IcdPickList::setEntryCheck(QListWidgetItem *Entry, bool Checked)
{
    // The control's own change: the shown check follows first, so the handler sees none.
    Entry->setData(ShownCheckRole, Checked);
    Entry->setCheckState(Checked ? Qt::Checked : Qt::Unchecked);
}

QString IcdPickList::GetItemRecord(int ListIndex) const
{
    const QListWidgetItem *entry = lstItems->item(ListIndex);
    return entry ? m_Items.value(entry->data(RecordRole).toInt()) : QString();
}

void IcdPickList::SetItemRecord(int ListIndex, const QString &Record)
{
    const QListWidgetItem *entry = lstItems->item(ListIndex);
    const int index = entry ? entry->data(RecordRole).toInt() : -1;
    if (index >= 0 && index < m_Items.size())
        m_Items[index] = Record;
}

int IcdPickList::UpdateItemRecord(const QString &Record)
{
    QListWidgetItem *entry = entryOfItem(GetPiece(Record, zv::caret, 8));
    if (!entry)
        return -1;
    const int row = lstItems->row(entry);
    SetItemRecord(row, Record);
    return row;
}

void IcdPickList::RevertCheck(int ListIndex)
{
    QListWidgetItem *entry = lstItems->item(ListIndex);
    if (!entry)
        return;
    const bool busy = std::exchange(m_bBusy, true);
    setEntryCheck(entry, entry->checkState() != Qt::Checked);
    m_bBusy = busy;
}

void IcdPickList::lstItems_ItemCheck(QListWidgetItem *Entry)
{
    // The control's own changes first (a check or a load sets boxes): they are no user's, and
    // ask nothing.
    if (isHeld() || m_life.isTerminated())
        return;
    // The patient and visit the user checked the box for, kept across every question below.
    KeptContext kept(this);
    const bool checked = Entry->checkState() == Qt::Checked;
    if (!CanEdit(false)) {
        // Nothing was stored: the box shows what the visit holds.
        RevertCheck(lstItems->row(Entry));
        return;
    }
    m_bBusy = true;
    QPointer<IcdPickList> self(this);
    try {
        storeCheck(kept, Entry, checked);
    } catch (...) {
        if (!self)
            return;
        m_bBusy = false;
        ReportError(IcdPickListModule, QStringLiteral("lstItems_ItemCheck"));
    }
    if (self)
        endCheck();
}

void IcdPickList::storeCheck(KeptContext &Kept, QListWidgetItem *Entry, bool Checked)
{
    QPointer<IcdPickList> self(this);
    // Held by key: the questions below let events in, and the entry is found again after each.
    const QString record = GetItemRecord(lstItems->row(Entry));
    const IcdItemRecord item = IcdItemRecord::fromLine(record);
    // The use is counted for the list whose items are on show, selected or not: a Ctrl+click
    // takes the selection away but leaves the items.
    const int cat = m_shownCat;
    const auto revert = [&] {
        if (QListWidgetItem *entry = entryOfItem(item.itemIen))
            setEntryCheck(entry, !Checked);
    };
    const auto storePov = [&](const QString &Pov) {
        QListWidgetItem *entry = entryOfItem(item.itemIen);
        if (!entry)
            return;
        QString updated = GetItemRecord(lstItems->row(entry));
        ReplacePiece(updated, zv::caret, 6, Pov);
        SetItemRecord(lstItems->row(entry), updated);
    };

    // After a stop nothing more goes to the server: the host's new patient or visit is not the
    // one the box was checked for.
    const auto stopped = [&] { return !self || m_life.isTerminated() || Kept.ownerGone() || !Kept.holds(); };

    const bool ready = prepared(44);
    if (!self || m_life.isTerminated())
        return;
    if (!Kept.goOnAfterPrepare(Checked ? QStringLiteral("the diagnosis was being added") : QStringLiteral("the diagnosis was being removed"),
                                Checked ? QStringLiteral("nothing was stored") : QStringLiteral("nothing was deleted"))) {
        if (self && !m_life.isTerminated())
            revert();
        return;
    }
    if (!ready) {
        ErrorBox(QStringLiteral("Cannot add the item because an active visit has not been selected."),
                 QStringLiteral("Active Visit Not Selected"));
        if (self)
            revert();
        return;
    }
    if (Checked) {
        bool failed = false;
        modTKC::Took stored = modTKC::Took::No;
        const QString result =
            modTKC::AddVisitPOV(Kept, item.icdIen, item.narrative, QString(), &failed, modTKC::SameCode::Adds, &stored);
        if (!self || m_life.isTerminated())
            return;
        // A lost reply the visit read again could not settle: the items, read again at the end,
        // show what the visit holds, and no use is counted. With the session gone they cannot
        // be read: the tick goes back to what was known.
        if (stored == modTKC::Took::Unclear) {
            if (SessionGone())
                revert();
            return;
        }
        if (stored != modTKC::Took::Yes) {
            if (!failed)
                CheckRPCError(result, QString());
            if (self)
                revert();
            return;
        }
        // The new visit diagnosis's IEN goes into one piece, whatever else the reply holds; the
        // item keeps it as the diagnosis its tick stands for.
        storePov(GetPiece(result, zv::caret, 1).trimmed());
        m_tickedPovs.insert(tickKey(Kept, item.itemIen), GetPiece(result, zv::caret, 1).trimmed());
    } else {
        const Removal removal = diagnosisToRemove(Kept, item);
        if (!self || m_life.isTerminated())
            return;
        if (removal.stop) {
            revert();
            return;
        }
        // No diagnosis of the code on the visit: nothing to remove, and no use to take back.
        if (removal.povIen.isEmpty()) {
            storePov(QString());
            return;
        }
        const modTKC::Took removed = modTKC::DeletePOV(Kept, QString::number(Kept.VisitIEN()), removal.povIen, item.icdIen);
        if (!self || m_life.isTerminated())
            return;
        if (removed == modTKC::Took::Unclear) {
            if (SessionGone())
                revert();
            return;
        }
        if (removed == modTKC::Took::No) {
            revert();
            return;
        }
        if (m_tickedPovs.value(tickKey(Kept, item.itemIen)) == removal.povIen)
            m_tickedPovs.remove(tickKey(Kept, item.itemIen));
        storePov(QString());
    }
    if (stopped())
        return;
    // A use count whose reply was lost is left as the server has it: it orders the list, and
    // counting it again could count it twice.
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVICDPR SETFREQ"), QString::number(cat) + zv::caret + item.icdIen
                                                                            + zv::caret
                                                                            + (Checked ? QStringLiteral("1") : QStringLiteral("-1")));
    if (self)
        CheckRPCError(reply.text, QString(),
                      QStringLiteral("The use count of ") + (item.narrative.isEmpty() ? item.icdName : item.narrative));
}

QString IcdPickList::tickKey(const KeptContext &Kept, const QString &ItemIen)
{
    return QString::number(Kept.VisitIEN()) + zv::caret + ItemIen;
}

IcdPickList::Removal IcdPickList::diagnosisToRemove(KeptContext &Kept, const IcdItemRecord &Item)
{
    QPointer<IcdPickList> self(this);
    const QString own = m_tickedPovs.value(tickKey(Kept, Item.itemIen));
    // Gone, the visit's diagnoses cannot be read, nor one removed: one box says so.
    if (SessionGone()) {
        zv::TellGone(QStringLiteral("The connection to the server is gone, so no diagnosis was removed: nothing was sent. Sign "
                                    "on again, then clear the item again."),
                     QStringLiteral("Diagnosis Not Removed"));
        return {.stop = true};
    }
    bool failed = false;
    const QString reply = RunRPCText(QStringLiteral("TAVVPOV GET"), QString::number(Kept.VisitIEN()), &failed);
    const bool unread = failed || CheckRPCError(reply, QString());
    if (!self || m_life.isTerminated()
        || !Kept.goOnOnce(QStringLiteral("the diagnosis was being removed"), QStringLiteral("nothing was deleted")))
        return {.stop = true};
    if (unread) {
        // Only the diagnosis this item's own tick stored is known to be the one.
        if (!own.isEmpty())
            return {own};
        WarningBox(QStringLiteral("The visit's diagnoses could not be read, so none was removed."),
                   QStringLiteral("Diagnosis Not Removed"));
        return {.stop = true};
    }
    QList<frmChoosePov::Choice> same;
    for (const VPovRecord &pov : VPovRecord::fromReply(reply)) {
        if (!pov.vpovIen.isEmpty() && pov.icdIen == Item.icdIen)
            same << frmChoosePov::Choice{pov.vpovIen, pov.narrative.isEmpty() ? pov.icdName : pov.narrative};
    }
    // One of the code: that one. None listed: the one the item names, if it names one.
    if (same.size() < 2)
        return {same.isEmpty() ? Item.povIen : same.first().povIen};
    // Several of the code: the user chooses, the one the tick stored (or the server names)
    // chosen first.
    QPointer<frmChoosePov> form = new frmChoosePov(this);
    form->setChoices(Item.icdCode, same, own.isEmpty() ? Item.povIen : own);
    const int result = m_forms.run(*form);
    if (!self || result < 0)
        return {.stop = true};
    const QString chosen = form ? form->chosen() : QString();
    delete form.data();
    if (result != QDialog::Accepted || m_life.isTerminated()
        || !Kept.goOnOnce(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
        return {.stop = true};
    return {chosen};
}

void IcdPickList::endCheck()
{
    m_bBusy = false;
    if (m_life.isTerminated())
        return;
    // Every item's record and check come again, unless a reload was parked meanwhile.
    if (m_pending == Pending::None)
        LoadDx(-1);
    else
        runParked();
}

void IcdPickList::chk_Click(int Index)
{
    try {
        const bool cleared = !chk[Index]->isChecked();
        SetUserParam(QStringLiteral("IcdPL-DispOpt"),
                     Index == OptDescription || cleared ? QStringLiteral("9") : QString::number(Index));
        LoadDx(0);
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("chk_Click"));
    }
}

void IcdPickList::SetColumns(int Count, bool Save)
{
    if (Count == 0)
        Count = ToLongDefault(GetUserParam(QStringLiteral("IcdPL-Cols"), QStringLiteral("2")), 0);
    Count = Clamp(qint16(qBound(-32768, Count, 32767)), 1, 9);
    udNumCols->setValueQuietly(Count);
    txNumCols->setText(QString::number(Count));
    if (m_columns != Count) {
        m_columns = Count;
        layoutItemColumns();
    }
    if (Save)
        SetUserParam(QStringLiteral("IcdPL-Cols"), QString::number(Count));
}

void IcdPickList::layoutItemColumns()
{
    const int width = qMax(1, lstItems->viewport()->width() / qMax(1, m_columns));
    lstItems->setGridSize(QSize(width, lstItems->fontMetrics().height() + 4));
}

void IcdPickList::cmd_Click()
{
    if (m_life.isTerminated())
        return;
    try {
        if (m_bRequireCACKey && !HasCACKey) {
            WarningBox(QStringLiteral("You do not have the 'TAVZ CAC' security key, thus you cannot edit the pick lists."),
                       QStringLiteral("Insufficient Permissions"));
            return;
        }
        // A new window reads the pick lists as it opens: signed off, it does not open.
        if (!m_manager && StoppedWhileGone(QStringLiteral("the pick lists cannot be read"), this))
            return;
        const int remembered = currentCatIen();
        // The window of an earlier opening whose query still runs is the one to show again.
        if (!m_manager)
            m_manager = new frmManageICD(this);
        if (remembered != 0)
            m_manager->m_iDefaultCat = remembered;
        QPointer<IcdPickList> self(this);
        const int result = m_forms.run(*m_manager);
        if (!self)
            return;
        releaseManager();
        if (result < 0 || m_life.isTerminated())
            return;
        LoadCats(remembered);
    } catch (...) {
        ReportError(IcdPickListModule, QStringLiteral("cmd_Click"));
    }
}

void IcdPickList::updateTip(const QPoint &Pos)
{
    const QPoint onList = lstItems->viewport()->mapTo(lstItems, Pos);
    const int row = ListEntryAtPoint(lstItems, float(onList.x() * 1440.0 / lstItems->logicalDpiX()),
                                     float(onList.y() * 1440.0 / lstItems->logicalDpiY()));
    const QString tip = row < 0 ? QString() : GetPiece(GetItemRecord(row), zv::caret, 9);
    if (tip == m_sLastTip)
        return;
    m_sLastTip = tip;
    lstItems->setToolTip(tip);
}

bool IcdPickList::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lstItems->viewport()) {
        if (event->type() == QEvent::MouseMove) {
            updateTip(static_cast<QMouseEvent *>(event)->position().toPoint());
        } else if (event->type() == QEvent::MouseButtonPress) {
            if (!lstItems->indexAt(static_cast<QMouseEvent *>(event)->position().toPoint()).isValid())
                lstItems->setCurrentItem(nullptr);
        } else if (event->type() == QEvent::Resize) {
            layoutItemColumns();
        }
    }
    return QWidget::eventFilter(watched, event);
}

void IcdPickList::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    layoutControls();
}

void IcdPickList::layoutControls()
{
    const auto px = [this](int twips) { return TwipsToPixels(this, twips); };
    AppIcon->setGeometry(px(30), px(30), px(480), px(480));
    cmd->setGeometry(px(570), px(90), px(1425), px(345));
    fraDisplay->setGeometry(px(2085), px(60), qMax(px(4965), width() - px(2085) - px(30)), px(405));
    const int top = px(510);
    const int showAllHeight = qMax(px(300), chkShowAll->sizeHint().height());
    const int splitterHeight = qMax(0, height() - px(30) - top - showAllHeight - px(20));
    SSSplitter1->setGeometry(px(30), top, qMax(0, width() - px(60)), splitterHeight);
    chkShowAll->setGeometry(px(75), top + splitterHeight + px(20), px(1245), showAllHeight);
}

void IcdPickList::releaseManager()
{
    frmManageICD *window = m_manager.data();
    // A shown window is never taken down: its run decides again when it ends.
    if (!window || window->isVisible())
        return;
    if (!m_life.isTerminated() && window->runningQuery()) {
        // Exit left its query running: the window stays, hidden, until the query ended.
        connect(window, &frmManageICD::queryEnded, this, &IcdPickList::releaseManager, Qt::UniqueConnection);
        return;
    }
    m_manager = nullptr;
    disconnect(window, nullptr, this, nullptr);
    // Its own code may still run under one of its boxes (the end of its query is told in one):
    // freed once every door has closed. Its query goes with it.
    zv::ui::afterDoors([gone = QPointer<frmManageICD>(window)] { delete gone.data(); });
}

void IcdPickList::Terminate()
{
    if (!m_life.markTerminated())
        return;
    m_bShown = false;
    // Only what this control opened closes: its manager, its query with it, and its boxes.
    m_forms.closeAll();
    if (m_manager)
        m_manager->hide();
    releaseManager();
    m_events.removeAll();
    m_life.disconnectContext();
    m_life.releaseObjects();
}

} // namespace KepTavIcdPickList
