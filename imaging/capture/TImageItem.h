#pragma once

#include "imaging/graphics/IGraphic.h"

#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace zvImaging70 {

class TImageItem;
using TItemEvent = std::function<void(TImageItem *Sender)>;

// One image chosen for import: its graphic (which makes the thumbnail and the abstract) and
// what the server is told about it.
class ZV_IMAGING_EXPORT TImageItem
{
public:
    static constexpr int ThumbnailSize = 64;

    // Raises zv::Error "Error loading image data" when the stream holds no picture the
    // library reads; no item exists then.
    TImageItem(const QString &Description, const QString &FileName, QIODevice &Stream);
    virtual ~TImageItem();
    TImageItem(const TImageItem &) = delete;
    TImageItem &operator=(const TImageItem &) = delete;

    // A new graphic over the stream, asked for its thumbnail and its abstract.
    void CreateGraphic(const QString &FileName, QIODevice &Stream);
    void SetGraphic(const IGraphicPtr &Graphic);
    // Image data and abstract both exist.
    bool GetDataReady() const;
    // Empty once the item has gone; for a handler that runs later.
    std::weak_ptr<TImageItem *> Handle() const { return m_self; }

    IGraphicPtr Graphic;
    TItemEvent OnThumbnailReady;
    // Fired when the graphic reports new data (its abstract, a rotation).
    TItemEvent OnDataChanged;
    // Fired when the graphic cannot read its picture (it never loads).
    TItemEvent OnLoadError;
    QString DateText;
    QString Description;
    QString FileName;
    QString LongDescription;
    bool FromServer = false;
    QString ProcedureName;

private:
    void ThumbnailReady();

    std::unique_ptr<TGraphicLink> m_link;
    // Ends with the item, so a graphic that outlives it reports to nobody.
    std::shared_ptr<TImageItem *> m_self;
};

// The items of the specialties, each with the fields its frame files.
class ZV_IMAGING_EXPORT TPhotoImageItem : public TImageItem
{
public:
    using TImageItem::TImageItem;
    QString FMDate;
    // The picture stands in for a stored photo that could not be fetched: never filed.
    bool StandIn = false;
};

class ZV_IMAGING_EXPORT TNoteImageItem : public TImageItem
{
public:
    using TImageItem::TImageItem;
    QString NoteData;
};

class ZV_IMAGING_EXPORT TAdminImageItem : public TImageItem
{
public:
    using TImageItem::TImageItem;
    QString FMDate;
    QString Category;
};

class ZV_IMAGING_EXPORT TMedImageItem : public TImageItem
{
public:
    using TImageItem::TImageItem;
    QString ProcedureData;
};

class ZV_IMAGING_EXPORT TLabImageItem : public TImageItem
{
public:
    using TImageItem::TImageItem;
    QString SpecimenData;
    QString Stain;
    QString Objective;
};

} // namespace zvImaging70
