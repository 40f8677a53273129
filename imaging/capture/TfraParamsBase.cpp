/*
 * Runs the picture list of a capture page: adding, selecting, captioning and removing images, and
 * enabling the commands that go with them. Row i of lvThumbs and m_items[i] are the same image, so
 * both are changed together with the list's signals blocked. A selection passes through
 * lvThumbsSelectItem and DoItemChanged to ShowItem, where a specialty page fills its own fields.
 * Updating marks text set by code, so that edit handlers ignore it. Adding and removing hold a
 * CaptureCommands scope, which keeps a second command out while a question is open.
 */
#include "imaging/capture/TfraParamsBase.h"

#include "common/mstrings/ArgumentText.h"
#include "common/utility/Utility.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGPImageThread.h"
#include "platform/ui/Guard.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QScopeGuard>
#include <QStyledItemDelegate>
#include <QVBoxLayout>

#include <optional>

namespace zvImaging70 {

namespace {

// Shared by the pages of this process: a page starts its check box from it and writes the box back
// when it is destroyed.
bool g_deleteFilesAfterImport = true;

// Captions are edited in place as descriptions: at most 60 characters, no "^" or line break.
class CaptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    // The length limit is not set on this editor; lvThumbsEdited cuts the text once the edit is
    // committed.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
        if (auto *line = qobject_cast<QLineEdit *>(editor)) {
            line->setObjectName(QStringLiteral("edtCaption"));
            zv::guardArgumentText(line);
        }
        return editor;
    }
};

} // namespace

TfraParamsBase::TfraParamsBase(QWidget *parent)
    : QWidget(parent)
{
    StartupGDIPlus();
    setObjectName(QStringLiteral("fraParamsBase"));
    // Used while no window has supplied its own commands, so the page can track being busy alone.
    m_ownCommands = new CaptureCommands(this);

    lblHeader = new QLabel(QStringLiteral("  Image Parameters"), this);
    lblHeader->setObjectName(QStringLiteral("lblHeader"));
    lblHeader->setFrameShape(QFrame::StyledPanel);
    lblHeader->setAutoFillBackground(true);
    lblHeader->setBackgroundRole(QPalette::Mid);

    lblDescription = new QLabel(QStringLiteral("&Description:"), this);
    lblDescription->setObjectName(QStringLiteral("lblDescription"));
    edtDescription = new QLineEdit(this);
    edtDescription->setObjectName(QStringLiteral("edtDescription"));
    edtDescription->setMaxLength(MaxDescription);
    zv::guardArgumentText(edtDescription);
    lblDescription->setBuddy(edtDescription);

    actCommit = new QAction(QStringLiteral("Save &Attachments"), this);
    actCommit->setObjectName(QStringLiteral("actCommit"));
    actRemove = new QAction(QStringLiteral("Remove Image"), this);
    actRemove->setObjectName(QStringLiteral("actRemove"));
    btnCommit = new QPushButton(actCommit->text(), this);
    btnCommit->setObjectName(QStringLiteral("btnCommit"));

    lblStudyImages = new QLabel(QStringLiteral("Study Images"), this);
    lblStudyImages->setObjectName(QStringLiteral("lblStudyImages"));
    lvThumbs = new QListWidget(this);
    lvThumbs->setObjectName(QStringLiteral("lvThumbs"));
    lvThumbs->setAccessibleName(QStringLiteral("Study images"));
    lvThumbs->setViewMode(QListView::IconMode);
    lvThumbs->setIconSize(QSize(TImageItem::ThumbnailSize, TImageItem::ThumbnailSize));
    lvThumbs->setFlow(QListView::LeftToRight);
    lvThumbs->setWrapping(true);
    lvThumbs->setResizeMode(QListView::Adjust);
    lvThumbs->setMovement(QListView::Static);
    lvThumbs->setWordWrap(true);
    lvThumbs->setSelectionMode(QAbstractItemView::SingleSelection);
    lvThumbs->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::SelectedClicked);
    lvThumbs->setItemDelegate(new CaptionDelegate(lvThumbs));
    lvThumbs->setContextMenuPolicy(Qt::CustomContextMenu);
    lvThumbs->installEventFilter(this);
    lblStudyImages->setBuddy(lvThumbs);
    popThumbs = new QMenu(this);
    popThumbs->setObjectName(QStringLiteral("popThumbs"));
    popThumbs->addAction(actRemove);
    chkDeleteFiles = new QCheckBox(QStringLiteral("Delete &files after successful import"), this);
    chkDeleteFiles->setObjectName(QStringLiteral("chkDeleteFiles"));
    chkDeleteFiles->setChecked(g_deleteFilesAfterImport);

    m_fields = new QFormLayout;
    m_fields->setContentsMargins(6, 4, 6, 0);
    m_fields->addRow(lblDescription, edtDescription);
    auto *buttons = new QHBoxLayout;
    buttons->setContentsMargins(6, 0, 6, 0);
    buttons->addStretch(1);
    buttons->addWidget(btnCommit);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lblHeader);
    layout->addLayout(m_fields);
    layout->addLayout(buttons);
    layout->addWidget(lblStudyImages);
    layout->addWidget(lvThumbs, 1);
    layout->addWidget(chkDeleteFiles);
    lvThumbs->setMinimumHeight(96);

    connect(btnCommit, &QPushButton::clicked, this, zv::ui::guarded(this, &TfraParamsBase::actCommitExecute));
    connect(actCommit, &QAction::triggered, this, zv::ui::guarded(this, &TfraParamsBase::actCommitExecute));
    connect(actRemove, &QAction::triggered, this, zv::ui::guarded(this, &TfraParamsBase::actRemoveExecute));
    connect(edtDescription, &QLineEdit::textChanged, this, zv::ui::guarded(this, &TfraParamsBase::edtDescriptionChange));
    connect(lvThumbs, &QListWidget::itemSelectionChanged, this, zv::ui::guarded(this, &TfraParamsBase::lvThumbsSelectItem));
    // The actions are refreshed before the menu opens, so that Remove Image fits the current
    // selection.
    connect(lvThumbs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateActions();
        popThumbs->popup(lvThumbs->viewport()->mapToGlobal(at));
    });
    // itemChanged fires for icon and text changes made by code too, which is why such changes are
    // made under a signal blocker.
    connect(lvThumbs, &QListWidget::itemChanged, this, zv::ui::guarded(this, &TfraParamsBase::lvThumbsEdited));

    // Comes after the widgets exist, because it ends in UpdateActions, which touches them.
    SetCommands(nullptr);
    // During construction ShowItem resolves to the empty base version. A derived page has to show
    // its own fields later, as TfraParamsAdmin does in Initialize.
    lvThumbsSelectItem();
}

// m_destroying is set first, so that handlers still called during the teardown return early. The
// items go before ShutdownGDIPlus because they hold graphics.
TfraParamsBase::~TfraParamsBase()
{
    m_destroying = true;
    g_deleteFilesAfterImport = chkDeleteFiles->isChecked();
    const QSignalBlocker blocker(lvThumbs);
    lvThumbs->clear();
    m_items.clear();
    ShutdownGDIPlus();
}

// Passing null returns the page to its own commands. The old object is disconnected first, or its
// busy changes would go on refreshing this page.
void TfraParamsBase::SetCommands(CaptureCommands *Commands)
{
    if (m_commands)
        disconnect(m_commands, nullptr, this, nullptr);
    m_commands = Commands ? Commands : m_ownCommands;
    // A question of the window's disables the page's commands too.
    connect(m_commands, &CaptureCommands::BusyChanged, this, &TfraParamsBase::UpdateActions);
    UpdateActions();
}

CaptureCommands &TfraParamsBase::Commands() const
{
    return m_commands ? *m_commands : *m_ownCommands;
}

bool TfraParamsBase::DeleteFilesAfterImport()
{
    return g_deleteFilesAfterImport;
}

void TfraParamsBase::SetDeleteFilesAfterImport(bool Delete)
{
    g_deleteFilesAfterImport = Delete;
}

QString TfraParamsBase::DefaultDescription(int Index) const
{
    return QStringLiteral("group image #") + QString::number(Index + 1);
}

bool TfraParamsBase::DoImageAdded(TImageItem &)
{
    return true;
}

std::unique_ptr<TImageItem> TfraParamsBase::ImageItemClass(const QString &Description, const QString &FileName,
                                                           QIODevice &Stream) const
{
    return std::make_unique<TImageItem>(Description, FileName, Stream);
}

void TfraParamsBase::DoItemChanged(TImageItem *Item)
{
    if (OnItemChanged)
        OnItemChanged(this, Item);
    UpdateActions();
    ShowFields(Item);
}

void TfraParamsBase::ShowItem(TImageItem *)
{
}

// Puts back the earlier value of Updating, not false, so a call nested in another update does not
// end it early. The scope guard does so even if ShowItem throws.
void TfraParamsBase::ShowFields(TImageItem *Item)
{
    const bool wasUpdating = Updating;
    Updating = true;
    const auto restore = qScopeGuard([&] { Updating = wasUpdating; });
    ShowItem(Item);
}

// Without Updating, the text set here would run through edtDescriptionChange and be written into
// the selected item.
void TfraParamsBase::ShowDescription(const QString &Text)
{
    const bool wasUpdating = Updating;
    Updating = true;
    edtDescription->setText(Text);
    Updating = wasUpdating;
}

void TfraParamsBase::FileSpecialtyPointers(const QString &, TImageItem &)
{
}

void TfraParamsBase::Clear()
{
    ClearItems();
    SetModified(false);
}

void TfraParamsBase::Initialize(const QString &)
{
}

void TfraParamsBase::SetModified(bool Modified)
{
    m_modified = Modified;
    UpdateActions();
}

// Reads the file into memory once, so the picture shown and the recorded hash come from the same
// bytes. Paths are compared by spelling and by canonical path. On a page without groups, the user
// must agree before the existing image is replaced.
void TfraParamsBase::AddImage(const QString &Path)
{
    if (Busy() || !isEnabled())
        return;
    // Held to the end of the method, questions included.
    const CaptureCommands::Scope busy(Commands());
    // The same file reached through a link or another spelling is still the same file.
    const QString canonical = QFileInfo(Path).canonicalFilePath();
    for (const auto &item : m_items) {
        if (item->FromServer)
            continue;
        const QString other = QFileInfo(item->FileName).canonicalFilePath();
        // canonicalFilePath is empty for a file that does not exist; without the isEmpty test, two
        // missing files would count as the same one.
        if (item->FileName == Path || (!canonical.isEmpty() && other == canonical)) {
            zv::ShowInfo(QStringLiteral("This file has already been selected for import."));
            return;
        }
    }
    if (!m_items.empty() && !AllowGroup()) {
        if (!zv::Confirm(QStringLiteral("Do you wish to replace the existing image?"), QStringLiteral("Confirm")))
            return;
        ClearItems();
    }
    QFile file(Path);
    QBuffer stream;
    QDateTime modified;
    // A file that cannot be opened leaves the stream empty, and addGraphic then refuses it as an
    // unsupported image.
    if (file.open(QIODevice::ReadOnly)) {
        modified = file.fileTime(QFileDevice::FileModificationTime);
        stream.setData(file.readAll());
    }
    // Taken before any question of the page's: the file deleted after the import must be this one.
    const TSourceFile source = TSourceFile::Of(Path, stream.data(), modified);
    stream.open(QIODevice::ReadOnly);
    // A refused file leaves the set as it was.
    if (TImageItem *item = addGraphic(Path, DefaultDescription(ItemCount()), stream)) {
        item->Source = source;
        SetModified(true);
    }
}

// Follows the rename of a file or of a folder above it. After /a/x becomes /a/y, the item
// /a/x/p.jpg becomes /a/y/p.jpg.
void TfraParamsBase::SourceRenamed(const QString &OldPath, const QString &NewPath)
{
    const QString from = QDir::cleanPath(OldPath);
    const QString to = QDir::cleanPath(NewPath);
    // The old name is gone: its real path is the folder's, which is still there, and the name.
    const QFileInfo old(from);
    const QString realFolder = QFileInfo(old.absolutePath()).canonicalFilePath();
    const QString realFrom = realFolder.isEmpty() ? QString() : realFolder + QLatin1Char('/') + old.fileName();
    const auto moved = [&](const QString &path, const QString &was) -> std::optional<QString> {
        if (was.isEmpty() || path.isEmpty())
            return std::nullopt;
        if (path == was)
            return to;
        // The added slash keeps /a/xy/p.jpg from matching a rename of /a/x.
        if (path.startsWith(was + QLatin1Char('/')))
            return to + path.mid(was.size());
        return std::nullopt;
    };
    for (const auto &item : m_items) {
        if (item->FromServer)
            continue;
        // The path as the user gave it is tried first. The real path catches a file that was added
        // through a link.
        std::optional<QString> now = moved(QDir::cleanPath(item->FileName), from);
        if (!now)
            now = moved(item->Source.RealPath, realFrom);
        if (!now)
            continue;
        item->FileName = *now;
        // Refreshed so that the next rename can be matched as well.
        item->Source.RealPath = QFileInfo(*now).canonicalFilePath();
        if (item.get() == GetCurrentItem() && OnItemChanged)
            OnItemChanged(this, item.get());
    }
}

void TfraParamsBase::AddGraphic(const QString &FileName, const QString &Description, QIODevice &Stream)
{
    addGraphic(FileName, Description, Stream);
}

// Returns the new item, or null when the picture is refused, when DoImageAdded rejects it, or when
// it has left the list by the end. The item joins the list and is selected before DoImageAdded
// runs, so that handler can count on both.
TImageItem *TfraParamsBase::addGraphic(const QString &FileName, const QString &Description, QIODevice &Stream)
{
    std::unique_ptr<TImageItem> item;
    try {
        item = ImageItemClass(Description, FileName, Stream);
    } catch (const std::exception &) {
        zv::ShowWarning(QStringLiteral("Unable to add image: Unsupported image type"));
        return nullptr;
    }
    TImageItem *added = item.get();
    added->OnThumbnailReady = [this](TImageItem *Sender) { ThumbnailReady(Sender); };
    added->OnDataChanged = [this](TImageItem *) { UpdateActions(); };
    // Passes a handle, not the pointer, because the removal runs later and the item may be gone by
    // then.
    added->OnLoadError = [this](TImageItem *Sender) { whenUnreadable(Sender->Handle()); };
    {
        // Between addItem and push_back the list has one row more than m_items, so no handler may
        // run here.
        const QSignalBlocker blocker(lvThumbs);
        auto *entry = new QListWidgetItem(Description);
        entry->setFlags(entry->flags() | Qt::ItemIsEditable);
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lvThumbs->addItem(entry);
        m_items.push_back(std::move(item));
        setThumbnail(ItemCount() - 1, PlaceholderPicture());
    }
    const int row = ItemCount() - 1;
    // Done outside the blocker, so the selection signal makes the new image the current one and
    // fills the fields.
    lvThumbs->setCurrentRow(row);
    lvThumbs->scrollToItem(lvThumbs->item(row));
    // The handler may ask a question; the item is found again by its address afterwards.
    const bool kept = DoImageAdded(*added);
    if (kept) {
        if (rowOf(added) >= 0) {
            lvThumbs->setFocus();
            SelectRow(rowOf(added));
        }
    } else {
        if (rowOf(added) >= 0)
            deleteRow(rowOf(added));
        // A rejected image leaves nothing selected; an earlier selection is not restored.
        SelectRow(-1);
    }
    ResyncItems();
    UpdateActions();
    return kept && rowOf(added) >= 0 ? added : nullptr;
}

// Removes the image from the event loop, not from inside the graphic's own callback, where
// deleting the item would destroy the caller. While a command is running it waits for BecameIdle
// and then queues itself again, and the handle is checked anew on each pass.
void TfraParamsBase::whenUnreadable(const std::weak_ptr<TImageItem *> &Handle)
{
    QMetaObject::invokeMethod(
        this,
        [this, Handle] {
            const auto item = Handle.lock();
            if (!item || !*item || m_destroying)
                return;
            if (Busy()) {
                connect(&Commands(), &CaptureCommands::BecameIdle, this, [this, Handle] { whenUnreadable(Handle); },
                        Qt::SingleShotConnection);
                return;
            }
            zv::ui::guard([&] { ItemUnreadable(**item); });
        },
        Qt::QueuedConnection);
}

void TfraParamsBase::ItemUnreadable(TImageItem &Item)
{
    const int row = rowOf(&Item);
    if (row < 0)
        return;
    // Read before deleteRow, which destroys Item; the reference must not be used after that.
    const QString reason = LoadFailureText(Item.Graphic ? Item.Graphic->GetLoadError() : QString());
    deleteRow(row);
    lvThumbs->clearSelection();
    SelectRow(-1);
    ResyncItems();
    UpdateActions();
    // Shown last, when the list, the selection and the buttons already agree without the image.
    zv::ShowWarning(QStringLiteral("Unable to add image: ") + reason);
}

// Signals are blocked while both sides are emptied, then one explicit call reports that nothing is
// selected.
void TfraParamsBase::ClearItems()
{
    {
        const QSignalBlocker blocker(lvThumbs);
        lvThumbs->clear();
        m_items.clear();
    }
    lvThumbsSelectItem();
}

TImageItem *TfraParamsBase::GetCurrentItem() const
{
    const int row = CurrentRow();
    return row >= 0 ? Item(row) : nullptr;
}

// Goes by the selected entry, not the list's current one, because a list can keep a current entry
// after its selection is cleared. Returns -1 for no selection and for a row that has no item yet.
int TfraParamsBase::CurrentRow() const
{
    const QList<QListWidgetItem *> selected = lvThumbs->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = lvThumbs->row(selected.first());
    return row < ItemCount() ? row : -1;
}

// True for an empty list as well, so this alone does not mean there is something to save.
bool TfraParamsBase::AllDataLoaded() const
{
    for (const auto &item : m_items) {
        if (!item->GetDataReady())
            return false;
    }
    return true;
}

void TfraParamsBase::ResyncItems()
{
    // Otherwise each setText would come back through lvThumbsEdited as if the user had typed it.
    const QSignalBlocker blocker(lvThumbs);
    for (int i = 0; i < ItemCount() && i < lvThumbs->count(); ++i)
        lvThumbs->item(i)->setText(Item(i)->Description);
}

void TfraParamsBase::DataChanged()
{
    TImageItem *item = GetCurrentItem();
    // New data alone, such as a finished abstract, does not mark the page as modified; an altered
    // picture does.
    if (item && item->Graphic && item->Graphic->GetImageAltered())
        SetModified(true);
}

bool TfraParamsBase::actRemoveUpdate() const
{
    return CurrentRow() >= 0;
}

// btnCommit is a plain button beside actCommit, so its state and caption are copied from the
// action here.
void TfraParamsBase::UpdateActions()
{
    if (m_destroying)
        return;
    const bool commit = !Busy() && isEnabled() && actCommitUpdate();
    actCommit->setEnabled(commit);
    btnCommit->setEnabled(commit);
    btnCommit->setText(actCommit->text());
    actRemove->setEnabled(!Busy() && isEnabled() && actRemoveUpdate());
}

void TfraParamsBase::actRemoveExecute()
{
    if (Busy() || !isEnabled() || !actRemoveUpdate())
        return;
    // Taken before RemoveExecute asks its question, so no other command of the page starts behind
    // it.
    const CaptureCommands::Scope busy(Commands());
    RemoveExecute();
}

void TfraParamsBase::RemoveExecute()
{
    TImageItem *item = GetCurrentItem();
    if (!item)
        return;
    if (!zv::Confirm(QStringLiteral("Remove \"") + item->Description + QStringLiteral("\"?"), QStringLiteral("Confirm")))
        return;
    // Behind the question the list may have changed: remove the item asked about, if still there.
    const int row = rowOf(item);
    if (row < 0)
        return;
    deleteRow(row);
    lvThumbs->clearSelection();
    SelectRow(-1);
    ResyncItems();
}

// Any row outside the list, such as -1, clears the selection. The list's own signals are blocked
// and lvThumbsSelectItem is called once by hand, so the fields are refreshed even when the
// selected row stays the same.
void TfraParamsBase::SelectRow(int Row)
{
    {
        const QSignalBlocker blocker(lvThumbs);
        if (Row >= 0 && Row < lvThumbs->count()) {
            lvThumbs->setCurrentRow(Row);
            lvThumbs->item(Row)->setSelected(true);
        } else {
            lvThumbs->clearSelection();
        }
    }
    lvThumbsSelectItem();
}

// Brings the description box in line with the selection, then tells the window and the derived
// page. With nothing selected the box is emptied and disabled.
void TfraParamsBase::lvThumbsSelectItem()
{
    if (m_destroying)
        return;
    Updating = true;
    TImageItem *item = GetCurrentItem();
    if (item) {
        lblDescription->setEnabled(true);
        edtDescription->setEnabled(true);
        edtDescription->setText(item->Description);
    } else {
        edtDescription->clear();
        lblDescription->setEnabled(false);
        edtDescription->setEnabled(false);
    }
    // Ended before DoItemChanged, where ShowFields sets the flag again for the page's own fields.
    Updating = false;
    DoItemChanged(item);
}

// Typing updates the item and its caption at once. Clearing the box for the third image stores
// "group image #3", while the box itself stays empty so the user can go on typing.
void TfraParamsBase::edtDescriptionChange()
{
    if (Updating)
        return;
    TImageItem *item = GetCurrentItem();
    if (!item)
        return;
    QString text = edtDescription->text().trimmed();
    if (text.isEmpty())
        text = DefaultDescription(CurrentRow());
    if (text != item->Description) {
        item->Description = text;
        const QSignalBlocker blocker(lvThumbs);
        lvThumbs->item(CurrentRow())->setText(text);
    }
}

// Takes over a caption edited in place: the text is sanitized, trimmed and cut, and a blank one
// gets the default. The result is written back to the entry, as it may differ from what was typed.
void TfraParamsBase::lvThumbsEdited(QListWidgetItem *Entry)
{
    const int row = lvThumbs->row(Entry);
    if (row < 0 || row >= ItemCount())
        return;
    QString text = zv::SanitizeArgumentText(Entry->text()).trimmed().left(MaxDescription);
    if (text.isEmpty())
        text = DefaultDescription(row);
    Item(row)->Description = text;
    {
        const QSignalBlocker blocker(lvThumbs);
        Entry->setText(text);
    }
    // The description box shows the same text, so it is refreshed when the edited image is the
    // selected one.
    if (row == CurrentRow())
        lvThumbsSelectItem();
}

void TfraParamsBase::ThumbnailReady(TImageItem *Sender)
{
    const int row = rowOf(Sender);
    // The sender may have left the list since it asked for its thumbnail; then only the actions
    // are refreshed.
    if (row >= 0 && Sender->Graphic)
        setThumbnail(row, Sender->Graphic->GetThumbnail());
    UpdateActions();
}

void TfraParamsBase::setThumbnail(int Row, const QImage &Picture)
{
    if (Row < 0 || Row >= lvThumbs->count())
        return;
    // setIcon raises itemChanged, which would be taken for a caption edit.
    const QSignalBlocker blocker(lvThumbs);
    lvThumbs->item(Row)->setIcon(QIcon(QPixmap::fromImage(MakeThumbnailCell(Picture, false))));
}

// Row must be valid. takeItem can move the selection while m_items still has the old row, so
// signals are blocked; callers then set the selection themselves through SelectRow.
void TfraParamsBase::deleteRow(int Row)
{
    const QSignalBlocker blocker(lvThumbs);
    delete lvThumbs->takeItem(Row);
    m_items.erase(m_items.begin() + Row);
}

// Compares addresses and never reads through the pointer, so it can also be asked about an item
// that may already be deleted.
int TfraParamsBase::rowOf(const TImageItem *Item) const
{
    for (int i = 0; i < ItemCount(); ++i) {
        if (m_items.at(size_t(i)).get() == Item)
            return i;
    }
    return -1;
}

bool TfraParamsBase::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvThumbs && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Delete) {
            zv::ui::guard([this] { actRemoveExecute(); });
            return true;
        }
        if (key->key() == Qt::Key_Left || key->key() == Qt::Key_Right) {
            // Left and right step through the images in list order. With nothing selected the row
            // is -1, so Right picks the first image and Left does nothing; the key is consumed
            // either way.
            const int row = CurrentRow();
            const int next = key->key() == Qt::Key_Left ? row - 1 : row + 1;
            if (next >= 0 && next < ItemCount())
                lvThumbs->setCurrentRow(next);
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvImaging70
