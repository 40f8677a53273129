#pragma once

#include "imaging/zvImagingExport.h"

#include <QString>
#include <QStringList>
#include <QWidget>

class QAction;

namespace zvImaging70 {

class TfraThumbnails;

// A modeless window listing images as tiles: all images of the current patient (an empty or
// "0" key) or those of one group. One window per list.
class ZV_IMAGING_EXPORT TfrmImaging : public QWidget
{
    Q_OBJECT

public:
    // The window of the key: the one open already, shown unchanged, or a new one, shown only
    // when its list has a tile.
    static TfrmImaging *Execute(const QString &GroupKey, const QString &Caption);
    static void CloseAllGroups();
    static QList<TfrmImaging *> OpenLists();

    TfrmImaging(const QString &GroupKey, const QString &Caption);
    ~TfrmImaging() override;

    void RefreshList();
    const QString &GroupKey() const { return m_groupKey; }

    TfraThumbnails *ThumbnailsFrame = nullptr;
    QAction *mnuShowDocument = nullptr;
    QAction *mnuRefresh = nullptr;

protected:
    // The first time: over the window it was opened from, all of it on the screen.
    void showEvent(QShowEvent *event) override;

private:
    void ThumbnailsFramePopupMenu1Popup();
    void mnuShowDocumentClick();

    QString m_groupKey;
    QStringList m_reply;
    bool m_placed = false;
};

} // namespace zvImaging70
