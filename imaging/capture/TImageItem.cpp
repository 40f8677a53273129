/*
 * Wraps one picture chosen for import in a graphic and passes the graphic's thumbnail, data and
 * load-error reports to whatever handlers the item's owner has set. It also records a local file's
 * size, time and hash, so that a later check can tell whether the path still leads to the same
 * file.
 */
#include "imaging/capture/TImageItem.h"

#include "imaging/graphics/TGraphicLink.h"
#include "imaging/graphics/TGraphicWrapper.h"

#include <QCryptographicHash>
#include <QFile>
#include <QFileInfo>

namespace zvImaging70 {

TSourceFile TSourceFile::Of(const QString &Path, const QByteArray &Bytes, const QDateTime &Modified)
{
    TSourceFile source;
    source.RealPath = QFileInfo(Path).canonicalFilePath();
    source.Size = Bytes.size();
    source.Modified = Modified;
    source.Hash = QCryptographicHash::hash(Bytes, QCryptographicHash::Sha256);
    return source;
}

// The cheap checks come first: size and time are compared before the whole file is read for its
// hash. A record without a hash never matches, so a source that was never filled counts as
// changed.
QString TSourceFile::Differs(const QString &Path) const
{
    const QFileInfo info(Path);
    if (!info.isFile())
        return QStringLiteral("it is no longer there");
    QFile file(Path);
    if (!file.open(QIODevice::ReadOnly))
        return QStringLiteral("it cannot be read: ") + file.errorString();
    if (Hash.isEmpty() || file.size() != Size || file.fileTime(QFileDevice::FileModificationTime) != Modified)
        return QStringLiteral("it changed after it was added");
    QCryptographicHash hash(QCryptographicHash::Sha256);
    if (!hash.addData(&file) || hash.result() != Hash)
        return QStringLiteral("it changed after it was added");
    return {};
}

TImageItem::TImageItem(const QString &Description, const QString &FileName, QIODevice &Stream)
    : Description(Description)
    , FileName(FileName)
    , m_self(std::make_shared<TImageItem *>(this))
{
    CreateGraphic(FileName, Stream);
}

// Code that has already locked a handle keeps the shared pointer alive, so it must find null in
// it.
TImageItem::~TImageItem()
{
    *m_self = nullptr;
}

void TImageItem::CreateGraphic(const QString &, QIODevice &Stream)
{
    Graphic.reset();
    m_link.reset();
    SetGraphic(TGraphicWrapper::Create(Stream));
    const std::weak_ptr<TImageItem *> self = m_self;
    // The thumbnail may arrive after the item has gone, because the graphic is shared; hence the
    // weak handle instead of this.
    Graphic->ThumbnailNeeded(ThumbnailSize, [self](IGraphic *) {
        if (const auto item = self.lock(); item && *item)
            (*item)->ThumbnailReady();
    });
    Graphic->SetAbstractWanted(true);
}

void TImageItem::SetGraphic(const IGraphicPtr &Graphic)
{
    this->Graphic = Graphic;
    m_link.reset();
    if (!Graphic)
        return;
    m_link = Graphic->GetLink();
    m_link->OnDataChanged = [this](IGraphic *) {
        if (OnDataChanged)
            OnDataChanged(this);
    };
    // An error from a graphic that did load is not passed on, since the owner takes the item out
    // on this event.
    m_link->OnLoadError = [this](IGraphic *Sender) {
        if (OnLoadError && !Sender->GetLoaded())
            OnLoadError(this);
    };
}

bool TImageItem::GetDataReady() const
{
    return Graphic && !Graphic->GetImageData().isEmpty() && !Graphic->GetAbstractData().isEmpty();
}

void TImageItem::ThumbnailReady()
{
    if (OnThumbnailReady)
        OnThumbnailReady(this);
}

} // namespace zvImaging70
