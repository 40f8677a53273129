/*
 * Shows a patient's health factors in a grid and lets the user add, edit or delete them. Commands
 * come in by index through mnuCmd_Click; Add and Edit open the same form and share runForm, while
 * Delete asks its question and calls the server itself. While a form, question or server call is
 * open, the list can reload or the control can end, so entries are held by key and the control is
 * checked again before it is touched.
 */
#include "Objects/tavHealthFactors/tavHF.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/control/KeptContext.h"
#include "Objects/shared/forms/entry/HealthFactorForms.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/modShared.h"
#include "Objects/tavHealthFactors/frmAddHF.h"
#include "platform/grid/Grid.h"
#include "platform/text/AsciiCase.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>

namespace KepTavHealthFactors {

using namespace modShared;

namespace {

constexpr Qt::Alignment centred = Qt::AlignCenter;
constexpr Qt::Alignment left = Qt::AlignLeft | Qt::AlignVCenter;

// The order must follow the Column enum, because cells are read by its Col values. The IEN columns
// have zero width but still carry data: Visit IEN and vHF IEN fill the edit form, and Refusal IEN
// decides whether a row can be changed.
const GridColumn columns[tavHF::ColumnCount] = {
    {QStringLiteral("Visit Date"), 1000, left, false, true},
    {QStringLiteral("Health Factor"), 2000},
    {QStringLiteral("Category"), 1000},
    {QStringLiteral("Qty"), 0, centred, true},
    {QStringLiteral("Severity"), 0, {}, true},
    {QStringLiteral("Visit IEN"), 0, {}, true},
    {QStringLiteral("vHF IEN"), 0, {}, true},
    {QStringLiteral("HF ien"), 0, {}, true},
    {QStringLiteral("Comment")},
    {QStringLiteral("Refusal IEN"), 0, {}, true},
};

} // namespace

tavHF::tavHF(QWidget *parent)
    : PatientGridControl({.module = tavHFModule,
                          .securityParam = QStringLiteral("TAV DISABLE HF EDITING"),
                          .columns = columns,
                          .visitColumn = ColVisitIen},
                         parent)
    , m_patientNames(m_events, QStringLiteral("TKC."), {QStringLiteral("HF")}, ContextEventNames::NamesForZero)
{
    setObjectName(QStringLiteral("tavHF"));
    lbl0 = createEntryStrip(QStringLiteral("lbl(0)"), QStringLiteral("Health Factors"),
                            {QStringLiteral("&Add Health Factor"), QStringLiteral("&Edit Health Factor"),
                             QStringLiteral("&Delete Health Factor")},
                            120);
    resize(TwipsToPixels(this, 7110), TwipsToPixels(this, 1800));
    connectCommands([this](int i) { mnuCmd_Click(i); });
}

// Newest visit first, as the other lists of the patient.
void tavHF::LoadGrid()
{
    loadRecords<HealthFactorRecord>(QStringLiteral("LoadGrid"), QStringLiteral("Loading Health Factors"),
                                    QStringLiteral("TAVVHF GET"), QString(), ColHealthFactor);
}

void tavHF::HighlightVisitRows()
{
    PatientGridControl::HighlightVisitRows();
    UpdateControls();
}

void tavHF::UpdateControls()
{
    if (isTerminated())
        return;
    const bool patient = HostPatient && HostPatient->DFN() > 0;
    // The tests stop at the first false one, so the encounter is prepared only for a patient the
    // user may edit.
    const bool add = patient && CanEdit(true) && modShared::PrepareEncounter(12);
    // Checked a second time because the control can end during the calls above, and the grid is
    // read next.
    if (isTerminated())
        return;
    const bool row = fgData->row() > 0;
    // With row 3 current and its Refusal IEN "1", edit is false and row is true, so the two middle
    // commands go off and the last stays on. Row 0 counts as no entry.
    const bool edit = row && patient && cell(ColRefusalIen) != QLatin1String("1") && CanEdit(true);
    enableCommands(add, edit, edit, row);
}

void tavHF::mnuCmd_Click(int Index)
{
    runCommand(QStringLiteral("mnuCmd_Click"), Index, true);
}

void tavHF::Add()
{
    QPointer<frmAddHF> form = new frmAddHF(this);
    // The form is a child of this control, so it may already be destroyed when run returns; the
    // pointer is then null and the delete does nothing.
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    runForm(*form);
}

void tavHF::runForm(frmAddHF &Form)
{
    // If the control is destroyed during the run, the form goes with it, and the null pointer ends
    // the condition before isTerminated is called on a dead object.
    QPointer<frmAddHF> form(&Form);
    // The server's event reloads the list; after a lost reply it may never come.
    if (m_forms.run(Form) >= 0 && form && form->m_bReadAgain && !isTerminated())
        RefreshGrid();
}

void tavHF::Edit()
{
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    QPointer<frmAddHF> form = new frmAddHF(this);
    const auto unload = qScopeGuard([&form] { delete form.data(); });
    form->setWindowTitle(QStringLiteral("Edit Health Factor"));
    form->m_sVisit = cell(ColVisitIen);
    form->m_sVHFien = cell(ColVhfIen);
    form->m_sHFType = fgData->displayText(fgData->row(), ColHealthFactor);
    form->txtComment->setPlainText(cell(ColComment));
    // The entry stays current through the reload its save brings.
    m_selection.keep(key);
    runForm(*form);
}

void tavHF::Delete()
{
    // Taken before the question, so that goOn compares against the patient and visit the user was
    // looking at.
    const KeptContext kept(this);
    const QString key = CurrentRowKey(*fgData);
    if (key.isEmpty())
        return;
    if (!ConfirmBox(QStringLiteral("Are you sure you wish to delete the health factor?"), QStringLiteral("Delete Health Factor?")))
        return;
    // The control, the patient and the visit may have gone behind the question, and the list
    // reloaded: the entry is found again by its key.
    if (!kept.goOn(QuestionOpen, NothingDeleted) || !findAgain(key))
        return;
    // Read only now, since findAgain may have moved to another row, and copied before the call so
    // that the later messages do not depend on the grid.
    const QString entry = cell(ColVhfIen);
    const QString what = healthFactorWhat(zv::text::asciiUpper(cell(ColHealthFactor)));
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVVHF DEL"), entry);
    if (kept.ownerGone())
        return;
    if (reply.unknown()) {
        // The list says what stands; the server's event may never come.
        const auto readAgain = [dfn = kept.DFN(), entry] { return readBackHealthFactorEntry(dfn, entry); };
        TellLostDeleteWords(readAgain(), what, &kept, QStringLiteral("The list"), readAgain);
        if (!kept.ownerGone())
            RefreshGrid();
        return;
    }
    // The grid is not reloaded here; after a known reply that is left to the server's event.
    if (!reply.failed)
        CheckRPCError(reply.text, QString(), QStringLiteral("The deletion of ") + what);
}

} // namespace KepTavHealthFactors
