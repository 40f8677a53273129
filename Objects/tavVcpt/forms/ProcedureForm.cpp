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
void showAndUnload(QPointer<frmAddProcedure> &Form)
{
    const auto unload = qScopeGuard([&Form] { delete Form.data(); });
    zv::ui::runModal(*Form);
}

} // namespace

void AddProcedureForm(QWidget *Owner, bool VisitHasPrincipal)
{
    QPointer<frmAddProcedure> form = new frmAddProcedure(Owner);
    form->txtCPT->clear();
    form->m_sVprocedureIen.clear();
    form->m_sCPTien.clear();
    form->setCpt(QString(), QString());
    form->m_bEditMode = false;
    form->chkPrimary->setChecked(!VisitHasPrincipal);
    showAndUnload(form);
}

void EditProcedureForm(QWidget *Owner, const VCptRecord &Row, const CodeSetFlags &Flags)
{
    const auto column = [&Row](int c) { return Row.columns.value(c); };
    QPointer<frmAddProcedure> form = new frmAddProcedure(Owner);
    form->m_sVprocedureIen = column(11);
    form->chkPrimary->setChecked(column(4) == QLatin1String("Y"));
    int codeSet = frmAddProcedure::CptCode;
    if (Row.isTransactionCode()) {
        form->setTran(column(8), column(16));
        codeSet = frmAddProcedure::TransactionCode;
    } else {
        form->txtCPT->setText(column(8));
        form->m_sCPTien.clear();
        form->txtNarrative->setPlainText(column(1));
        if (Row.isIcdProcedure()) {
            form->setCpt(column(8), column(17));
            codeSet = frmAddProcedure::IcdProcedureCode;
        } else {
            form->setCpt(column(8), column(13));
            form->m_sDx = column(3);
            const QString quantity = column(2);
            form->txNumQty->setText(quantity);
            if (!quantity.isEmpty())
                form->udNumQty->setValue(quantity.toInt());
            form->setMod(0, column(5), column(14));
            form->setMod(1, column(6), column(15));
        }
    }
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
    showAndUnload(form);
}

} // namespace KepTavVCPT
