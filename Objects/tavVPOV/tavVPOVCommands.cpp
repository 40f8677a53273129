// The commands of the visit diagnosis control: add, edit and delete a diagnosis, put one on
// the problem list, the visit detail, education for a diagnosis, and the web references.

#include "Objects/tavVPOV/tavVPOV.h"

#include "Objects/shared/modShared.h"
#include "Objects/shared/modTKCDiagnoses.h"
#include "Objects/shared/forms/frmBrowser.h"
#include "Objects/shared/forms/frmWebSearch.h"
#include "Objects/tavVPOV/frmAddIcdEd.h"
#include "Objects/tavVPOV/frmAddPov.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Prompts.h"

#include <QLineEdit>

namespace KepTavVPOV {

using namespace modShared;

namespace {

constexpr int DiagnosisLink = 2;

} // namespace

int tavVPOV::runForm(QDialog &Form)
{
    QPointer<tavVPOV> self(this);
    QPointer<QDialog> form(&Form);
    m_forms << form;
    const int result = zv::ui::runModal(Form);
    // The host may have let the control go while the form was open.
    if (!self || !form)
        return -1;
    m_forms.removeAll(form);
    return m_bTerminated ? -1 : result;
}

void tavVPOV::mnuCmd_Click(int Index)
{
    if (m_bTerminated)
        return;
    try {
        switch (Index) {
        case CmdAdd:
            Add();
            break;
        case CmdEdit:
            Edit();
            break;
        case CmdDelete:
            Delete();
            break;
        case CmdProblem:
            AddToProblemList();
            break;
        case CmdVisitDetail:
            VisitDetail(cell(ColVisitIen));
            break;
        case CmdEducation:
            DocumentEducation();
            break;
        case CmdWeb:
            cmdInfo_Click();
            break;
        default:
            break;
        }
    } catch (...) {
        ReportError(tavVPOVModule, QStringLiteral("mnuCmd_Click"));
    }
}

void tavVPOV::Add()
{
    bool bPrim = true;
    for (int row = 1; row < fgData->rows(); ++row) {
        if (fgData->textMatrix(row, ColPriority) == QLatin1String("Primary")) {
            bPrim = false;
            break;
        }
    }
    QString narrative, icd, vpov, icdIen;
    bool autoAdd = false;
    QPointer<frmAddPov> form = new frmAddPov(this);
    m_forms << QPointer<QDialog>(form.data());
    QPointer<tavVPOV> self(this);
    form->Execute(narrative, icd, vpov, icdIen, autoAdd, bPrim);
    if (!self)
        return;
    m_forms.removeAll(QPointer<QDialog>(form.data()));
    delete form.data();
}

void tavVPOV::Edit()
{
    if (fgData->row() <= 0)
        return;
    QString narrative = cell(ColNarrative);
    QString icd = cell(ColIcd) + QStringLiteral(" - ") + cell(ColIcdName);
    QString vpov = cell(ColVpovIen);
    QString icdIen = cell(ColIcdIen);
    bool autoAdd = false;
    bool bPrim = cell(ColPriority) == QLatin1String("Primary");
    QPointer<frmAddPov> form = new frmAddPov(this);
    m_forms << QPointer<QDialog>(form.data());
    QPointer<tavVPOV> self(this);
    form->Execute(narrative, icd, vpov, icdIen, autoAdd, bPrim);
    if (!self)
        return;
    m_forms.removeAll(QPointer<QDialog>(form.data()));
    delete form.data();
}

void tavVPOV::Delete()
{
    if (fgData->row() <= 0)
        return;
    // The grid reloads with the visit's server event.
    modTKC::DeletePOV(cell(ColVisitIen), cell(ColVpovIen), cell(ColIcdIen));
}

void tavVPOV::AddToProblemList()
{
    if (fgData->row() <= 0)
        return;
    CheckRPCError(modTKC::AddProblem(cell(ColIcdIen), cell(ColNarrative), cell(ColOnset)), QString());
}

void tavVPOV::DocumentEducation()
{
    if (fgData->row() <= 0)
        return;
    QPointer<frmAddIcdEd> form = new frmAddIcdEd(this);
    form->Form_Load();
    form->setIcd(cell(ColIcd) + QStringLiteral(" - ") + cell(ColIcdName), cell(ColIcdIen));
    if (runForm(*form) < 0)
        return;
    delete form.data();
}

void tavVPOV::cmdInfo_Click()
{
    if (m_bTerminated)
        return;
    // Each step that fails is skipped; the next still runs.
    if (fgData->row() > 0) {
        QPointer<frmBrowser> browser;
        try {
            browser = new frmBrowser(this);
        } catch (...) {
        }
        if (!browser)
            return;
        try {
            browser->SearchText = cell(ColNarrative);
            browser->ItemIEN = cell(ColIcdIen);
            browser->LinkType = DiagnosisLink;
            browser->ItemName = cell(ColIcd) + QStringLiteral(" - ") + cell(ColIcdName);
        } catch (...) {
        }
        try {
            if (runForm(*browser) < 0)
                return;
        } catch (...) {
        }
        delete browser.data();
        return;
    }
    QPointer<frmWebSearch> search;
    try {
        search = new frmWebSearch(this);
    } catch (...) {
    }
    if (!search)
        return;
    try {
        search->txtSearch->clear();
    } catch (...) {
    }
    try {
        if (runForm(*search) < 0)
            return;
    } catch (...) {
    }
    delete search.data();
}

} // namespace KepTavVPOV
