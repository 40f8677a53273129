#pragma once

#include "imaging/capture/TfraParamsBase.h"

#include <QPointer>
#include <QString>
#include <QWidget>

#include <memory>
#include <set>

class QLabel;
class QProgressBar;
class QSplitter;
class QStatusBar;
class QTabBar;

namespace zv {
class ILYS_PatientEvents;
}

namespace zvImaging70 {

class TfraImageFrame;
class TfraImageSelect;

enum TImageFrame { fmPatPhoto, fmDocument, fmAdmin };
using TImageFrames = std::set<TImageFrame>;

// "Attach Images or Scanned Documents": the modeless window in which a user collects local
// image files on one page (patient photo, document, general) and imports them to the current
// patient, with the picture shown beside. One window at a time.
class ZV_IMAGING_EXPORT TfrmImageCapture : public QWidget, public ICaptureProgress
{
    Q_OBJECT

public:
    // The "General" page among all three.
    static void Execute();
    static void Execute(TImageFrame Frame, const QString &Context, TImageFrames Pages);
    // The open window; nullptr when none is open.
    static TfrmImageCapture *CaptureWindow();

    TfrmImageCapture();
    ~TfrmImageCapture() override;

    // True when nothing is unsaved, or (not silent) the user agrees to drop it.
    bool CanChange(bool Silent);
    void InitializeFrame(TImageFrame Frame, const QString &Context);
    void ImageFileSelected(const QString &Path);
    TImageFrame CurrentPage() const { return m_page; }

    void StartProgress() override;
    void UpdateProgress(const QString &Message, int Position, int Maximum) override;
    void EndProgress() override;

    // The host's patient change, through the window's sink.
    QString PatientPending(bool Silent);
    void PatientCommitted();

    TfraParamsBase *ParamsFrame = nullptr;
    QTabBar *pgFrames = nullptr;
    QWidget *pnlLeft = nullptr;
    QLabel *lblImageFolder = nullptr;
    TfraImageSelect *fraImageSelect = nullptr;
    QSplitter *splSplitter = nullptr;
    QWidget *pnlViewer = nullptr;
    QLabel *pnlSource = nullptr;
    TfraImageFrame *fraImageFrame = nullptr;
    QStatusBar *StatusBar = nullptr;
    QLabel *lblStatus = nullptr;
    QProgressBar *ProgressBar = nullptr;

protected:
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void showEvent(QShowEvent *event) override;

private:
    struct Request
    {
        TImageFrame frame;
        QString context;
        TImageFrames pages;
    };
    void apply(const Request &request);
    // CanChange with Question as the question.
    bool canDrop(bool Silent, const QString &Question);
    void pgFramesChange(int Index);
    void FrameItemChanged(QObject *Sender, TImageItem *Item);

    std::shared_ptr<zv::ILYS_PatientEvents> m_sink;
    // A question of the window's or a command of its page: closing and new pages wait for it.
    CaptureCommands *m_commands = nullptr;
    TImageFrame m_page = fmAdmin;
    int m_applied = 0; // requests set up so far
    bool m_splitterPlaced = false;
    bool m_settingTab = false;
    bool m_patientChanged = false; // the host committed another patient: close without asking
    bool m_askingClose = false;
    bool m_closeAccepted = false; // the user agreed to drop the unsaved images
    bool m_settled = false;       // what earlier saves left was settled as the window opened
};

} // namespace zvImaging70
