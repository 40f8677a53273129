// The Save button of the procedure entry form: the checks of the chosen code set, its save
// call, and the hand-over of a new vaccine code to the vaccination form.

#include "Objects/tavVcpt/forms/frmAddProcedure.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/records/VCptHeld.h"
#include "Objects/tavVcpt/VCptRecord.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/mstrings/Delimiters.h"
#include "common/session/SignOnOffer.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>

namespace KepTavVCPT {

using namespace modShared;

namespace {

using zv::caret;
const QString saveProcedureTitle = QStringLiteral("Failed to Save Procedure");
const QString saveTransactionTitle = QStringLiteral("Failed to Save Transaction Code");
const QString vaccineCheckTitle = QStringLiteral("Vaccine Check Failed");
// Why nothing was stored when the call itself failed: the server's or the session's message,
// so an error the server answered is not taken for silence.
QString callFailed(const RpcReply &reply)
{
    const QString why = reply.error.trimmed();
    // The two endings differ on purpose: only an empty message is told as a lost connection. An
    // error of blanks counts as empty here, because it was trimmed first.
    if (why.isEmpty())
        return QStringLiteral(" The server did not answer, so nothing was saved. Press Save to try again once the "
                              "connection is back, or Cancel.");
    return QStringLiteral(" The call failed (") + why + QStringLiteral("), so nothing was saved. Press Save to try "
                                                                       "again, or Cancel.");
}

// Compares against the three ASCII ranges because QChar's own letter test would also pass letters
// such as "é" and those of other scripts.
bool isAsciiLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

QString yesNo(const QCheckBox *box)
{
    return box->isChecked() ? QStringLiteral("Y") : QStringLiteral("N");
}

// Vaccine codes lie strictly between these entries of the CPT file.
bool mayBeVaccine(const QString &cptIen)
{
    // Text that is no number leaves ok false, so an uncoded procedure is not taken for a vaccine.
    // Both bounds are excluded: 90581 and 90749 pass, 90580 and 90750 do not.
    bool ok = false;
    const double entry = cptIen.trimmed().toDouble(&ok);
    return ok && entry > 90580 && entry < 90750;
}

} // namespace

// Reads the widgets at the moment of the call, so it has to run after checkNarrative(), which may
// shorten the narrative box. Visit and patient come from m_kept rather than from the host's
// current selection, which may have changed while the form was open.
VCptSaveArgs frmAddProcedure::CptSaveArgs() const
{
    VCptSaveArgs a;
    a.visitIen = QString::number(m_kept.VisitIEN());
    a.cptIen = cptTag();
    a.dfn = QString::number(m_kept.DFN());
    a.quantity = txNumQty->text();
    a.diagnosis = checkedDiagnosis();
    a.setModifiers(modTag(0), modTag(1));
    a.provider = HostUser ? QString::number(HostUser->Handle()) : QString();
    a.principal = yesNo(chkPrimary);
    // Blank unless the form is editing. completeVaccineService() overwrites this field with the
    // entry the server filed for the immunization.
    a.visitEntry = m_bEditMode ? m_sVprocedureIen : QString();
    a.narrative = txtNarrative->toPlainText();
    return a;
}

VPrcSaveArgs frmAddProcedure::PrcSaveArgs() const
{
    VPrcSaveArgs a;
    a.visitEntry = m_sVprocedureIen;
    a.procedureIen = cptTag();
    a.visitIen = QString::number(m_kept.VisitIEN());
    a.dfn = QString::number(m_kept.DFN());
    a.diagnosis = checkedDiagnosis();
    a.principal = yesNo(chkPrimary);
    a.narrative = txtNarrative->toPlainText();
    a.infection = yesNo(chkInfection);
    a.operatingProvider = prvTag();
    a.anesthesiologist = anesthTag();
    a.anesthesiaTime = txNumAnesthTime->text();
    return a;
}

VTcSaveArgs frmAddProcedure::TcSaveArgs() const
{
    VTcSaveArgs a;
    a.visitEntry = m_sVprocedureIen;
    a.codeIen = tranTag();
    a.visitIen = QString::number(m_kept.VisitIEN());
    a.dfn = QString::number(m_kept.DFN());
    return a;
}

// Takes the same path as a click on Save, so a caller must expect the same questions and error
// boxes, and a form that stays open when a check fails.
void frmAddProcedure::AutoAddProcedure()
{
    cmdOK_Click();
}

void frmAddProcedure::cmdOK_Click()
{
    try {
        // A lookup, a question or the vaccination form below lets the host move on: the entry
        // goes only to the patient and visit the form was opened for.
        if (!settleLookupBoxes(this) || !m_kept.goOnOnce(QStringLiteral("this form was open"), notSaved()))
            return;
        // The code set picks both the checks and the remote call. Whatever is neither an ICD
        // procedure nor a transaction code is handled as CPT, here as in sameService() and
        // heldFields().
        switch (codeSet()) {
        case IcdProcedureCode:
            saveIcdProcedure();
            break;
        case TransactionCode:
            saveTransactionCode();
            break;
        default:
            saveCptProcedure();
            break;
        }
    } catch (...) {
        // Qt does not support exceptions that leave an event handler, so they end here as a
        // report.
        ReportError(QStringLiteral("frmAddProcedure"), QStringLiteral("cmdOK_Click"));
    }
}

// Returns false when the save must stop, with the form still open for correction. A truncation the
// user agreed to stays in the box even if the first-character test then fails.
bool frmAddProcedure::checkNarrative()
{
    QString narrative = txtNarrative->toPlainText();
    if (narrative.size() > NarrativeLength) {
        if (!ConfirmBox(QStringLiteral("Provider narrative is longer than the allowable field length of 80 characters.")
                            + QStringLiteral("\r\n\r\n") + QStringLiteral("Do you want to truncate the narrative to 80 characters?"),
                        QStringLiteral("Narrative Too Long")))
            return false;
        narrative = narrative.left(NarrativeLength);
        // The argument builders read the box again, so the shortened text must go back into it;
        // cutting only the local copy would send the long one.
        txtNarrative->setPlainText(narrative);
    }
    // An empty narrative passes, since a code alone is enough to save. A leading blank fails: "2nd
    // cast" is accepted, " cast" is not.
    if (!narrative.isEmpty() && !isAsciiLetterOrDigit(narrative.at(0))) {
        ErrorBox(QStringLiteral("The first character of the narrative is invalid."), QStringLiteral("Erroneous Data"));
        return false;
    }
    return true;
}

// Shared save step of the three code sets. It returns true only with Reply filled, either by the
// server or by reading the visit back. Each false return has set m_bOK to false and left Reply
// untouched, so callers simply return without closing the form themselves.
bool frmAddProcedure::store(const QString &Rpc, const QString &Args, const zv::SentFields &Sent, const QString &NotSaved,
                            const QString &Title, QString &Reply)
{
    if (!m_kept.goOnOnce()) {
        m_bOK = false;
        return false;
    }
    const QString what = entryName();
    QStringList before;
    if (m_sVprocedureIen.isEmpty()) {
        // What the visit holds before a new entry: a service it has already is asked about,
        // and the entries listed tell a lost reply's new one from those.
        const std::optional<QList<VCptRecord>> services = visitServices(QStringLiteral("so nothing was saved"));
        if (!services) {
            m_bOK = false;
            return false;
        }
        bool already = false;
        for (const VCptRecord &record : *services) {
            // The loop runs on after a match because the list must hold every entry: one left out
            // could later be mistaken for the entry this save created.
            before << record.key();
            already = already || sameService(record);
        }
        if (already) {
            const bool again = ConfirmBox(what + QStringLiteral(" is already on this visit. Add it again?"),
                                          QStringLiteral("Service Already on the Visit"));
            // The host can move to another patient or visit while the question is open, so a Yes
            // counts only if the form's visit still holds afterwards.
            if (!again || !m_kept.goOnOnce(QStringLiteral("the question was open"), notSaved())) {
                m_bOK = false;
                return false;
            }
        }
    }
    // For a changed entry the list of earlier entries is still empty here. That does no harm,
    // because readBackSave() then looks for the entry by its key instead.
    const RpcReply save = RunStepRPC(Rpc, Args);
    // With the outcome unknown, neither "saved" nor "not saved" may be claimed, so the visit
    // itself is asked before any failure message is considered.
    if (save.unknown()) {
        QString found;
        if (readBackSave(before, m_sVprocedureIen, Sent, found) != ReadBack::Found) {
            m_bOK = false;
            return false;
        }
        // The entry's key takes the place of the lost reply, so the callers can keep it as the
        // saved entry just as they keep the server's answer.
        Reply = found;
        return true;
    }
    if (save.failed) {
        m_bOK = false;
        ErrorBox(NotSaved + callFailed(save), Title);
        return false;
    }
    // The text is examined for a server error only after a failed call is ruled out. Past this
    // point it is taken as the identifier of the stored entry.
    if (CheckRPCError(save.text, Title, what)) {
        m_bOK = false;
        return false;
    }
    Reply = save.text;
    return true;
}

// Settles a save whose reply was lost by reading the visit's services and comparing them with the
// fields sent. Changed names the edited entry, or is empty for a new one, which is then sought
// among the entries missing from Before. Found is filled only with the verdict Found. The user has
// been told the result by the time this returns, so callers show no further message.
ReadBack frmAddProcedure::readBackSave(const QStringList &Before, const QString &Changed, const zv::SentFields &Sent,
                                       QString &Found)
{
    const RpcReply read = RunQuietRPCText(QStringLiteral("TAVVCPT GET"),
                                          QStringLiteral("%1^100^%2").arg(m_kept.DFN()).arg(m_kept.VisitIEN()));
    // This verdict stands when the read fails or the server answers it with an error: nothing was
    // learned, so the save may or may not have been stored.
    ReadBack back = ReadBack::Unreadable;
    QStringList unshown;
    if (!read.failed && RPCErrorCode(read.text) == 0) {
        QList<ReadBack> verdicts;
        for (const QString &line : ReplyRecords(read.text)) {
            const VCptRecord record = VCptRecord::fromLine(line);
            // A change is the entry it changed; a new entry one of the code the visit did not
            // hold before.
            const bool candidate = Changed.isEmpty() ? !record.key().isEmpty() && !Before.contains(record.key()) && sameService(record)
                                                     : record.key() == Changed;
            if (!candidate)
                continue;
            const zv::SentFields::Comparison compared = Sent.compare(heldFields(line));
            const ReadBack verdict = VerdictOf(compared, Changed.isEmpty());
            verdicts << verdict;
            // One full match settles the question, so the remaining entries are not compared.
            if (verdict == ReadBack::Found) {
                Found = record.key();
                break;
            }
            // Keeps the names of the fields the services list cannot show, so that the message can
            // say what remained unconfirmed. With several such candidates the last one's names are
            // used.
            if (verdict == ReadBack::Unreadable)
                unshown = compared.unshown;
        }
        back = zv::BestOf(verdicts);
    }
    // Should the host have moved on behind the step, the words name the visit it was for.
    QString what = entryName();
    // With the same patient still on show, "99213" becomes "99213 on the visit this form was
    // opened for"; with another patient, or none, the kept patient's name is given instead.
    if (!m_kept.holds())
        what += HostPatient && HostPatient->DFN() == m_kept.DFN() ? QStringLiteral(" on the visit this form was opened for")
                                                                  : QStringLiteral(" on the visit of ") + m_kept.PatientName();
    // Unreadable has two causes with different wording: the visit could not be read, or a
    // candidate entry was read but some of the sent fields are not shown there.
    const QString told = back == ReadBack::Unreadable && !unshown.isEmpty()
        ? zv::UnshownFieldsText(what, unshown, QStringLiteral("the visit's services"))
        : LostStoreText(back, what);
    // Each repeated read needs the box to bring the session back first, so the recursion advances
    // only through the user. Its result replaces this one entirely, including the closing of the
    // form below.
    if (back == ReadBack::Unreadable && SessionGone()) {
        // The box offers the sign-on: signed on from it, the visit is read at once and the save
        // goes on from what it holds, the form as it was.
        if (zv::TellGone(told) && !m_kept.ownerGone() && m_kept.holds() && !SessionGone())
            return readBackSave(Before, Changed, Sent, Found);
    } else
        zv::TellLost(told, back == ReadBack::Found);
    if (back == ReadBack::Unreadable && !m_kept.ownerGone()) {
        // Another Save could store it twice: the form closes, and the list read again shows it.
        m_bListChanged = true;
        // The caller sets m_bOK after this returns: store() to false, completeVaccineService() to
        // true because the immunization stands. m_bListChanged is therefore what reports a
        // possible change.
        accept();
    }
    return back;
}

// Tells whether a service of the visit has the code now chosen in the form. store() uses it to ask
// about duplicates, and readBackSave() to pick candidates for a new entry, so a looser or stricter
// match changes both.
bool frmAddProcedure::sameService(const VCptRecord &Record) const
{
    const QString &narrative = Record.columns.value(VCptRecord::ColNarrative);
    const auto sameCode = [&](int Col, const QString &Tag) {
        // An uncoded entry is known by its narrative.
        if (Tag.isEmpty())
            return !txtNarrative->toPlainText().isEmpty() && EqualsNoCase(narrative, txtNarrative->toPlainText().trimmed());
        return Record.columns.value(Col) == Tag;
    };
    switch (codeSet()) {
    case TransactionCode:
        // Needs no fallback to the narrative, since saveTransactionCode() turns away an empty tag
        // before anything is stored.
        return Record.isTransactionCode() && Record.columns.value(VCptRecord::ColTransCodeIen) == tranTag();
    case IcdProcedureCode:
        return Record.isIcdProcedure() && sameCode(VCptRecord::ColIcd0Ien, cptTag());
    default:
        return !Record.isTransactionCode() && !Record.isIcdProcedure() && sameCode(VCptRecord::ColCptIen, cptTag());
    }
}

// Turns one line of the services reply into the form that SentFields can be compared with. The
// reply shows names where the save sent identifiers, so the lookups below lead from a name back to
// the identifier.
zv::HeldFields frmAddProcedure::heldFields(const QString &Line) const
{
    VCptNames names;
    // The services name a diagnosis as the form's list shows it.
    names.diagnosis = [this](const QString &Name) {
        // The first item with the same text wins. A name that is not in the list gives an empty
        // identifier.
        for (int i = 0; i < lstDx->count(); ++i) {
            const QListWidgetItem *item = lstDx->item(i);
            if (EqualsNoCase(item->text().trimmed(), Name.trimmed()))
                return item->data(Qt::UserRole).toString();
        }
        return QString();
    };
    // The provider a save names is the user.
    if (HostUser)
        names.provider = ProviderNamed(HostUser->Name(), QString::number(HostUser->Handle()));
    switch (codeSet()) {
    case TransactionCode:
        // Takes no name lookups because TcSaveArgs() sends neither a diagnosis nor a provider.
        return VTcHeldFields(Line);
    case IcdProcedureCode:
        return VPrcHeldFields(Line, names);
    default:
        return VCptHeldFields(Line, names);
    }
}

// Reads the services of the form's visit, showing its own box on failure. An empty optional means
// the read failed; an empty list is a valid answer, a visit without services. Callers must keep
// the two apart, or a failed read would pass for "nothing there yet". Standing completes the
// message, as in "could not be read, so nothing was saved".
std::optional<QList<VCptRecord>> frmAddProcedure::visitServices(const QString &Standing)
{
    const QString what = QStringLiteral("The services of the visit could not be read, ") + Standing;
    const RpcReply read = RunRPCTextReply(QStringLiteral("TAVVCPT GET"),
                                          QStringLiteral("%1^100^%2").arg(m_kept.DFN()).arg(m_kept.VisitIEN()));
    if (read.failed) {
        const QString why = read.error.trimmed();
        ErrorBox(what + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')'))
                     + QStringLiteral(". Press Save to try again, or Cancel."),
                 saveProcedureTitle);
        return std::nullopt;
    }
    // The call went through but the server answered with an error, whose message is the second
    // caret piece of the text.
    if (RPCErrorCode(read.text) != 0) {
        ErrorBox(what + QStringLiteral(": ") + GetPiece(read.text, caret, 2) + QStringLiteral(". Press Save to try again, or Cancel."),
                 saveProcedureTitle);
        return std::nullopt;
    }
    return VCptRecord::fromReply(read.text);
}

void frmAddProcedure::saveIcdProcedure()
{
    // Either a code or a narrative is enough; only when both are empty is there nothing to
    // identify the procedure by.
    if (txtNarrative->toPlainText().isEmpty() && txtCPT->text().isEmpty()) {
        m_bOK = false;
        ErrorBox(QStringLiteral("You must first enter the procedure narrative to add."), QStringLiteral("Missing Narrative"));
        return;
    }
    if (!checkNarrative())
        return;
    QString reply;
    // Built once and used twice: the text goes to the server and the sent fields serve the
    // read-back, so both describe the same state of the form.
    const VPrcSaveArgs args = PrcSaveArgs();
    if (!store(QStringLiteral("TAVVPRC SET"), args.text(), args.sentFields(), QStringLiteral("The procedure was not saved."),
               saveProcedureTitle, reply))
        return;
    m_sVprocedureIen = reply;
    m_sSavedEntry = reply;
    m_sCPTien = cptTag();
    m_bOK = true;
    accept();
}

void frmAddProcedure::saveTransactionCode()
{
    if (tranTag().isEmpty()) {
        m_bOK = false;
        ErrorBox(QStringLiteral("You must first enter a transaction to add."), QStringLiteral("Missing Transaction Code"));
        return;
    }
    QString reply;
    const VTcSaveArgs args = TcSaveArgs();
    if (!store(QStringLiteral("TAVVTC SET"), args.text(), args.sentFields(), QStringLiteral("The transaction code was not saved."),
               saveTransactionTitle, reply))
        return;
    // A change keeps the identifier the form already had; the reply is used only for a new entry.
    m_sSavedEntry = m_sVprocedureIen.isEmpty() ? reply : m_sVprocedureIen;
    m_bOK = true;
    accept();
}

// CPT codes have an extra branch, because one may stand for a vaccine that belongs in the
// immunization record. Once m_vaccine is set, each later Save goes straight to completing its
// service, so the vaccination form is not opened twice.
void frmAddProcedure::saveCptProcedure()
{
    if (txtNarrative->toPlainText().isEmpty() && txtCPT->text().isEmpty()) {
        m_bOK = false;
        WarningBox(QStringLiteral("You must first enter the procedure narrative to add."), QStringLiteral("Missing Narrative"));
        return;
    }
    if (!checkNarrative())
        return;
    // The immunization is recorded already: only its service is left to complete.
    if (m_vaccine) {
        completeVaccineService();
        return;
    }
    // False means there is nothing left to do here: the vaccine path dealt with the code, the user
    // declined, or a check failed. Storing regardless could bill the vaccine a second time.
    if (!vaccineGoesOn())
        return;
    QString reply;
    const VCptSaveArgs args = CptSaveArgs();
    if (!store(QStringLiteral("TAVVCPT SET"), args.text(), args.sentFields(), QStringLiteral("The procedure was not saved."),
               saveProcedureTitle, reply))
        return;
    m_sVprocedureIen = reply;
    m_sSavedEntry = reply;
    m_sCPTien = cptTag();
    m_bOK = true;
    accept();
}

// Returns true when the code is to be stored as an ordinary service. Otherwise it has done the
// whole vaccine path itself: the server check, the vaccination form, and the completion of the
// service the immunization produced.
bool frmAddProcedure::vaccineGoesOn()
{
    const QString cpt = cptTag();
    // A changed entry keeps its code set: only a new one may go to the immunization record.
    if (!m_sVprocedureIen.isEmpty() || cpt.isEmpty() || !mayBeVaccine(cpt))
        return true;
    // Asked only for codes inside the vaccine range, so other procedures are saved without this
    // extra call.
    const RpcReply check = RunRPCReply(QStringLiteral("TAVVCPT IMMCK"), cpt);
    // Without the server's answer nobody knows whether this is a vaccine: nothing is stored.
    if (check.failed) {
        m_bOK = false;
        ErrorBox(QStringLiteral("It could not be checked whether this procedure code is a vaccine.") + callFailed(check),
                 vaccineCheckTitle);
        return false;
    }
    if (CheckRPCError(check.text, vaccineCheckTitle)) {
        m_bOK = false;
        return false;
    }
    // An empty answer means the code is no active vaccine. The user may still store it as a plain
    // service, which is what returning true does.
    if (check.text.isEmpty()) {
        if (ConfirmBox(QStringLiteral("This is not an active vaccine and cannot be added to the immunization record. "
                                      "Do you wish continue?"),
                       QStringLiteral("Not Active Vaccine")))
            return true;
        reject(); // nothing stored, closed as on Cancel
        return false;
    }
    if (!m_kept.goOnOnce()) {
        m_bOK = false;
        return false;
    }
    // The server files the vaccine's service with the immunization, knowing nothing of this
    // form's diagnosis: the entries the visit holds now tell that one apart afterwards.
    const std::optional<QStringList> before = entriesOfCode(cpt, QStringLiteral("so nothing was saved"));
    if (!before) {
        m_bOK = false;
        return false;
    }
    bool recorded = false;
    QString notHere; // why what was recorded is no service of this code at this visit
    {
        // The vaccination form is a child of this one and runs its own event loop, so it can be
        // destroyed along with its parent meanwhile. The QPointer then turns null, and the guard's
        // delete of a null pointer does nothing.
        QPointer<zvVaccination::frmVaccination> vaccination =
            new zvVaccination::frmVaccination(zvVaccination::frmVaccination::FormVariant::Older, this);
        const auto unload = qScopeGuard([&vaccination] { delete vaccination.data(); });
        // The answer holds the vaccine's identifier and name: "12^Sample" gives "12" and "Sample".
        const QString vaccine = GetPiece(check.text, caret, 1);
        vaccination->m_sVisitIEN.clear();
        vaccination->m_sVIMMIEN.clear();
        vaccination->m_sImmIEN = vaccine;
        vaccination->m_sImmName = GetPiece(check.text, caret, 2);
        // The order matters: the pointer is tested after Execute() has returned and before the
        // form is asked about its context.
        recorded = vaccination->Execute() && vaccination && !vaccination->contextLost();
        if (recorded)
            notHere = notGivenHere(*vaccination, vaccine);
    }
    // From here m_bOK reports the immunization, not the service. It stays true if the service
    // cannot be completed and the user cancels.
    m_bOK = recorded;
    if (!recorded || m_kept.ownerGone()) {
        if (!m_kept.ownerGone())
            accept();
        return false;
    }
    // A refusal, a vaccination given elsewhere or one of another vaccine bills nothing here:
    // the form's entries have no service to go on.
    if (!notHere.isEmpty()) {
        InfoBox(notHere + QStringLiteral(", so ") + serviceName() + QStringLiteral(" was not added to the visit's services."),
                QStringLiteral("Immunization Recorded"));
        if (!m_kept.ownerGone())
            accept();
        return false;
    }
    // An empty entry with found still false tells completeVaccineService() to look for the
    // service. Setting m_vaccine also changes what notSaved() says and routes a retry past
    // vaccineGoesOn().
    m_vaccine = VaccineService{cpt, *before, QString(), false};
    // The immunization stands for this code now: a retry completes its service, nothing else.
    txtCPT->setEnabled(false);
    cmdCPT->setEnabled(false);
    fraOpt->setEnabled(false);
    completeVaccineService();
    // False even when the service was completed: true would send saveCptProcedure() on to store
    // the same code again.
    return false;
}

// Lists the keys of the visit's CPT services with this code. It is called before and after the
// vaccination, and the difference shows what the server filed. The optional is empty when the
// visit could not be read, which the user has been told by then.
std::optional<QStringList> frmAddProcedure::entriesOfCode(const QString &Cpt, const QString &Standing)
{
    const std::optional<QList<VCptRecord>> services = visitServices(Standing);
    if (!services)
        return std::nullopt;
    QStringList entries;
    for (const VCptRecord &record : *services) {
        if (!record.isTransactionCode() && !record.isIcdProcedure() && record.columns.value(VCptRecord::ColCptIen) == Cpt)
            entries << record.key();
    }
    return entries;
}

// Puts the form's diagnosis and other entries on the service of a recorded immunization. It first
// finds that service, then saves onto it. A failure leaves the form open and m_vaccine set, so the
// next Save resumes here without recording another immunization.
void frmAddProcedure::completeVaccineService()
{
    // Requires m_vaccine to be set: vaccineGoesOn() has just filled it, and saveCptProcedure()
    // tests it before calling.
    VaccineService &vaccine = *m_vaccine;
    const QString recorded = QStringLiteral("The immunization was recorded");
    if (!m_kept.goOnOnce(QStringLiteral("this form was open"), notSaved()))
        return;
    // A retry after a failed save skips the search and goes on with the entry already settled.
    if (!vaccine.found) {
        const std::optional<QStringList> after =
            entriesOfCode(vaccine.cpt, QStringLiteral("so the diagnosis and the other entries of this form are not yet on the "
                                                      "service of the immunization, which was recorded"));
        if (!after || m_kept.ownerGone())
            return;
        // With entries 11 and 12 before and 11, 12 and 15 now, 15 remains as the one filed with
        // the immunization. If several remain, the last in the reply's order is taken.
        QStringList filed = *after;
        for (const QString &entry : std::as_const(vaccine.entriesBefore))
            filed.removeAll(entry);
        if (filed.isEmpty() && !vaccine.entriesBefore.isEmpty()) {
            // The visit bills the code already: a second entry would bill the vaccine twice.
            InfoBox(recorded + QStringLiteral(". ") + serviceName()
                        + QStringLiteral(" was a service of this visit already, so no second one was added; that service "
                                         "keeps its diagnosis."),
                    QStringLiteral("Immunization Recorded"));
            if (!m_kept.ownerGone())
                accept();
            return;
        }
        // None filed: a server that bills no vaccines itself gets the service as a new entry.
        vaccine.entry = filed.isEmpty() ? QString() : filed.last();
        // Set even when the entry is empty: the search is finished, and the empty entry makes the
        // save below create a new service.
        vaccine.found = true;
    }
    // Built anew on each attempt, so corrections made between two presses of Save are sent.
    VCptSaveArgs args = CptSaveArgs();
    args.visitEntry = vaccine.entry;
    const QString standing = recorded + (vaccine.entry.isEmpty() ? QString() : QStringLiteral(" and ") + serviceName()
                                                                                    + QStringLiteral(" is on the visit"))
        + QStringLiteral(", but the diagnosis and the other entries of this form could not be stored on its service");
    const QString retry = QStringLiteral(". Press Save to try again, or Cancel to leave the service as it stands.");
    // Called directly rather than through store(), which would ask about a duplicate of the very
    // service being completed and would say that nothing was saved.
    const RpcReply save = RunStepRPC(QStringLiteral("TAVVCPT SET"), args.text());
    if (m_kept.ownerGone())
        return;
    if (save.unknown()) {
        // The immunization stands whatever the service's step did.
        QString found;
        // A known entry is sought by its key; without one, a new entry of the code is sought among
        // those not in entriesBefore.
        const ReadBack back = readBackSave(vaccine.entriesBefore, vaccine.entry, args.sentFields(), found);
        if (back == ReadBack::Unreadable)
            m_bOK = true;
        if (back != ReadBack::Found || m_kept.ownerGone())
            return;
        m_sVprocedureIen = found;
        m_sSavedEntry = found;
        m_sCPTien = cptTag();
        m_bOK = true;
        accept();
        return;
    }
    if (save.failed) {
        const QString why = save.error.trimmed();
        ErrorBox(standing + (why.isEmpty() ? QString() : QStringLiteral(" (") + why + QLatin1Char(')')) + retry,
                 QStringLiteral("Service Not Completed"));
        return;
    }
    // Uses the bare error code so that the message can add that the immunization stands, which the
    // general error box would not say.
    if (RPCErrorCode(save.text) != 0) {
        ErrorBox(standing + QStringLiteral(": ") + GetPiece(save.text, caret, 2) + retry, QStringLiteral("Service Not Completed"));
        return;
    }
    m_sVprocedureIen = save.text;
    m_sSavedEntry = save.text;
    m_sCPTien = cptTag();
    m_bOK = true;
    accept();
}

// Returns an empty string when the vaccination counts as a service of this visit, otherwise the
// first half of a sentence that the caller ends with ", so ... was not added to the visit's
// services."
QString frmAddProcedure::notGivenHere(const zvVaccination::frmVaccination &Vaccination, const QString &Vaccine)
{
    switch (Vaccination.GetEventType()) {
    case 0:
        break;
    case 2:
        return QStringLiteral("A refusal of ") + Vaccination.m_sImmName + QStringLiteral(" was recorded");
    default:
        return QStringLiteral("A historical immunization of ") + Vaccination.m_sImmName + QStringLiteral(" was recorded");
    }
    // The vaccine can be changed inside the vaccination form, and a different one no longer fits
    // the procedure code chosen here.
    if (Vaccination.m_sImmIEN != Vaccine)
        return QStringLiteral("An immunization of ") + Vaccination.m_sImmName + QStringLiteral(", another vaccine, was recorded");
    return {};
}

// Completes the messages shown when the host has moved on. Once an immunization is recorded,
// "nothing was saved" would be untrue.
QString frmAddProcedure::notSaved() const
{
    return m_vaccine ? QStringLiteral("the immunization stays recorded and its service as the server filed it")
                     : QStringLiteral("nothing was saved");
}

QString frmAddProcedure::serviceName() const
{
    return m_sCPTcode.isEmpty() ? txtCPT->text() : m_sCPTcode;
}

// Gives messages something to call the entry, with a general phrase for an empty field, so that a
// question still reads "the procedure is already on this visit".
QString frmAddProcedure::entryName() const
{
    if (codeSet() == TransactionCode)
        return txtTran->text().isEmpty() ? QStringLiteral("the transaction code") : txtTran->text();
    const QString name = serviceName();
    return name.isEmpty() ? QStringLiteral("the procedure") : name;
}

} // namespace KepTavVCPT
