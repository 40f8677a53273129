// The Save button of the diagnosis entry form: checks, the visit diagnosis, the extra
// diagnoses of a multi-code lookup, and the user as the visit's primary provider.

#include "Objects/tavVPOV/frmAddPov.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/LostReply.h"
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
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace KepTavVPOV {

using namespace modShared;
using modTKC::FindDiagnosis;
using modTKC::FindNewDiagnosis;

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

// The name the server lists a modifier code by ("" for none).
QString modifierName(const QString &code)
{
    for (const Modifier &m : modifierCodes) {
        if (code == QLatin1String(m.code))
            return QString::fromLatin1(m.name);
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
        // An earlier Save stored the diagnosis: only what it left undone goes now.
        if (!m_bDiagnosisStored && !storeDiagnosis()) {
            // A lost reply the visit read again could not settle: the form sends nothing more.
            if (m_bReadAgain && isVisible())
                reject();
            return;
        }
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

QString frmAddPov::leftUndone() const
{
    QStringList left;
    const QStringList codes = m_sICDcode.split(QLatin1Char('/'));
    for (int i : m_owedCodes)
        left << QStringLiteral("its code ") + codes.value(i);
    if (m_bProviderOwed)
        left << QStringLiteral("the change of the visit's primary provider");
    if (chkPL->isChecked())
        left << QStringLiteral("its entry on the problem list");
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
        // there; not there, the form keeps the entries for another Save; unclear, it sends
        // nothing more and the list is read again.
        QString entry = args.vpovIen;
        const ReadBack found = isNew ? FindNewDiagnosis(m_kept.VisitIEN(), sentDiagnosis(args), m_heldDiagnoses, &entry)
                                     : editStands(args);
        TellLostStore(found, QStringLiteral("the diagnosis ") + args.narrative.trimmed());
        if (found != ReadBack::Found) {
            m_bReadAgain = found == ReadBack::Unreadable;
            m_bOK = false;
            return false;
        }
        save = RpcReply();
        save.text = entry;
    }
    // No reply is no save: nothing more is stored and the form keeps the entries.
    if (save.failed || CheckRPCError(save.text, QString(), QStringLiteral("The diagnosis"))) {
        m_bOK = false;
        return false;
    }
    m_sVpovIen = save.text;
    m_storedEntries << m_sVpovIen.trimmed();
    m_bDiagnosisStored = true;
    m_bProviderOwed = true;
    // A new diagnosis of a multi-code lookup brings the second and third codes with it.
    m_owedCodes.clear();
    if (isNew) {
        const QStringList codes = m_sICDcode.split(QLatin1Char('/'));
        for (int i = 1; i <= 2; ++i) {
            if (!codes.value(i).isEmpty())
                m_owedCodes << i;
        }
    }
    // A lost reply's box was a door: the rest goes only for the patient and visit of the form.
    return !lost || keeps(QStringLiteral("the message was shown"));
}

modTKC::SentDiagnosis frmAddPov::sentDiagnosis(const VPovSaveArgs &Args) const
{
    const bool byEntry = Args.diagnosis.startsWith(QLatin1Char('`'));
    return {byEntry ? Args.diagnosis.mid(1) : QString(), byEntry ? QString() : Args.diagnosis, Args.narrative};
}

ReadBack frmAddPov::editStands(const VPovSaveArgs &Args) const
{
    VPovRecord stored;
    const ReadBack found = FindDiagnosis(m_kept.VisitIEN(), Args.vpovIen, &stored);
    if (found != ReadBack::Found)
        return found;
    // The entry is on file either way: what it holds tells whether the edit went.
    const modTKC::SentDiagnosis sent = sentDiagnosis(Args);
    const bool sameCode = !sent.icdIen.isEmpty() ? stored.icdIen.trimmed() == sent.icdIen
                                                  : zv::text::asciiEqualsNoCase(stored.icdCode.trimmed(), sent.icdCode);
    const bool same = sameCode && modTKC::SameNarrative(stored.narrative, Args.narrative)
        && (stored.priority == QLatin1String("PRIMARY")) == (Args.primary == QLatin1String("P"))
        && stored.stage.trimmed() == Args.stage.trimmed()
        && zv::text::asciiEqualsNoCase(stored.modifier.trimmed(), modifierName(Args.modifier));
    return same ? ReadBack::Found : ReadBack::Missing;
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
                QString entry;
                const ReadBack found = FindNewDiagnosis(m_kept.VisitIEN(), sentDiagnosis(extra),
                                                        m_heldDiagnoses + m_storedEntries, &entry);
                TellLostStore(found, QStringLiteral("the code ") + code);
                // Unclear, it is not sent again: the list read again shows whether it went.
                stored = found != ReadBack::Missing;
                m_bReadAgain = m_bReadAgain || found == ReadBack::Unreadable;
                if (found == ReadBack::Found)
                    m_storedEntries << entry;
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
    if (!kept.holds())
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
    // What is stored takes no more edits: the next Save sends only what is left.
    for (QWidget *box : std::initializer_list<QWidget *>{txtIcd, cmdIcd, txtNarrative, pvDat, txtStage, scStage, cboModifier,
                                                         chkInjury, fraInjury, chkPrimary})
        box->setEnabled(false);
    ErrorBox(Prompt, Title);
}

} // namespace KepTavVPOV
