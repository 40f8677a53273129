#include "imaging/capture/TImageItem.h"

#include "imaging/graphics/TGraphicLink.h"
#include "imaging/graphics/TGraphicWrapper.h"

namespace zvImaging70 {

TImageItem::TImageItem(const QString &Description, const QString &FileName, QIODevice &Stream)
    : Description(Description)
    , FileName(FileName)
    , m_self(std::make_shared<TImageItem *>(this))
{
    CreateGraphic(FileName, Stream);
}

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
