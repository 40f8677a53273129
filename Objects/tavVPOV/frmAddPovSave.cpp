// The Save button of the diagnosis entry form: checks, the visit diagnosis, the extra
// diagnoses of a multi-code lookup, and the user as the visit's primary provider.

#include "Objects/tavVPOV/frmAddPov.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/OwedSteps.h"
#include "Objects/shared/TodaysPovCommand.h"
#include "Objects/shared/modTKC.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/shared/records/VPovRecord.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "common/mstrings/Delimiters.h"
#include "platform/text/AsciiCase.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

#include <utility>

namespace KepTavVPOV {

using namespace modShared;
using modTKC::FindDiagnosis;
using modTKC::FindNewDiagnosis;
using modTKC::Finding;

namespace {

using zv::caret;

struct Modifier
{
    const char *name;
    const char *code;
};
constexpr Modifier modifierCodes[] = {{"Consider", "C"}, {"Doubtful", "D"}, {"Follow Up", "F"}, {"Maybe", "M"},
                                      {"Rule Out", "O"}, {"Probable", "P"}, {"Resolved", "R"},  {"Suspect", "S"},
                                      {"Status Post", "T"}};

QString modifierCode(const QString &name)
{
    for (const Modifier &m : modifierCodes) {
        if (name == QLatin1String(m.name))
            return QString::fromLatin1(m.code);
    }
    return {};
}

QString upperFirst(const QString &text)
{
    return text.isEmpty() ? text : text.at(0).toUpper() + text.mid(1);
}

bool isAsciiLetterOrDigit(QChar c)
{
    const ushort u = c.unicode();
    return (u >= '0' && u <= '9') || (u >= 'A' && u <= 'Z') || (u >= 'a' && u <= 'z');
}

} // namespace

VPovSaveArgs frmAddPov::SaveArgs() const
{
    VPovSaveArgs a;
    a.vpovIen = m_sVpovIen;
    a.visitIen = QString::number(m_kept.VisitIEN());
    if (!icdTag().isEmpty())
        a.diagnosis = QLatin1Char('`') + icdTag();
    else if (!txtIcd->text().isEmpty())
        a.diagnosis = GetPiece(txtIcd->text(), QStringLiteral(" - "), 1);
    else
        a.diagnosis = QStringLiteral(".9999");
    a.dfn = QString::number(m_kept.DFN());
    a.narrative = txtNarrative->toPlainText();
    a.stage = txtStage->text();
    a.modifier = cboModifier->currentIndex() > 0 ? modifierCode(cboModifier->currentText()) : QString();
    a.associatedWith = cboCause->currentIndex() >= 0 ? cboCause->currentData().toString() : QString();
    a.visitKind = optFirst[0]->isChecked() ? QStringLiteral("1") : optFirst[1]->isChecked() ? QStringLiteral("2") : QString();
    a.injuryCause = causeTag();
    a.injuryPlace = cboPlace->currentIndex() > 0 ? cboPlace->currentText().left(1) : QString();
    a.primary = chkPrimary->isChecked() ? QStringLiteral("P") : QStringLiteral("S");
    const QString injuryDate = pvDatInjury->value();
    a.injuryDate = injuryDate.isEmpty() ? QStringLiteral("@") : injuryDate;
    const QString onset = pvDat->value();
    a.onsetDate = onset.isEmpty() ? QStringLiteral("@") : onset;
    a.lexiconCode = m_bUseLexicon ? m_sLexCode : QString();
    return a;
}

void frmAddPov::cmdOK_Click()
{
    try {
        // Each door below (a lookup, a question, the host's Prepare, an error box) lets the host
        // move on; the diagnosis goes only to the patient and visit the form was opened for.
        if (!settleLookupBoxes(this) || !keeps(QStringLiteral("this form was open")))
            return;
        // An earlier Save's diagnosis could not be read back: it is looked for first, and
        // stored again only when it is not on file.
        if (m_pending && !settlePending())
            return;
        // An earlier Save stored the diagnosis: only what it left undone goes now.
        if (!m_bDiagnosisStored && !storeDiagnosis())
            return;
        if (!storeExtraCodes() || (m_bProviderOwed && !makeUserPrimary()))
            return;
        m_bOK = true;
        accept();
    } catch (...) {
        ReportError(QStringLiteral("frmAddPov"), QStringLiteral("cmdOK_Click"));
    }
}

bool frmAddPov::keeps(const QString &While)
{
    if (m_kept.goOnOnce(While, m_bDiagnosisStored ? leftUndone() : QStringLiteral("nothing was saved")))
        return true;
    if (HostPatient && !m_kept.holds())
        m_bToldChange = true;
    return false;
}

QStringList frmAddPov::stepsLeft() const
{
    QStringList left;
    const QStringList codes = m_sICDcode.split(QLatin1Char('/'));
    for (int i : m_owedCodes)
        left << QStringLiteral("its code ") + codes.value(i);
    if (m_bProviderOwed)
        left << QStringLiteral("the change of the visit's primary provider");
    if (chkPL->isChecked())
        left << QStringLiteral("its entry on the problem list");
    return left;
}

QString frmAddPov::leftUndone() const
{
    QStringList left = stepsLeft();
    if (left.isEmpty())
        return QStringLiteral("the diagnosis is stored");
    const QString last = left.takeLast();
    return QStringLiteral("the diagnosis is stored, but not ")
        + (left.isEmpty() ? last : left.join(QStringLiteral(", ")) + QStringLiteral(" or ") + last);
}

bool frmAddPov::storeDiagnosis()
{
    QString narrative = txtNarrative->toPlainText();
    if (narrative.isEmpty()) {
        WarningBox(QStringLiteral("You must first enter the POV narrative to add."), QStringLiteral("Missing Narrative"));
        return false;
    }
    if (narrative.size() > NarrativeLength) {
        if (!ConfirmBox(QStringLiteral("Provider narrative is longer than the allowable field length of 80 characters.")
                            + QStringLiteral("\r\n\r\n") + QStringLiteral("Do you want to truncate the narrative to 80 characters?"),
                        QStringLiteral("Narrative Too Long")))
            return false;
        if (!keeps(QStringLiteral("this form was open")))
            return false;
        narrative = narrative.left(NarrativeLength);
        txtNarrative->setPlainText(narrative);
    }
    const bool ready = PrepareEncounter(44);
    if (!m_kept.goOnAfterPrepare(QStringLiteral("this form was open")))
        return false;
    if (!ready) {
        ErrorBox(QStringLiteral("An active visit has not been selected."), QStringLiteral("Active Visit Not Selected"));
        return false;
    }
    const VPovSaveArgs args = SaveArgs();
    const QString cleanNarrative = SanitizeArgumentText(narrative);
    if (cleanNarrative.isEmpty() || !isAsciiLetterOrDigit(cleanNarrative.at(0))) {
        ErrorBox(QStringLiteral("The first character of the narrative is invalid."), QStringLiteral("Erroneous Data"));
        return false;
    }
    const bool isNew = args.vpovIen.isEmpty();
    RpcReply save = RunStepRPC(QStringLiteral("TAVVPOV SET"), args.text());
    const bool lost = save.unknown();
    if (lost) {
        // The visit read again tells whether the diagnosis went: found, the form goes on from
        // there; not there, the form keeps the entries for another Save; unclear, what follows
        // it is named and waits (in the form, or with the control once the session is gone).
        const Finding found = readBack(args);
        if (found.found == ReadBack::Unreadable) {
            holdPending(args, found);
            return false;
        }
        modTKC::TellLostStore(found, storeName(args),
                      QStringLiteral("the visit's diagnoses"));
        if (found.found != ReadBack::Found) {
            m_bOK = false;
            return false;
        }
        save = RpcReply();
        save.text = isNew ? found.entry : args.vpovIen;
    }
    // No reply is no save: nothing more is stored and the form keeps the entries.
    if (save.failed || CheckRPCError(save.text, QString(), QStringLiteral("The diagnosis"))) {
        m_bOK = false;
        return false;
    }
    diagnosisStored(save.text, isNew);
    // A lost reply's box was a door: the rest goes only for the patient and visit of the form.
    return !lost || keepsStanding();
}

void frmAddPov::diagnosisStored(const QString &Entry, bool IsNew)
{
    m_sVpovIen = Entry;
    m_storedEntries << m_sVpovIen.trimmed();
    m_bDiagnosisStored = true;
    m_bProviderOwed = true;
    // A new diagnosis of a multi-code lookup brings the second and third codes with it.
    m_owedCodes.clear();
    if (IsNew) {
        const QStringList codes = m_sICDcode.split(QLatin1Char('/'));
        for (int i = 1; i <= 2; ++i) {
            if (!codes.value(i).isEmpty())
                m_owedCodes << i;
        }
    }
}

QString frmAddPov::storeName(const VPovSaveArgs &Args)
{
    // An edit not on file leaves the diagnosis as it was: it is the change that is named.
    return (Args.vpovIen.isEmpty() ? QStringLiteral("the diagnosis ") : QStringLiteral("the change of the diagnosis "))
        + Args.narrative.trimmed();
}

Finding frmAddPov::readBack(const VPovSaveArgs &Args) const
{
    return Args.vpovIen.isEmpty() ? FindNewDiagnosis(m_kept.VisitIEN(), Args.sentFields(), m_heldDiagnoses)
                                  : FindDiagnosis(m_kept.VisitIEN(), Args.vpovIen, Args.sentFields());
}

QStringList frmAddPov::laterSteps(bool IsNew) const
{
    QStringList steps;
    const QStringList codes = m_sICDcode.split(QLatin1Char('/'));
    if (IsNew) {
        for (int i = 1; i <= 2; ++i) {
            if (!codes.value(i).isEmpty())
                steps << QStringLiteral("its code ") + codes.value(i);
        }
    }
    steps << modTKC::PrimaryProviderStep();
    if (chkPL->isChecked())
        steps << QStringLiteral("its entry on the problem list");
    return steps;
}

void frmAddPov::holdPending(const VPovSaveArgs &Args, const Finding &Found)
{
    const bool isNew = Args.vpovIen.isEmpty();
    const QString what = storeName(Args);
    const QStringList later = laterSteps(isNew);
    m_bOK = false;
    // A list that could not be read is read again once the form ends, whatever it ends with.
    m_bReadAgain = true;
    const bool held = modTKC::CanHoldStore(Found);
    if (held || modTKC::CanHoldStoreWhileGone(Found)) {
        // The form keeps the entries as they were sent: the next Save looks for them first.
        // While the session is gone the box offers the sign-on, and the read-back runs as soon
        // as the user is signed on.
        bool signedOn = false;
        if (held)
            modTKC::TellHeldStore(what, later);
        else
            signedOn = modTKC::TellHeldStoreWhileGone(what, later);
        if (m_kept.ownerGone())
            return;
        m_pending = Args;
        keepEntries();
        // The box was a door: another patient's form closes, saying what cannot be told.
        if (!m_kept.goOnOnce(QStringLiteral("the message was shown"),
                             QStringLiteral("it cannot be told whether ") + what + QStringLiteral(" was stored")
                                 + (later.isEmpty() ? QString() : QStringLiteral(", and what follows it was not sent")))) {
            m_pending.reset();
            m_bToldChange = HostPatient && !m_kept.holds();
            if (isVisible())
                reject();
            return;
        }
        if (signedOn && !SessionGone())
            cmdOK_Click();
        return;
    }
    // Nothing can be read until the next sign-on: the later steps wait with the control, and
    // the form closes. (A list that cannot show a field sent never tells: the box names the
    // steps for the user to enter again.)
    oweLaterSteps(Args, Found);
    if (!m_kept.ownerGone() && isVisible())
        reject();
}

bool frmAddPov::oweLaterSteps(const VPovSaveArgs &Args, const Finding &Found)
{
    const bool isNew = Args.vpovIen.isEmpty();
    const QString what = storeName(Args);
    const QStringList later = laterSteps(isNew);
    // A code the form looked up cannot wait with the control: the user adds it again.
    QStringList codes;
    QStringList owedSteps;
    for (const QString &step : later)
        (step.startsWith(QLatin1String("its code ")) ? codes : owedSteps) << step;
    bool owing = false;
    bool signedOn = false;
    if (SessionGone())
        owing = modTKC::TellLostStoreOwing(Found, what, QStringLiteral("the visit's diagnoses"), owedSteps, codes, &signedOn);
    else
        modTKC::TellLostStore(Found, what, QStringLiteral("the visit's diagnoses"), later);
    if (m_kept.ownerGone() || !owing)
        return false;
    const int visit = m_kept.VisitIEN();
    const zv::SentFields sent = Args.sentFields();
    const QStringList held = m_heldDiagnoses;
    const QString entry = Args.vpovIen;
    const bool problem = chkPL->isChecked();
    const QString icdIen = m_sIcdIen;
    const QString narrative = txtNarrative->toPlainText();
    const QString onset = pvDat->value();
    modTKC::Owe({m_kept.DFN(), visit, what, owedSteps,
                 isNew ? QStringLiteral("Add the diagnosis again, with what follows it.")
                       : QStringLiteral("Edit the diagnosis again and save it."),
                 [visit, sent, held, entry] {
                     return entry.isEmpty() ? FindNewDiagnosis(visit, sent, held) : FindDiagnosis(visit, entry, sent);
                 },
                 [problem, icdIen, narrative, onset, owedSteps](KeptContext &Later,
                                                                const QString &) -> std::optional<QStringList> {
                     bool declined = false;
                     bool all = modTKC::MakeUserPrimary(Later, &declined);
                     if (problem && Later.holds()) {
                         modTKC::Took stored = modTKC::Took::No;
                         const QString reply = modTKC::AddProblem(Later, icdIen, narrative, onset, &stored);
                         if (stored == modTKC::Took::No)
                             CheckRPCError(reply, QString(), QStringLiteral("The problem"));
                         all = all && stored == modTKC::Took::Yes;
                     }
                     if (!all)
                         return std::nullopt;
                     QStringList sentNow = owedSteps;
                     if (declined)
                         sentNow.removeAll(modTKC::PrimaryProviderStep());
                     return sentNow;
                 }});
    // Signed on from the box: the diagnosis is read again now, and what follows it goes.
    if (signedOn && !m_kept.ownerGone())
        modTKC::SettleOwed(this);
    return true;
}

void frmAddPov::reject()
{
    // Given up while a store the gone session kept from being read waits: what follows it
    // waits with the control, found on file once signed on.
    if (m_pending && SessionGone() && !m_kept.ownerGone()) {
        const VPovSaveArgs args = *std::exchange(m_pending, std::nullopt);
        oweLaterSteps(args, Finding{});
    }
    QDialog::reject();
}

bool frmAddPov::settlePending()
{
    const VPovSaveArgs args = *m_pending;
    const Finding found = readBack(args);
    if (found.found == ReadBack::Unreadable) {
        m_pending.reset();
        holdPending(args, found);
        return false;
    }
    m_pending.reset();
    const bool isNew = args.vpovIen.isEmpty();
    if (found.found == ReadBack::Missing) {
        // Not on file: this Save stores it, as the entries stand.
        InfoBox(upperFirst(storeName(args)) + QStringLiteral(" is not on file: this Save stores it now, with what follows it."),
                LostReplyTitle());
        if (!keeps(QStringLiteral("the message was shown")))
            return false;
        keepEntries(true);
        return true;
    }
    InfoBox(upperFirst(storeName(args)) + QStringLiteral(" is on file: what follows it goes now."),
            LostReplyTitle());
    diagnosisStored(isNew ? found.entry : args.vpovIen, isNew);
    return keepsStanding();
}

bool frmAddPov::storeExtraCodes()
{
    const QStringList codes = m_sICDcode.split(QLatin1Char('/'));
    while (!m_owedCodes.isEmpty()) {
        const QString code = codes.value(m_owedCodes.first());
        RpcReply icd = RunRPCReply(QStringLiteral("TAVVPOV GETICD"), code);
        if (!icd.failed && RPCErrorCode(icd.text) == 0 && GetPiece(icd.text, caret, 1) == icdTag())
            icd = RunRPCReply(QStringLiteral("TAVVPOV GETICD"), codes.value(0));
        if (!icd.failed && (icd.text.isEmpty() || CheckRPCError(icd.text, QString()))) {
            // A code the server cannot name is skipped, not stored as an entry it made up.
            m_owedCodes.removeFirst();
            if (!keeps(QStringLiteral("this form was open")))
                return false;
            continue;
        }
        bool stored = false;
        if (!icd.failed) {
            VPovSaveArgs extra;
            extra.visitIen = QString::number(m_kept.VisitIEN());
            extra.diagnosis = QLatin1Char('`') + GetPiece(icd.text, caret, 1);
            extra.dfn = QString::number(m_kept.DFN());
            extra.narrative = GetPiece(icd.text, caret, 2);
            extra.primary = QStringLiteral("S");
            const RpcReply reply = RunStepRPC(QStringLiteral("TAVVPOV SET"), extra.text(VPovSaveArgs::Basic));
            if (reply.unknown()) {
                const Finding found = FindNewDiagnosis(m_kept.VisitIEN(), extra.sentFields(VPovSaveArgs::Basic),
                                                       m_heldDiagnoses + m_storedEntries);
                modTKC::TellLostStore(found, QStringLiteral("the code ") + code, QStringLiteral("the visit's diagnoses"));
                // Unclear, it is not sent again: the list read again shows whether it went.
                stored = found.found != ReadBack::Missing;
                m_bReadAgain = m_bReadAgain || found.found == ReadBack::Unreadable;
                if (found.found == ReadBack::Found)
                    m_storedEntries << found.entry;
                // A change behind the box: what stands is told for the patient the form is for.
                if (found.found != ReadBack::Missing) {
                    m_owedCodes.removeFirst();
                    if (!keepsStanding())
                        return false;
                    continue;
                }
            } else {
                stored = !reply.failed && !CheckRPCError(reply.text, QString(), QStringLiteral("The code ") + code);
                if (stored)
                    m_storedEntries << reply.text.trimmed();
            }
        }
        if (!stored) {
            keepForRetry(upperFirst(leftUndone()) + QStringLiteral(". Press Save to send the rest; Cancel leaves it so."),
                         QStringLiteral("Extra Code Not Saved"));
            return false;
        }
        m_owedCodes.removeFirst();
        if (!keeps(QStringLiteral("this form was open")))
            return false;
    }
    return true;
}

bool frmAddPov::makeUserPrimary()
{
    const int user = HostUser ? HostUser->Handle() : 0;
    bool failed = false;
    modTKC::Took provided = modTKC::Took::Yes;
    QString provider = modTKC::SetVisitProvider(m_kept, user, true, false, &failed, &provided);
    if (!failed && RPCErrorCode(provider) == 1098) {
        if (ConfirmBox(GetPiece(provider, caret, 2) + QStringLiteral("\r\n") + QStringLiteral("Are you the primary provider for this visit?"),
                       QStringLiteral("Change Primary Provider?"))) {
            if (!keeps(QStringLiteral("the question was open")))
                return false;
            provider = modTKC::SetVisitProvider(m_kept, user, true, true, &failed, &provided);
        }
    }
    // The diagnosis is stored; a provider step that got no reply keeps the form open, and
    // another Save tries the provider alone (a provider already primary stays so).
    if (failed) {
        keepForRetry(provided == modTKC::Took::Unclear
                         ? QStringLiteral("The diagnosis is stored, but whether you were made the visit's primary provider "
                                          "cannot be told")
                             + (chkPL->isChecked() ? QStringLiteral(", and its entry on the problem list is not made yet")
                                                   : QString())
                             + QStringLiteral(". Press Save to send it again (a provider already primary stays so); Cancel "
                                              "leaves it so.")
                         : upperFirst(leftUndone()) + QStringLiteral(". Press Save to try again; Cancel leaves it so."),
                     QStringLiteral("Primary Provider Not Set"));
        return false;
    }
    m_bProviderOwed = false;
    CheckRPCError(provider, QString());
    return true;
}

void frmAddPov::addToProblemList()
{
    // The form has closed: the entry goes as its control's command, for the patient and visit
    // the form was opened for.
    if (ControlEnded(this) || !HostPatient)
        return;
    if (!m_kept.holds()) {
        if (!m_bToldChange)
            InfoBox(m_kept.changeMessage(QStringLiteral("this form was open"),
                                         QStringLiteral("the diagnosis is stored, but not its entry on the problem list")),
                    QStringLiteral("Patient Changed"));
        return;
    }
    const KeptContext kept(parentWidget());
    modTKC::Took stored = modTKC::Took::No;
    const QString reply = modTKC::AddProblem(kept, m_sIcdIen, txtNarrative->toPlainText(), pvDat->value(), &stored);
    // The diagnosis is stored either way; a refused problem entry is said so, and what went in
    // the host's status line.
    if (stored == modTKC::Took::No) {
        CheckRPCError(reply, QString(), QStringLiteral("The problem"));
        return;
    }
    // A change behind the last box is told with what the list holds for the patient it was.
    if (!kept.goOnStanding(stored == modTKC::Took::Yes
                               ? QStringLiteral("The problem ") + txtNarrative->toPlainText().trimmed() + QStringLiteral(" is on file")
                               : QStringLiteral("It cannot be told whether the problem ") + txtNarrative->toPlainText().trimmed()
                                     + QStringLiteral(" was stored: check the problem list")))
        return;
    const QStringList one{GetPiece(m_sICDcode, QStringLiteral("/"), 1) + QLatin1Char(' ') + txtNarrative->toPlainText()};
    SetCommandStatus(modTKC::StoredSummary(QStringLiteral("the problem list"), stored == modTKC::Took::Yes ? one : QStringList(),
                                           {}, stored == modTKC::Took::Unclear ? one : QStringList()));
}

void frmAddPov::tellLeftUndone()
{
    // Said once: a patient change told already, or a control let go, has nothing to add.
    if (m_bToldChange || ControlEnded(this) || !HostPatient)
        return;
    if (!m_kept.holds())
        InfoBox(m_kept.changeMessage(QStringLiteral("this form was open"), leftUndone()), QStringLiteral("Patient Changed"));
    else
        InfoBox(upperFirst(leftUndone()) + QLatin1Char('.'), QStringLiteral("Diagnosis Saved in Part"));
}

void frmAddPov::keepForRetry(const QString &Prompt, const QString &Title)
{
    keepEntries();
    ErrorBox(Prompt, Title);
}

void frmAddPov::keepEntries(bool Open)
{
    // What is stored (or may be) takes no more edits: the next Save sends only what is left.
    for (QWidget *box : std::initializer_list<QWidget *>{txtIcd, cmdIcd, txtNarrative, pvDat, txtStage, scStage, cboModifier,
                                                         chkInjury, fraInjury, chkPrimary})
        box->setEnabled(Open);
    // The injury data is open only with its box ticked.
    if (Open)
        fraInjury->setEnabled(chkInjury->isChecked());
}

bool frmAddPov::keepsStanding()
{
    const QStringList left = stepsLeft();
    QString stands = QStringLiteral("The diagnosis ") + SanitizeArgumentText(txtNarrative->toPlainText()).trimmed()
        + QStringLiteral(" is on file.");
    if (!left.isEmpty())
        stands += QStringLiteral(" Not stored: ") + zv::JoinNames(left) + QLatin1Char('.');
    if (m_kept.goOnStanding(stands))
        return true;
    if (HostPatient && !m_kept.holds())
        m_bToldChange = true;
    return false;
}

} // namespace KepTavVPOV
