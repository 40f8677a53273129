#pragma once

#include "imaging/capture/CaptureCommands.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/ICaptureProgress.h"
#include "imaging/capture/TImageItem.h"

#include <QPointer>
#include <QString>
#include <QStringList>
#include <QWidget>

#include <functional>
#include <memory>
#include <utility>
#include <vector>

class QAction;
class QCheckBox;
class QFormLayout;
class QIODevice;
class QLabel;
class QLineEdit;
class QListWidget;
class QListWidgetItem;
class QMenu;
class QPushButton;

namespace zv {
namespace readback {
enum class ReadBack;
}
using readback::ReadBack;
} // namespace zv

namespace zvImaging70 {

class KeptPatient;

// The images chosen for import on one capture page, their thumbnails and descriptions, and
// the import: image records made on the server, files uploaded to the image share, the change
// announced. A specialty adds its fields and the call that makes one image record.
class ZV_IMAGING_EXPORT TfraParamsBase : public QWidget
{
    Q_OBJECT

public:
    static constexpr int MaxDescription = 60;
    using TItemChangedEvent = std::function<void(QObject *Sender, TImageItem *Item)>;

    explicit TfraParamsBase(QWidget *parent = nullptr);
    ~TfraParamsBase() override;

    // The specialty's choices.
    virtual bool AllowGroup() const { return true; }
    virtual QString DefaultDescription(int Index) const;
    // Called once the new item is added and selected; false drops it again.
    virtual bool DoImageAdded(TImageItem &Item);
    virtual QString GetCategory() const { return {}; }
    virtual std::unique_ptr<TImageItem> ImageItemClass(const QString &Description, const QString &FileName,
                                                       QIODevice &Stream) const;
    // Makes one image record; Group is empty for a single image.
    virtual bool ImportImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                             QString &FileName, QString &ErrorText) = 0;
    virtual void DoItemChanged(TImageItem *Item);
    // A specialty's fields for the item, or the frame's own values without one. The base shows
    // nothing; DoItemChanged runs it (through ShowFields) whenever the selection changes.
    virtual void ShowItem(TImageItem *Item);
    virtual void FileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item);
    // The name of the step FileSpecialtyPointers makes ("the link to the note"), for a box that
    // names it as not sent; empty for a specialty that links nothing.
    virtual QString LinkStepName() const { return {}; }
    // Whether the link FileSpecialtyPointers makes is on file, for a link whose reply was lost;
    // Unreadable (the base's) where the server offers no read of it.
    virtual zv::ReadBack SpecialtyLinkOnFile(const QString &ImageIEN, TImageItem &Item);
    virtual void Clear();
    virtual void Initialize(const QString &Context);

    void AddImage(const QString &Path);
    void AddGraphic(const QString &FileName, const QString &Description, QIODevice &Stream);
    // The folder pane renamed a file or a folder: the items of the files in it follow.
    void SourceRenamed(const QString &OldPath, const QString &NewPath);
    void ClearItems();
    TImageItem *GetCurrentItem() const;
    int ItemCount() const { return int(m_items.size()); }
    TImageItem *Item(int Index) const { return m_items.at(size_t(Index)).get(); }
    bool AllDataLoaded() const;
    void ResyncItems();
    // A record whose upload failed is deleted again, and the files sent for it with it; when
    // that fails too it is kept in LeftRecords and the save's box says so.
    bool UploadImage(TImageItem &Item, const QString &ImageIEN, const QString &Path, const QString &FileName,
                     QString &ErrorText);
    // Any error is ignored.
    static void DeleteFile(const QString &Path);
    // Records failed saves for the host's patient made and could not delete (CaptureDebts): the
    // next save that stores its images deletes them (and the files sent for them).
    QStringList LeftRecords() const;
    // What earlier saves for the host's patient left to settle (CaptureDebts, kept across runs
    // of the program): a filing whose record is looked for and taken back, a record or a photo
    // owed a delete. Each is settled now where it can be, and the user is told what was and
    // what still stands. The capture window runs it when it opens for a patient; nothing is
    // read or sent while the session is gone.
    void SettleEarlierSaves();
    // The viewer changed the picture (a rotation): the set is modified.
    void DataChanged();
    // The page waits on a download from the image share (the stored photo); the window closing
    // stops it with StopFetching, quietly.
    virtual bool Fetching() const { return false; }
    virtual void StopFetching() {}

    bool Modified() const { return m_modified; }
    void SetModified(bool Modified);
    // A save, an addition or a removal runs (or, on a window, a question of the window's): one
    // of its questions may be open, and the frame must stay until it ends.
    bool Busy() const { return Commands().Busy(); }
    void SetProgress(ICaptureProgress *Progress) { m_progress = Progress; }
    // The commands under way on the window the frame is on, which it shares (not owned); none:
    // the frame's own.
    void SetCommands(CaptureCommands *Commands);
    CaptureCommands &Commands() const;

    // The action list's update: every action's enabling, and the save button's.
    void UpdateActions();
    void actCommitExecute();
    void actRemoveExecute();

    // "name.ABS" for "name.jpg"; ".ABS" appended to a name without an extension.
    static QString AbstractFileName(const QString &FileName);
    // The state of "Delete files after successful import" that the next frame starts with.
    static bool DeleteFilesAfterImport();
    static void SetDeleteFilesAfterImport(bool Delete);

    QString SpecialtyName;
    TItemChangedEvent OnItemChanged;

    QLabel *lblHeader = nullptr;
    QLabel *lblDescription = nullptr;
    QLineEdit *edtDescription = nullptr;
    QPushButton *btnCommit = nullptr;
    QLabel *lblStudyImages = nullptr;
    QListWidget *lvThumbs = nullptr;
    QCheckBox *chkDeleteFiles = nullptr;
    QMenu *popThumbs = nullptr;
    QAction *actCommit = nullptr;
    QAction *actRemove = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

    virtual bool actCommitUpdate() const;
    virtual bool actRemoveUpdate() const;
    virtual void CommitExecute();
    virtual void RemoveExecute();
    // The fields of a specialty go here, between the description and the save button.
    QFormLayout *Fields() const { return m_fields; }
    // Selects the row (or none for -1) and runs the selection handling for it.
    void SelectRow(int Row);
    // ShowItem with Updating set, so that the boxes' change handlers leave the items alone.
    void ShowFields(TImageItem *Item);
    // The description box shows Text; the items stay as they are.
    void ShowDescription(const QString &Text);
    // ImportResult for a specialty's call that made (Ok) the item's record or not: on failure
    // the error is "An error occurred while filing " and the item's description, then the
    // server's text.
    static bool ImportNamed(const TImageItem &Item, bool Ok, const QString &Reply, QString &ImageIEN, QString &Path,
                            QString &FileName, QString &ErrorText);
    // The base's save, the import protocol, for the patient the command began with: it asks
    // its questions, then files nothing once the host holds another patient.
    void SaveItems(const KeptPatient &Kept);
    // Called once the save's questions are answered, right before its first server call.
    virtual void ImportStarting() {}
    // Called once every image is filed and uploaded, before the local files are deleted: what
    // the new records replace goes now. The base deletes the LeftRecords, for Kept only.
    virtual void ImportDone(const KeptPatient &Kept);
    // Filing: the record was refused; NotFiled: its reply was lost and the list shows nothing
    // was filed; FilingUnclear: its reply was lost and the list could not be read, or shows a
    // record that may be it but not every field sent (the next save looks); FilingUntraceable:
    // its reply was lost and the save's start time is not known, so no record can be told for
    // its own; FiledForAnother: its reply was lost, the record was found, and the host had
    // committed another patient meanwhile (nothing more is sent; the record is owed a delete).
    enum class SaveStep { Filing, NotFiled, FilingUnclear, FilingUntraceable, FiledForAnother, Uploading };
    // What a single image's failed save met, for its box.
    struct SaveFailure
    {
        SaveStep step = SaveStep::Filing;
        QString error;       // the step's message, as the base words it
        QStringList unsent;  // the later steps not sent until the filing is known
        QStringList unshown; // the fields sent that the patient's list cannot show
        bool gone = false;   // the session is gone: nothing can be read until the next sign-on
        bool stopped = false; // the user stopped the upload (the transfer window's Cancel)
        bool lookStopped = false; // FilingUnclear: the user stopped the look for its picture on the share
        bool takenBack = true; // stopped: the record the upload was for was deleted again
        const KeptPatient *kept = nullptr; // the patient the save began with
    };
    // The box of a single image's failed save: Failure.error by default.
    virtual QString SaveFailedText(const SaveFailure &Failure) const;
    // The later steps of Item's save after its filing, in order ("the link to the note", "the
    // upload of its picture"): named when the filing's outcome is not known.
    virtual QStringList LaterSteps(const TImageItem &Item) const;
    // A photo's save: the stored record it replaces, deleted once the new one stands whole.
    virtual QString ReplacedRecord() const { return {}; }
    // An earlier filing whose reply was lost was settled at this save's start: Record (its
    // record, empty when none was made) is taken back, or, Resumed, gone on with by this save.
    virtual void EarlierFilingSettled(const UnsettledFiling &Filing, const QString &Record, bool Resumed);
    // Deletes the stored photos earlier saves for Patient could not, each the record it was owed
    // for (checked to be it when the debt is another run's); a retry still refused is named in
    // Told; what was settled (deleted, or found to be another record now) in Settled.
    // Except, when given, is left as it is owed (its caller deletes it).
    void settleOwedDeletes(int Patient, QStringList &Told, QStringList *Settled = nullptr, const QString &Except = QString());
    // The item's picture cannot be read (damaged, or too large): it leaves the set and the
    // user is told why. Called from the event loop, never behind a command's question.
    virtual void ItemUnreadable(TImageItem &Item);
    // The patient the save under way files its records for (0 outside a save): every
    // ImportImage passes it on.
    int SavePatient() const { return m_savePatient; }
    int CurrentRow() const;
    bool Destroying() const { return m_destroying; }
    // ImportImage's outputs from a new record's reply (number, folder, file); on failure the
    // error is FailureText followed by the server's text.
    static bool ImportResult(bool Ok, const QString &Reply, const QString &FailureText, QString &ImageIEN,
                             QString &Path, QString &FileName, QString &ErrorText);
    static QString ExtensionOf(const TImageItem &Item);
    // Whether the item is still in the list (after a question, say).
    bool Holds(const TImageItem *Item) const { return rowOf(Item) >= 0; }
    // A record on file that no lost filing's read-back may take for its own (the stored photo).
    void KnowRecord(const QString &ImageIEN);
    // The records the save under way filed (or went on with), once every image stands.
    const QStringList &SavedRecords() const { return m_filed; }

    bool Updating = false;

private:
    void lvThumbsSelectItem();
    void edtDescriptionChange();
    void lvThumbsEdited(QListWidgetItem *Entry);
    void ThumbnailReady(TImageItem *Sender);
    // ItemUnreadable once the worker's notification has returned and no command runs.
    void whenUnreadable(const std::weak_ptr<TImageItem *> &Handle);
    void setThumbnail(int Row, const QImage &Picture);
    void deleteRow(int Row);
    int rowOf(const TImageItem *Item) const;
    TImageItem *addGraphic(const QString &FileName, const QString &Description, QIODevice &Stream);
    // The import's calls. A call that fails outright is a refused step; one whose reply was
    // lost finds out from the patient's list whether the record was made, and carries on with
    // that record, or says what stands (Step).
    bool fileImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path, QString &FileName,
                   QString &ErrorText, SaveStep &Step);
    // The group's record for the save's first item; false with the box's text when the save
    // stops.
    bool fileGroup(TImageItem &First, QString &Group, QString &ErrorText);
    // The record a filing of Description whose reply was lost made, in the patient's list (or
    // the group's): one this frame does not know, captured since Since, and, for an image,
    // without its picture on the share (a record with one is another save's, whole).
    // Unshown receives the fields sent that a record which may be it cannot show (Unreadable).
    // LookStopped is set when it cannot tell because the user stopped the look for a picture.
    zv::ReadBack findFiled(const QString &Group, const FieldValues &Fields, bool GroupRecord, double Since, QString &Record,
                           QStringList *Unshown = nullptr, bool *LookStopped = nullptr);
    void fileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item);
    // Whether a lost filing into Group (empty: the patient's list) can be looked for.
    bool traceable(const QString &Group) const;
    // Looks for the records of earlier filings whose reply was lost: one that the save's only
    // image would file again, whole, is gone on with (its upload and link sent now); the
    // others are deleted. False (told) when the patient's list cannot be read, and nothing may
    // be filed.
    bool settleFilings(const std::vector<TImageItem *> &Items);
    // Deletes a record the save made and takes back its files; what could not be is kept in
    // the left records and named in the save's box. True when the record is gone.
    bool takeBack(const QString &ImageIEN, const QString &Group, const QStringList &Files,
                  const FieldValues &Fields = {});
    // A debt of another run names a record: whether the record of that number on file is the
    // one owed (Fields as filed, or the record as it was shown); false when it is gone, or
    // (Why set) is another record now.
    bool owedRecordStands(int Patient, const QString &ImageIEN, const QString &Group, const FieldValues &Fields,
                          const QString &Shown, QString &Why);
    // The fields Item's filing sends, the call not made.
    FieldValues plannedFields(const QString &Group, TImageItem &Item);
    // The left records of earlier saves deleted (and their files); those still kept named in
    // Told, what was settled (deleted, or found to be another record now) in Settled.
    void settleLeftRecords(int Patient, QStringList &Told, QStringList *Settled = nullptr);
    // Writes the save's patient's debts to the state folder.
    void keepDebts() const;
    // Deletes the files from the share; those that stay are named in the save's box. Nothing
    // is sent to a share that has stopped answering.
    void takeBackFiles(const QStringList &Files);
    // The items of a stopped save that were filed whole leave the set (they are on file); the
    // change is announced.
    void keepFiledOnly(const std::vector<TImageItem *> &Filed);
    // Announces the images stored (ImagesChanged); the host's refusal is logged, never a failure.
    void announceStored();
    // Deletes the local files of the saved items that are still the files added; says which stay.
    void deleteSources(const std::vector<TImageItem *> &Items);
    // What stands after a failed save, for its box: what it made and could not take back.
    QString stayingText() const;
    QStringList knownRecords() const;
    // A settling pass (the debts settled at a save or as the window opens) reads each list it
    // needs (the patient's, a group's) once; a record it deletes leaves what it read.
    struct PassLists;
    class SettlingPass;
    // Group's records (empty: the patient's list) as the pass under way read them, or read now
    // outside one; false when the list could not be read.
    bool listedRecords(int Patient, const QString &Group, QStringList &Records);
    zv::ReadBack listedOnFile(int Patient, const QString &Group, const QString &Ien);
    // Image Ien (a group: its images with it) was deleted: the pass's lists no longer hold it.
    void listedGone(const QString &Ien);

    std::vector<std::unique_ptr<TImageItem>> m_items; // by row of lvThumbs
    QStringList m_known;        // records on file that are whole: filed, uploaded, or shown
    // The save under way: the items it goes on with the record of an earlier lost filing for,
    // that record, and the filing, owed until the item's picture is sent.
    struct Resumed
    {
        TImageItem *item = nullptr;
        QString record;
        UnsettledFiling filing;
        bool used = false; // its record took the item's filing
    };
    // The item's upload ended: the lost filing its record came from is settled (its record
    // holds the picture now, or was taken back, or is owed a delete of its own).
    void resumedSent(const TImageItem &Item);

    std::vector<Resumed> m_resumed;
    std::shared_ptr<PassLists> m_pass; // the settling pass under way
    FieldValues m_itemFields;   // the save under way: what the last image's filing sent
    FieldValues m_groupFields;  // the save under way: what its group's filing sent
    QStringList m_unsent;       // the save under way: the steps a filing not known left unsent
    QStringList m_unshown;      // the save under way: the fields sent its list cannot show
    bool m_lookStopped = false; // the save under way: the user stopped the look for a lost filing's picture
    QStringList m_filed;        // the save under way: the records it filed, once all stand
    const KeptPatient *m_kept = nullptr; // the save under way: the patient it began with
    QStringList m_staying;      // the save under way: lines naming what it made and left
    QStringList m_groupFiles;   // the save under way: the files its group's images were sent
    QString m_saveGroup;        // the save under way: the group its images are filed in
    double m_saveSince = 0;     // the save under way: the server's time when it began
    bool m_shareSilent = false; // the save under way: the share stopped answering
    bool m_shareStopped = false; // the save under way: the user stopped a transfer to the share
    bool m_stoppedTakenBack = false; // the save under way: the record whose upload was stopped was deleted
    QFormLayout *m_fields = nullptr;
    ICaptureProgress *m_progress = nullptr; // the owner's, outlives the frame
    CaptureCommands *m_ownCommands = nullptr;
    QPointer<CaptureCommands> m_commands; // the window's, or m_ownCommands
    bool m_modified = false;
    int m_savePatient = 0;
    bool m_destroying = false;
    bool m_editingCaption = false;
};

} // namespace zvImaging70
