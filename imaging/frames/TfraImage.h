#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>
#include <QWidget>

class QAction;
class QIODevice;
class QMenu;

namespace zvImaging70 {

class TWebDavThread;
class TzvGraphicScrollBox;

// A small frame that shows one server image, given as its image record, by its abstract fitted
// to the frame, with two commands: open the full image, and delete the image.
class ZV_IMAGING_EXPORT TfraImage : public QWidget
{
    Q_OBJECT

public:
    explicit TfraImage(QWidget *parent = nullptr);
    ~TfraImage() override;

    // Forgets the record, empties the viewer and abandons the download under way.
    void Clear();
    void SetImageData(const QString &ImageRecord);
    const QString &ImageData() const { return m_imageData; }
    bool IsDownloading() const { return m_download != nullptr; }
    // Puts the stream's picture into the viewer.
    void CreateImage(QIODevice &Stream);
    void ImageChanged();

    TzvGraphicScrollBox *Viewer = nullptr;
    QAction *actOpen = nullptr;
    QAction *actDelete = nullptr;
    QMenu *popImage = nullptr;

protected:
    void contextMenuEvent(QContextMenuEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    void DownloadComplete(TWebDavThread *Sender);
    void actOpenUpdate();
    void actOpenExecute();
    void actDeleteUpdate();
    void actDeleteExecute();
    void updateActions();

    QString m_imageData;
    TWebDavThread *m_download = nullptr; // frees itself after its handler or after Abort
    bool m_imagingEnabled = false;
    bool m_deleteVisible = false;
};

} // namespace zvImaging70
