#include "imaging/capture/TfraParamsPhoto.h"

#include "common/session/LostReply.h"
#include "common/session/SignOnOffer.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "common/utility/Utility.h"
#include "controls/dates/DateRoutines.h"
#include "controls/dates/TzvDateBox.h"
#include "imaging/capture/CaptureDateBox.h"
#include "imaging/capture/CaptureDates.h"
#include "imaging/capture/CaptureDebts.h"
#include "imaging/capture/CaptureReason.h"
#include "imaging/frames/ImagingResources.h"
#include "imaging/server/ImageReadBack.h"
#include "imaging/server/KeptPatient.h"
#include "imaging/server/zvrImaging.h"
#include "imaging/webdav/TWebDavClient.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"

#include <QBuffer>
#include <QDebug>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QRegularExpression>
#include <QScopeGuard>

namespace zvImaging70 {

using zv::Piece;

namespace {

QString fmDateText(zv::TFMDate date)
{
    return date > 0 ? zv::FMDateToFMDateStr(date) : QString();
}

QString dateText(zv::TFMDate date)
{
    return CaptureShortDateText(fmDateText(date));
}

} // namespace

TfraParamsPhoto::TfraParamsPhoto(QWidget *parent)
    : TfraParamsBase(parent)
{
    setObjectName(QStringLiteral("fraParamsPhoto"));
    lblDate = new QLabel(QStringLiteral("Date &Taken:"), this);
    lblDate->setObjectName(QStringLiteral("lblDate"));
    edtDate = new zv::TzvDateBox(this);
    edtDate->setObjectName(QStringLiteral("edtDate"));
    edtDate->SetDateOnly(true);
    edtDate->SetRequireTime(false);
    edtDate->setEnabled(false);
    lblDate->setBuddy(edtDate);
    Fields()->addRow(lblDate, edtDate);
    // Tab from the date reaches the save button, as the page reads.
    setTabOrder(edtDescription, edtDate);
    setTabOrder(edtDate, btnCommit);
    lblStudyImages->setText(QStringLiteral("Patient Photo"));
    m_dateBox = new CaptureDateBox(edtDate, [this] { edtDateExit(); });
    // A date typed is a change: the save button takes it at once, so that Tab out of the box
    // reaches the button (the save applies the typed date first).
    connect(edtDate, &QLineEdit::textEdited, this, [this] {
        if (ItemCount() > 0)
            SetModified(true);
    });
    setPhotoDetails(QString());
}

TfraParamsPhoto::~TfraParamsPhoto()
{
    m_closing = true;
    AbortRequest();
}

QString TfraParamsPhoto::DefaultDescription(int) const
{
    return QStringLiteral("Patient Photo - ") + dateText(zv::ServerFMToday());
}

bool TfraParamsPhoto::DoImageAdded(TImageItem &Item)
{
    AbortRequest();
    auto &photo = static_cast<TPhotoImageItem &>(Item);
    const zv::TFMDate today = zv::ServerFMToday();
    photo.FMDate = fmDateText(today);
    photo.DateText = dateText(today);
    return true;
}

std::unique_ptr<TImageItem> TfraParamsPhoto::ImageItemClass(const QString &Description, const QString &FileName,
                                                            QIODevice &Stream) const
{
    return std::make_unique<TPhotoImageItem>(Description, FileName, Stream);
}

bool TfraParamsPhoto::ImportImage(const QString &, TImageItem &Item, QString &ImageIEN, QString &Path,
                                  QString &FileName, QString &ErrorText)
{
    QString reply;
    const bool ok = ImportPatientPhotoID(ExtensionOf(Item), Item.DateText, Item.Description, Item.LongDescription,
                                         reply, SavePatient());
    return ImportResult(ok, reply, QStringLiteral("An error occurred while filing patient photo\r\n\r\n"), ImageIEN,
                        Path, FileName, ErrorText);
}

void TfraParamsPhoto::ShowItem(TImageItem *Item)
{
    edtDate->setEnabled(Item != nullptr);
    bool ok = false;
    const double date = Item ? static_cast<TPhotoImageItem *>(Item)->FMDate.toDouble(&ok) : 0;
    m_dateBox->Show(ok ? date : 0);
}

void TfraParamsPhoto::Clear()
{
    TfraParamsBase::Clear();
    AbortRequest();
    if (m_closing || Destroying())
        return;
    QString details;
    try {
        details = GetPatientPhotoDetails(zv::zvPatient()->DFN());
    } catch (const std::exception &) {
        // Nothing is known of a stored photo: the page shows none and replaces none.
        const QString why = zv::ui::currentExceptionText();
        setPhotoDetails(QString());
        const CaptureCommands::Scope busy(Commands());
        zv::ShowError(QStringLiteral("The patient's photo could not be read: ") + ReasonClause(why)
                      + QStringLiteral(".\r\n\r\nOpen the page again to try once more."));
        return;
    }
    setPhotoDetails(details);
    if (!m_photoDetails.isEmpty())
        LoadPhoto();
}

void TfraParamsPhoto::Initialize(const QString &Context)
{
    TfraParamsBase::Initialize(Context);
    Clear();
}

void TfraParamsPhoto::LoadPhoto()
{
    QBuffer stream;
    stream.setData(SilhouetteBData());
    stream.open(QIODevice::ReadOnly);
    AddGraphic(QStringLiteral("patient photo.jpg"), Piece(m_photoDetails, u'^', 5), stream);
    if (ItemCount() == 0)
        return;
    auto *item = static_cast<TPhotoImageItem *>(Item(ItemCount() - 1));
    item->FileName = QStringLiteral("Patient Photo");
    item->ProcedureName = Piece(m_photoDetails, u'^', 8);
    item->DateText = Piece(m_photoDetails, u'^', 9);
    item->FMDate = Piece(m_photoDetails, u'^', 6);
    item->FromServer = true;
    KnowRecord(Piece(m_photoDetails, u'^', 2));
    // The caches of the server calls belong to the main thread: the share's credentials are
    // had here. Without them the photo cannot come: the crossed silhouette stands in (it is
    // never filed), and the page opened again asks the server again.
    ShareLogin login;
    QString refused;
    try {
        login = ShareLoginOf(Piece(m_photoDetails, u'^', 26));
    } catch (const std::exception &) {
        refused = QStringLiteral("The server did not give the image share's credentials: ") + zv::ui::currentExceptionText();
    }
    if (refused.isEmpty()) {
        // Once the page is drawn with its silhouette, from the event loop: a wait on the share is
        // a door, never one of the caller's.
        m_fetchWaiting = true;
        const int ticket = ++m_fetchTicket;
        QMetaObject::invokeMethod(
            this,
            [this, ticket, address = Piece(m_photoDetails, u'^', 3), login] {
                zv::ui::guard([&] { fetchPhoto(ticket, address, login); });
            },
            Qt::QueuedConnection);
    } else {
        showStandIn(*item);
    }
    SelectRow(ItemCount() - 1);
    UpdateActions();
    if (!refused.isEmpty()) {
        const CaptureCommands::Scope busy(Commands());
        zv::ShowError(QStringLiteral("The stored photo could not be downloaded.\r\n\r\n") + refused
                      + QStringLiteral("\r\n\r\nOpen the page again to try once more."));
    }
}

void TfraParamsPhoto::fetchPhoto(int Ticket, const QString &Address, const ShareLogin &Login)
{
    if (Ticket != m_fetchTicket || !m_fetchWaiting || m_closing || Destroying())
        return;
    m_fetchWaiting = false;
    const QPointer<TfraParamsPhoto> self(this);
    // The window waits on the fetch as on a save: a close or another page asked for meanwhile
    // waits until it ends (a close stops it).
    const CaptureCommands::Scope busy(Commands());
    std::function<void()> stop;
    m_stopFetch = &stop;
    m_fetching = true;
    UpdateActions();
    // What the page shows while it waits is drawn now, not after the wait.
    window()->repaint();
    QByteArray bytes;
    FetchOutcome outcome;
    const bool fetched = FetchResource(QStringLiteral("Fetching the patient's stored photo from the image share..."), Address,
                                       Login, bytes, outcome, &stop);
    if (!self)
        return;
    m_stopFetch = nullptr;
    m_fetching = false;
    // Stopped for the page's own sake (cleared, a picture added, the window going): quietly.
    if (Ticket != m_fetchTicket || ItemCount() == 0) {
        UpdateActions();
        return;
    }
    showFetched(fetched, bytes);
    window()->repaint();
    if (outcome.stopped)
        zv::ShowInfo(QStringLiteral("The stored photo was not fetched: its transfer from the image share was stopped. The "
                                    "page shows it crossed out, and it cannot be saved so; open the page again to fetch it."));
}

void TfraParamsPhoto::showFetched(bool Fetched, const QByteArray &Bytes)
{
    auto *item = static_cast<TPhotoImageItem *>(Item(0));
    bool shown = false;
    if (Fetched) {
        QBuffer stream;
        stream.setData(Bytes);
        stream.open(QIODevice::ReadOnly);
        try {
            item->CreateGraphic(item->FileName, stream);
            shown = true;
        } catch (const std::exception &) {
        }
    }
    if (!shown)
        showStandIn(*item);
    SelectRow(0);
    UpdateActions();
}

void TfraParamsPhoto::showStandIn(TPhotoImageItem &Item)
{
    QBuffer stream;
    stream.setData(SilhouetteXData());
    stream.open(QIODevice::ReadOnly);
    Item.CreateGraphic(Item.FileName, stream);
    Item.StandIn = true;
}

void TfraParamsPhoto::ItemUnreadable(TImageItem &Item)
{
    if (!Item.FromServer || !Holds(&Item)) {
        TfraParamsBase::ItemUnreadable(Item);
        return;
    }
    // The stored photo came but cannot be read: shown as when it could not be fetched.
    showStandIn(static_cast<TPhotoImageItem &>(Item));
    SelectRow(0);
    UpdateActions();
}

void TfraParamsPhoto::AbortRequest()
{
    ++m_fetchTicket;
    m_fetchWaiting = false;
    if (m_stopFetch && *m_stopFetch)
        (*m_stopFetch)();
}

void TfraParamsPhoto::edtDateExit()
{
    if (ItemCount() == 0) {
        m_dateBox->KeepText(0);
        return;
    }
    auto *item = static_cast<TPhotoImageItem *>(Item(0));
    const zv::TFMDate date = m_dateBox->Read();
    item->FMDate = fmDateText(date);
    item->DateText = dateText(date);
    // A text the server cannot read stays, so the save's message can quote it.
    if (date > 0)
        m_dateBox->Show(date);
    else
        m_dateBox->KeepText(date);
    if (zv::text::asciiStartsWithNoCase(item->Description, u"Patient Photo -")) {
        item->Description = QStringLiteral("Patient Photo - ") + item->DateText;
        if (GetCurrentItem() == item)
            ShowDescription(item->Description);
        ResyncItems();
    }
    SetModified(true);
}

bool TfraParamsPhoto::actCommitUpdate() const
{
    if (Downloading())
        return false;
    for (int i = 0; i < ItemCount(); ++i) {
        if (static_cast<const TPhotoImageItem *>(Item(i))->StandIn)
            return false;
    }
    return TfraParamsBase::actCommitUpdate();
}

void TfraParamsPhoto::CommitExecute()
{
    const KeptPatient kept(this);
    // A date typed and Save clicked at once: the typed date is the one filed.
    m_dateBox->Settle();
    if (!m_dateBox->Check(true))
        return;
    AbortRequest();
    if (ItemCount() > 0) {
        // The photo seen when Save was clicked is the one replaced; the questions come first,
        // and Cancel or No at them leaves it.
        m_replacing = m_photoDetails;
        m_replacedIen = Piece(m_photoDetails, u'^', 2);
        const QPointer<TfraParamsPhoto> self(this);
        const auto done = qScopeGuard([self] {
            if (self) {
                self->m_replacing.clear();
                self->m_replacedIen.clear();
            }
        });
        SaveItems(kept);
        return;
    }
    if (!kept.goOn())
        return;
    bool told = false;
    if (!m_photoDetails.isEmpty() && !removeStored(m_photoDetails, kept, told))
        return;
    if (kept.holds())
        Clear();
    else
        ClearItems();
    if (!told)
        zv::ShowInfo(QStringLiteral("Patient Photo Removed."));
}

void TfraParamsPhoto::ImportDone(const KeptPatient &Kept)
{
    if (!m_replacedIen.isEmpty()) {
        // Right before the delete: the photo replaced is the patient's the save began with.
        const QString stored = Kept.PatientName().isEmpty()
                                   ? QStringLiteral("the new photo is stored")
                                   : QStringLiteral("the new photo is stored for ") + Kept.PatientName();
        if (!Kept.goOn(QStringLiteral("the new photo was saved"), stored + QStringLiteral(" and the previous one was kept")))
            return;
        const QString replaced = m_replacedIen;
        const QString shown = Piece(m_replacing, u'^', 2) == replaced ? m_replacing : QString();
        m_replacing.clear();
        m_replacedIen.clear();
        // The record this save stored is the patient's photo now, never the one replaced.
        if (SavedRecords().contains(replaced)) {
            TfraParamsBase::ImportDone(Kept);
            return;
        }
        const QPointer<TfraParamsPhoto> self(this);
        const int patient = Kept.DFN();
        // Owed already or not, the replaced photo is deleted below, and owed (for that record
        // alone: never the photo then stored) until it is: a program that ends meanwhile
        // deletes it at the next chance.
        const auto owedHere = [patient, &replaced]() -> OwedDelete * {
            for (OwedDelete &owed : CaptureDebtsOf(patient).owedPhotos) {
                if (owed.ien == replaced)
                    return &owed;
            }
            return nullptr;
        };
        if (!owedHere()) {
            CaptureDebtsOf(patient).owedPhotos.push_back({replaced, QString(), shown});
            KeepCaptureDebts(patient);
        }
        settleOwedPhotos(patient, replaced);
        if (!self)
            return;
        const DeleteResult result = DeleteImageRecord(replaced, patient);
        if (result.deleted()) {
            std::erase_if(CaptureDebtsOf(patient).owedPhotos, [&replaced](const OwedDelete &owed) { return owed.ien == replaced; });
            KeepCaptureDebts(patient);
        } else {
            if (OwedDelete *owed = owedHere())
                *owed = {replaced, result.error, shown};
            KeepCaptureDebts(patient);
            const QString later = QStringLiteral(" The previous photo (image ") + replaced
                                  + QStringLiteral(") is deleted at the next save of the patient's photo.");
            QString told;
            if (!result.lost())
                told = QStringLiteral("The new photo was saved, but the previous photo could not be deleted: ")
                       + ReasonClause(result.error)
                       + QStringLiteral(".\r\n\r\nBoth photos are on file; the new one is the patient's photo now.") + later;
            else if (result.state == Deletion::Kept)
                told = QStringLiteral("The new photo was saved, but the server did not answer while the previous photo was "
                                      "deleted, and it is still on file.\r\n\r\nBoth photos are on file; the new one is "
                                      "the patient's photo now.")
                       + later;
            else
                told = QStringLiteral("The new photo was saved, but the server did not answer while the previous photo was "
                                      "deleted, and it cannot be told whether it was.\r\n\r\nThe new one is the patient's "
                                      "photo now.")
                       + later;
            zv::ShowWarning(told);
            if (!self)
                return;
        }
    }
    TfraParamsBase::ImportDone(Kept);
}

void TfraParamsPhoto::settleOwedPhotos(int Patient, const QString &Except)
{
    QStringList told;
    settleOwedDeletes(Patient, told, nullptr, Except);
    if (!told.isEmpty())
        zv::ShowWarning(QStringLiteral("An earlier photo of the patient, which a save replaced, still could not be deleted "
                                       "and stays on file; the next save of the patient's photo tries again:\r\n\r\n")
                        + told.join(QStringLiteral("\r\n")));
}

void TfraParamsPhoto::EarlierFilingSettled(const UnsettledFiling &Filing, const QString &Record, bool Resumed)
{
    if (Filing.replacing.isEmpty() || m_replacing.isEmpty())
        return;
    // The page may show the record the lost filing made (the newest photo) as the stored one:
    // what this save replaces is the photo that filing was to replace.
    if (Resumed || m_replacedIen == Record || m_replacedIen.isEmpty())
        m_replacedIen = Filing.replacing;
}

QStringList TfraParamsPhoto::LaterSteps(const TImageItem &Item) const
{
    QStringList steps = TfraParamsBase::LaterSteps(Item);
    if (!m_replacedIen.isEmpty())
        steps << QStringLiteral("the delete of the previous photo");
    return steps;
}

QString TfraParamsPhoto::SaveFailedText(const SaveFailure &Failure) const
{
    const bool replacing = !m_replacedIen.isEmpty();
    const QString kept = replacing ? QStringLiteral(" The stored photo was kept.") : QString();
    const QString what = replacing ? QStringLiteral("the new photo") : QStringLiteral("the photo");
    const auto standing = [&](const QString &text) { return Failure.kept ? Failure.kept->standingIn(text, what) : text; };
    // A filing whose outcome is not known may have left the newest photo record, without its
    // picture: the patient's photo shows that one, so the stored one is never called kept.
    const QString mayShow = replacing
        ? QStringLiteral(" If it was, the patient's photo shows it, without its picture, until it is deleted again; the "
                         "stored photo was not deleted.")
        : QStringLiteral(" If it was, the patient's photo shows it, without its picture, until it is deleted again.");
    const QString unsent = Failure.unsent.isEmpty() ? QString() : QLatin1Char(' ') + zv::StepsNotSentText(Failure.unsent);
    switch (Failure.step) {
    case SaveStep::NotFiled:
        return standing(zv::LostReplyNotStored(what)) + kept;
    case SaveStep::FilingUnclear: {
        QString head;
        if (Failure.lookStopped)
            head = QStringLiteral("The server did not answer, and it cannot be told whether ") + what
                   + QStringLiteral(" was filed: the look for its picture on the image share was stopped.");
        else if (Failure.gone)
            head = QStringLiteral("The server did not answer, and the connection to it is gone, so it cannot be told now "
                                  "whether ")
                   + what + QStringLiteral(" was filed.");
        else if (!Failure.unshown.isEmpty())
            head = QStringLiteral("The server did not answer, and it cannot be told whether ") + what
                   + QStringLiteral(" was filed: the patient's images do not show ") + zv::JoinNames(Failure.unshown)
                   + QLatin1Char('.');
        else
            head = QStringLiteral("The server did not answer, and it cannot be told whether ") + what
                   + QStringLiteral(" was filed.");
        const QString when = Failure.gone ? QStringLiteral(" After you sign on again, the next save, or the next opening of "
                                                           "the capture window, looks for it first, and files no second "
                                                           "record.")
                                          : QStringLiteral(" The next save, or the next opening of the capture window, "
                                                           "looks for it first, and files no second record.");
        return standing(head) + mayShow + when + unsent;
    }
    case SaveStep::FilingUntraceable:
        return standing(QStringLiteral("The server did not answer, and it cannot be told whether ") + what
                        + QStringLiteral(" was filed: the server's time could not be read, so its record cannot be looked "
                                         "for."))
               + mayShow
               + QStringLiteral(" If \"Patient Images...\" shows a patient photo without its picture, delete it there before "
                                "you save again.")
               + unsent;
    case SaveStep::FiledForAnother:
        return Failure.error.section(QStringLiteral("\r\n\r\n"), 1);
    case SaveStep::Filing:
    case SaveStep::Uploading:
        break;
    }
    // The user stopped the upload: its record was taken back, or stays and is named after this.
    if (Failure.stopped && !Failure.takenBack)
        return QStringLiteral("The upload of ") + what
               + QStringLiteral(" was stopped, and its record could not be deleted again: the patient's photo shows it, without "
                                "its picture, until it is deleted.")
               + (replacing ? QStringLiteral(" The stored photo was not deleted.") : QString());
    if (Failure.stopped)
        return QStringLiteral("The upload of ") + what + QStringLiteral(" was stopped")
               + (replacing ? QStringLiteral("; the stored photo was kept.") : QStringLiteral("; nothing was saved."));
    QString reason = Failure.error;
    if (Failure.step == SaveStep::Filing && reason.contains(QStringLiteral("\r\n\r\n")))
        reason = reason.section(QStringLiteral("\r\n\r\n"), 1);
    const QString how = Failure.step == SaveStep::Filing ? QStringLiteral("filed") : QStringLiteral("uploaded");
    if (!replacing)
        return QStringLiteral("The photo could not be ") + how + QStringLiteral(": ") + ReasonClause(reason)
               + QStringLiteral("; nothing was saved.");
    return QStringLiteral("The new photo could not be ") + how + QStringLiteral(": ") + ReasonClause(reason)
           + QStringLiteral("; the stored photo was kept.");
}

void TfraParamsPhoto::RemoveExecute()
{
    if (m_photoDetails.isEmpty()) {
        TfraParamsBase::RemoveExecute();
        return;
    }
    const KeptPatient kept(this);
    const QString asked = m_photoDetails;
    if (!zv::Confirm(QStringLiteral("Are you sure you want to remove the patient Photo ID?"), QStringLiteral("Confirm")))
        return;
    if (!kept.goOn(QStringLiteral("the question was open"), QStringLiteral("nothing was deleted")))
        return;
    // Behind the question the frame may have been cleared and reloaded: delete the photo asked about.
    bool told = false;
    if (!removeStored(asked, kept, told))
        return;
    if (kept.holds())
        Clear();
    else
        ClearItems();
    if (!told)
        zv::ShowInfo(QStringLiteral("Patient Photo Removed."));
}

bool TfraParamsPhoto::removeStored(const QString &Details, const KeptPatient &Kept, bool &Told)
{
    Told = false;
    const QString what = QStringLiteral("the stored photo");
    // While the session is gone nothing is sent: the photo stays, and the user is told how on.
    const QPointer<TfraParamsPhoto> self(this);
    if (SessionGone()) {
        // Signed on from the box, the removal asked for goes on.
        const QString way = SignOnAgainWay();
        if (!zv::TellGone(QStringLiteral("The connection to the server is gone: the stored photo was not removed. Sign on again")
                              + (way.isEmpty() ? QString() : QStringLiteral(" (") + way + QLatin1Char(')'))
                              + QStringLiteral(", then remove it."),
                          QString(), true, this)
            || !self || SessionGone() || !Kept.goOn(QStringLiteral("the sign-on was open"), QStringLiteral("nothing was removed")))
            return false;
    }
    DeleteResult result = DeleteImageRecord(Piece(Details, u'^', 2), Kept.DFN());
    // The words name what the server holds for the patient the removal began with.
    const auto tell = [&](const QString &text, bool took) { zv::TellLost(Kept.standingIn(text, what), took); };
    // The page shows what the server holds now, unless it holds a picture not yet saved, or
    // the host holds another patient now (whose photo is not this command's); while the
    // connection is gone it keeps what it showed.
    const auto reload = [&] {
        if (self && !SessionGone() && Kept.holds() && (ItemCount() == 0 || !Modified()))
            Clear();
    };
    if (result.lost() && result.state == Deletion::Unknown && SessionGone()) {
        // The box offers the sign-on there and then: signed on from it, the patient's images
        // say whether the delete took, and the removal goes on from what they say.
        const bool signedOn = zv::TellGone(Kept.standingIn(zv::LostReplyUnclearWhileGone(what, QStringLiteral("was deleted"),
                                                                                        QStringLiteral("the page"),
                                                                                        QStringLiteral("delete"),
                                                                                        SignOnAgainWay()),
                                                           what),
                                           QString(), true, this);
        if (!self)
            return false;
        if (!signedOn || SessionGone())
            return false;
        switch (ImageOnFile(Kept.DFN(), QString(), Piece(Details, u'^', 2))) {
        case ReadBack::Found: result.state = Deletion::Kept; break;
        case ReadBack::Missing: result.state = Deletion::Deleted; break;
        case ReadBack::Unreadable: break;
        }
        if (!self)
            return false;
    }
    if (result.deleted()) {
        if (result.lost()) {
            tell(zv::LostReplyDeleted(what), true);
            Told = true;
        } else if (!Kept.holds()) {
            tell(QStringLiteral("The stored photo was removed."), true);
            Told = true;
        }
        if (!self)
            return false;
        if (m_photoDetails == Details)
            setPhotoDetails(QString());
        settleOwedPhotos(Kept.DFN());
        return !self.isNull();
    }
    if (!result.lost())
        zv::ShowError(Kept.standingIn(QStringLiteral("The stored photo could not be removed: ") + ReasonClause(result.error)
                                          + QStringLiteral("; it is still on file."),
                                      what));
    else if (result.state == Deletion::Kept)
        tell(zv::LostReplyNotDeleted(what), false);
    else
        tell(zv::LostReplyDeleteUnclear(what), false);
    reload();
    return false;
}

void TfraParamsPhoto::setPhotoDetails(const QString &Details)
{
    m_photoDetails = Details;
    actCommit->setText(Details.isEmpty() ? QStringLiteral("Save Patient &Photo") : QStringLiteral("Update Patient &Photo"));
    UpdateActions();
}

} // namespace zvImaging70
