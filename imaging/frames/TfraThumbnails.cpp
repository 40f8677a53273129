#include "imaging/frames/TfraThumbnails.h"

#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "controls/listviews/TzvListGroup.h"
#include "imaging/forms/TfrmImageViewer.h"
#include "imaging/frames/ImageDeletion.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/frames/ShellOpener.h"
#include "imaging/frames/ThumbnailTile.h"
#include "imaging/graphics/GraphicUtils.h"
#include "imaging/graphics/PictureData.h"
#include "imaging/graphics/TGPImageThread.h"
#include "imaging/graphics/TGraphicWrapper.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QBuffer>
#include <QContextMenuEvent>
#include <QDebug>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPointer>
#include <QScopeGuard>
#include <QTreeWidgetItem>
#include <QVBoxLayout>

#include <algorithm>
#include <atomic>
#include <numeric>
#include <utility>

namespace zvImaging70 {

namespace {

quint64 nextSerial()
{
    static std::atomic<quint64> serial{0};
    return ++serial;
}

// The broken picture's thumbnail, made once (on whichever thread first needs it).
QImage brokenThumbnail()
{
    static const QImage thumbnail = ReadThumbnail(ImageBrokenData(), TfraThumbnails::ThumbnailSize);
    return thumbnail;
}

// On the download pool: the tile's finished cell of the preview in the bytes, or of the broken
// picture when the download failed or they hold no picture; null for a document, which a
// graphic's worker renders. A preview refused (too large to read within its budget, damaged)
// carries why, naming the file, as the cell's text.
QImage previewCell(bool success, const QByteArray &bytes, bool stacked, const QString &name)
{
    QImage preview;
    QString refused;
    if (success) {
        preview = ReadThumbnail(bytes, TfraThumbnails::ThumbnailSize, name, &refused);
        if (preview.isNull() && IdentifyMimeType(bytes) == QLatin1String("application/pdf"))
            return {};
    }
    QImage cell = MakeThumbnailCell(preview.isNull() ? brokenThumbnail() : preview, stacked);
    if (!refused.isEmpty())
        cell.setText(QLatin1String(RefusedTextKey), refused);
    return cell;
}

// The name of the file a tile's preview comes from: its abstract's, or the image's own.
QString previewName(const QString &record)
{
    QString path = zv::Piece(record, u'^', 4);
    if (path.isEmpty())
        path = zv::Piece(record, u'^', 3);
    path.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return path.section(QLatin1Char('/'), -1);
}

} // namespace

TStringObj::TStringObj(const QString &Record)
    : record(Record)
    , serial(nextSerial())
{
}

TStringObj::~TStringObj()
{
    if (download)
        download->Abort();
}

TfraThumbnails::TfraThumbnails(QWidget *parent)
    : QWidget(parent)
{
    StartupGDIPlus();
    setObjectName(QStringLiteral("fraThumbnails"));
    const QImage placeholder = PlaceholderPicture();
    for (int stacked = 0; stacked < 2; ++stacked)
        m_placeholderCells[stacked] = MakeThumbnailCell(placeholder, stacked);
    m_objectCell = MakeThumbnailCell(ObjectLinkPicture(), false);

    lgThumbnails = new zv::TzvListGroup(this);
    lgThumbnails->setObjectName(QStringLiteral("lgThumbnails"));
    lgThumbnails->setAccessibleName(QStringLiteral("Images"));
    lgThumbnails->setHeaderLabels({QStringLiteral("Description"), QStringLiteral("Date/Time"), QStringLiteral("Type/Count"),
                                   QStringLiteral("Capture")});
    lgThumbnails->setColumnWidth(0, 200);
    lgThumbnails->setColumnWidth(1, 100);
    lgThumbnails->setRootIsDecorated(false);
    lgThumbnails->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lgThumbnails->setIconSize(QSize(ThumbnailSize, ThumbnailSize));
    lgThumbnails->setMouseTracking(true);
    lgThumbnails->viewport()->setCursor(Qt::PointingHandCursor);
    lgThumbnails->installEventFilter(this);
    lgThumbnails->viewport()->installEventFilter(this);
    m_paintHold = new zv::ui::Timer(this);
    m_paintHold->setSingleShot(true);
    m_paintHold->setInterval(HeldPaintMs);
    connect(m_paintHold, &zv::ui::Timer::timeout, this, &TfraThumbnails::releaseFirstPaint);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(lgThumbnails);

    actOpen = new QAction(QStringLiteral("Open Image"), this);
    actOpen->setObjectName(QStringLiteral("actOpen"));
    actDelete = new QAction(QStringLiteral("Delete Image"), this);
    actDelete->setObjectName(QStringLiteral("actDelete"));
    popThumbnails = new QMenu(this);
    popThumbnails->setObjectName(QStringLiteral("popThumbnails"));
    QAction *open = popThumbnails->addAction(actOpen->text());
    open->setObjectName(QStringLiteral("mnuImageOpen"));
    QFont bold = open->font();
    bold.setBold(true); // the default item
    open->setFont(bold);
    QAction *remove = popThumbnails->addAction(actDelete->text());
    remove->setObjectName(QStringLiteral("mnuImageDelete"));
    connect(open, &QAction::triggered, actOpen, &QAction::trigger);
    connect(remove, &QAction::triggered, actDelete, &QAction::trigger);
    connect(actOpen, &QAction::changed, open, [open, this] {
        open->setEnabled(actOpen->isEnabled());
        open->setText(actOpen->text());
    });
    connect(actDelete, &QAction::changed, remove, [remove, this] {
        remove->setEnabled(actDelete->isEnabled());
        remove->setVisible(actDelete->isVisible());
    });
    connect(popThumbnails, &QMenu::aboutToShow, this, [this] {
        actOpenUpdate();
        actDeleteUpdate();
        Q_EMIT PopupAboutToShow();
    });
    connect(actOpen, &QAction::triggered, this, zv::ui::guarded(this, &TfraThumbnails::actOpenExecute));
    connect(actDelete, &QAction::triggered, this, zv::ui::guarded(this, &TfraThumbnails::actDeleteExecute));
    connect(lgThumbnails, &QTreeWidget::itemSelectionChanged, this, [this] {
        actOpenUpdate();
        actDeleteUpdate();
    });

    m_deleteVisible = UserHasKeyOrRefused(QStringLiteral("MAG DELETE"));
    actDelete->setVisible(m_deleteVisible);
    actOpenUpdate();
    actDeleteUpdate();
}

TfraThumbnails::~TfraThumbnails()
{
    Clear();
    ShutdownGDIPlus();
}

void TfraThumbnails::Clear()
{
    clearTiles();
    releaseFirstPaint();
}

void TfraThumbnails::clearTiles()
{
    m_pending.clear();
    lgThumbnails->clear();
    m_data.clear(); // each abandons its download
    m_shownOrder.clear();
    m_made = 0;
    m_makePosted = false;
    ++m_loads; // a call posted for the tiles before is for none of these
    m_nextToAsk = 0;
    m_asking = 0;
    m_askPosted = false;
    m_imageList.clear();
    m_groupNames.clear();
    actOpenUpdate();
    actDeleteUpdate();
}

void TfraThumbnails::LoadImages(const QStringList &Lines)
{
    holdFirstPaint(); // before the old tiles go, so that their going is not painted either
    clearTiles();
    lgThumbnails->SetTileView();
    lgThumbnails->SetTileLines(4);
    lgThumbnails->RemoveAllGroups();
    // The previews are asked for in the order the tiles are shown, the first screenful first,
    // before any tile is made: those downloads run while the list is filled and laid out. Only
    // the tiles a screenful can show are made now, the rest once it has been painted: a long
    // list costs its first screenful neither the making nor the measuring of the others.
    m_data.reserve(size_t(Lines.size()));
    for (qsizetype i = 1; i < Lines.size(); ++i)
        addRecord(Lines.at(i));

    std::vector<int> shownOrder(m_data.size());
    std::iota(shownOrder.begin(), shownOrder.end(), 0);
    if (lgThumbnails->ShowGroups()) {
        const QList<int> groups = lgThumbnails->GroupIds();
        std::vector<qsizetype> rank(m_data.size());
        for (size_t i = 0; i < rank.size(); ++i) {
            const qsizetype at = groups.indexOf(m_data[i]->group);
            rank[i] = at < 0 ? groups.size() : at;
        }
        std::stable_sort(shownOrder.begin(), shownOrder.end(), [&rank](int a, int b) { return rank[size_t(a)] < rank[size_t(b)]; });
    }
    m_shownOrder = std::move(shownOrder);
    // Only the first screenful's previews are asked for before its tiles are made; the rest of
    // the round once it is pictured, or at the next turn of the event loop while the list is not
    // shown: asking for a round is a millisecond of the main thread's time, and the first
    // screenful's answers came in behind it.
    askMore(screenful());
    makeScreenful();
    postAskMore();
    if (m_asking == 0 && m_nextToAsk >= m_shownOrder.size())
        releaseFirstPaint(); // no picture to wait for
}

size_t TfraThumbnails::screenful() const
{
    // Not laid out yet, the list is at most as large as its window will be when shown; a
    // larger window makes more at its first show.
    const QSize viewport = lgThumbnails->testAttribute(Qt::WA_WState_Visible) || lgThumbnails->testAttribute(Qt::WA_Resized)
                               ? lgThumbnails->viewport()->size()
                               : window()->size();
    return std::min(m_shownOrder.size(), size_t(lgThumbnails->TileCapacity(viewport)));
}

void TfraThumbnails::makeScreenful()
{
    const size_t wanted = screenful();
    // A larger view than the list was loaded for shows tiles whose previews are still to ask for.
    askMore(wanted);
    if (wanted <= m_made)
        return;
    std::vector<int> records(m_shownOrder.begin() + qsizetype(m_made), m_shownOrder.begin() + qsizetype(wanted));
    std::sort(records.begin(), records.end());
    m_made = wanted;
    insertTiles(records);
}

void TfraThumbnails::makeAllTiles()
{
    m_makePosted = false;
    if (m_made >= m_shownOrder.size())
        return;
    std::vector<int> records(m_shownOrder.begin() + qsizetype(m_made), m_shownOrder.end());
    std::sort(records.begin(), records.end());
    m_made = m_shownOrder.size();
    insertTiles(records);
}

void TfraThumbnails::postMakeAllTiles()
{
    if (m_makePosted || m_made >= m_shownOrder.size())
        return;
    m_makePosted = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TfraThumbnails>(this), load = m_loads] {
            if (self && self->m_makePosted && self->m_loads == load)
                zv::ui::guard([&] { self->makeAllTiles(); });
        },
        Qt::QueuedConnection);
}

void TfraThumbnails::insertTiles(const std::vector<int> &records)
{
    // Each run of new tiles goes in at once before the next tile already made, which the view
    // hears once a run: the list stays in the records' order.
    size_t next = 0;
    int position = 0;
    QList<QTreeWidgetItem *> run;
    const auto flush = [&] {
        if (run.isEmpty())
            return;
        lgThumbnails->insertTopLevelItems(position, run);
        position += int(run.size());
        run.clear();
    };
    for (size_t i = 0; i < m_data.size() && next < records.size(); ++i) {
        if (size_t(records[next]) == i) {
            run << makeTile(int(i));
            ++next;
        } else if (m_data[i]->tile) {
            flush();
            ++position;
        }
    }
    flush();
    // Pictures that came before their tiles are told of at the next turn of the event loop,
    // not inside a caller asking for a tile.
    const bool owed = std::any_of(records.cbegin(), records.cend(), [this](int index) { return m_data[size_t(index)]->readyOwed; });
    if (!owed)
        return;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TfraThumbnails>(this)] {
            zv::ui::guard([&] {
                for (size_t i = 0; self && i < self->m_data.size(); ++i) {
                    TStringObj &data = *self->m_data[i];
                    if (data.readyOwed && data.tile) {
                        data.readyOwed = false;
                        Q_EMIT self->ThumbnailReady(data.tile);
                    }
                }
            });
        },
        Qt::QueuedConnection);
}

void TfraThumbnails::holdFirstPaint()
{
    // The list is painted once the tiles it shows have their pictures, or after a moment: the
    // first screenful comes up with its pictures, not with placeholders that a paint of them
    // all would keep the pictures waiting behind. Its frame and scroll bars wait too: painted
    // in a new window first, they kept the main thread a millisecond or two from the pictures
    // that had come. A list shown before keeps its old picture meanwhile.
    if (!m_holdingPaint) {
        lgThumbnails->setUpdatesEnabled(false);
        m_holdingPaint = true;
    }
    m_paintHold->start();
}

void TfraThumbnails::releaseFirstPaint()
{
    m_paintHold->stop();
    if (!lgThumbnails->isVisible())
        postMakeAllTiles(); // no first paint to wait for
    if (!m_holdingPaint)
        return;
    m_holdingPaint = false;
    lgThumbnails->setUpdatesEnabled(true);
    postAskMore(); // the previews the first screenful's wait held back
}

bool TfraThumbnails::firstScreenPictured() const
{
    if (!lgThumbnails->isVisible())
        return false; // no screenful yet: shown, it is looked at again
    const QRect view = lgThumbnails->viewport()->rect();
    for (size_t i = 0; i < m_made; ++i) {
        const TStringObj &data = *m_data[size_t(m_shownOrder[i])];
        const QRect tile = lgThumbnails->visualItemRect(data.tile);
        if (tile.top() > view.bottom())
            break; // the tiles below the view
        if (tile.intersects(view) && !data.pictured)
            return false;
    }
    return true;
}

void TfraThumbnails::tilePictured(int index, bool ready)
{
    TStringObj *data = m_data[size_t(index)].get();
    data->pictured = true;
    if (!lgThumbnails->isVisible())
        postMakeAllTiles(); // no first paint to wait for
    if (!data->tile) {
        data->readyOwed = ready;
        return;
    }
    if (m_holdingPaint && firstScreenPictured())
        releaseFirstPaint();
    if (ready)
        Q_EMIT ThumbnailReady(data->tile);
}

void TfraThumbnails::askMore(size_t upTo)
{
    // A few screenfuls at a time, the next as each arrives: the pool has work enough, and a
    // long list costs the first screenful no setting up of downloads far below it.
    const size_t end = std::min(upTo, m_shownOrder.size());
    while (m_asking < AskedAtOnce && m_nextToAsk < end) {
        if (startDownload(m_shownOrder[m_nextToAsk++]))
            ++m_asking;
    }
}

void TfraThumbnails::postAskMore()
{
    if (m_askPosted)
        return;
    m_askPosted = true;
    QMetaObject::invokeMethod(
        this,
        [self = QPointer<TfraThumbnails>(this), load = m_loads] {
            if (!self || self->m_loads != load)
                return;
            self->m_askPosted = false;
            // A first screenful shown and waiting for its pictures has the pool to itself: the
            // rest are asked for once it is pictured (or its wait is over).
            if (self->m_holdingPaint && self->lgThumbnails->isVisible())
                return;
            zv::ui::guard([&] { self->askMore(); });
        },
        Qt::QueuedConnection);
}

bool TfraThumbnails::IsGroupImage(const QString &Record)
{
    return IsGroupCount(zv::PieceView(Record, u'^', 15));
}

void TfraThumbnails::AddImage(const QString &Record)
{
    makeAllTiles();
    addRecord(Record);
    m_shownOrder.push_back(int(m_data.size()) - 1);
    insertTiles({int(m_data.size()) - 1});
    m_made = m_shownOrder.size();
    askMore();
}

void TfraThumbnails::addRecord(const QString &Record)
{
    const bool group = IsGroupCount(zv::PieceView(Record, u'^', 15));
    const bool object = IsObjectLinkType(zv::PieceView(Record, u'^', 7));
    const QString groupName = GroupDisplayName(zv::Piece(Record, u'^', 8));
    int groupId = int(m_groupNames.indexOf(groupName));
    if (groupId < 0) {
        groupId = int(m_groupNames.size());
        m_groupNames << groupName;
        showGroups();
    }
    m_data.push_back(std::make_unique<TStringObj>(Record));
    TStringObj &data = *m_data.back();
    data.stacked = group;
    data.object = object;
    data.pictured = object;
    data.group = groupId;
    // Every placeholder (and every object's picture) is the same: its cell is shared, not
    // drawn for each tile.
    m_imageList.append(object ? m_objectCell : m_placeholderCells[group ? 1 : 0]);
}

void TfraThumbnails::showGroups()
{
    // The groups keep the numbers of the order they came in, which follows the capture dates;
    // they are shown by name, so that each opening shows them in the same order.
    QList<int> order(m_groupNames.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [this](int a, int b) {
        return m_groupNames.at(a).compare(m_groupNames.at(b), Qt::CaseInsensitive) < 0;
    });
    // The list view puts each group it is given before the others.
    lgThumbnails->RemoveAllGroups();
    for (auto it = order.crbegin(); it != order.crend(); ++it)
        lgThumbnails->AddGroup(*it, m_groupNames.at(*it));
}

QTreeWidgetItem *TfraThumbnails::makeTile(int index)
{
    // The tile is filled before it goes into the list: in the list, every picture and role set
    // on it is news the view hears and lays out for.
    TStringObj &data = *m_data[size_t(index)];
    auto item = std::make_unique<ThumbnailTile>(data.record, data.stacked, &data);
    lgThumbnails->SetGroup(item.get(), data.group);
    static const QList<int> tileColumns{1, 2, 3}; // one list for every tile, shared
    lgThumbnails->SetTileColumns(item.get(), tileColumns);
    item->setData(0, Qt::DecorationRole, m_imageList.at(index));
    if (!data.refused.isEmpty())
        item->setToolTip(0, data.refused);
    data.tile = item.get();
    return item.release();
}

bool TfraThumbnails::startDownload(int index)
{
    TStringObj *data = m_data[size_t(index)].get();
    if (data->object)
        return false; // an object keeps its own picture
    const bool group = data->stacked;
    QPointer<TfraThumbnails> self(this);
    data->download = new TWebDavThread(
        data->record, true,
        [self](TWebDavThread *sender) {
            if (self)
                zv::ui::guard([&] { self->DownloadComplete(sender); });
        },
        [group, name = previewName(data->record)](bool success, const QByteArray &bytes) {
            return previewCell(success, bytes, group, name);
        });
    return true;
}

void TfraThumbnails::setPicture(int index, const QImage &picture, bool stacked)
{
    MakeThumbnail(m_imageList, index, picture, stacked);
    if (QTreeWidgetItem *tile = m_data[size_t(index)]->tile)
        tile->setData(0, Qt::DecorationRole, m_imageList.at(index));
}

TStringObj *TfraThumbnails::dataOf(QTreeWidgetItem *item) const
{
    if (!item || item->treeWidget() != lgThumbnails || item->parent() || item->type() != QTreeWidgetItem::UserType)
        return nullptr;
    return static_cast<ThumbnailTile *>(item)->tileData();
}

int TfraThumbnails::TileCount() const
{
    return int(m_data.size());
}

QTreeWidgetItem *TfraThumbnails::Tile(int Index) const
{
    const_cast<TfraThumbnails *>(this)->makeAllTiles();
    return lgThumbnails->topLevelItem(Index);
}

const TStringObj *TfraThumbnails::TileData(QTreeWidgetItem *Item) const
{
    return dataOf(Item);
}

QTreeWidgetItem *TfraThumbnails::FindItem(const void *Object) const
{
    const int index = indexOf(Object);
    if (index < 0)
        return nullptr;
    const_cast<TfraThumbnails *>(this)->makeAllTiles();
    return m_data[size_t(index)]->tile;
}

int TfraThumbnails::indexOf(const void *object) const
{
    for (size_t i = 0; i < m_data.size(); ++i) {
        if (m_data[i].get() == object || (m_data[i]->download && m_data[i]->download == object))
            return int(i);
    }
    return -1;
}

void TfraThumbnails::DownloadComplete(TWebDavThread *Sender)
{
    const int index = indexOf(Sender);
    if (index < 0)
        return;
    TStringObj *data = m_data[size_t(index)].get();
    data->download = nullptr;
    --m_asking;
    // The next preview is asked for on the way out, unless a handler of ThumbnailReady took
    // the frame away meanwhile; while the first screenful waits for its pictures, once it has
    // them (see postAskMore).
    const auto next = qScopeGuard([self = QPointer<TfraThumbnails>(this)] {
        if (self && self->m_holdingPaint)
            self->postAskMore();
        else if (self)
            self->askMore();
    });
    // A preview that could not even be asked for says why on its tile; a refresh asks again.
    if (!Sender->Refused().isEmpty()) {
        data->refused = Sender->Refused() + QStringLiteral("\nRefresh the list to try again.");
        if (data->tile)
            data->tile->setToolTip(0, data->refused);
    }
    // The pool has read and reduced the preview (or taken the broken picture) and drawn the
    // tile's cell already.
    const QImage &cell = Sender->Prepared();
    if (const QString refused = cell.text(QLatin1String(RefusedTextKey)); !refused.isEmpty()) {
        data->refused = refused;
        if (data->tile)
            data->tile->setToolTip(0, refused);
    }
    if (!cell.isNull()) {
        m_imageList[index] = cell;
        if (data->tile)
            data->tile->setData(0, Qt::DecorationRole, cell);
        tilePictured(index, true);
        return;
    }
    if (Sender->Success() && makeThumbnail(data, Sender->GetBuffer()))
        return;
    makeThumbnail(data, ImageBrokenData());
}

bool TfraThumbnails::makeThumbnail(TStringObj *data, const QByteArray &bytes)
{
    QBuffer buffer;
    buffer.setData(bytes);
    buffer.open(QIODevice::ReadOnly);
    IGraphicPtr graphic;
    try {
        graphic = TGraphicWrapper::Create(buffer);
    } catch (const std::exception &) {
        return false;
    }
    graphic->SetTag(qintptr(data->serial));
    QPointer<TfraThumbnails> self(this);
    std::unique_ptr<TGraphicLink> link = graphic->GetLink();
    // Bytes of a known type that cannot be read never make a thumbnail: without this the tile
    // would wait for ever. Handled after the worker's notification has returned.
    link->OnLoadError = [self](IGraphic *sender) {
        QMetaObject::invokeMethod(
            self.data(),
            [self, sender] {
                if (self)
                    zv::ui::guard([&] { self->OnThumbnailFailed(sender); });
            },
            Qt::QueuedConnection);
    };
    m_pending.push_back({graphic, std::move(link)});
    graphic->ThumbnailNeeded(ThumbnailSize, [self](IGraphic *sender) {
        if (self)
            zv::ui::guard([&] { self->OnThumbnailMade(sender); });
    });
    return true;
}

IGraphicPtr TfraThumbnails::takePending(IGraphic *graphic)
{
    for (auto it = m_pending.begin(); it != m_pending.end(); ++it) {
        if (it->graphic.get() == graphic) {
            IGraphicPtr taken = std::move(it->graphic);
            m_pending.erase(it);
            return taken;
        }
    }
    return nullptr;
}

void TfraThumbnails::OnThumbnailFailed(IGraphic *Sender)
{
    // Matched by the pointer while still pending, so a graphic gone meanwhile is never touched.
    const IGraphicPtr graphic = takePending(Sender);
    if (!graphic)
        return;
    for (size_t i = 0; i < m_data.size(); ++i) {
        if (qintptr(m_data[i]->serial) == graphic->GetTag()) {
            setPicture(int(i), brokenThumbnail(), m_data[i]->stacked);
            tilePictured(int(i), true);
            return;
        }
    }
}

void TfraThumbnails::OnThumbnailMade(IGraphic *Sender)
{
    const IGraphicPtr graphic = takePending(Sender);
    if (!graphic)
        return;
    for (size_t i = 0; i < m_data.size(); ++i) {
        if (qintptr(m_data[i]->serial) != graphic->GetTag())
            continue;
        const QImage thumbnail = graphic->GetThumbnail();
        if (thumbnail.isNull()) {
            qDebug() << "imaging: no thumbnail for" << zv::Piece(m_data[i]->record, u'^', 2);
            tilePictured(int(i), false); // nothing more comes for it
            return;
        }
        setPicture(int(i), thumbnail, m_data[i]->stacked);
        tilePictured(int(i), true);
        return;
    }
}

QString TfraThumbnails::GetCurrentItem() const
{
    const QList<QTreeWidgetItem *> selected = lgThumbnails->selectedItems();
    const TStringObj *data = selected.isEmpty() ? nullptr : dataOf(selected.first());
    return data ? data->record : QString();
}

bool TfraThumbnails::GetGrouped() const
{
    return lgThumbnails->ShowGroups();
}

void TfraThumbnails::SetGrouped(bool Grouped)
{
    makeAllTiles(); // those made first were the first screenful of the other order
    lgThumbnails->SetShowGroups(Grouped);
}

void TfraThumbnails::SetListSource(int Patient, const QString &Group)
{
    m_listPatient = Patient;
    m_listGroup = Group;
}

void TfraThumbnails::SetReadOnly(bool ReadOnly)
{
    m_readOnly = ReadOnly;
    actDeleteUpdate();
}

void TfraThumbnails::actOpenUpdate()
{
    const QString record = GetCurrentItem();
    actOpen->setEnabled(!record.isEmpty());
    actOpen->setText(actOpen->isEnabled() && IsGroupImage(record) ? QStringLiteral("Open Image Group")
                                                                   : QStringLiteral("Open Image"));
}

void TfraThumbnails::actDeleteUpdate()
{
    actDelete->setEnabled(actDelete->isVisible() && !m_readOnly && !GetCurrentItem().isEmpty());
}

void TfraThumbnails::actOpenExecute()
{
    actOpenUpdate();
    if (!actOpen->isEnabled())
        return;
    const QString record = GetCurrentItem();
    if (zv::Piece(record, u'^', 7) == QLatin1String("64"))
        OpenObjectAddress(GetImageURL(zv::Piece(record, u'^', 2)));
    else if (IsGroupImage(record))
        Q_EMIT OpenGroup(zv::Piece(record, u'^', 2), zv::Piece(record, u'^', 5));
    else
        TfrmImageViewer::Execute(record, true);
}

void TfraThumbnails::actDeleteExecute()
{
    actDeleteUpdate();
    if (!actDelete->isEnabled())
        return;
    // The question is a door: the list may be loaded again, or the frame go, meanwhile; the
    // record asked about is the one deleted.
    const QString record = GetCurrentItem();
    const int patient = m_listPatient;
    const QString group = m_listGroup;
    const KeptPatient kept(this);
    QPointer<TfraThumbnails> self(this);
    const bool yes = zv::Confirm(QStringLiteral("Are you sure you want to delete \"") + zv::Piece(record, u'^', 5)
                                     + QStringLiteral("\"?"),
                                 QStringLiteral("Confirm"));
    if (!yes || !self)
        return;
    // Behind the question the host may have committed another patient: nothing is deleted then.
    if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
        return;
    if (DeleteChosenImage(record, patient, group, kept) != Deletion::Kept) {
        try {
            ImagesChanged(QString());
        } catch (const std::exception &) {
            // The list read again below shows what stands.
            qWarning().noquote() << "imaging: the delete could not be announced:" << zv::ui::currentExceptionText();
        }
    }
    if (self)
        Q_EMIT ListChanged();
}

void TfraThumbnails::contextMenuEvent(QContextMenuEvent *event)
{
    actOpenUpdate();
    actDeleteUpdate();
    popThumbnails->popup(event->globalPos());
}

bool TfraThumbnails::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lgThumbnails->viewport()) {
        if (event->type() == QEvent::MouseButtonDblClick) {
            m_secondClick = static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
        } else if (event->type() == QEvent::MouseButtonRelease) {
            auto *mouse = static_cast<QMouseEvent *>(event);
            // A double click opens the tile once, at its first click: a study's address would
            // open again, in a second browser window.
            if (mouse->button() == Qt::LeftButton && !std::exchange(m_secondClick, false)) {
                QTreeWidgetItem *item = lgThumbnails->itemAt(mouse->position().toPoint());
                if (item)
                    lgThumbnails->setCurrentItem(item);
                else
                    lgThumbnails->clearSelection();
                QMetaObject::invokeMethod(actOpen, &QAction::trigger, Qt::QueuedConnection);
            }
        } else if (event->type() == QEvent::ContextMenu) {
            auto *menu = static_cast<QContextMenuEvent *>(event);
            if (QTreeWidgetItem *item = lgThumbnails->itemAt(menu->pos()))
                lgThumbnails->setCurrentItem(item);
            contextMenuEvent(menu);
            return true;
        } else if (event->type() == QEvent::Paint) {
            postMakeAllTiles(); // the rest once the first screenful has been painted
        } else if (event->type() == QEvent::Resize) {
            makeScreenful(); // a larger view than the first screenful was made for
        }
    } else if (watched == lgThumbnails && event->type() == QEvent::Show) {
        makeScreenful();
        if (m_holdingPaint && firstScreenPictured())
            releaseFirstPaint();
    } else if (watched == lgThumbnails && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // The list takes the focus with its first tile current and marked, none chosen: the keys
        // act only on a tile the user chose (a click, an arrow key, Space), none otherwise.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            zv::ui::guard([this] { actOpen->trigger(); });
            return true;
        }
        if (key->key() == Qt::Key_Delete) {
            zv::ui::guard([this] { actDelete->trigger(); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvImaging70
