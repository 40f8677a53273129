#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QImage>
#include <QRect>
#include <QString>

#include <functional>
#include <memory>

class QPainter;

namespace zvImaging70 {

class IGraphic;
class TGraphicLink;

// A notification about a graphic, with the graphic as sender.
using TGraphicEvent = std::function<void(IGraphic *Sender)>;

// The one handle through which the imaging library holds an image: sizes, pages, zoom,
// rotation, drawing, thumbnails and the small JPEG "abstract". Main thread only; shared.
class ZV_IMAGING_EXPORT IGraphic
{
public:
    virtual ~IGraphic();

    virtual bool GetImageAltered() const = 0;
    virtual QString GetDefaultExtension() const = 0;
    virtual bool GetLoaded() const = 0;
    virtual int GetHeight() const = 0;
    virtual int GetWidth() const = 0;
    virtual QString GetMimeType() const = 0;
    virtual int GetFrameCount() const = 0;
    virtual int GetViewHeight() const = 0;
    virtual int GetViewWidth() const = 0;
    virtual double GetScale() const = 0;
    virtual int GetActiveFrame() const = 0;
    virtual bool GetBusy() const = 0;
    virtual int GetSize() = 0;
    virtual bool GetRotateAllowed() const = 0;
    virtual qintptr GetTag() const = 0;
    virtual QImage GetThumbnail() const = 0;
    virtual bool GetAbstractWanted() const = 0;
    virtual QByteArray GetAbstractData() = 0;
    virtual QByteArray GetImageData() const = 0;
    // Why the picture could not be read, once its load error was announced; empty otherwise.
    virtual QString GetLoadError() const = 0;
    virtual void SetTag(qintptr Tag) = 0;
    virtual void SetViewHeight(int Height) = 0;
    virtual void SetViewWidth(int Width) = 0;
    virtual void SetScale(double Scale) = 0;
    virtual void SetActiveFrame(int Page) = 0;
    virtual void SetAbstractWanted(bool Wanted) = 0;
    virtual void Render(QPainter &Graphics, const QRect &Rect) = 0;
    virtual void RotateRight() = 0;
    virtual void RotateLeft() = 0;
    virtual void SetViewSize(int Width, int Height) = 0;
    virtual void ThumbnailNeeded(int Size, TGraphicEvent Callback) = 0;
    virtual std::unique_ptr<TGraphicLink> GetLink() = 0;
};

using IGraphicPtr = std::shared_ptr<IGraphic>;

} // namespace zvImaging70
