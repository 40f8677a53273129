#pragma once

#include "imaging/capture/TfraParamsBase.h"

namespace zv {
class TzvDateBox;
}

namespace zvImaging70 {

class CaptureDateBox;
struct ShareLogin;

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
    // The stored photo is on its way: asked for, or being fetched (the page waits on it).
    bool Downloading() const { return m_fetchWaiting || m_fetching; }
    bool Fetching() const override { return m_fetching; }
    void StopFetching() override { AbortRequest(); }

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
    // Fetches the stored photo from the share, with the transfer window, from the event loop
    // once the page is drawn; Ticket tells a fetch asked for later (or none wanted any more).
    void fetchPhoto(int Ticket, const QString &Address, const ShareLogin &Login);
    void showFetched(bool Fetched, const QByteArray &Bytes);
    // The crossed silhouette in place of a stored photo that cannot be had; never filed.
    void showStandIn(TPhotoImageItem &Item);
    void setPhotoDetails(const QString &Details);
    // Deletes the stored photo of Details for the patient the command began with and tells what
    // stands when the delete did not plainly work (the page is read again then), in words for
    // that patient; true when it is no longer on file, Told when the user was told so already.
    bool removeStored(const QString &Details, const KeptPatient &Kept, bool &Told);
    // Deletes the stored photos earlier saves could not (settleOwedDeletes), but Except; a retry
    // still refused is named.
    void settleOwedPhotos(int Patient, const QString &Except = QString());

    QString m_photoDetails;
    QString m_replacing;   // the stored photo the save under way replaces, as the page showed it
    QString m_replacedIen; // its record number (or the one an earlier lost filing was to replace)
    int m_fetchTicket = 0;          // the fetch wanted; any other is dropped
    bool m_fetchWaiting = false;    // a fetch is asked for and not yet begun
    bool m_fetching = false;        // the fetch runs (its transfer window's wait)
    std::function<void()> *m_stopFetch = nullptr; // stops it while it runs
    CaptureDateBox *m_dateBox = nullptr; // edtDate's
    bool m_closing = false;
};

} // namespace zvImaging70
