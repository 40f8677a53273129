#pragma once

#include "imaging/graphics/IGraphic.h"
#include "imaging/graphics/TBackThread.h"

#include <memory>

class QIODevice;

namespace zvImaging70 {

class TBackThread;
struct TGraphicLinkList;

// IGraphic over one image worker: the worker's notifications go to any number of links, one
// thumbnail callback per image, and the abstract (a 96-pixel JPEG preview) made once wanted
// and remade after every change of the data.
class ZV_IMAGING_EXPORT TGraphicWrapper : public IGraphic, public std::enable_shared_from_this<TGraphicWrapper>
{
public:
    static constexpr int AbstractSize = 96;

    // The graphic of the stream's bytes (from its position); raises zv::Error
    // "Error loading image data" when their type is not recognised. A picture is read within
    // the preview's budget unless Read asks for it whole (the viewer the user opened).
    static IGraphicPtr Create(QIODevice &Stream, PictureRead Read = PictureRead::Preview);
    ~TGraphicWrapper() override;

    bool GetImageAltered() const override;
    QString GetDefaultExtension() const override;
    bool GetLoaded() const override;
    int GetHeight() const override;
    int GetWidth() const override;
    QString GetMimeType() const override;
    int GetFrameCount() const override;
    int GetViewHeight() const override;
    int GetViewWidth() const override;
    double GetScale() const override;
    int GetActiveFrame() const override;
    bool GetBusy() const override { return m_busy; }
    int GetSize() override;
    bool GetRotateAllowed() const override;
    qintptr GetTag() const override { return m_tag; }
    QImage GetThumbnail() const override;
    bool GetAbstractWanted() const override { return m_abstractWanted; }
    QByteArray GetAbstractData() override;
    QByteArray GetImageData() const override;
    QString GetLoadError() const override { return m_loadError; }
    void SetTag(qintptr Tag) override { m_tag = Tag; }
    void SetViewHeight(int Height) override;
    void SetViewWidth(int Width) override;
    void SetScale(double Scale) override;
    void SetActiveFrame(int Page) override;
    void SetAbstractWanted(bool Wanted) override;
    void Render(QPainter &Graphics, const QRect &Rect) override;
    void RotateRight() override;
    void RotateLeft() override;
    void SetViewSize(int Width, int Height) override;
    void ThumbnailNeeded(int Size, TGraphicEvent Callback) override;
    std::unique_ptr<TGraphicLink> GetLink() override;

private:
    TGraphicWrapper();
    void Attach(TBackThread *worker);

    void ThumbnailReady();
    void AbstractReady();
    void DoDataChanged();
    void RequestAbstract();
    template <class Member>
    void NotifyLinks(Member member);

    QByteArray m_abstractData;
    QString m_loadError;
    bool m_abstractWanted = false;
    TBackThread *m_worker = nullptr; // released with ShutDown, never deleted here
    bool m_busy = false;
    int m_lastSize = 0;
    std::shared_ptr<TGraphicLinkList> m_links;
    TGraphicEvent m_thumbnailCallback;
    qintptr m_tag = 0;
};

} // namespace zvImaging70
