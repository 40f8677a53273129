#pragma once

#include "imaging/graphics/IGraphic.h"

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include <functional>
#include <memory>

class QIODevice;

namespace zvImaging70 {

class TImageItem;

// A local file as it was when it was added: deleting it after the import is right only while
// the file at its path is still that one.
struct ZV_IMAGING_EXPORT TSourceFile
{
    QString RealPath; // with links and "." resolved, to follow a rename of the file or a folder above it
    qint64 Size = -1;
    QDateTime Modified;
    QByteArray Hash; // SHA-256 of the bytes read

    // The file at Path, read as Bytes.
    static TSourceFile Of(const QString &Path, const QByteArray &Bytes, const QDateTime &Modified);
    // Empty when the file at Path is this one; else why not ("it is no longer there").
    QString Differs(const QString &Path) const;
};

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
    // The local file it was read from (none for a picture from the server).
    TSourceFile Source;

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
