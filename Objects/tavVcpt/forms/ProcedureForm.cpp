/*
 * Opens the procedure form for a new service or for a grid row and reports what it left behind.
 * Both functions create the form, fill its fields and hand it to showAndUnload, which runs it
 * modally, copies the outcome and deletes it. The fields must be set before that call, because the
 * form loads its diagnosis list when it is first shown and ticks the one m_sDx names.
 */
#include "Objects/tavVcpt/forms/ProcedureForm.h"

#include "Objects/tavVcpt/forms/frmAddProcedure.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QFrame>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRadioButton>
#include <QScopeGuard>
#include <QScrollBar>

namespace KepTavVCPT {

namespace {

// One form per command: shown modally, unloaded when the show returns.
ProcedureSaved showAndUnload(QPointer<frmAddProcedure> &Form)
{
    // The form can be destroyed along with its owner while the modal loop runs. The QPointer is
    // then null, so this deletes nothing and the result keeps its defaults: no change and no
    // entry.
    const auto unload = qScopeGuard([&Form] { delete Form.data(); });
    zv::ui::runModal(*Form);
    ProcedureSaved saved;
    if (Form) {
        // Changed can be true with an empty Entry: m_bListChanged alone asks for the list to be
        // read again without naming a saved service.
        saved.Changed = Form->m_bOK || Form->m_bListChanged;
        if (Form->m_bOK)
            saved.Entry = Form->m_sSavedEntry;
    }
    return saved;
}

} // namespace

ProcedureSaved AddProcedureForm(QWidget *Owner, bool VisitHasPrincipal)
{
    QPointer<frmAddProcedure> form = new frmAddProcedure(Owner);
    form->txtCPT->clear();
    form->m_sVprocedureIen.clear();
    form->m_sCPTien.clear();
    form->setCpt(QString(), QString());
    form->m_bEditMode = false;
    form->chkPrimary->setChecked(!VisitHasPrincipal);
    return showAndUnload(form);
}

ProcedureSaved EditProcedureForm(QWidget *Owner, const VCptRecord &Row, const CodeSetFlags &Flags)
{
    const auto column = [&Row](int c) { return Row.columns.value(c); };
    QPointer<frmAddProcedure> form = new frmAddProcedure(Owner);
    form->m_sVprocedureIen = column(VCptRecord::ColVCptIen);
    form->chkPrimary->setChecked(column(VCptRecord::ColPrim) == QLatin1String("Y"));
    int codeSet = frmAddProcedure::CptCode;
    if (Row.isTransactionCode()) {
        form->setTran(column(VCptRecord::ColCptName), column(VCptRecord::ColTransCodeIen));
        codeSet = frmAddProcedure::TransactionCode;
    } else {
        form->txtCPT->setText(column(VCptRecord::ColCptName));
        form->m_sCPTien.clear();
        form->txtNarrative->setPlainText(column(VCptRecord::ColNarrative));
        if (Row.isIcdProcedure()) {
            form->setCpt(column(VCptRecord::ColCptName), column(VCptRecord::ColIcd0Ien));
            codeSet = frmAddProcedure::IcdProcedureCode;
        } else {
            form->setCpt(column(VCptRecord::ColCptName), column(VCptRecord::ColCptIen));
            // LoadDX compares this text with each diagnosis's name and IEN to find the one to
            // tick.
            form->m_sDx = column(VCptRecord::ColDiagnosis);
            const QString quantity = column(VCptRecord::ColQty);
            form->txNumQty->setText(quantity);
            if (!quantity.isEmpty())
                form->udNumQty->setValue(quantity.toInt());
            form->setMod(0, column(VCptRecord::ColModifier1), column(VCptRecord::ColMod1Ien));
            form->setMod(1, column(VCptRecord::ColModifier2), column(VCptRecord::ColMod2Ien));
        }
    }
    // Goes through selectCodeSet so that the page is laid out for CPT too, whose option is already
    // checked in a new form.
    form->selectCodeSet(codeSet);

    // Which code sets the strip would offer; it is hidden below all the same, since an
    // entry keeps its code set.
    form->opt[frmAddProcedure::TransactionCode]->setVisible(Row.isTransactionCode() || Flags.TransactionCodesEnabled);
    form->opt[frmAddProcedure::IcdProcedureCode]->setVisible(Row.isIcdProcedure() || Flags.IcdProceduresEnabled);
    if (codeSet == frmAddProcedure::CptCode && Flags.cptOnly())
        form->fraOpt->setVisible(false);

    form->m_bEditMode = true;
    form->setWindowTitle(QStringLiteral("Edit Procedure for Current Visit"));
    form->fraOpt->setVisible(false);
    return showAndUnload(form);
}

} // namespace KepTavVCPT
