// The commands of the historical services control: record a service given elsewhere, delete an
// entry, copy one onto the active visit.

#include "Objects/tavProceduresViewer/tavProcView.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/TodaysPovCommand.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/shared/records/VCptHeld.h"
#include "Objects/shared/records/VCptSaveArgs.h"
#include "Objects/tavProceduresViewer/HistoricalTypeIndex.h"
#include "Objects/tavProceduresViewer/frmAddProcedure.h"
#include "platform/grid/Grid.h"

#include <QComboBox>
#include <QPointer>
#include <QPushButton>
#include <QScopeGuard>
#include <QTabWidget>

namespace KepTavProceduresViewer {

using namespace modShared;

namespace {

// The visit a command began with, as its closing words name it once the host may have moved on.
QString visitWords(const KeptContext &Kept)
{
    if (Kept.holds())
        return QStringLiteral("the current visit");
    if (HostPatient && HostPatient->DFN() == Kept.DFN())
        return QStringLiteral("the visit this began with");
    return QStringLiteral("the visit of ") + Kept.PatientName();
}

} // namespace

void tavProcView::cmd_Click(int Index)
{
    runCommand(QStringLiteral("cmd_Click"), Index, false);
}

void tavProcView::Add()
{
    if (!CanEdit(false) || isTerminated())
        return;
    QPointer<frmAddProcedure> form = new frmAddProcedure(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    form->m_iPrcView = cboType->currentIndex();
    form->SSTab1->setCurrentIndex(frmAddProcedure::PickListTab);
    if (m_forms.run(*form) < 0 || !form)
        return;
    // The user's filter stays when it lists the saved service ("All" lists every type);
    // otherwise it moves to the service's type, which loads it. The server's event reloads the
    // list as well.
    const int saved = form->m_iPrcView;
    const int filter = cboType->currentIndex();
    if (form->m_bOK && filter != TypeAll && saved != filter && saved >= 0 && saved < cboType->count())
        cboType->setCurrentIndex(saved);
    // After a lost reply the server's event may never come.
    else if (form->m_bReadAgain)
        RefreshGrid();
}

// The hidden Edit has nothing to do beyond the permission check.
void tavProcView::Edit()
{
    CanEdit(false);
}

void tavProcView::Delete()
{
    const KeptContext kept(this);
    if (!CanEdit(false))
        return;
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the procedure entry?"), QStringLiteral("Delete Entry?")))
        return;
    // The control, the patient and the visit may have gone behind the question, and the list
    // reloaded: the entry is found again by its key.
    if (!kept.goOn(QuestionOpen, NothingDeleted) || !findAgain(key))
        return;
    const QString entry = cell(ColVCptIen);
    const QString what = QStringLiteral("the service ") + cell(ColCptCode) + QStringLiteral(" of ") + cell(ColVisitDate);
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVCPT DEL"), entry + QLatin1Char('^') + cell(ColVFileType));
    if (kept.ownerGone())
        return;
    if (reply.unknown()) {
        // Should the host have moved on behind the step, the words name the visit it was for.
        const QString named = kept.holds() ? what : what + QStringLiteral(" on ") + visitWords(kept);
        // The list the entry was in, read again; the server's event may never come.
        const ReadBack found = ReadBackRecords(QStringLiteral("TAVVCPT GET"), listArgument(kept.DFN()), [&](const QString &Line) {
            return HistoricalServiceRecord::fromLine(Line).key() == entry;
        });
        TellLostDelete(found, named);
        if (!kept.ownerGone() && kept.holds())
            RefreshGrid();
        return;
    }
    // The list changes with the server's event, not here.
    if (!reply.failed)
        CheckRPCError(reply.text, QString(), QStringLiteral("The deletion of ") + what);
}

void tavProcView::cmdAddProcedure_Click()
{
    m_life.run(tavProcViewModule, QStringLiteral("cmdAddProcedure_Click"), [&] {
        KeptContext kept(this);
        if (!CanEdit(false))
            return;
        const QString key = CurrentRowKey(*fgData);
        if (key.isEmpty() || !findAgain(key)) {
            WarningBox(QStringLiteral("You must first select the procedure that you wish to add to the current visit."),
                       QStringLiteral("Select Procedure"));
            return;
        }
        if (cell(ColCptCode).contains(QLatin1Char('.'))) {
            ErrorBox(QStringLiteral("ICD procedures cannot be added to the visit services."),
                     QStringLiteral("Cannot Add ICD Procedures"));
            return;
        }
        const bool ready = modShared::PrepareEncounter(44);
        // The host's Prepare is a door: the control, the patient or the visit may change behind
        // it, and the entry is taken as it is found afterwards.
        if (!kept.goOnAfterPrepare(PreparingVisit, NothingAdded))
            return;
        if (!ready) {
            WarningBox(QStringLiteral("Cannot add the procedure because an active visit has not been selected."),
                       QStringLiteral("Active Visit Not Selected"));
            return;
        }
        if (!findAgain(key))
            return;
        const QString cpt = cell(ColCptIen);
        const QString narrative = fgData->displayText(fgData->row(), ColDescription);
        const QString named = cell(ColCptCode) + QStringLiteral(" - ") + narrative;
        // The visit's entries of the code before: a second one is added only when the user
        // says so, and after a lost reply a new one tells that the step took.
        QString unread;
        const std::optional<QStringList> before = visitEntriesOf(kept, cpt, &unread);
        if (!before) {
            ErrorBox(QStringLiteral("The services of the current visit could not be read") + unread + QStringLiteral(", so ")
                         + named + QStringLiteral(" was not added to it. Press Add to Current Visit to try again."),
                     QStringLiteral("Procedure Not Added"));
            return;
        }
        if (!before->isEmpty()) {
            const bool again = ConfirmBox(named + QStringLiteral(" is already on this visit. Add it again?"),
                                          QStringLiteral("Procedure Already on the Visit"));
            if (!kept.goOnOnce(QuestionOpen, NothingAdded) || !again)
                return;
        }
        bool failed = false;
        bool unknown = false;
        bool sent = false;
        const QString reply =
            modTKC::AddProcedure(kept, cpt, narrative, QString(), QString(), QString(), QString(), &failed, &unknown, &sent);
        // Not sent: the user has been told why (no visit ready, or the host moved on).
        if (kept.ownerGone() || !sent)
            return;
        if (unknown) {
            settleLostAdd(kept, cpt, narrative, named, *before);
            return;
        }
        // A call that never reached the server added nothing: the visit is as it was.
        if (failed) {
            ErrorBox(named + QStringLiteral(" was not added to the current visit. Please try again."),
                     QStringLiteral("Procedure Not Added"));
            return;
        }
        if (RPCErrorCode(reply) != 0) {
            CheckRPCError(reply, QString(), QStringLiteral("Adding ") + named + QStringLiteral(" to the current visit"));
            return;
        }
        if (kept.holds())
            SetCommandStatus(modTKC::StoredSummary(QStringLiteral("the current visit"), {named}, {}));
    });
}

std::optional<QStringList> tavProcView::visitEntriesOf(const KeptContext &Kept, const QString &Cpt, QString *Unread) const
{
    const RpcReply read = RunQuietRPCText(QStringLiteral("TAVVCPT GET"),
                                          QStringLiteral("%1^100^%2").arg(Kept.DFN()).arg(Kept.VisitIEN()));
    if (read.failed || RPCErrorCode(read.text) != 0) {
        const QString why = read.failed ? read.error.trimmed() : GetPiece(read.text, QStringLiteral("^"), 2).trimmed();
        if (Unread && !why.isEmpty())
            *Unread = QStringLiteral(" (") + why + QLatin1Char(')');
        return std::nullopt;
    }
    QStringList entries;
    const QString visit = QString::number(Kept.VisitIEN());
    for (const HistoricalServiceRecord &record : HistoricalServiceRecord::fromReply(read.text)) {
        if (record.columns.value(ColCptIen) == Cpt && record.columns.value(ColVisitIen) == visit && !record.isIcdProcedure())
            entries << record.key();
    }
    return entries;
}

void tavProcView::settleLostAdd(const KeptContext &Kept, const QString &Cpt, const QString &Narrative, const QString &Named,
                                const QStringList &Before)
{
    // What the step sent, as modTKC::AddProcedure sends it.
    VCptSaveArgs sent;
    sent.cptIen = Cpt;
    sent.narrative = Narrative;
    sent.provider = QString::number(HostUser ? HostUser->Handle() : 0);
    const zv::SentFields fields = sent.sentFields(VCptSaveArgs::Basic);
    VCptNames names;
    if (HostUser)
        names.provider = ProviderNamed(HostUser->Name(), sent.provider);
    const RpcReply read = RunQuietRPCText(QStringLiteral("TAVVCPT GET"),
                                          QStringLiteral("%1^100^%2").arg(Kept.DFN()).arg(Kept.VisitIEN()));
    ReadBack found = ReadBack::Unreadable;
    QStringList unshown;
    if (!read.failed && RPCErrorCode(read.text) == 0) {
        // A new entry of the code on the visit is the one the step added, if it holds what was sent.
        const QString visit = QString::number(Kept.VisitIEN());
        QList<ReadBack> verdicts;
        for (const QString &line : ReplyRecords(read.text)) {
            const HistoricalServiceRecord record = HistoricalServiceRecord::fromLine(line);
            if (record.columns.value(ColCptIen) != Cpt || record.columns.value(ColVisitIen) != visit || record.isIcdProcedure()
                || record.key().isEmpty() || Before.contains(record.key()))
                continue;
            const zv::SentFields::Comparison compared = fields.compare(VCptHeldFields(line, names));
            verdicts << VerdictOf(compared, true);
            if (verdicts.last() == ReadBack::Unreadable)
                unshown = compared.unshown;
        }
        found = zv::BestOf(verdicts);
    }
    // The words name the visit the command began with, should the host have moved on by now.
    const QString what = Named + QStringLiteral(" on ") + visitWords(Kept);
    zv::TellLost(found == ReadBack::Unreadable && !unshown.isEmpty()
                     ? zv::UnshownFieldsText(what, unshown, QStringLiteral("the visit's services"))
                     : LostStoreText(found, what),
                 found == ReadBack::Found);
    if (Kept.ownerGone())
        return;
    if (found == ReadBack::Found && Kept.holds())
        SetCommandStatus(modTKC::StoredSummary(QStringLiteral("the current visit"), {Named}, {}));
    // The visit's services are listed here too, and the server's event may never come.
    if (found != ReadBack::Missing && Kept.holds())
        RefreshGrid();
}

} // namespace KepTavProceduresViewer
