#include "imaging/capture/TfraParamsBase.h"

#include "common/mstrings/ArgumentText.h"
#include "common/utility/Utility.h"
#include "imaging/forms/TfrmCaptureComplete.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavClient.h"
#include "platform/Error.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QAction>
#include <QBuffer>
#include <QCheckBox>
#include <QContextMenuEvent>
#include <QDebug>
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

namespace zvImaging70 {

namespace {

bool g_deleteFilesAfterImport = true;

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// Captions are edited in place as descriptions: at most 60 characters, no "^" or line break.
class CaptionDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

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

TfraParamsBase::BusyScope::BusyScope(TfraParamsBase &Frame)
    : m_frame(&Frame)
{
    ++Frame.m_busy;
    Frame.UpdateActions();
}

TfraParamsBase::BusyScope::~BusyScope()
{
    TfraParamsBase *frame = m_frame.data();
    if (!frame)
        return;
    --frame->m_busy;
    frame->UpdateActions();
    if (frame->m_busy == 0 && !frame->m_destroying)
        Q_EMIT frame->BecameIdle();
}

TfraParamsBase::TfraParamsBase(QWidget *parent)
    : QWidget(parent)
{
    StartupGDIPlus();
    setObjectName(QStringLiteral("fraParamsBase"));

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

    actCommit = new QAction(QStringLiteral("Save Attachments"), this);
    actCommit->setObjectName(QStringLiteral("actCommit"));
    actRemove = new QAction(QStringLiteral("Remove Image"), this);
    actRemove->setObjectName(QStringLiteral("actRemove"));
    btnCommit = new QPushButton(actCommit->text(), this);
    btnCommit->setObjectName(QStringLiteral("btnCommit"));

    lblStudyImages = new QLabel(QStringLiteral("Study Images"), this);
    lblStudyImages->setObjectName(QStringLiteral("lblStudyImages"));
    lvThumbs = new QListWidget(this);
    lvThumbs->setObjectName(QStringLiteral("lvThumbs"));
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
    chkDeleteFiles = new QCheckBox(QStringLiteral("Delete files after successful import"), this);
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
    connect(lvThumbs, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        UpdateActions();
        popThumbs->popup(lvThumbs->viewport()->mapToGlobal(at));
    });
    connect(lvThumbs, &QListWidget::itemChanged, this, zv::ui::guarded(this, &TfraParamsBase::lvThumbsEdited));

    lvThumbsSelectItem();
}

TfraParamsBase::~TfraParamsBase()
{
    m_destroying = true;
    g_deleteFilesAfterImport = chkDeleteFiles->isChecked();
    const QSignalBlocker blocker(lvThumbs);
    lvThumbs->clear();
    m_items.clear();
    ShutdownGDIPlus();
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

void TfraParamsBase::ShowFields(TImageItem *Item)
{
    const bool wasUpdating = Updating;
    Updating = true;
    const auto restore = qScopeGuard([&] { Updating = wasUpdating; });
    ShowItem(Item);
}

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

void TfraParamsBase::AddImage(const QString &Path)
{
    if (m_busy > 0 || !isEnabled())
        return;
    const BusyScope busy(*this);
    // The same file reached through a link or another spelling is still the same file.
    const QString canonical = QFileInfo(Path).canonicalFilePath();
    for (const auto &item : m_items) {
        if (item->FromServer)
            continue;
        const QString other = QFileInfo(item->FileName).canonicalFilePath();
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
    if (file.open(QIODevice::ReadOnly))
        stream.setData(file.readAll());
    stream.open(QIODevice::ReadOnly);
    const int added = ItemCount();
    AddGraphic(Path, DefaultDescription(ItemCount()), stream);
    // A refused file leaves the set as it was.
    if (ItemCount() > added)
        SetModified(true);
}

void TfraParamsBase::AddGraphic(const QString &FileName, const QString &Description, QIODevice &Stream)
{
    std::unique_ptr<TImageItem> item;
    try {
        item = ImageItemClass(Description, FileName, Stream);
    } catch (const std::exception &) {
        zv::ShowWarning(QStringLiteral("Unable to add image: Unsupported image type"));
        return;
    }
    TImageItem *added = item.get();
    added->OnThumbnailReady = [this](TImageItem *Sender) { ThumbnailReady(Sender); };
    added->OnDataChanged = [this](TImageItem *) { UpdateActions(); };
    added->OnLoadError = [this](TImageItem *Sender) { whenUnreadable(Sender->Handle()); };
    {
        const QSignalBlocker blocker(lvThumbs);
        auto *entry = new QListWidgetItem(Description);
        entry->setFlags(entry->flags() | Qt::ItemIsEditable);
        entry->setTextAlignment(Qt::AlignHCenter | Qt::AlignTop);
        lvThumbs->addItem(entry);
        m_items.push_back(std::move(item));
        setThumbnail(ItemCount() - 1, PlaceholderPicture());
    }
    const int row = ItemCount() - 1;
    lvThumbs->setCurrentRow(row);
    lvThumbs->scrollToItem(lvThumbs->item(row));
    // The handler may ask a question; the item is found again by its address afterwards.
    if (DoImageAdded(*added)) {
        if (rowOf(added) >= 0) {
            lvThumbs->setFocus();
            SelectRow(rowOf(added));
        }
    } else {
        if (rowOf(added) >= 0)
            deleteRow(rowOf(added));
        SelectRow(-1);
    }
    ResyncItems();
    UpdateActions();
}

void TfraParamsBase::whenUnreadable(const std::weak_ptr<TImageItem *> &Handle)
{
    QMetaObject::invokeMethod(
        this,
        [this, Handle] {
            const auto item = Handle.lock();
            if (!item || !*item || m_destroying)
                return;
            if (m_busy > 0) {
                connect(this, &TfraParamsBase::BecameIdle, this, [this, Handle] { whenUnreadable(Handle); },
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
    const QString reason = LoadFailureText(Item.Graphic ? Item.Graphic->GetLoadError() : QString());
    deleteRow(row);
    lvThumbs->clearSelection();
    SelectRow(-1);
    ResyncItems();
    UpdateActions();
    zv::ShowWarning(QStringLiteral("Unable to add image: ") + reason);
}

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

int TfraParamsBase::CurrentRow() const
{
    const QList<QListWidgetItem *> selected = lvThumbs->selectedItems();
    if (selected.isEmpty())
        return -1;
    const int row = lvThumbs->row(selected.first());
    return row < ItemCount() ? row : -1;
}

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
    const QSignalBlocker blocker(lvThumbs);
    for (int i = 0; i < ItemCount() && i < lvThumbs->count(); ++i)
        lvThumbs->item(i)->setText(Item(i)->Description);
}

bool TfraParamsBase::ImportResult(bool Ok, const QString &Reply, const QString &FailureText, QString &ImageIEN,
                                  QString &Path, QString &FileName, QString &ErrorText)
{
    if (!Ok) {
        ErrorText = FailureText + Reply;
        return false;
    }
    ImageIEN = Reply.section(QLatin1Char('^'), 0, 0);
    Path = Reply.section(QLatin1Char('^'), 1, 1);
    FileName = Reply.section(QLatin1Char('^'), 2, 2);
    ErrorText.clear();
    return true;
}

bool TfraParamsBase::ImportNamed(const TImageItem &Item, const std::function<bool(QString &Reply)> &Call,
                                 QString &ImageIEN, QString &Path, QString &FileName, QString &ErrorText)
{
    QString reply;
    const bool ok = Call(reply);
    const QString failure = QStringLiteral("An error occurred while filing ") + Item.Description + QStringLiteral("\r\n\r\n");
    return ImportResult(ok, reply, failure, ImageIEN, Path, FileName, ErrorText);
}

QString TfraParamsBase::ExtensionOf(const TImageItem &Item)
{
    return Item.Graphic ? Item.Graphic->GetDefaultExtension() : QString();
}

QString TfraParamsBase::AbstractFileName(const QString &FileName)
{
    const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return FileName.left(dot) + QStringLiteral(".ABS");
    return FileName + QStringLiteral(".ABS");
}

bool TfraParamsBase::UploadImage(TImageItem &Item, const QString &ImageIEN, const QString &Path,
                                 const QString &FileName, QString &ErrorText)
{
    ErrorText.clear();
    const QByteArray image = Item.Graphic ? Item.Graphic->GetImageData() : QByteArray();
    const QByteArray abstract = Item.Graphic ? Item.Graphic->GetAbstractData() : QByteArray();
    bool ok = UploadResource(quoted(Item.Description) + QStringLiteral(" image"), Path + FileName, image, ErrorText);
    if (ok)
        ok = UploadResource(quoted(Item.Description) + QStringLiteral(" abstract"), Path + AbstractFileName(FileName),
                            abstract, ErrorText);
    if (!ok) {
        QString ignored;
        if (!DeleteImage(ImageIEN, ignored))
            qWarning().noquote() << "imaging: image record" << ImageIEN << "of a failed upload stays:" << ignored;
    }
    return ok;
}

void TfraParamsBase::DeleteFile(const QString &Path)
{
    QFile::remove(Path);
}

void TfraParamsBase::DataChanged()
{
    TImageItem *item = GetCurrentItem();
    if (item && item->Graphic && item->Graphic->GetImageAltered())
        SetModified(true);
}

bool TfraParamsBase::actCommitUpdate() const
{
    return m_modified && ItemCount() > 0 && AllDataLoaded();
}

bool TfraParamsBase::actRemoveUpdate() const
{
    return CurrentRow() >= 0;
}

void TfraParamsBase::UpdateActions()
{
    if (m_destroying)
        return;
    const bool commit = m_busy == 0 && isEnabled() && actCommitUpdate();
    actCommit->setEnabled(commit);
    btnCommit->setEnabled(commit);
    btnCommit->setText(actCommit->text());
    actRemove->setEnabled(m_busy == 0 && isEnabled() && actRemoveUpdate());
}

void TfraParamsBase::actCommitExecute()
{
    // A click that reaches a running command (through one of its questions) starts nothing;
    // nor does a page the user may not capture on.
    if (m_busy > 0 || !isEnabled() || !actCommitUpdate())
        return;
    const BusyScope busy(*this);
    CommitExecute();
}

void TfraParamsBase::actRemoveExecute()
{
    if (m_busy > 0 || !isEnabled() || !actRemoveUpdate())
        return;
    const BusyScope busy(*this);
    RemoveExecute();
}

void TfraParamsBase::CommitExecute()
{
    const KeptPatient kept(this);
    SaveItems(kept);
}

void TfraParamsBase::RemoveExecute()
{
    TImageItem *item = GetCurrentItem();
    if (!item)
        return;
    if (!zv::Confirm(QStringLiteral("Remove ") + quoted(item->Description) + QLatin1Char('?'), QStringLiteral("Confirm")))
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

void TfraParamsBase::SaveItems(const KeptPatient &Kept)
{
    bool deleting = chkDeleteFiles->isChecked();
    if (deleting) {
        const int answer = zv::ui::messageBox(
            QStringLiteral("You have requested that your attachment(s) be deleted from this computer after a successful "
                           "upload.\r\n\r\nAre you certain you want to delete the files after attaching?\r\n\r\nClick "
                           "\"Yes\" to delete the files, \"No\" to leave them or \"Cancel\" to cancel the operation."),
            QStringLiteral("Confirm"), zv::ui::MB_YESNOCANCEL | zv::ui::MB_ICONQUESTION, this);
        if (answer == zv::ui::IDCANCEL || (answer != zv::ui::IDYES && answer != zv::ui::IDNO))
            return;
        if (answer == zv::ui::IDNO)
            chkDeleteFiles->setChecked(false);
        deleting = chkDeleteFiles->isChecked();
    }
    if (deleting) {
        for (const auto &item : m_items) {
            if (item->Graphic && item->Graphic->GetImageAltered() && !item->FromServer) {
                if (!zv::Confirm(QStringLiteral("You have modified the images from their original sources.\r\n\r\n"
                                                "Do you still want to delete the original files after import?"),
                                 QStringLiteral("Confirm")))
                    return;
                break;
            }
        }
    }
    // Behind the questions the host may have committed another patient (or the window gone):
    // the images are the first patient's, and nothing is filed for either.
    if (!Kept.goOn(QStringLiteral("the question was open")))
        return;
    // The items are held by their addresses while the save runs; nothing else may change them.
    std::vector<TImageItem *> items;
    for (const auto &item : m_items)
        items.push_back(item.get());
    if (items.empty())
        return;
    m_savePatient = Kept.DFN();
    const auto endSave = qScopeGuard([self = QPointer<TfraParamsBase>(this)] {
        if (self)
            self->m_savePatient = 0;
    });
    ImportStarting();

    struct Progress
    {
        ICaptureProgress *owner;
        explicit Progress(ICaptureProgress *owner)
            : owner(owner)
        {
            if (owner)
                owner->StartProgress();
        }
        ~Progress() { end(); }
        void update(const QString &message, int position, int maximum)
        {
            if (owner)
                owner->UpdateProgress(message, position, maximum);
        }
        void end()
        {
            if (owner)
                owner->EndProgress();
            owner = nullptr;
        }
    };

    bool saved = false;
    bool more = true;
    {
        Progress progress(m_progress);
        if (items.size() < 2) {
            TImageItem &item = *items.front();
            const int maximum = deleting ? 85 : 75;
            QString ien, path, fileName, error;
            progress.update(QStringLiteral("Creating Image Record"), 0, maximum);
            if (!ImportImage(QString(), item, ien, path, fileName, error)) {
                progress.end();
                zv::ShowError(error);
                return;
            }
            progress.update(QStringLiteral("Filing Specialty Pointers..."), 20, maximum);
            FileSpecialtyPointers(ien, item);
            progress.update(QStringLiteral("Uploading Image..."), 25, maximum);
            if (!UploadImage(item, ien, path, fileName, error)) {
                progress.end();
                zv::ShowError(error);
                return;
            }
            PostProcessing(ien);
            if (deleting) {
                progress.update(QStringLiteral("Deleting file..."), 75, maximum);
                if (!item.FromServer)
                    DeleteFile(item.FileName);
            }
            progress.update(QStringLiteral("Done!"), maximum, maximum);
            ImagesChanged(SpecialtyName);
            more = TfrmCaptureComplete::Execute(QStringLiteral("Image Saved."));
        } else {
            // The deleting step's 10 are counted once, here.
            const int maximum = 70 * int(items.size()) + 15 + (deleting ? 10 : 0);
            TImageItem &first = *items.front();
            QString reply;
            progress.update(QStringLiteral("Creating Image Group..."), 0, maximum);
            if (!ImportImageGroup(first.DateText, first.ProcedureName, first.Description, first.LongDescription,
                                  GetCategory(), reply, m_savePatient)) {
                progress.end();
                zv::ShowError(QStringLiteral("Save Image Group Failed: \r\n\r\n") + reply);
                return;
            }
            progress.update(QStringLiteral("Filing Specialty Pointers..."), 10, maximum);
            const QString group = reply.section(QLatin1Char('^'), 0, 0);
            FileSpecialtyPointers(group, first);
            int position = 15;
            QString error;
            QStringList made;
            bool failed = false;
            for (TImageItem *item : items) {
                progress.update(QStringLiteral("Creating Image Record for ") + quoted(item->Description) + QStringLiteral("..."),
                                position, maximum);
                QString ien, path, fileName;
                error.clear();
                if (!ImportImage(group, *item, ien, path, fileName, error)) {
                    failed = true;
                    break;
                }
                position += 20;
                progress.update(QStringLiteral("Uploading ") + quoted(item->Description) + QStringLiteral("..."), position,
                                maximum);
                if (!UploadImage(*item, ien, path, fileName, error)) {
                    failed = true;
                    break;
                }
                position += 50;
                PostProcessing(ien);
                made << ien;
            }
            if (failed) {
                progress.end();
                zv::ShowError(QStringLiteral("Save Image Group Failed - ") + error);
                QString ignored;
                DeleteImage(group, ignored);
                // The server keeps the records filed before the failure.
                if (!made.isEmpty())
                    qWarning().noquote() << "imaging: group" << group << "failed; image records" << made.join(QLatin1Char(','))
                                         << "stay on the server";
                return;
            }
            if (deleting) {
                progress.update(QStringLiteral("Deleting files..."), position, maximum);
                for (TImageItem *item : items) {
                    if (!item->FromServer)
                        DeleteFile(item->FileName);
                }
            }
            progress.update(QStringLiteral("Done!"), maximum, maximum);
            ImagesChanged(SpecialtyName);
            more = TfrmCaptureComplete::Execute(QStringLiteral("Image Group Saved."));
        }
        saved = true;
    }
    Clear();
    // The window closes once this save has returned (it waits while the frame is busy).
    if (saved && !more) {
        if (QWidget *form = window(); form && form != this)
            form->close();
    }
}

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
    Updating = false;
    DoItemChanged(item);
}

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
    if (row == CurrentRow())
        lvThumbsSelectItem();
}

void TfraParamsBase::ThumbnailReady(TImageItem *Sender)
{
    const int row = rowOf(Sender);
    if (row >= 0 && Sender->Graphic)
        setThumbnail(row, Sender->Graphic->GetThumbnail());
    UpdateActions();
}

void TfraParamsBase::setThumbnail(int Row, const QImage &Picture)
{
    if (Row < 0 || Row >= lvThumbs->count())
        return;
    const QSignalBlocker blocker(lvThumbs);
    lvThumbs->item(Row)->setIcon(QIcon(QPixmap::fromImage(MakeThumbnailCell(Picture, false))));
}

void TfraParamsBase::deleteRow(int Row)
{
    const QSignalBlocker blocker(lvThumbs);
    delete lvThumbs->takeItem(Row);
    m_items.erase(m_items.begin() + Row);
}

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
