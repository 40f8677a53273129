/*
 * Looks up a diagnosis on the server and hands back its ID, code, name and narrative in public
 * fields. The caller fills in the search fields and may call RunQuery before showing the form,
 * since RunQuery only fills the grid. Once shown, the form applies the user's saved choices, which
 * can start another search. A row taken with Select is checked by the server for the patient and
 * date before the form closes, while a lone match may be taken straight from the search when
 * m_bAllowAutoRecReturn is set.
 */
#include "Objects/shared/forms/lookups/frmLookupPov.h"

#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>

namespace modShared {
namespace {

using zv::caret;
const QString icdRpc = QStringLiteral("TAVICDLK ICDLKUP");
const QString lexRpc = QStringLiteral("TAVUTL ICDLEX");

// Tells a typed numeric code from words: "401.9" is a number, "I10" and "chest pain" are not.
// cmdSelect_Click uses it to keep a bare number out of the narrative.
bool isNumber(const QString &text)
{
    bool ok = false;
    text.trimmed().toDouble(&ok);
    return ok;
}

} // namespace

frmLookupPov::frmLookupPov(QWidget *parent)
    : CodeLookupForm(parent)
{
    setObjectName(QStringLiteral("frmLookupPov"));
    setWindowTitle(QStringLiteral("Diagnosis Lookup"));
    // The two display flags are handed over by address, so the shared part of the form works on
    // the same fields that LoadGrid reads.
    build(QStringLiteral("PovLookup"),
          {QStringLiteral("&Lookup Option"), QStringLiteral("&ICD"), QStringLiteral("S&elect from one of the following items"),
           QStringLiteral("&Return Search Text as Narrative")},
          &m_bDisplayShortText, &m_bUpperCase);
    resize(520, 380);

    connect(optLookup0, &QRadioButton::clicked, this, [this] { optionChosen(0); });
    connect(optLookup1, &QRadioButton::clicked, this, [this] { optionChosen(1); });
}

bool frmLookupPov::isIcd() const
{
    return optLookup1->isChecked();
}

// Takes its input from the fields and the option buttons, not from the search box; cmdSearch_Click
// copies the box into m_sParam first. The grid is emptied before the checks, so leaving early also
// leaves no old rows.
void frmLookupPov::RunQuery()
{
    try {
        fgLookup->clear();
        fgLookup->setRows(1);
        // An empty search is let through only when the caller asked for an initial query with
        // m_bInitQuery.
        if (m_sRpcCall.isEmpty() || (m_sParam.isEmpty() && !m_bInitQuery))
            return;
        QString value = m_sParam;
        // Keeps only the part before " - ", so "E11.9 - Type 2 diabetes" is searched as "E11.9".
        // If nothing is left after this and the caret removal, "*" is sent.
        const qsizetype dash = value.indexOf(QStringLiteral(" - "));
        if (dash >= 0)
            value = value.left(dash);
        value = Translate(value, caret, QString());
        if (value.isEmpty())
            value = QStringLiteral("*");
        // m_bEcodeMode wins over m_bAllowEcode when both are set.
        const QString ecode = m_bEcodeMode ? QStringLiteral("2") : (m_bAllowEcode ? QStringLiteral("1") : QString());
        // Six pieces read by position. "E11.9" with the second option, a female patient and E
        // codes allowed gives "E11.9^0^date^F^1^0"; with no patient the sex stays empty but keeps
        // its place.
        m_argument = QStringList{value,
                                 optLookup0->isChecked() ? QStringLiteral("1") : QStringLiteral("0"),
                                 m_sLookupDate,
                                 HostPatient ? HostPatient->Sex() : QString(),
                                 ecode,
                                 m_bDisplayShortText ? QStringLiteral("-1") : QStringLiteral("0")}
                         .join(caret);
        const QString reply = RunRPCText(icdRpc, m_argument);
        // An empty reply drops the kept records too, so that m_records and the empty grid agree.
        if (reply.isEmpty()) {
            cmdSelect->setEnabled(false);
            m_records.clear();
            return;
        }
        // An error reply is shown as an error (a bare "-1" has no message), never as rows.
        if (CheckRPCError(reply, QString())) {
            cmdSelect->setEnabled(false);
            m_records.clear();
            return;
        }
        m_records = ReplyRecords(reply);
        if (m_records.isEmpty()) {
            cmdSelect->setEnabled(false);
        } else {
            cmdSelect->setEnabled(true);
            cmdSelect->setDefault(true);
        }
        LoadGrid(m_records);
        const int count = fgLookup->rows() - 1;
        if (count > 0 && !m_bAllowAutoRecReturn)
            fgLookup->setRow(1);
        // Filling m_sRecId is the signal: cmdSearch_Click cleared it before the query and closes
        // the form when it finds it set.
        if (count == 1 && m_bAllowAutoRecReturn) {
            m_sName = fgLookup->textMatrix(1, 2);
            m_sRecId = fgLookup->textMatrix(1, 0);
            m_sICDcode = fgLookup->textMatrix(1, 1);
        }
    } catch (...) {
        ReportError(QStringLiteral("frmLookupPov"), QStringLiteral("RunQuery"));
    }
}

// A record holds the short text, the ID, the long text and the code, in that order. "A^123^B^I10"
// gives 123, I10 and B, or A in place of B when short texts are wanted.
void frmLookupPov::LoadGrid(const QStringList &Records)
{
    try {
        lookupParts::beginLoad(fgLookup, {QStringLiteral("ID"), QStringLiteral("Code"), QStringLiteral("Description"), QString()});
        fgLookup->setColHidden(0, true);
        fgLookup->setColHidden(3, true);
        fgLookup->setColWidth(1, 600);
        fgLookup->setColWidth(2, 2000);
        // Only short texts under the ICD option get a tool tip, which then shows the long text.
        const bool tips = isIcd() && m_bDisplayShortText;
        for (const QString &record : Records) {
            QString longText;
            QString shown;
            if (m_bDisplayShortText) {
                longText = ProperCase(GetPiece(record, caret, 3));
                shown = GetPiece(record, caret, 1);
            } else {
                shown = GetPiece(record, caret, 3);
            }
            const int row = fgLookup->addRow({GetPiece(record, caret, 2), GetPiece(record, caret, 4),
                                              m_bUpperCase ? shown : ProperCase(shown), longText});
            if (tips) {
                for (int c = 0; c < 3; ++c)
                    fgLookup->setCellToolTip(row, c, longText);
            }
        }
        lookupParts::endWrappedLoad(fgLookup, 3);
    } catch (...) {
        fgLookup->setRedraw(true);
        ReportError(QStringLiteral("frmLookupPov"), QStringLiteral("LoadGrid"));
    }
}

void frmLookupPov::cmdSearch_Click()
{
    try {
        if (txtSearch->text().isEmpty())
            return;
        // m_sRecId is emptied so that a value found after the query can only come from this
        // search.
        m_sParam = txtSearch->text().toUpper();
        m_sRecId.clear();
        RunQuery();
        const int count = fgLookup->rows() - 1;
        if (count > 0)
            fgLookup->setFocus();
        if (!m_sRecId.isEmpty())
            done(QDialog::Accepted);
        else if (count == 0 && !LastRPCFailed)
            ErrorBox(QStringLiteral("Search found no matches."), QStringLiteral("Find Record"));
    } catch (...) {
        ReportError(QStringLiteral("frmLookupPov"), QStringLiteral("cmdSearch_Click"));
    }
}

// Each refusal on the way returns without closing, so the user can pick another row.
void frmLookupPov::cmdSelect_Click()
{
    try {
        const int row = lookupParts::chosenRowOrWarn(fgLookup);
        if (row < 0)
            return;
        m_sICDcode = fgLookup->textMatrix(row, 1);
        m_sRecId = fgLookup->textMatrix(row, 0);
        m_sName = ProperCase(fgLookup->textMatrix(row, 2));
        const QString search = txtSearch->text();
        // The user's own words become the narrative only when the box is ticked and they are not
        // just a number; otherwise the diagnosis name is used.
        m_sNarrative = chkNarrative->isChecked() && !isNumber(search) ? search : m_sName;
        // A row may come without an ID. The server is then asked for it by code, and "0" stands
        // for none found, which the next test turns down along with any text that is not a number.
        if (m_sRecId.isEmpty()) {
            m_sRecId = GetPiece(RunRPC(QStringLiteral("TAVVPOV GETICD"), m_sICDcode), caret, 1);
            if (m_sRecId.isEmpty())
                m_sRecId = QStringLiteral("0");
        }
        if (m_sRecId.toDouble() < 1) {
            ErrorBox(QStringLiteral("Lexicon Table Error."), QStringLiteral("File Error"));
            return;
        }
        const QString dfn = HostPatient ? QString::number(HostPatient->DFN()) : QString();
        const RpcReply check =
            RunRPCReply(QStringLiteral("TAVVPOV CHECK"), m_sRecId + caret + dfn + caret + m_sLookupDate);
        // A check that could not be made is no approval.
        if (check.failed || CheckRPCError(check.text, QString())) {
            // Without an ID nothing reads as chosen while the form stays open.
            m_sRecId.clear();
            return;
        }
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(QStringLiteral("frmLookupPov"), QStringLiteral("cmdSelect_Click"));
    }
}

// Clears the result fields as well as setting m_bCancel, so a row from an earlier search cannot
// pass for a choice.
void frmLookupPov::reject()
{
    m_sRecId.clear();
    m_sName.clear();
    m_sICDcode.clear();
    m_bCancel = true;
    QDialog::reject();
}

// The search may come before the saving here, since RunQuery reads the option from the buttons and
// not from the saved value. The choice is saved even when an empty box stops the search.
void frmLookupPov::optionChosen(int Index)
{
    if (m_bSuppressEvents)
        return;
    m_sRpcCall = Index == 1 ? icdRpc : lexRpc;
    cmdSearch_Click();
    SetUserParam(QStringLiteral("PovLookup-Opt"), Index);
}

void frmLookupPov::applyUserParams()
{
    lookupParts::loadNarrativeChoice(chkNarrative, QStringLiteral("PovLookup"));
    lookupParts::loadDisplayChoice(QStringLiteral("PovLookup"), m_bDisplayShortText, m_bUpperCase);
    const int option = GetUserParam(QStringLiteral("PovLookup-Opt"), QString()) == QStringLiteral("1") ? 1 : 0;
    QRadioButton *button = option == 1 ? optLookup1 : optLookup0;
    // setChecked emits no clicked signal, so optionChosen has to be called by hand. When the right
    // button is already on, the rows the caller loaded stay as they are.
    if (!button->isChecked()) {
        // As if the user chose it: search again with that option and keep the choice.
        button->setChecked(true);
        optionChosen(option);
    }
}

void frmLookupPov::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    m_bCancel = false;
    // The user's saved option may search at once, and a search may choose for the user and
    // close the form or say it found nothing: after the show, never inside it.
    runAfterShow(this, [this] {
        // Paints the form before a search that may keep it waiting on the server.
        repaint();
        applyUserParams();
        if (!isVisible())
            return; // the search chose for the user
        if (fgLookup->rows() > 1)
            fgLookup->setFocus();
        else
            txtSearch->setFocus();
    });
}

} // namespace modShared
