#include "imaging/capture/TfraParamsBase.h"

#include "common/session/LostReply.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/forms/TfrmCaptureComplete.h"
#include "imaging/server/ImageReadBack.h"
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

// A filing whose reply was lost and whose record could not be looked for: the next save looks.
QString lostFilingUnclear(const QString &what)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what
           + QStringLiteral(" was filed. The next save looks for it first, and files no second record.");
}

// A filing whose reply was lost while the server's time at the save's start is not known: no
// record of the patient's list can be told for this save's, now or at the next save. Shown is
// how a record left so looks in the list.
QString lostFilingUntraceable(const QString &what, const QString &shown)
{
    return QStringLiteral("The server did not answer, and it cannot be told whether ") + what
           + QStringLiteral(" was filed: the server's time could not be read, so its record cannot be looked for. If "
                            "\"Patient Images...\" shows ")
           + shown + QStringLiteral(", delete it there before you save again.");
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
    // The files on the share, or maybe: taken back with the record when the upload fails.
    QStringList sent;
    const auto upload = [&](const QString &what, const QString &address, const QByteArray &data) {
        UploadOutcome outcome;
        const bool ok = UploadResource(quoted(Item.Description) + what, address, data, ErrorText, &outcome);
        if (outcome.mayBeStored)
            sent << address;
        if (!outcome.answered)
            m_shareSilent = true;
        return ok;
    };
    bool ok = false;
    try {
        ok = upload(QStringLiteral(" image"), Path + FileName, image)
             && upload(QStringLiteral(" abstract"), Path + AbstractFileName(FileName), abstract);
    } catch (const std::exception &) {
        // The share's credentials could not be read.
        ErrorText = QStringLiteral("Unable to upload ") + quoted(Item.Description) + QStringLiteral(" image to server: ")
                    + zv::ui::currentExceptionText();
    }
    if (!ok)
        takeBack(ImageIEN, m_saveGroup, sent);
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

QStringList TfraParamsBase::LeftRecords() const
{
    QStringList out;
    int patient = 0;
    try {
        patient = zv::zvPatient()->DFN();
    } catch (const std::exception &) {
        return out;
    }
    for (const LeftRecord &left : CaptureDebtsOf(patient).left)
        out << left.ien;
    return out;
}

void TfraParamsBase::KnowRecord(const QString &ImageIEN)
{
    if (!ImageIEN.isEmpty() && !m_known.contains(ImageIEN))
        m_known << ImageIEN;
}

QStringList TfraParamsBase::knownRecords() const
{
    QStringList known = m_known;
    for (const LeftRecord &left : CaptureDebtsOf(m_savePatient).left)
        known << left.ien;
    return known;
}

void TfraParamsBase::ImportDone(const KeptPatient &Kept)
{
    PatientDebts &debts = CaptureDebtsOf(Kept.DFN());
    if (debts.left.empty() || !Kept.holds())
        return;
    // The new records stand whole: what earlier attempts left without its picture goes now.
    std::vector<LeftRecord> left = std::move(debts.left);
    debts.left.clear();
    QStringList told;
    m_staying.clear();
    for (LeftRecord &record : left) {
        const DeleteResult result = DeleteImageRecord(record.ien, Kept.DFN(), record.group);
        if (result.deleted()) {
            takeBackFiles(record.files);
            continue;
        }
        if (result.lost())
            record.reason = QStringLiteral("the server did not answer");
        else if (!result.error.isEmpty())
            record.reason = result.error;
        told << QStringLiteral("Image record ") + record.ien + QStringLiteral(": ") + record.reason;
        debts.left.push_back(std::move(record));
    }
    told += m_staying;
    m_staying.clear();
    if (!told.isEmpty())
        zv::ShowWarning(QStringLiteral("The images were saved, but what an earlier attempt left on the server without its "
                                       "picture could not be deleted:\r\n\r\n")
                        + told.join(QStringLiteral("\r\n")));
}

QString TfraParamsBase::SaveFailedText(SaveStep, const QString &ErrorText) const
{
    return ErrorText;
}

QString TfraParamsBase::stayingText() const
{
    return m_staying.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + m_staying.join(QStringLiteral("\r\n"));
}

bool TfraParamsBase::takeBack(const QString &ImageIEN, const QString &Group, const QStringList &Files)
{
    const DeleteResult result = DeleteImageRecord(ImageIEN, m_savePatient, Group);
    if (result.deleted()) {
        takeBackFiles(Files);
        return true;
    }
    const QString reason = result.lost()           ? QStringLiteral("the server did not answer")
                           : result.error.isEmpty() ? QStringLiteral("no reason was given")
                                                    : result.error;
    CaptureDebtsOf(m_savePatient).left.push_back({ImageIEN, reason, Group, Files});
    m_staying << QStringLiteral("Image record ") + ImageIEN + QStringLiteral(", made by this save, could not be deleted (")
                     + reason + QStringLiteral(") and stays on the server until these images are saved.");
    return false;
}

void TfraParamsBase::takeBackFiles(const QStringList &Files)
{
    for (const QString &file : Files) {
        QString error;
        bool answered = true;
        if (!m_shareSilent) {
            try {
                if (DeleteResource(file, error, &answered))
                    continue;
            } catch (const std::exception &) {
                error = zv::ui::currentExceptionText();
            }
            if (!answered)
                m_shareSilent = true;
        }
        // A share that stopped answering is sent nothing more: each request would wait as long.
        if (m_shareSilent)
            m_staying << QStringLiteral("The file ") + file + QStringLiteral(" may stay on the image share, which did not "
                                                                            "answer.");
        else
            m_staying << QStringLiteral("The file ") + file + QStringLiteral(" stays on the image share (") + error
                             + QStringLiteral(").");
    }
}

bool TfraParamsBase::fileImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                               QString &FileName, QString &ErrorText, SaveStep &Step)
{
    Step = SaveStep::Filing;
    const QString failed = QStringLiteral("An error occurred while filing ") + Item.Description + QStringLiteral("\r\n\r\n");
    try {
        return ImportImage(Group, Item, ImageIEN, Path, FileName, ErrorText);
    } catch (const std::exception &) {
        if (zv::CurrentCallOutcome() != zv::CallOutcome::Unknown) {
            // The server refused, or never had the call: no record exists.
            ErrorText = failed + zv::ui::currentExceptionText();
            return false;
        }
    }
    // The request went out and no answer came: the record may well be on file, without its
    // picture. The patient's list says whether it is; a record found is the one this save goes
    // on with, so that no second one is made.
    QString record;
    const QString what = quoted(Item.Description);
    switch (findFiled(Group, Item.Description, false, m_saveSince, record)) {
    case ReadBack::Found: {
        ImageIEN = zv::Piece(record, u'^', 2);
        QString full = zv::Piece(record, u'^', 3);
        full.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
        Path = full.left(slash + 1);
        FileName = full.mid(slash + 1);
        ErrorText.clear();
        return true;
    }
    case ReadBack::Missing:
        Step = SaveStep::NotFiled;
        ErrorText = failed + zv::LostReplyNotStored(what);
        return false;
    case ReadBack::Unreadable:
        break;
    }
    if (!traceable(Group)) {
        Step = SaveStep::FilingUntraceable;
        ErrorText = failed + lostFilingUntraceable(what, what + QStringLiteral(" without its picture"));
        return false;
    }
    Step = SaveStep::FilingUnclear;
    CaptureDebtsOf(m_savePatient).unsettled.push_back({Item.Description, false, Group, m_saveSince});
    ErrorText = failed + lostFilingUnclear(what);
    return false;
}

bool TfraParamsBase::fileGroup(TImageItem &First, QString &Group, QString &ErrorText)
{
    const QString failed = QStringLiteral("Save Image Group Failed: \r\n\r\n");
    QString reply;
    bool lost = false;
    try {
        if (ImportImageGroup(First.DateText, First.ProcedureName, First.Description, First.LongDescription, GetCategory(),
                             reply, m_savePatient)) {
            Group = reply.section(QLatin1Char('^'), 0, 0);
            return true;
        }
    } catch (const std::exception &) {
        reply = zv::ui::currentExceptionText();
        lost = zv::CurrentCallOutcome() == zv::CallOutcome::Unknown;
    }
    if (!lost) {
        ErrorText = failed + reply;
        return false;
    }
    // The group's record may have been made: one found is taken back, for its images were not.
    const QString what = QStringLiteral("the image group ") + quoted(First.Description);
    QString record;
    switch (findFiled(QString(), First.Description, true, m_saveSince, record)) {
    case ReadBack::Found: {
        const QString ien = zv::Piece(record, u'^', 2);
        ErrorText = failed + QStringLiteral("The server did not answer while ") + what
                    + (takeBack(ien, QString(), {}) ? QStringLiteral(" was filed. Its record (") + ien
                                                          + QStringLiteral(") was deleted again: nothing was stored. You can "
                                                                           "save it again.")
                                                    : QStringLiteral(" was filed, and the record it made could not be deleted "
                                                                     "again."));
        return false;
    }
    case ReadBack::Missing:
        ErrorText = failed + zv::LostReplyNotStored(what);
        return false;
    case ReadBack::Unreadable:
        break;
    }
    if (!traceable(QString())) {
        ErrorText = failed + lostFilingUntraceable(what, what + QStringLiteral(" with no images in it"));
        return false;
    }
    CaptureDebtsOf(m_savePatient).unsettled.push_back({First.Description, true, QString(), m_saveSince});
    ErrorText = failed + lostFilingUnclear(what);
    return false;
}

bool TfraParamsBase::traceable(const QString &Group) const
{
    // Only this save files into the group it made; the patient's list holds everyone's.
    return (!Group.isEmpty() && Group != QLatin1String("0")) || m_saveSince > 0;
}

ReadBack TfraParamsBase::findFiled(const QString &Group, const QString &Description, bool GroupRecord, double Since,
                                   QString &Record)
{
    // Without the time the save began, a record of the patient's list cannot be told from an
    // older one of another save (one without its picture, say): nothing is taken.
    const bool inGroup = !Group.isEmpty() && Group != QLatin1String("0");
    if (!inGroup && Since <= 0)
        return ReadBack::Unreadable;
    QStringList candidates;
    if (!FiledRecords(m_savePatient, Group, Description, GroupRecord, inGroup ? 0 : Since, knownRecords(), candidates))
        return ReadBack::Unreadable;
    for (const QString &candidate : std::as_const(candidates)) {
        QString full = zv::Piece(candidate, u'^', 3);
        ResourceState picture = ResourceState::Absent;
        if (!GroupRecord && !full.isEmpty()) {
            full.replace(QLatin1Char('\\'), QLatin1Char('/'));
            picture = ResourceState::Unknown;
            try {
                if (!m_shareSilent) {
                    bool answered = true;
                    picture = ProbeResource(full, &answered);
                    // Asked nothing more this save: each request would wait as long.
                    if (!answered)
                        m_shareSilent = true;
                }
            } catch (const std::exception &) {
            }
        }
        if (picture == ResourceState::Present)
            continue;
        if (picture == ResourceState::Unknown)
            return ReadBack::Unreadable; // whose it is cannot be told: it is neither used nor deleted
        Record = candidate;
        return ReadBack::Found;
    }
    return ReadBack::Missing;
}

bool TfraParamsBase::settleFilings()
{
    std::vector<UnsettledFiling> &unsettled = CaptureDebtsOf(m_savePatient).unsettled;
    while (!unsettled.empty()) {
        const UnsettledFiling filing = unsettled.front();
        QString record;
        // A group taken back took the images filed in it.
        ReadBack found = filing.inGroup.isEmpty() ? ReadBack::Found : ImageOnFile(m_savePatient, QString(), filing.inGroup);
        if (found == ReadBack::Found)
            found = findFiled(filing.inGroup, filing.description, filing.group, filing.since, record);
        if (found == ReadBack::Unreadable) {
            zv::ShowError(QStringLiteral("The patient's images could not be checked: the server or the image share did not "
                                         "answer. An earlier save of ")
                          + quoted(filing.description)
                          + QStringLiteral(" may have left a record on file without its picture; nothing was filed, so "
                                           "that no second record is made.\r\n\r\nSave again once they answer."));
            return false;
        }
        unsettled.erase(unsettled.begin());
        if (found == ReadBack::Found)
            takeBack(zv::Piece(record, u'^', 2), filing.inGroup, {});
    }
    return true;
}

zv::ReadBack TfraParamsBase::SpecialtyLinkOnFile(const QString &, TImageItem &)
{
    return ReadBack::Unreadable;
}

void TfraParamsBase::fileSpecialtyPointers(const QString &ImageIEN, TImageItem &Item)
{
    // A link that could not be made does not stop the save (as a refused one does not): the
    // record stays a patient image, and the upload still comes.
    QString error;
    bool lost = false;
    try {
        FileSpecialtyPointers(ImageIEN, Item);
        return;
    } catch (const std::exception &) {
        error = zv::ui::currentExceptionText();
        lost = zv::CurrentCallOutcome() == zv::CallOutcome::Unknown;
    }
    const QString head = QStringLiteral("ERROR adding images to ") + SpecialtyName + QStringLiteral("\r\n\r\n") + error;
    if (!lost) {
        zv::ShowError(head + QStringLiteral("\r\n\r\nThe image will be saved as a Patient Image."));
        return;
    }
    // A link whose reply was lost may have been made: read back where the specialty can.
    switch (SpecialtyLinkOnFile(ImageIEN, Item)) {
    case ReadBack::Found:
        return; // linked, as asked
    case ReadBack::Missing:
        zv::ShowError(head + QStringLiteral("\r\n\r\nThe server did not answer, and the image is not linked to it. The "
                                            "image will be saved as a Patient Image."));
        return;
    case ReadBack::Unreadable:
        zv::ShowError(head + QStringLiteral("\r\n\r\nThe server did not answer, so it cannot be told whether the image "
                                            "was linked to it. The image will be saved; if it was not linked, it is a "
                                            "Patient Image."));
        return;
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
    // What this save makes and cannot take back again is named in its box.
    m_staying.clear();
    m_groupFiles.clear();
    m_saveGroup.clear();
    m_shareSilent = false;
    m_saveSince = FilingClock();
    if (!settleFilings())
        return;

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
            progress.update(QStringLiteral("Creating Image Group..."), 0, maximum);
            QString error;
            if (!fileGroup(first, group, error)) {
                progress.end();
                zv::ShowError(error + stayingText());
                return;
            }
            m_saveGroup = group;
            progress.update(QStringLiteral("Filing Specialty Pointers..."), 10, maximum);
            fileSpecialtyPointers(group, first);
        }
        int position = steps.start;
        QString error;
        SaveStep failedStep = SaveStep::Filing;
        bool failed = false;
        const TImageItem *failedItem = nullptr;
        QStringList filed;
        for (TImageItem *item : items) {
            progress.update(steps.creating(*item), position, maximum);
            QString ien, path, fileName;
            error.clear();
            if (!fileImage(group, *item, ien, path, fileName, error, failedStep)) {
                failed = true;
                failedItem = item;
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
            filed << ien;
            if (steps.grouped)
                m_groupFiles << path + fileName << path + AbstractFileName(fileName);
            position += steps.perImage;
            PostProcessing(ien);
        }
        if (failed) {
            progress.end();
            if (!steps.grouped) {
                zv::ShowError(SaveFailedText(failedStep, error) + stayingText());
                return;
            }
            // The group goes, the server takes the images filed in it with it, and their files
            // go from the share.
            if (takeBack(group, QString(), m_groupFiles)) {
                std::erase_if(CaptureDebtsOf(m_savePatient).unsettled,
                              [&group](const UnsettledFiling &filing) { return filing.inGroup == group; });
                // Whatever the lost filing made went with its group: nothing is left to look for.
                if (failedStep == SaveStep::FilingUnclear && failedItem)
                    error = QStringLiteral("An error occurred while filing ") + failedItem->Description
                            + QStringLiteral("\r\n\r\nThe server did not answer while ") + quoted(failedItem->Description)
                            + QStringLiteral(" was filed; the image group was deleted again with any record made in it: "
                                             "nothing was stored. You can save it again.");
            }
            zv::ShowError(QStringLiteral("Save Image Group Failed - ") + error + stayingText());
            return;
        }
        m_known << filed;
        if (steps.grouped)
            m_known << group;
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
