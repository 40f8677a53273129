#include "imaging/capture/TfraParamsBase.h"

#include "common/utility/Utility.h"
#include "imaging/forms/TfrmCaptureComplete.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/server/zvuImaging.h"
#include "imaging/webdav/TWebDavClient.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QDebug>
#include <QFile>
#include <QScopeGuard>

// The base frame's import protocol: the save's questions, the image records made on the
// server, the files uploaded to the image share, the change announced.
namespace zvImaging70 {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// What the window shows while a save runs.
struct Progress
{
    ICaptureProgress *owner;
    explicit Progress(ICaptureProgress *owner)
        : owner(owner)
    {
        if (owner)
            owner->StartProgress();
    }
    ~Progress() { end(); }
    void update(const QString &message, int position, int maximum)
    {
        if (owner)
            owner->UpdateProgress(message, position, maximum);
    }
    void end()
    {
        if (owner)
            owner->EndProgress();
        owner = nullptr;
    }
};

// How a save of one image and of a group differ: the words the window shows and where each
// step stands on the progress bar (a single image 0 to 75; a group 15, its record and
// pointers done, and 70 for each image; deleting the files takes 10 more).
struct SaveSteps
{
    bool grouped = false;
    int start = 0;
    int perImage = 0;
    int uploadAt = 0; // from the image's start
    QString deleting;
    QString saved;
    QString creating(const TImageItem &item) const
    {
        return grouped ? QStringLiteral("Creating Image Record for ") + quoted(item.Description) + QStringLiteral("...")
                       : QStringLiteral("Creating Image Record");
    }
    QString uploading(const TImageItem &item) const
    {
        return grouped ? QStringLiteral("Uploading ") + quoted(item.Description) + QStringLiteral("...")
                       : QStringLiteral("Uploading Image...");
    }

    static SaveSteps single()
    {
        return {false, 0, 75, 25, QStringLiteral("Deleting file..."), QStringLiteral("Image Saved.")};
    }
    static SaveSteps group()
    {
        return {true, 15, 70, 20, QStringLiteral("Deleting files..."), QStringLiteral("Image Group Saved.")};
    }
};

} // namespace

bool TfraParamsBase::ImportResult(bool Ok, const QString &Reply, const QString &FailureText, QString &ImageIEN,
                                  QString &Path, QString &FileName, QString &ErrorText)
{
    if (!Ok) {
        ErrorText = FailureText + Reply;
        return false;
    }
    ImageIEN = Reply.section(QLatin1Char('^'), 0, 0);
    Path = Reply.section(QLatin1Char('^'), 1, 1);
    FileName = Reply.section(QLatin1Char('^'), 2, 2);
    ErrorText.clear();
    return true;
}

bool TfraParamsBase::ImportNamed(const TImageItem &Item, bool Ok, const QString &Reply, QString &ImageIEN,
                                 QString &Path, QString &FileName, QString &ErrorText)
{
    const QString failure = QStringLiteral("An error occurred while filing ") + Item.Description + QStringLiteral("\r\n\r\n");
    return ImportResult(Ok, Reply, failure, ImageIEN, Path, FileName, ErrorText);
}

QString TfraParamsBase::ExtensionOf(const TImageItem &Item)
{
    return Item.Graphic ? Item.Graphic->GetDefaultExtension() : QString();
}

QString TfraParamsBase::AbstractFileName(const QString &FileName)
{
    const qsizetype slash = std::max(FileName.lastIndexOf(QLatin1Char('/')), FileName.lastIndexOf(QLatin1Char('\\')));
    const qsizetype dot = FileName.lastIndexOf(QLatin1Char('.'));
    if (dot > slash)
        return FileName.left(dot) + QStringLiteral(".ABS");
    return FileName + QStringLiteral(".ABS");
}

bool TfraParamsBase::UploadImage(TImageItem &Item, const QString &ImageIEN, const QString &Path,
                                 const QString &FileName, QString &ErrorText)
{
    ErrorText.clear();
    const QByteArray image = Item.Graphic ? Item.Graphic->GetImageData() : QByteArray();
    const QByteArray abstract = Item.Graphic ? Item.Graphic->GetAbstractData() : QByteArray();
    bool ok = false;
    try {
        ok = UploadResource(quoted(Item.Description) + QStringLiteral(" image"), Path + FileName, image, ErrorText);
        if (ok)
            ok = UploadResource(quoted(Item.Description) + QStringLiteral(" abstract"), Path + AbstractFileName(FileName),
                                abstract, ErrorText);
    } catch (const std::exception &) {
        // The share's credentials could not be read.
        ErrorText = QStringLiteral("Unable to upload ") + quoted(Item.Description) + QStringLiteral(" image to server: ")
                    + zv::ui::currentExceptionText();
    }
    if (!ok) {
        QString reason;
        if (!DeleteImage(ImageIEN, reason)) {
            m_leftRecords << ImageIEN;
            m_leftReasons << reason;
        }
    }
    return ok;
}

void TfraParamsBase::DeleteFile(const QString &Path)
{
    QFile::remove(Path);
}

bool TfraParamsBase::actCommitUpdate() const
{
    return m_modified && ItemCount() > 0 && AllDataLoaded();
}

void TfraParamsBase::actCommitExecute()
{
    // A click that reaches a running command (through one of its questions) starts nothing;
    // nor does a page the user may not capture on.
    if (Busy() || !isEnabled() || !actCommitUpdate())
        return;
    const CaptureCommands::Scope busy(Commands());
    CommitExecute();
}

void TfraParamsBase::CommitExecute()
{
    const KeptPatient kept(this);
    SaveItems(kept);
}

void TfraParamsBase::ImportDone(const KeptPatient &Kept)
{
    if (m_leftRecords.isEmpty() || !Kept.holds())
        return;
    QStringList left, reasons, told;
    for (int i = 0; i < m_leftRecords.size(); ++i) {
        QString reason;
        if (DeleteImage(m_leftRecords.at(i), reason))
            continue;
        left << m_leftRecords.at(i);
        reasons << reason;
        told << QStringLiteral("Image record ") + m_leftRecords.at(i) + QStringLiteral(": ") + reason;
    }
    m_leftRecords = left;
    m_leftReasons = reasons;
    if (!told.isEmpty())
        zv::ShowWarning(QStringLiteral("The images were saved, but the records an earlier attempt left on the server "
                                       "without their pictures could not be deleted:\r\n\r\n")
                        + told.join(QStringLiteral("\r\n")));
}

QString TfraParamsBase::SaveFailedText(SaveStep, const QString &ErrorText) const
{
    return ErrorText;
}

QString TfraParamsBase::leftText(int From) const
{
    QStringList told;
    for (int i = From; i < m_leftRecords.size(); ++i)
        told << QStringLiteral("Image record ") + m_leftRecords.at(i) + QStringLiteral(", made by this save, could not be "
                                                                                    "deleted (")
                    + m_leftReasons.at(i) + QStringLiteral(") and stays on the server until these images are saved.");
    return told.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + told.join(QStringLiteral("\r\n"));
}

bool TfraParamsBase::fileImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                               QString &FileName, QString &ErrorText)
{
    try {
        return ImportImage(Group, Item, ImageIEN, Path, FileName, ErrorText);
    } catch (const std::exception &) {
        // The call itself failed: no record is known to exist.
        ErrorText = QStringLiteral("An error occurred while filing ") + Item.Description + QStringLiteral("\r\n\r\n")
                    + zv::ui::currentExceptionText();
        return false;
    }
}

void TfraParamsBase::fileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item)
{
    // A link that could not be made does not stop the save (as a refused one does not): the
    // record stays a patient image, and the upload still comes.
    try {
        FileSpecialtyPointers(ImageIEN, Item);
    } catch (const std::exception &) {
        zv::ShowError(QStringLiteral("ERROR adding images to ") + SpecialtyName + QStringLiteral("\r\n\r\n")
                      + zv::ui::currentExceptionText()
                      + QStringLiteral("\r\n\r\nThe image will be saved as a Patient Image."));
    }
}

void TfraParamsBase::deleteSources(const std::vector<TImageItem *> &Items)
{
    QStringList kept;
    for (TImageItem *item : Items) {
        if (item->FromServer)
            continue;
        // The path may now hold another file (a rename outside the pane, an edit): only the file
        // that was read and filed goes.
        QString why = item->Source.Differs(item->FileName);
        if (why.isEmpty()) {
            QFile file(item->FileName);
            if (file.remove())
                continue;
            why = QStringLiteral("it could not be deleted: ") + file.errorString();
        }
        kept << item->FileName + QStringLiteral(" (") + why + QLatin1Char(')');
    }
    if (!kept.isEmpty())
        zv::ShowWarning(QStringLiteral("The images were saved; these files were not deleted from this computer:\r\n\r\n")
                        + kept.join(QStringLiteral("\r\n")));
}

void TfraParamsBase::SaveItems(const KeptPatient &Kept)
{
    bool deleting = chkDeleteFiles->isChecked();
    if (deleting) {
        const int answer = zv::ui::messageBox(
            QStringLiteral("You have requested that your attachment(s) be deleted from this computer after a successful "
                           "upload.\r\n\r\nAre you certain you want to delete the files after attaching?\r\n\r\nClick "
                           "\"Yes\" to delete the files, \"No\" to leave them or \"Cancel\" to cancel the operation."),
            QStringLiteral("Confirm"), zv::ui::MB_YESNOCANCEL | zv::ui::MB_ICONQUESTION, this);
        if (answer == zv::ui::IDCANCEL || (answer != zv::ui::IDYES && answer != zv::ui::IDNO))
            return;
        if (answer == zv::ui::IDNO)
            chkDeleteFiles->setChecked(false);
        deleting = chkDeleteFiles->isChecked();
    }
    if (deleting) {
        for (const auto &item : m_items) {
            if (item->Graphic && item->Graphic->GetImageAltered() && !item->FromServer) {
                if (!zv::Confirm(QStringLiteral("You have modified the images from their original sources.\r\n\r\n"
                                                "Do you still want to delete the original files after import?"),
                                 QStringLiteral("Confirm")))
                    return;
                break;
            }
        }
    }
    // Behind the questions the host may have committed another patient (or the window gone):
    // the images are the first patient's, and nothing is filed for either.
    if (!Kept.goOn(QStringLiteral("the question was open")))
        return;
    // The items are held by their addresses while the save runs; nothing else may change them.
    std::vector<TImageItem *> items;
    for (const auto &item : m_items)
        items.push_back(item.get());
    if (items.empty())
        return;
    m_savePatient = Kept.DFN();
    const QPointer<TfraParamsBase> self(this);
    const auto endSave = qScopeGuard([self] {
        if (self)
            self->m_savePatient = 0;
    });
    ImportStarting();
    // Records this save makes and cannot delete again are named in its box.
    const int leftBefore = int(m_leftRecords.size());

    // One image is one record; two or more are a group record first, then a record of each
    // image in the group. Either way each image is filed, then uploaded, in list order.
    const SaveSteps steps = items.size() < 2 ? SaveSteps::single() : SaveSteps::group();
    const int maximum = steps.start + steps.perImage * int(items.size()) + (deleting ? 10 : 0);
    bool more = true;
    {
        Progress progress(m_progress);
        QString group;
        if (steps.grouped) {
            TImageItem &first = *items.front();
            QString reply;
            progress.update(QStringLiteral("Creating Image Group..."), 0, maximum);
            bool made = false;
            try {
                made = ImportImageGroup(first.DateText, first.ProcedureName, first.Description, first.LongDescription,
                                        GetCategory(), reply, m_savePatient);
            } catch (const std::exception &) {
                reply = zv::ui::currentExceptionText();
            }
            if (!made) {
                progress.end();
                zv::ShowError(QStringLiteral("Save Image Group Failed: \r\n\r\n") + reply);
                return;
            }
            progress.update(QStringLiteral("Filing Specialty Pointers..."), 10, maximum);
            group = reply.section(QLatin1Char('^'), 0, 0);
            fileSpecialtyPointers(group, first);
        }
        int position = steps.start;
        QString error;
        SaveStep failedStep = SaveStep::Filing;
        bool failed = false;
        for (TImageItem *item : items) {
            progress.update(steps.creating(*item), position, maximum);
            QString ien, path, fileName;
            error.clear();
            if (!fileImage(group, *item, ien, path, fileName, error)) {
                failed = true;
                break;
            }
            // A group's specialty data went with the group record.
            if (!steps.grouped) {
                progress.update(QStringLiteral("Filing Specialty Pointers..."), position + 20, maximum);
                fileSpecialtyPointers(ien, *item);
            }
            progress.update(steps.uploading(*item), position + steps.uploadAt, maximum);
            if (!UploadImage(*item, ien, path, fileName, error)) {
                failedStep = SaveStep::Uploading;
                failed = true;
                break;
            }
            position += steps.perImage;
            PostProcessing(ien);
        }
        if (failed) {
            progress.end();
            if (!steps.grouped) {
                zv::ShowError(SaveFailedText(failedStep, error) + leftText(leftBefore));
                return;
            }
            // The group goes, and the server takes the images filed in it with it.
            QString reason;
            if (!DeleteImage(group, reason)) {
                m_leftRecords << group;
                m_leftReasons << reason;
            }
            zv::ShowError(QStringLiteral("Save Image Group Failed - ") + error + leftText(leftBefore));
            return;
        }
        ImportDone(Kept);
        if (!self)
            return;
        if (deleting) {
            progress.update(steps.deleting, position, maximum);
            deleteSources(items);
            if (!self)
                return;
        }
        progress.update(QStringLiteral("Done!"), maximum, maximum);
        // What is stored stays stored: a notification the host cannot take is no failed save
        // (a retry would file every image again).
        try {
            ImagesChanged(SpecialtyName);
        } catch (const std::exception &) {
            qWarning().noquote() << "imaging: the change of" << SpecialtyName
                                 << "could not be announced:" << zv::ui::currentExceptionText();
        }
        more = TfrmCaptureComplete::Execute(steps.saved);
        if (!self)
            return;
    }
    Clear();
    // The window closes once this save has returned (it waits while a command runs).
    if (!more) {
        if (QWidget *form = window(); form && form != this)
            form->close();
    }
}

} // namespace zvImaging70
