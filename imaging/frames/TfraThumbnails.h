#pragma once

#include "imaging/graphics/IGraphic.h"
#include "imaging/graphics/TGraphicLink.h"

#include <QImage>
#include <QList>
#include <QStringList>
#include <QWidget>

#include <limits>
#include <memory>
#include <vector>

class QAction;
class QMenu;
class QTreeWidgetItem;

namespace zv {
class TzvListGroup;
namespace ui {
class Timer;
}
}

namespace zvImaging70 {

class TWebDavThread;

// The data of one tile: its image record and its preview download, which it abandons when it
// goes.
class ZV_IMAGING_EXPORT TStringObj
{
public:
    explicit TStringObj(const QString &Record);
    ~TStringObj();
    TStringObj(const TStringObj &) = delete;
    TStringObj &operator=(const TStringObj &) = delete;

    QString record;
    TWebDavThread *download = nullptr; // frees itself after its handler or after Abort
    const quint64 serial; // the tag of the graphic making its thumbnail
    bool stacked = false;  // a group's tile
    bool object = false;   // an object link, with a picture of its own
    bool pictured = false; // its picture is in place (or none will come)
    // Its tile in the list; none until it is made (a long list makes the tiles below its
    // first screenful after that has been painted).
    QTreeWidgetItem *tile = nullptr;
    int group = -1;         // the id of its group in the list
    bool readyOwed = false; // its picture came before its tile: told of when the tile is made
    QString refused;        // why its preview could not even be asked for
};

// Image records as tiles under the display names of their classes: a 64-pixel preview
// (downloaded and reduced on the download pool; a document by the graphic's own worker), the
// description, the image date, the type or group size, and the capture date. A tile opens the
// image in the viewer, a group in a window of its own, or deletes the image.
class ZV_IMAGING_EXPORT TfraThumbnails : public QWidget
{
    Q_OBJECT

public:
    static constexpr int ThumbnailSize = 64;

    explicit TfraThumbnails(QWidget *parent = nullptr);
    ~TfraThumbnails() override;

    // Replaces the tiles by the records of Lines; line 0 is the reply's header. The previews
    // are asked for in the order shown, and the list is painted once the tiles it shows have
    // them (or after a moment, when they are slow to come). Only the tiles a screenful can
    // show are made at once, the rest once it has been painted (or when asked for below).
    void LoadImages(const QStringList &Lines);
    void AddImage(const QString &Record);
    void Clear();
    // The selected tile's record; empty when none is selected.
    QString GetCurrentItem() const;
    static bool IsGroupImage(const QString &Record);
    // Every tile, made first if some are still to come; a tile's index is its record's.
    int TileCount() const;
    QTreeWidgetItem *Tile(int Index) const;
    const TStringObj *TileData(QTreeWidgetItem *Item) const;
    // The tile whose data or whose data's download is Object.
    QTreeWidgetItem *FindItem(const void *Object) const;
    const QList<QImage> &ImageList() const { return m_imageList; }
    int PendingGraphics() const { return int(m_pending.size()); }

    bool GetGrouped() const;
    void SetGrouped(bool Grouped);
    bool ReadOnly() const { return m_readOnly; }
    void SetReadOnly(bool ReadOnly);
    // Whose list the tiles are: the patient's (Group empty) or a group's. A delete whose answer
    // did not say what it did reads that list again.
    void SetListSource(int Patient, const QString &Group);

    zv::TzvListGroup *lgThumbnails = nullptr;
    QAction *actOpen = nullptr;
    QAction *actDelete = nullptr;
    QMenu *popThumbnails = nullptr;

Q_SIGNALS:
    // A tile's preview picture is in place.
    void ThumbnailReady(QTreeWidgetItem *Item);
    // The popup menu is about to show (its owner may add to it).
    void PopupAboutToShow();
    // A group's tile was opened: its images go in a window of their own, which the frame's
    // owner makes.
    void OpenGroup(const QString &GroupKey, const QString &Caption);
    // A delete was sent: whatever it came to, the list is to be loaded again, so that no tile
    // of an image that is gone stays listed.
    void ListChanged();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;

private:
    // A graphic making a tile's thumbnail, and the link that hears when it cannot load.
    struct Pending
    {
        IGraphicPtr graphic;
        std::unique_ptr<TGraphicLink> link;
    };

    void DownloadComplete(TWebDavThread *Sender);
    void OnThumbnailMade(IGraphic *Sender);
    void OnThumbnailFailed(IGraphic *Sender);
    // The wrapper of the bytes asked for its thumbnail; false when they hold no picture.
    bool makeThumbnail(TStringObj *data, const QByteArray &bytes);
    // The data of the record, its group added to the list; its tile is not made yet.
    void addRecord(const QString &Record);
    // Gives the list view the groups, in the order they are shown.
    void showGroups();
    // The tile of the record at index with its data and picture, not yet in the list.
    QTreeWidgetItem *makeTile(int index);
    // Makes the tiles of the records at these indexes (in order) and puts each in its place.
    void insertTiles(const std::vector<int> &records);
    // Makes the tiles a viewport of the list's (or, not laid out yet, the window's) size can
    // show, in the order shown, before it is painted.
    void makeScreenful();
    // Makes every tile still to come; after the first paint, or at once when a caller asks.
    void makeAllTiles();
    void postMakeAllTiles();
    // Asks for the preview of the tile at index; false for an object, whose picture it has.
    bool startDownload(int index);
    // Asks for the next previews in the order shown, up to the UpTo-th, while fewer than
    // AskedAtOnce are under way; postAskMore does so at the next turn of the event loop.
    void askMore(size_t UpTo = std::numeric_limits<size_t>::max());
    void postAskMore();
    // How many tiles the list shows at its size (or its window's, before it is laid out).
    size_t screenful() const;
    void clearTiles();
    // The list's paint waits (at most HeldPaintMs) for the pictures of the tiles it shows.
    void holdFirstPaint();
    void releaseFirstPaint();
    bool firstScreenPictured() const;
    // The tile's picture is in place; Ready: it is one to tell of.
    void tilePictured(int index, bool ready);
    IGraphicPtr takePending(IGraphic *graphic);
    void setPicture(int index, const QImage &picture, bool stacked);
    int indexOf(const void *object) const;
    void actOpenUpdate();
    void actOpenExecute();
    void actDeleteUpdate();
    void actDeleteExecute();
    TStringObj *dataOf(QTreeWidgetItem *item) const;

    QStringList m_groupNames;
    std::vector<Pending> m_pending;
    QList<QImage> m_imageList;
    std::vector<std::unique_ptr<TStringObj>> m_data; // by tile index
    static constexpr int AskedAtOnce = 32;
    static constexpr int HeldPaintMs = 100;
    std::vector<int> m_shownOrder; // tile indexes in the order shown
    size_t m_made = 0; // the records whose tiles are made: the first of m_shownOrder
    bool m_makePosted = false; // the rest are to be made at the next turn of the event loop
    quint64 m_loads = 0;       // the lists loaded (and cleared) so far
    size_t m_nextToAsk = 0;
    int m_asking = 0; // downloads under way
    bool m_askPosted = false; // more are to be asked for at the next turn of the event loop
    zv::ui::Timer *m_paintHold = nullptr;
    bool m_holdingPaint = false;
    bool m_readOnly = false;
    int m_listPatient = 0;
    QString m_listGroup;
    bool m_deleteVisible = false;
    bool m_secondClick = false; // a double click's second press came: its release opens nothing
    // The placeholder's cells (plain and stacked) and an object's, made once for all tiles. A
    // tile's picture is its cell as it is (the list draws an image as it draws an icon): no
    // pixmap is made of each picture that comes in.
    QImage m_placeholderCells[2];
    QImage m_objectCell;
};

} // namespace zvImaging70
