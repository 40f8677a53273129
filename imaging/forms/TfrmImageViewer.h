#pragma once

#include "imaging/zvImagingExport.h"

#include <QByteArray>
#include <QRect>
#include <QString>
#include <QWidget>

#include <functional>
#include <memory>

class QAction;
class QFrame;
class QLabel;
class QPushButton;
class QTemporaryDir;
class QToolButton;

namespace zv {
class ILYS_PatientEvents;
}

namespace zvImaging70 {

class TfraImageFrame;
struct FetchOutcome;
struct ShareLogin;

// A modeless window that downloads one image in full and shows it in the viewer frame, with a
// heading of its type and dates, a button to its note, and the command that opens it in the
// desktop's program for its type. One window per image; it closes when the patient changes,
// by Close or by Escape.
class ZV_IMAGING_EXPORT TfrmImageViewer : public QWidget
{
    Q_OBJECT

public:
    // The viewer of the record's image: the one open already, raised, or a new one.
    static TfrmImageViewer *Execute(const QString &ImageRecord, bool FitToPicture);
    static void CloseViewer(const QString &Image);
    static void CloseAll();
    static QList<TfrmImageViewer *> OpenViewers();
    // The window's place in a monitor's work area before the picture has loaded.
    static QRect Placement(const QRect &WorkArea);
    // The window's size fitted to a picture's view size, within the monitor's limits.
    static QSize FittedSize(QSize Window, QSize ViewerClient, QSize Picture, int MinWidth, QSize Monitor);

    ~TfrmImageViewer() override;

    const QString &ImageNumber() const { return m_imageNumber; }
    const QByteArray &ImageData() const { return m_imageData; }
    // The image is on its way: asked for, or being fetched (the window waits on it).
    bool IsDownloading() const { return m_fetchWaiting || m_fetching; }
    // The external viewer's file while its box is open; empty otherwise.
    const QString &ExternalFile() const { return m_externalFile; }

    QFrame *pnlInfo = nullptr;
    QLabel *lblInfo = nullptr;
    QToolButton *btnReport = nullptr;
    TfraImageFrame *imgFrame = nullptr;
    QFrame *pnlButtons = nullptr;
    QPushButton *btnOpen = nullptr;
    QPushButton *btnClose = nullptr;
    QAction *actOpenExternal = nullptr;

    // The host's patient change: the window closes once it is committed.
    void PatientCommitted();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    TfrmImageViewer();
    void start(const QString &ImageRecord, bool FitToPicture);
    // Fetches the image from the share, with the transfer window, from the event loop once the
    // window is drawn; a close meanwhile stops it, and the window goes once it has.
    void fetch(const QString &Address, const ShareLogin &Login);
    void fetched(bool Fetched, const QByteArray &Data, const FetchOutcome &Outcome);
    void report(const QString &Reason);
    void imgFrameViewerLoaded();
    void imgFrameViewerLoadError();
    void actOpenExternalUpdate();
    void actOpenExternalExecute();
    void btnReportClick();
    // Runs a question; a close asked for meanwhile waits until it is answered. False when the
    // window is gone afterwards.
    template <class F>
    bool ask(F question);

    bool m_fitToPicture = false;
    QString m_documentReference;
    QString m_imageNumber;
    QByteArray m_imageData;
    QString m_imagePath;
    bool m_fetchWaiting = false; // the fetch is asked for and not yet begun
    bool m_fetching = false;     // the fetch runs (its transfer window's wait)
    std::function<void()> *m_stopFetch = nullptr; // stops it while it runs
    std::shared_ptr<zv::ILYS_PatientEvents> m_patientSink;
    std::unique_ptr<QTemporaryDir> m_externalFolder;
    QString m_externalFile;
    int m_questions = 0;
    bool m_closeWanted = false;
};

} // namespace zvImaging70
