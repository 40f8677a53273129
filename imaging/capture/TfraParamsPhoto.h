#pragma once

#include "imaging/capture/TfraParamsBase.h"

namespace zv {
class TzvDateBox;
}

namespace zvImaging70 {

class CaptureDateBox;
class TWebDavThread;

// The "Patient Photo" page: the patient's one stored identification photo, shown as soon as
// the frame loads, replaced by a local picture or re-dated, filed as a new photo record, or
// removed.
class ZV_IMAGING_EXPORT TfraParamsPhoto : public TfraParamsBase
{
    Q_OBJECT

public:
    explicit TfraParamsPhoto(QWidget *parent = nullptr);
    ~TfraParamsPhoto() override;

    bool AllowGroup() const override { return false; }
    QString DefaultDescription(int Index) const override;
    bool DoImageAdded(TImageItem &Item) override;
    std::unique_ptr<TImageItem> ImageItemClass(const QString &Description, const QString &FileName,
                                               QIODevice &Stream) const override;
    bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                     QString &ErrorText) override;
    void ShowItem(TImageItem *Item) override;
    // Empties the frame, then shows the patient's stored photo again (fetched anew).
    void Clear() override;
    void Initialize(const QString &Context) override;

    void LoadPhoto();
    void AbortRequest();
    void edtDateExit();
    const QString &PhotoDetails() const { return m_photoDetails; }
    bool Downloading() const { return m_download != nullptr; }

    QLabel *lblDate = nullptr;
    zv::TzvDateBox *edtDate = nullptr;

protected:
    bool actCommitUpdate() const override;
    void CommitExecute() override;
    void RemoveExecute() override;
    // The stored photo goes only once the new one is filed and uploaded, so that a failure
    // at any step leaves the patient with a photo.
    void ImportDone(const KeptPatient &Kept) override;
    QString SaveFailedText(const SaveFailure &Failure) const override;
    QStringList LaterSteps(const TImageItem &Item) const override;
    QString ReplacedRecord() const override { return m_replacedIen; }
    // A lost filing of a new photo, settled: the photo it was to replace is the one this save
    // replaces, whatever the page shows now (the record found, say).
    void EarlierFilingSettled(const UnsettledFiling &Filing, const QString &Record, bool Resumed) override;
    void ItemUnreadable(TImageItem &Item) override;

private:
    void DownloadComplete(TWebDavThread *Sender);
    // The crossed silhouette in place of a stored photo that cannot be had; never filed.
    void showStandIn(TPhotoImageItem &Item);
    void setPhotoDetails(const QString &Details);
    // Deletes the stored photo of Details for the patient the command began with and tells what
    // stands when the delete did not plainly work (the page is read again then), in words for
    // that patient; true when it is no longer on file, Told when the user was told so already.
    bool removeStored(const QString &Details, const KeptPatient &Kept, bool &Told);
    // Deletes the stored photos earlier saves could not (settleOwedDeletes); a retry still
    // refused is named.
    void settleOwedPhotos(int Patient);

    QString m_photoDetails;
    QString m_replacing;   // the stored photo the save under way replaces, as the page showed it
    QString m_replacedIen; // its record number (or the one an earlier lost filing was to replace)
    TWebDavThread *m_download = nullptr; // frees itself after its handler or after Abort
    CaptureDateBox *m_dateBox = nullptr; // edtDate's
    bool m_closing = false;
};

} // namespace zvImaging70
