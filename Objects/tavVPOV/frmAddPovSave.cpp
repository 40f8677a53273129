// The Save button of the diagnosis entry form: checks, the visit diagnosis, the extra
// diagnoses of a multi-code lookup, and the user as the visit's primary provider.

#include "Objects/tavVPOV/frmAddPov.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKC.h"
#include "Objects/shared/forms/entry/HostedDate.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "common/mstrings/Delimiters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QRadioButton>

namespace KepTavVPOV {

using namespace modShared;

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
        if (!settleLookupBoxes(this) || !m_kept.goOnOnce())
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
        if (!m_kept.goOnOnce())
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
    const RpcReply save = RunRPCReply(QStringLiteral("TAVVPOV SET"), args.text());
    // No reply is no save: nothing more is stored and the form keeps the entries.
    if (save.failed || CheckRPCError(save.text, QString())) {
        m_bOK = false;
        return false;
    }
    m_sVpovIen = save.text;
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
    return true;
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
            if (!m_kept.goOnOnce())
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
            const RpcReply reply = RunRPCReply(QStringLiteral("TAVVPOV SET"), extra.text(VPovSaveArgs::Basic));
            stored = !reply.failed && !CheckRPCError(reply.text, QString());
        }
        if (!stored) {
            keepForRetry(QStringLiteral("The diagnosis was saved, but its code %1 was not. Press Save to try again; "
                                        "Cancel keeps the diagnosis without it.")
                             .arg(code),
                         QStringLiteral("Extra Code Not Saved"));
            return false;
        }
        m_owedCodes.removeFirst();
        if (!m_kept.goOnOnce())
            return false;
    }
    return true;
}

bool frmAddPov::makeUserPrimary()
{
    const int user = HostUser ? HostUser->Handle() : 0;
    bool failed = false;
    QString provider = modTKC::SetVisitProvider(m_kept, user, true, false, &failed);
    if (!failed && RPCErrorCode(provider) == 1098) {
        if (ConfirmBox(GetPiece(provider, caret, 2) + QStringLiteral("\r\n") + QStringLiteral("Are you the primary provider for this visit?"),
                       QStringLiteral("Change Primary Provider?"))) {
            if (!m_kept.goOnOnce(QStringLiteral("the question was open"),
                                 QStringLiteral("the diagnosis is stored, but the visit's primary provider was not changed")))
                return false;
            provider = modTKC::SetVisitProvider(m_kept, user, true, true, &failed);
        }
    }
    // The diagnosis is stored; a provider step that got no reply keeps the form open, and
    // another Save tries the provider alone.
    if (failed) {
        keepForRetry(QStringLiteral("The diagnosis was saved, but you could not be made the primary provider of the visit. "
                                    "Press Save to try again."),
                     QStringLiteral("Primary Provider Not Set"));
        return false;
    }
    m_bProviderOwed = false;
    CheckRPCError(provider, QString());
    return true;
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
