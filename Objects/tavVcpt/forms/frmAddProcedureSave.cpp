// The Save button of the procedure entry form: the checks of the chosen code set, its save
// call, and the hand-over of a new vaccine code to the vaccination form.

#include "Objects/tavVcpt/forms/frmAddProcedure.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/vaccination/frmVaccination.h"
#include "common/mstrings/Delimiters.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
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
    if (why.isEmpty())
        return QStringLiteral(" The server did not answer, so nothing was saved. Press Save to try again once the "
                              "connection is back, or Cancel.");
    return QStringLiteral(" The call failed (") + why + QStringLiteral("), so nothing was saved. Press Save to try "
                                                                       "again, or Cancel.");
}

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
    bool ok = false;
    const double entry = cptIen.trimmed().toDouble(&ok);
    return ok && entry > 90580 && entry < 90750;
}

} // namespace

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

void frmAddProcedure::AutoAddProcedure()
{
    cmdOK_Click();
}

void frmAddProcedure::cmdOK_Click()
{
    try {
        // A lookup, a question or the vaccination form below lets the host move on: the entry
        // goes only to the patient and visit the form was opened for.
        if (!settleLookupBoxes(this) || !m_kept.goOnOnce())
            return;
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
        ReportError(QStringLiteral("frmAddProcedure"), QStringLiteral("cmdOK_Click"));
    }
}

bool frmAddProcedure::checkNarrative()
{
    QString narrative = txtNarrative->toPlainText();
    if (narrative.size() > NarrativeLength) {
        if (!ConfirmBox(QStringLiteral("Provider narrative is longer than the allowable field length of 80 characters.")
                            + QStringLiteral("\r\n\r\n") + QStringLiteral("Do you want to truncate the narrative to 80 characters?"),
                        QStringLiteral("Narrative Too Long")))
            return false;
        narrative = narrative.left(NarrativeLength);
        txtNarrative->setPlainText(narrative);
    }
    if (!narrative.isEmpty() && !isAsciiLetterOrDigit(narrative.at(0))) {
        ErrorBox(QStringLiteral("The first character of the narrative is invalid."), QStringLiteral("Erroneous Data"));
        return false;
    }
    return true;
}

bool frmAddProcedure::store(const QString &Rpc, const QString &Args, const QString &NotSaved, const QString &Title, QString &Reply)
{
    if (!m_kept.goOnOnce()) {
        m_bOK = false;
        return false;
    }
    const RpcReply save = RunRPCReply(Rpc, Args);
    if (save.failed) {
        m_bOK = false;
        ErrorBox(NotSaved + callFailed(save), Title);
        return false;
    }
    if (CheckRPCError(save.text, Title)) {
        m_bOK = false;
        return false;
    }
    Reply = save.text;
    return true;
}

void frmAddProcedure::saveIcdProcedure()
{
    if (txtNarrative->toPlainText().isEmpty() && txtCPT->text().isEmpty()) {
        m_bOK = false;
        ErrorBox(QStringLiteral("You must first enter the procedure narrative to add."), QStringLiteral("Missing Narrative"));
        return;
    }
    if (!checkNarrative())
        return;
    QString reply;
    if (!store(QStringLiteral("TAVVPRC SET"), PrcSaveArgs().text(), QStringLiteral("The procedure was not saved."), saveProcedureTitle, reply))
        return;
    m_sVprocedureIen = reply;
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
    if (!store(QStringLiteral("TAVVTC SET"), TcSaveArgs().text(), QStringLiteral("The transaction code was not saved."), saveTransactionTitle, reply))
        return;
    m_bOK = true;
    accept();
}

void frmAddProcedure::saveCptProcedure()
{
    if (txtNarrative->toPlainText().isEmpty() && txtCPT->text().isEmpty()) {
        m_bOK = false;
        WarningBox(QStringLiteral("You must first enter the procedure narrative to add."), QStringLiteral("Missing Narrative"));
        return;
    }
    if (!checkNarrative())
        return;
    if (!vaccineGoesOn())
        return;
    QString reply;
    if (!store(QStringLiteral("TAVVCPT SET"), CptSaveArgs().text(), QStringLiteral("The procedure was not saved."), saveProcedureTitle, reply))
        return;
    m_sVprocedureIen = reply;
    m_sCPTien = cptTag();
    m_bOK = true;
    accept();
}

bool frmAddProcedure::vaccineGoesOn()
{
    const QString cpt = cptTag();
    // A changed entry keeps its code set: only a new one may go to the immunization record.
    if (!m_sVprocedureIen.isEmpty() || cpt.isEmpty() || !mayBeVaccine(cpt))
        return true;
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
    QPointer<zvVaccination::frmVaccination> vaccination =
        new zvVaccination::frmVaccination(zvVaccination::frmVaccination::FormVariant::Older, this);
    const auto unload = qScopeGuard([&vaccination] { delete vaccination.data(); });
    vaccination->m_sVisitIEN.clear();
    vaccination->m_sVIMMIEN.clear();
    vaccination->m_sImmIEN = GetPiece(check.text, caret, 1);
    vaccination->m_sImmName = GetPiece(check.text, caret, 2);
    m_bOK = vaccination->Execute();
    accept();
    return false;
}

} // namespace KepTavVCPT
