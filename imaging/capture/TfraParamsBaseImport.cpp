#include "imaging/capture/TfraParamsBase.h"

#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/CaptureReason.h"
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
#include <QHash>
#include <QListWidget>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>

#include <optional>

// The base frame's import protocol: the save's questions, the image records made on the
// server, the files uploaded to the image share, the change announced.
namespace zvImaging70 {

namespace {

QString quoted(const QString &text)
{
    return QLatin1Char('"') + text + QLatin1Char('"');
}

// The host's way to sign on again, for a sentence; empty when it names none.
QString signOnWay()
{
    const QString way = SignOnAgainWay();
    return way.isEmpty() ? QString() : QStringLiteral(" (") + way + QLatin1Char(')');
}

// A filing whose reply was lost and whose record could not be looked for, or shows only some
// of what was sent (Unshown), or whose picture the user stopped the look for on the share
// (LookStopped): the next save looks; Unsent names what waits for it.
QString lostFilingUnclear(const QString &what, const QStringList &unshown = {}, bool gone = false,
                          const QStringList &unsent = {}, bool lookStopped = false)
{
    QString text;
    if (lookStopped)
        text = QStringLiteral("The server did not answer, and it cannot be told whether ") + what
               + QStringLiteral(" was filed: the look for its picture on the image share was stopped. The next save looks "
                                "for it first, and files no second record.");
    else if (gone)
        text = QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now "
                              "whether ")
               + what + QStringLiteral(" was filed. After you sign on again") + signOnWay()
               + QStringLiteral(", the next save looks for it first, and files no second record.");
    else if (!unshown.isEmpty())
        text = QStringLiteral("The server did not answer, and it cannot be told whether ") + what
               + QStringLiteral(" was filed: the patient's images do not show ") + zv::JoinNames(unshown)
               + QStringLiteral(". The next save looks for it first, and files no second record.");
    else
        text = QStringLiteral("The server did not answer, and it cannot be told whether ") + what
               + QStringLiteral(" was filed. The next save looks for it first, and files no second record.");
    if (!unsent.isEmpty())
        text += QLatin1Char(' ') + zv::StepsNotSentText(unsent);
    return text;
}

// Nothing is read or sent while the session is gone: the save stops at once and says how on.
QString goneText(const QString &what)
{
    return QStringLiteral("The connection to the server is gone: ") + what + QStringLiteral(" was not saved. Sign on again")
           + signOnWay() + QStringLiteral(", then save again.");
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

// A lost filing is settled: it leaves the patient's debts, and the state file.
void forgetFiling(int Patient, const UnsettledFiling &Filing)
{
    std::vector<UnsettledFiling> &unsettled = CaptureDebtsOf(Patient).unsettled;
    const auto found = std::find(unsettled.begin(), unsettled.end(), Filing);
    if (found == unsettled.end())
        return;
    unsettled.erase(found);
    KeepCaptureDebts(Patient);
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

struct TfraParamsBase::PassLists
{
    int patient = 0;
    QHash<QString, std::optional<QStringList>> lists; // by group, "" the patient's; none: not readable
};

// The pass lasts as long as this: a pass under way already (the window's settling the left
// records it found) is the one it joins.
class TfraParamsBase::SettlingPass
{
public:
    SettlingPass(TfraParamsBase &Frame, int Patient)
        : m_frame(&Frame)
    {
        if (Frame.m_pass)
            return;
        Frame.m_pass = std::make_shared<PassLists>();
        Frame.m_pass->patient = Patient;
        m_owner = true;
    }
    ~SettlingPass()
    {
        if (m_owner && m_frame)
            m_frame->m_pass.reset();
    }
    SettlingPass(const SettlingPass &) = delete;
    SettlingPass &operator=(const SettlingPass &) = delete;

private:
    QPointer<TfraParamsBase> m_frame;
    bool m_owner = false;
};

bool TfraParamsBase::listedRecords(int Patient, const QString &Group, QStringList &Records)
{
    const QString key = Group == QLatin1String("0") ? QString() : Group;
    if (!m_pass || m_pass->patient != Patient)
        return ReadImageRecords(Patient, key, Records);
    const auto found = m_pass->lists.constFind(key);
    if (found != m_pass->lists.constEnd()) {
        Records = found->value_or(QStringList());
        return found->has_value();
    }
    const bool read = ReadImageRecords(Patient, key, Records);
    // A list that could not be read is not asked for again in the pass: each try would wait
    // as long on a server that does not answer.
    m_pass->lists.insert(key, read ? std::optional<QStringList>(Records) : std::nullopt);
    return read;
}

ReadBack TfraParamsBase::listedOnFile(int Patient, const QString &Group, const QString &Ien)
{
    QStringList records;
    const bool read = listedRecords(Patient, Group, records);
    return ImageListed(read, records, Ien);
}

void TfraParamsBase::listedGone(const QString &Ien)
{
    if (!m_pass)
        return;
    m_pass->lists.remove(Ien);
    for (auto it = m_pass->lists.begin(); it != m_pass->lists.end(); ++it) {
        if (it->has_value())
            (*it)->removeIf([&Ien](const QString &record) { return zv::Piece(record, u'^', 2) == Ien; });
    }
}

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
    // Each upload is a door (the transfer's window lets events through): the frame may go.
    const QPointer<TfraParamsBase> self(this);
    const auto upload = [&](const QString &what, const QString &address, const QByteArray &data) {
        UploadOutcome outcome;
        const bool ok = UploadResource(quoted(Item.Description) + what, address, data, ErrorText, &outcome);
        if (!self)
            return false;
        if (outcome.mayBeStored)
            sent << address;
        if (!outcome.answered)
            m_shareSilent = true;
        if (outcome.stopped)
            m_shareStopped = true;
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
    if (!self)
        return false;
    if (!ok) {
        const bool gone = takeBack(ImageIEN, m_saveGroup, sent, m_itemFields);
        if (m_shareStopped)
            m_stoppedTakenBack = gone;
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

void TfraParamsBase::keepDebts() const
{
    KeepCaptureDebts(m_savePatient);
}

bool TfraParamsBase::owedRecordStands(int Patient, const QString &ImageIEN, const QString &Group,
                                      const FieldValues &Fields, const QString &Shown, QString &Why)
{
    Why.clear();
    QStringList records;
    if (!listedRecords(Patient, Group, records))
        return true; // the delete is tried, and its outcome read as any delete's
    for (const QString &record : std::as_const(records)) {
        if (zv::Piece(record, u'^', 2) != ImageIEN)
            continue;
        bool same = true;
        if (!Fields.isEmpty())
            same = FilingSent(Fields).verdict(FilingHeld(record, Patient, Group)) != ReadBack::Missing;
        else if (!Shown.isEmpty())
            same = zv::Piece(record, u'^', 5) == zv::Piece(Shown, u'^', 5) && zv::Piece(record, u'^', 8) == zv::Piece(Shown, u'^', 8)
                   && zv::Piece(record, u'^', 24) == zv::Piece(Shown, u'^', 24);
        if (!same)
            Why = QStringLiteral("another record");
        return same;
    }
    return false; // no longer on file: nothing is owed
}

void TfraParamsBase::settleLeftRecords(int Patient, QStringList &Told, QStringList *Settled)
{
    if (CaptureDebtsOf(Patient).left.empty())
        return;
    const SettlingPass pass(*this, Patient);
    const bool earlier = CaptureDebtsOf(Patient).earlier;
    // Each debt leaves the state file once it is settled, not before: a program that ends (or
    // dies) part-way still owes the rest. Each step may be a door, so the debts are looked up
    // again after it.
    const auto settle = [Patient](const LeftRecord &record) {
        std::erase_if(CaptureDebtsOf(Patient).left, [&record](const LeftRecord &owed) {
            return owed.ien == record.ien && owed.group == record.group;
        });
        KeepCaptureDebts(Patient);
    };
    const std::vector<LeftRecord> owed = CaptureDebtsOf(Patient).left;
    for (const LeftRecord &record : owed) {
        QString why;
        if (earlier && !owedRecordStands(Patient, record.ien, record.group, record.fields, QString(), why)) {
            if (!why.isEmpty() && Settled)
                *Settled << QStringLiteral("Image record ") + record.ien
                                + QStringLiteral(" on file now is another record than the one an earlier save left: it was "
                                                 "left alone, and nothing is owed for it.");
            settle(record);
            continue;
        }
        const DeleteResult result = DeleteImageRecord(record.ien, Patient, record.group);
        if (result.deleted()) {
            listedGone(record.ien);
            takeBackFiles(record.files);
            settle(record);
            if (Settled)
                *Settled << QStringLiteral("Image record ") + record.ien
                                + QStringLiteral(", which an earlier save made and could not take back, was deleted.");
            continue;
        }
        QString reason = record.reason;
        if (result.lost())
            reason = QStringLiteral("the server did not answer");
        else if (!result.error.isEmpty())
            reason = result.error;
        for (LeftRecord &kept : CaptureDebtsOf(Patient).left) {
            if (kept.ien == record.ien && kept.group == record.group)
                kept.reason = reason;
        }
        KeepCaptureDebts(Patient);
        Told << QStringLiteral("Image record ") + record.ien + QStringLiteral(": ") + reason;
    }
}

void TfraParamsBase::ImportDone(const KeptPatient &Kept)
{
    if (CaptureDebtsOf(Kept.DFN()).left.empty() || !Kept.holds())
        return;
    // The new records stand whole: what earlier attempts left without its picture goes now.
    QStringList told;
    m_staying.clear();
    settleLeftRecords(Kept.DFN(), told);
    told += m_staying;
    m_staying.clear();
    if (!told.isEmpty())
        zv::ShowWarning(QStringLiteral("The images were saved, but what an earlier attempt left on the server without its "
                                       "picture could not be deleted:\r\n\r\n")
                        + told.join(QStringLiteral("\r\n")));
}

QString TfraParamsBase::SaveFailedText(const SaveFailure &Failure) const
{
    return Failure.error;
}

QStringList TfraParamsBase::LaterSteps(const TImageItem &) const
{
    QStringList steps;
    if (!m_saveGroup.isEmpty())
        return {QStringLiteral("the upload of its picture")};
    if (!LinkStepName().isEmpty())
        steps << LinkStepName();
    steps << QStringLiteral("the upload of its picture");
    return steps;
}

void TfraParamsBase::EarlierFilingSettled(const UnsettledFiling &, const QString &, bool)
{
}

QString TfraParamsBase::stayingText() const
{
    return m_staying.isEmpty() ? QString() : QStringLiteral("\r\n\r\n") + m_staying.join(QStringLiteral("\r\n"));
}

bool TfraParamsBase::takeBack(const QString &ImageIEN, const QString &Group, const QStringList &Files,
                              const FieldValues &Fields)
{
    const DeleteResult result = DeleteImageRecord(ImageIEN, m_savePatient, Group);
    if (result.deleted()) {
        listedGone(ImageIEN);
        takeBackFiles(Files);
        return true;
    }
    const QString reason = result.lost()           ? QStringLiteral("the server did not answer")
                           : result.error.isEmpty() ? QStringLiteral("no reason was given")
                                                    : result.error;
    CaptureDebtsOf(m_savePatient).left.push_back({ImageIEN, reason, Group, Files, Fields});
    keepDebts();
    m_staying << QStringLiteral("Image record ") + ImageIEN + QStringLiteral(", made by this save, could not be deleted (")
                     + reason + QStringLiteral(") and stays on the server until these images are saved.");
    return false;
}

void TfraParamsBase::takeBackFiles(const QStringList &Files)
{
    for (const QString &file : Files) {
        QString error;
        bool answered = true;
        if (!m_shareSilent && !m_shareStopped) {
            bool stopped = false;
            try {
                if (DeleteResource(file, error, &answered, &stopped))
                    continue;
            } catch (const std::exception &) {
                error = zv::ui::currentExceptionText();
            }
            if (!answered)
                m_shareSilent = true;
            if (stopped)
                m_shareStopped = true;
        }
        // A share that stopped answering is sent nothing more: each request would wait as long.
        // Nor is one the user stopped: the user chose not to wait for it.
        if (m_shareStopped && !m_shareSilent)
            m_staying << QStringLiteral("The file ") + file
                             + QStringLiteral(" may stay on the image share: the transfer to it was stopped.");
        else if (m_shareSilent)
            m_staying << QStringLiteral("The file ") + file + QStringLiteral(" may stay on the image share, which did not "
                                                                            "answer.");
        else
            m_staying << QStringLiteral("The file ") + file + QStringLiteral(" stays on the image share (") + error
                             + QStringLiteral(").");
    }
}

FieldValues TfraParamsBase::plannedFields(const QString &Group, TImageItem &Item)
{
    QString ien, path, file, error;
    return FilingValues(PlanImageFiling([&] { ImportImage(Group, Item, ien, path, file, error); }));
}

bool TfraParamsBase::fileImage(const QString &Group, TImageItem &Item, QString &ImageIEN, QString &Path,
                               QString &FileName, QString &ErrorText, SaveStep &Step)
{
    Step = SaveStep::Filing;
    m_unsent.clear();
    m_unshown.clear();
    m_lookStopped = false;
    const QString failed = QStringLiteral("An error occurred while filing ") + Item.Description + QStringLiteral("\r\n\r\n");
    const auto useRecord = [&](const QString &record) {
        ImageIEN = zv::Piece(record, u'^', 2);
        QString full = zv::Piece(record, u'^', 3);
        full.replace(QLatin1Char('\\'), QLatin1Char('/'));
        const qsizetype slash = full.lastIndexOf(QLatin1Char('/'));
        Path = full.left(slash + 1);
        FileName = full.mid(slash + 1);
        ErrorText.clear();
    };
    // An earlier filing of this very image was found whole at the save's start: its record
    // takes the picture now, and no second one is filed.
    for (Resumed &resumed : m_resumed) {
        if (resumed.item != &Item || resumed.used)
            continue;
        useRecord(resumed.record);
        resumed.used = true;
        m_itemFields = plannedFields(Group, Item);
        return true;
    }
    ClearLastImageFiling();
    try {
        const bool filed = ImportImage(Group, Item, ImageIEN, Path, FileName, ErrorText);
        m_itemFields = FilingValues(LastImageFiling());
        return filed;
    } catch (const std::exception &) {
        if (zv::CurrentCallOutcome() != zv::CallOutcome::Unknown) {
            // The server refused, or never had the call: no record exists.
            ErrorText = failed + zv::ui::currentExceptionText();
            return false;
        }
    }
    // The request went out and no answer came: the record may well be on file, without its
    // picture. The patient's list says whether it is: a record holding every field sent is the
    // one this save goes on with, so that no second one is made.
    m_itemFields = FilingValues(LastImageFiling());
    if (m_itemFields.isEmpty())
        m_itemFields = {{QStringLiteral("the short description"), Item.Description}};
    QString record;
    const QString what = quoted(Item.Description);
    const bool changed = m_kept && !m_kept->holds();
    const auto standing = [&](const QString &text) { return m_kept ? m_kept->standingIn(text, what) : text; };
    const ReadBack found = findFiled(Group, m_itemFields, false, m_saveSince, record, &m_unshown, &m_lookStopped);
    if (found == ReadBack::Found && !changed) {
        useRecord(record);
        return true;
    }
    if (found == ReadBack::Found) {
        // The host committed another patient behind the lost reply's box: nothing more is sent,
        // and the record made without its picture is owed a delete.
        Step = SaveStep::FiledForAnother;
        const QString ien = zv::Piece(record, u'^', 2);
        CaptureDebtsOf(m_savePatient).left.push_back({ien, QStringLiteral("the patient changed while it was saved"), Group,
                                                      {}, m_itemFields});
        keepDebts();
        m_unsent = LaterSteps(Item);
        ErrorText = failed + standing(QStringLiteral("The server did not answer, but ") + what
                                      + QStringLiteral(", without its picture, was filed."))
                    + QStringLiteral(" Not sent, since the patient changed: ") + zv::JoinNames(m_unsent)
                    + QStringLiteral(". Its record (") + ien
                    + QStringLiteral(") is deleted again at the next save, or the next opening of the capture window, for "
                                     "that patient.");
        return false;
    }
    if (found == ReadBack::Missing) {
        Step = SaveStep::NotFiled;
        ErrorText = failed + standing(zv::LostReplyNotStored(what));
        return false;
    }
    if (!traceable(Group)) {
        Step = SaveStep::FilingUntraceable;
        ErrorText = failed + standing(lostFilingUntraceable(what, what + QStringLiteral(" without its picture")));
        return false;
    }
    Step = SaveStep::FilingUnclear;
    m_unsent = LaterSteps(Item);
    UnsettledFiling filing{Item.Description, false, Group, m_saveSince, m_itemFields, ReplacedRecord(), m_unsent};
    CaptureDebtsOf(m_savePatient).unsettled.push_back(std::move(filing));
    keepDebts();
    ErrorText = failed + standing(lostFilingUnclear(what, m_unshown, SessionGone(), m_unsent, m_lookStopped));
    return false;
}

bool TfraParamsBase::fileGroup(TImageItem &First, QString &Group, QString &ErrorText)
{
    const QString failed = QStringLiteral("Save Image Group Failed: \r\n\r\n");
    QString reply;
    bool lost = false;
    ClearLastImageFiling();
    try {
        if (ImportImageGroup(First.DateText, First.ProcedureName, First.Description, First.LongDescription, GetCategory(),
                             reply, m_savePatient)) {
            Group = reply.section(QLatin1Char('^'), 0, 0);
            m_groupFields = FilingValues(LastImageFiling());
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
    m_groupFields = FilingValues(LastImageFiling());
    if (m_groupFields.isEmpty())
        m_groupFields = {{QStringLiteral("the short description"), First.Description}};
    // The group's record may have been made: one found is taken back, for its images were not.
    const QString what = QStringLiteral("the image group ") + quoted(First.Description);
    const auto standing = [&](const QString &text) { return m_kept ? m_kept->standingIn(text, what) : text; };
    QStringList images;
    for (int i = 0; i < ItemCount(); ++i)
        images << quoted(Item(i)->Description);
    const QStringList unsent{QStringLiteral("the images ") + zv::JoinNames(images)};
    QString record;
    QStringList unshown;
    switch (findFiled(QString(), m_groupFields, true, m_saveSince, record, &unshown)) {
    case ReadBack::Found: {
        const QString ien = zv::Piece(record, u'^', 2);
        ErrorText = failed
                    + (takeBack(ien, QString(), {}, m_groupFields)
                           ? standing(QStringLiteral("The server did not answer while ") + what
                                      + QStringLiteral(" was filed. Its record (") + ien
                                      + QStringLiteral(") was deleted again: nothing was stored."))
                                 + QStringLiteral(" You can save it again.")
                           : standing(QStringLiteral("The server did not answer while ") + what
                                      + QStringLiteral(" was filed, and the record it made could not be deleted again.")));
        return false;
    }
    case ReadBack::Missing:
        ErrorText = failed + standing(zv::LostReplyNotStored(what));
        return false;
    case ReadBack::Unreadable:
        break;
    }
    if (!traceable(QString())) {
        ErrorText = failed + standing(lostFilingUntraceable(what, what + QStringLiteral(" with no images in it")));
        return false;
    }
    CaptureDebtsOf(m_savePatient).unsettled.push_back(
        {First.Description, true, QString(), m_saveSince, m_groupFields, QString(), unsent});
    keepDebts();
    ErrorText = failed + standing(lostFilingUnclear(what, unshown, SessionGone(), unsent));
    return false;
}

bool TfraParamsBase::traceable(const QString &Group) const
{
    // Only this save files into the group it made; the patient's list holds everyone's.
    return (!Group.isEmpty() && Group != QLatin1String("0")) || m_saveSince > 0;
}

ReadBack TfraParamsBase::findFiled(const QString &Group, const FieldValues &Fields, bool GroupRecord, double Since,
                                   QString &Record, QStringList *Unshown, bool *LookStopped)
{
    if (LookStopped)
        *LookStopped = false;
    // Without the time the save began, a record of the patient's list cannot be told from an
    // older one of another save (one without its picture, say): nothing is taken.
    const bool inGroup = !Group.isEmpty() && Group != QLatin1String("0");
    if (!inGroup && Since <= 0)
        return ReadBack::Unreadable;
    QStringList listed;
    if (!listedRecords(m_savePatient, Group, listed))
        return ReadBack::Unreadable;
    QList<FiledCandidate> candidates;
    FiledRecordsIn(listed, m_savePatient, Group, FilingSent(Fields), inGroup ? 0 : Since, knownRecords(), candidates);
    for (const FiledCandidate &candidate : std::as_const(candidates)) {
        QString full = zv::Piece(candidate.record, u'^', 3);
        ResourceState picture = ResourceState::Absent;
        if (!GroupRecord && !full.isEmpty()) {
            full.replace(QLatin1Char('\\'), QLatin1Char('/'));
            picture = ResourceState::Unknown;
            try {
                if (!m_shareSilent && !m_shareStopped) {
                    bool answered = true;
                    bool stopped = false;
                    picture = ProbeResource(full, &answered, &stopped);
                    // Asked nothing more this save: each request would wait as long.
                    if (!answered)
                        m_shareSilent = true;
                    if (stopped)
                        m_shareStopped = true;
                }
            } catch (const std::exception &) {
            }
        }
        if (picture == ResourceState::Present)
            continue;
        if (picture == ResourceState::Unknown) {
            // Whose it is cannot be told: it is neither used nor deleted.
            if (LookStopped)
                *LookStopped = m_shareStopped && !m_shareSilent;
            return ReadBack::Unreadable;
        }
        Record = candidate.record;
        // A record that may be it, but does not show every field sent, is not gone on with.
        if (candidate.comparison.verdict == ReadBack::Unreadable) {
            if (Unshown)
                *Unshown = candidate.comparison.unshown;
            return ReadBack::Unreadable;
        }
        return ReadBack::Found;
    }
    return ReadBack::Missing;
}

bool TfraParamsBase::settleFilings(const std::vector<TImageItem *> &Items)
{
    m_resumed.clear();
    if (CaptureDebtsOf(m_savePatient).unsettled.empty())
        return true;
    const SettlingPass pass(*this, m_savePatient);
    const bool earlier = CaptureDebtsOf(m_savePatient).earlier;
    // Each filing leaves the state file once what it made is settled (a record gone on with:
    // once the item's picture is sent); each step may be a door.
    const std::vector<UnsettledFiling> filings = CaptureDebtsOf(m_savePatient).unsettled;
    for (const UnsettledFiling &filing : filings) {
        QString record;
        QStringList unshown;
        bool lookStopped = false;
        // A group taken back took the images filed in it.
        ReadBack found = filing.inGroup.isEmpty() ? ReadBack::Found : listedOnFile(m_savePatient, QString(), filing.inGroup);
        if (found == ReadBack::Found)
            found = findFiled(filing.inGroup, filing.fields.isEmpty()
                                                  ? FieldValues{{QStringLiteral("the short description"), filing.description}}
                                                  : filing.fields,
                              filing.group, filing.since, record, &unshown, &lookStopped);
        // A record that shows some of the fields sent and lacks its picture is taken back.
        if (found == ReadBack::Unreadable && record.isEmpty()) {
            zv::ShowError(QStringLiteral("The patient's images could not be checked: ")
                          + (lookStopped ? QStringLiteral("the look for a picture on the image share was stopped")
                                         : QStringLiteral("the server or the image share did not answer"))
                          + QStringLiteral(". An earlier save of ") + quoted(filing.description)
                          + QStringLiteral(" may have left a record on file without its picture; nothing was filed, so "
                                           "that no second record is made.\r\n\r\nSave again ")
                          + (lookStopped ? QStringLiteral("to look once more.") : QStringLiteral("once they answer.")));
            return false;
        }
        if (record.isEmpty()) {
            forgetFiling(m_savePatient, filing);
            EarlierFilingSettled(filing, QString(), false);
            continue;
        }
        // The save's only image, which would file the same record again: it goes on with the
        // record found, and sends what that filing's loss left unsent.
        if (found == ReadBack::Found && !earlier && !filing.group && filing.inGroup.isEmpty() && Items.size() == 1) {
            TImageItem *item = Items.front();
            const FieldValues planned = plannedFields(QString(), *item);
            zv::HeldFields held;
            for (const auto &[name, value] : filing.fields)
                held.set(name, value);
            if (!planned.isEmpty() && planned.size() == filing.fields.size()
                && FilingSent(planned).verdict(held) == ReadBack::Found) {
                m_resumed.push_back({item, record, filing});
                EarlierFilingSettled(filing, zv::Piece(record, u'^', 2), true);
                continue;
            }
        }
        takeBack(zv::Piece(record, u'^', 2), filing.inGroup, {}, filing.fields);
        forgetFiling(m_savePatient, filing);
        EarlierFilingSettled(filing, zv::Piece(record, u'^', 2), false);
    }
    return true;
}

void TfraParamsBase::resumedSent(const TImageItem &Item)
{
    for (auto it = m_resumed.begin(); it != m_resumed.end(); ++it) {
        if (it->item != &Item || !it->used)
            continue;
        const UnsettledFiling filing = it->filing;
        m_resumed.erase(it);
        forgetFiling(m_savePatient, filing);
        return;
    }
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

void TfraParamsBase::settleOwedDeletes(int Patient, QStringList &Told, QStringList *Settled, const QString &Except)
{
    if (CaptureDebtsOf(Patient).owedPhotos.empty())
        return;
    const SettlingPass pass(*this, Patient);
    const bool earlier = CaptureDebtsOf(Patient).earlier;
    // As the left records: each leaves the state file once settled.
    const auto settle = [Patient](const OwedDelete &photo) {
        std::erase_if(CaptureDebtsOf(Patient).owedPhotos, [&photo](const OwedDelete &owed) { return owed.ien == photo.ien; });
        KeepCaptureDebts(Patient);
    };
    const std::vector<OwedDelete> owed = CaptureDebtsOf(Patient).owedPhotos;
    for (const OwedDelete &photo : owed) {
        if (photo.ien == Except)
            continue;
        QString why;
        if (earlier && !owedRecordStands(Patient, photo.ien, QString(), {}, photo.record, why)) {
            if (!why.isEmpty() && Settled)
                *Settled << QStringLiteral("Image ") + photo.ien
                                + QStringLiteral(" on file now is another record than the photo owed a delete: it was left "
                                                 "alone, and nothing is owed for it.");
            settle(photo);
            continue;
        }
        const DeleteResult result = DeleteImageRecord(photo.ien, Patient);
        if (result.deleted()) {
            listedGone(photo.ien);
            settle(photo);
            if (Settled)
                *Settled << QStringLiteral("The previous photo (image ") + photo.ien
                                + QStringLiteral("), which a photo update replaced and could not delete then, was deleted.");
            continue;
        }
        QString reason = photo.reason;
        if (!result.error.isEmpty() && !result.lost())
            reason = result.error;
        for (OwedDelete &kept : CaptureDebtsOf(Patient).owedPhotos) {
            if (kept.ien == photo.ien)
                kept.reason = reason;
        }
        KeepCaptureDebts(Patient);
        Told << QStringLiteral("Image ") + photo.ien + QStringLiteral(": ")
                    + (result.lost() ? QStringLiteral("the server did not answer") : ReasonClause(reason));
    }
}

void TfraParamsBase::SettleEarlierSaves()
{
    if (Busy() || m_destroying)
        return;
    int patient = 0;
    QString name;
    try {
        patient = zv::zvPatient()->DFN();
        name = zv::zvPatient()->PatientName();
    } catch (const std::exception &) {
        return;
    }
    if (patient <= 0)
        return;
    const PatientDebts &debts = CaptureDebtsOf(patient);
    QString problem = TakeCaptureDebtsProblem();
    if (!problem.isEmpty())
        problem += QStringLiteral("\r\n\r\n");
    if (debts.empty()) {
        if (!problem.isEmpty()) {
            const CaptureCommands::Scope busy(Commands());
            zv::ShowWarning(problem.trimmed());
        }
        return;
    }
    const CaptureCommands::Scope busy(Commands());
    const QString whose = name.isEmpty() ? QStringLiteral("this patient") : name;
    const QString head = QStringLiteral("Earlier image saves for ") + whose + QStringLiteral(" left work on the server");
    if (SessionGone()) {
        const QPointer<TfraParamsBase> asked(this);
        if (!zv::TellGone(problem + head
                              + QStringLiteral(" that cannot be settled while the connection is gone. After you sign on again")
                              + signOnWay() + QStringLiteral(", the next save, or the next opening of this window, settles it."),
                          QString(), true, this))
            return;
        // Signed on from the box: what was owed is settled now.
        if (!asked || m_destroying || SessionGone())
            return;
        problem.clear();
    }
    const KeptPatient kept(this);
    m_savePatient = patient;
    m_kept = &kept;
    m_shareSilent = false;
    m_shareStopped = false;
    m_staying.clear();
    m_saveSince = 0;
    const QPointer<TfraParamsBase> self(this);
    const auto endSettle = qScopeGuard([self] {
        if (self) {
            self->m_savePatient = 0;
            self->m_kept = nullptr;
        }
    });
    QStringList settled;
    QStringList standing;
    const SettlingPass pass(*this, patient);
    // A filing whose reply was lost: its record, made without its picture, is taken back (no
    // image of this window is filed as it yet). Each leaves the state file once settled.
    const std::vector<UnsettledFiling> filings = CaptureDebtsOf(patient).unsettled;
    for (const UnsettledFiling &filing : filings) {
        const QString what = quoted(filing.description);
        QString record;
        bool lookStopped = false;
        ReadBack found = filing.inGroup.isEmpty() ? ReadBack::Found : listedOnFile(patient, QString(), filing.inGroup);
        if (found == ReadBack::Found)
            found = findFiled(filing.inGroup,
                              filing.fields.isEmpty() ? FieldValues{{QStringLiteral("the short description"), filing.description}}
                                                      : filing.fields,
                              filing.group, filing.since, record, nullptr, &lookStopped);
        if (found == ReadBack::Unreadable && record.isEmpty()) {
            standing << QStringLiteral("Whether ") + what
                            + QStringLiteral(" was filed (its reply was lost) cannot be told yet: ")
                            + (lookStopped
                                   ? QStringLiteral("the look for its picture on the image share was stopped.")
                                   : QStringLiteral("the patient's images or the image share did not answer."));
            continue;
        }
        if (record.isEmpty()) {
            settled << what + QStringLiteral(", whose reply was lost, was not filed: nothing of it is on the server.");
            forgetFiling(patient, filing);
            EarlierFilingSettled(filing, QString(), false);
            continue;
        }
        const QString ien = zv::Piece(record, u'^', 2);
        const bool gone = takeBack(ien, filing.inGroup, {}, filing.fields);
        // Settled either way: the record is deleted, or owed a delete of its own.
        forgetFiling(patient, filing);
        if (!self)
            return;
        if (gone)
            settled << what + QStringLiteral(" was filed without its picture (its reply was lost); its record (") + ien
                           + QStringLiteral(") was deleted again.");
        EarlierFilingSettled(filing, ien, false);
    }
    QStringList left;
    settleLeftRecords(patient, left, &settled);
    standing += left;
    standing += m_staying;
    m_staying.clear();
    QStringList owed;
    settleOwedDeletes(patient, owed, &settled);
    standing += owed;
    if (!self)
        return;
    // Debts of another run whose records are gone already leave nothing to tell.
    if (settled.isEmpty() && standing.isEmpty()) {
        if (!problem.isEmpty())
            zv::ShowWarning(problem.trimmed());
        return;
    }
    QString text = problem + head;
    if (!settled.isEmpty())
        text += QStringLiteral(", now settled:\r\n\r\n") + settled.join(QStringLiteral("\r\n"));
    if (!standing.isEmpty())
        text += (settled.isEmpty() ? QStringLiteral(". ") : QStringLiteral("\r\n\r\n"))
                + QStringLiteral("Still to settle, at the next save:\r\n\r\n") + standing.join(QStringLiteral("\r\n"));
    if (standing.isEmpty())
        zv::ShowInfo(text);
    else
        zv::ShowWarning(text);
}

void TfraParamsBase::keepFiledOnly(const std::vector<TImageItem *> &Filed)
{
    for (const TImageItem *item : Filed) {
        const int row = rowOf(item);
        if (row >= 0)
            deleteRow(row);
    }
    lvThumbs->clearSelection();
    SelectRow(-1);
    ResyncItems();
    UpdateActions();
    announceStored();
}

void TfraParamsBase::announceStored()
{
    // What is stored stays stored: a notification the host cannot take is no failed save (a
    // retry would file every image again).
    try {
        ImagesChanged(SpecialtyName);
    } catch (const std::exception &) {
        qWarning().noquote() << "imaging: the change of" << SpecialtyName
                             << "could not be announced:" << zv::ui::currentExceptionText();
    }
}

void TfraParamsBase::SaveItems(const KeptPatient &Kept)
{
    // While the session is gone nothing is read or sent: the set stays, and the box offers the
    // sign-on. Signed on from it, the save goes on as if asked anew.
    if (SessionGone()) {
        const QPointer<TfraParamsBase> asked(this);
        if (!zv::TellGone(goneText(ItemCount() > 1 ? QStringLiteral("the image group") : QStringLiteral("the image")),
                          QString(), true, this))
            return;
        if (!asked || !Kept.goOn(QStringLiteral("the sign-on was open")) || SessionGone())
            return;
    }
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
    m_kept = &Kept;
    const QPointer<TfraParamsBase> self(this);
    const auto endSave = qScopeGuard([self] {
        if (self) {
            self->m_savePatient = 0;
            self->m_kept = nullptr;
            self->m_resumed.clear();
        }
    });
    // A failure while the connection is gone offers the sign-on. Signed on from that box, the
    // save starts again: it reads back first what it could not tell (settleFilings), goes on
    // with a record found, and files nothing twice.
    const auto tellFailed = [this, self, &Kept](const QString &text) {
        if (!SessionGone()) {
            zv::ShowError(text);
            return false;
        }
        return zv::TellGone(text, QString(), false, this) && self && !SessionGone()
               && Kept.goOn(QStringLiteral("the sign-on was open"));
    };
    ImportStarting();
    // What this save makes and cannot take back again is named in its box.
    m_staying.clear();
    m_groupFiles.clear();
    m_saveGroup.clear();
    m_shareSilent = false;
    m_shareStopped = false;
    m_stoppedTakenBack = false;
    m_saveSince = FilingClock();
    if (!settleFilings(items))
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
                if (tellFailed(error + stayingText()))
                    SaveItems(Kept);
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
        QStringList filedNames;
        std::vector<TImageItem *> filedItems;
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
            const bool uploaded = UploadImage(*item, ien, path, fileName, error);
            if (!self)
                return;
            resumedSent(*item);
            if (!uploaded) {
                failedStep = SaveStep::Uploading;
                failed = true;
                failedItem = item;
                break;
            }
            filed << ien;
            filedNames << quoted(item->Description);
            filedItems.push_back(item);
            if (steps.grouped)
                m_groupFiles << path + fileName << path + AbstractFileName(fileName);
            position += steps.perImage;
            PostProcessing(ien);
        }
        if (failed) {
            progress.end();
            // Stopped by the user: what was filed whole and what was not sent are named.
            QStringList unsentNames;
            if (m_shareStopped && failedStep == SaveStep::Uploading) {
                bool after = false;
                for (const TImageItem *item : items) {
                    after = after || item == failedItem;
                    if (after)
                        unsentNames << quoted(item->Description);
                }
                if (!steps.grouped)
                    error = QStringLiteral("The upload was stopped: ") + unsentNames.join(QString())
                            + (m_stoppedTakenBack ? QStringLiteral(" was not sent, and its record was deleted again: nothing "
                                                                   "was stored. You can save it again.")
                                                  : QStringLiteral(" was not sent."));
            }
            if (!steps.grouped) {
                SaveFailure failure;
                failure.step = failedStep;
                failure.error = error;
                failure.unsent = m_unsent;
                failure.unshown = m_unshown;
                failure.lookStopped = m_lookStopped;
                failure.gone = SessionGone();
                failure.stopped = !unsentNames.isEmpty();
                failure.takenBack = m_stoppedTakenBack;
                failure.kept = &Kept;
                if (tellFailed(SaveFailedText(failure) + stayingText()))
                    SaveItems(Kept);
                return;
            }
            if (!unsentNames.isEmpty() && !filedNames.isEmpty()) {
                // Stopped by the user: what was filed whole stays on file in its group, and
                // leaves the set, so that the next save sends only the rest.
                m_known << filed << group;
                keepFiledOnly(filedItems);
                const bool one = filedNames.size() == 1;
                const bool oneLeft = unsentNames.size() == 1;
                const QString text = QStringLiteral("The upload was stopped: ") + zv::JoinNames(filedNames)
                                     + (one ? QStringLiteral(" was filed with its picture in the image group and stays on "
                                                             "file; ")
                                            : QStringLiteral(" were filed with their pictures in the image group and stay on "
                                                             "file; "))
                                     + zv::JoinNames(unsentNames)
                                     + (oneLeft ? QStringLiteral(" was not sent, and stays here to be saved.")
                                                : QStringLiteral(" were not sent, and stay here to be saved."));
                zv::ShowError(QStringLiteral("Save Image Group Stopped - ") + text + stayingText());
                return;
            }
            // The group goes, the server takes the images filed in it with it, and their files
            // go from the share.
            const bool groupGone = takeBack(group, QString(), m_groupFiles, m_groupFields);
            if (!unsentNames.isEmpty()) {
                QString text = QStringLiteral("The upload was stopped: ") + zv::JoinNames(unsentNames)
                               + (unsentNames.size() == 1 ? QStringLiteral(" was not sent.") : QStringLiteral(" were not sent."));
                text += groupGone ? QStringLiteral(" The image group was deleted again: nothing was stored. You can save the "
                                                   "images again.")
                                  : QStringLiteral(" The image group could not be deleted again.");
                zv::ShowError(QStringLiteral("Save Image Group Stopped - ") + text + stayingText());
                return;
            }
            if (groupGone) {
                std::erase_if(CaptureDebtsOf(m_savePatient).unsettled,
                              [&group](const UnsettledFiling &filing) { return filing.inGroup == group; });
                keepDebts();
                // Whatever the lost filing made went with its group: nothing is left to look for.
                if (failedStep == SaveStep::FilingUnclear && failedItem)
                    error = QStringLiteral("An error occurred while filing ") + failedItem->Description
                            + QStringLiteral("\r\n\r\nThe server did not answer while ") + quoted(failedItem->Description)
                            + QStringLiteral(" was filed; the image group was deleted again with any record made in it: "
                                             "nothing was stored. You can save it again.");
            }
            if (tellFailed(QStringLiteral("Save Image Group Failed - ") + error + stayingText()))
                SaveItems(Kept);
            return;
        }
        m_known << filed;
        if (steps.grouped)
            m_known << group;
        m_filed = filed;
        ImportDone(Kept);
        if (self)
            m_filed.clear();
        if (!self)
            return;
        if (deleting) {
            progress.update(steps.deleting, position, maximum);
            deleteSources(items);
            if (!self)
                return;
        }
        progress.update(QStringLiteral("Done!"), maximum, maximum);
        announceStored();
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
