/*
 * Shows the categories one RPC routine lists for the user in a grid and starts their adding,
 * editing and deletion. LoadCat fills the grid when the dialog is shown and again after an add or
 * a delete, with the IENs in hidden columns that the edit and delete steps read back. m_lCat links
 * the steps: it is set from the category form or zeroed after a delete before the list is
 * reloaded, and LoadCat uses it to choose the current row. An edit closes the dialog instead of
 * reloading.
 */
#include "Objects/shared/forms/picklists/frmCategories.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/picklists/frmAddCategory.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;
const QString frmCategoriesModule = QStringLiteral("frmCategories");

} // namespace

frmCategories::frmCategories(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmCategories"));
    setWindowTitle(QStringLiteral("Manage Categories"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    fgCat = new zv::grid::Grid(this);
    fgCat->setObjectName(QStringLiteral("fgCat"));
    fgCat->setAccessibleName(QStringLiteral("Categories"));
    fgCat->setEditable(false);
    fgCat->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgCat->setSelectionMode(QAbstractItemView::SingleSelection);
    fgCat->verticalHeader()->setDefaultSectionSize(fgCat->fontMetrics().height() + 6);
    cmdAdd = newButton(this, "cmdAdd", "&Add");
    cmdEdit = newButton(this, "cmdEdit", "&Edit");
    cmdDelete = newButton(this, "cmdDelete", "&Delete");
    cmdExit = newButton(this, "cmdExit", "E&xit");

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    for (QPushButton *b : {cmdAdd, cmdEdit, cmdDelete, cmdExit})
        buttons->addWidget(b);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fgCat, 1);
    layout->addLayout(buttons);
    resize(TwipsToPixels(this, 9000), TwipsToPixels(this, 4200));

    setTabOrder(fgCat, cmdAdd);
    setTabOrder(cmdAdd, cmdEdit);
    setTabOrder(cmdEdit, cmdDelete);
    setTabOrder(cmdDelete, cmdExit);

    using zv::ui::guarded;
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdEdit, &QPushButton::clicked, this, guarded([this](bool) { cmdEdit_Click(); }));
    connect(cmdDelete, &QPushButton::clicked, this, guarded([this](bool) { cmdDelete_Click(); }));
    connect(cmdExit, &QPushButton::clicked, this, &QDialog::reject);
    // Double clicks outside the data rows, such as on the heading row, must not open the editor
    // for whichever category is current.
    connect(fgCat, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) {
                if (fgCat->isDataRow(row))
                    cmdEdit_Click();
            }));
}

void frmCategories::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// Row 0 holds the headings, so more than one row means at least one category; Enter then edits,
// and on an empty list it adds.
void frmCategories::Form_Activate()
{
    try {
        LoadCat();
        (fgCat->rows() > 1 ? cmdEdit : cmdAdd)->setDefault(true);
    } catch (...) {
        ReportError(frmCategoriesModule, QStringLiteral("Form_Activate"));
    }
}

// Rebuilds the grid from the server. The headings are laid out before the call, so an empty or
// error reply leaves a proper but empty list. A grid not yet laid out has another column count,
// and then a lost session does not skip that layout.
void frmCategories::LoadCat()
{
    try {
        // While the session is gone nothing reads: the list keeps what it showed.
        if (SessionGone() && fgCat->cols() == ColumnCount)
            return;
        fgCat->setRedraw(false);
        fgCat->clear();
        fgCat->setFixedRows(1);
        fgCat->setFixedCols(0);
        fgCat->setCols(ColumnCount);
        fgCat->setRows(1);
        fgCat->setHeaders({QStringLiteral("Category"), QStringLiteral("Hosp. Location"), QStringLiteral("Clinic"),
                           QStringLiteral("Provider"), QStringLiteral("Discipline"), QStringLiteral("Owner"),
                           QStringLiteral("Cat ien"), QStringLiteral("HL ien"), QStringLiteral("CL ien"),
                           QStringLiteral("prv ien"), QStringLiteral("own ien"), QStringLiteral("disc ien")});
        fgCat->setColDataType(ColCategory, zv::grid::DataType::Text);
        for (int c = ColCatIen; c < ColumnCount; ++c)
            fgCat->setColHidden(c, true);
        // Painting is switched back on before the call, because the early return below would
        // otherwise leave the grid frozen.
        fgCat->setRedraw(true);

        const QString reply = RunRPCText(m_sRpcRoutine + QStringLiteral(" GETCATS"), pickLists::EditableArgument());
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        fgCat->setRedraw(false);
        for (const QString &record : ReplyRecords(reply)) {
            // A record alternates names and IENs: category, hospital location, clinic, provider,
            // owner, discipline. The grid wants discipline before owner and the IENs last, in the
            // order of Column, hence the shuffled indexes: with ASTHMA^12 at the front, 12 is p[1]
            // and lands in ColCatIen. Index 11 is the highest one read.
            const QStringList p = SplitMin(record, caret, 11);
            fgCat->addRow({ProperCase(p[0]), ProperCase(p[2]), ProperCase(p[4]), p[6], p[10], p[8], p[1], p[3], p[5],
                           p[7], p[9], p[11]});
        }
        fgCat->autoSize(ColCategory, ColOwner);
        if (fgCat->rows() > 1) {
            // Sorting moves rows, so the category is looked up afterwards. Row 0 is the heading: a
            // result that is not above 0 falls back to row 1, the first category.
            fgCat->sort(ColCategory, zv::grid::SortOrder::GenericAscending);
            // The caller's category stays the current one when it is listed.
            const int found = m_lCat > 0 ? fgCat->findRow(QString::number(m_lCat), ColCatIen) : -1;
            fgCat->setRow(found > 0 ? found : 1);
        }
        fgCat->setRedraw(true);
        if (fgCat->row() > 0)
            fgCat->showRow(fgCat->row());
    } catch (...) {
        // The failure may have struck while painting was off.
        fgCat->setRedraw(true);
        ReportError(frmCategoriesModule, QStringLiteral("LoadCat"));
    }
}

int frmCategories::currentRow() const
{
    const int row = fgCat->row();
    return fgCat->isDataRow(row) ? row : -1;
}

void frmCategories::cmdAdd_Click()
{
    if (StoppedWhileGone(QString(), this))
        return;
    frmAddCategory form(this);
    form.m_sRpcRoutine = m_sRpcRoutine;
    zv::ui::runModal(form);
    // Taken over before the reload, so that LoadCat makes the newly saved category the current
    // row.
    m_lCat = form.m_lCat;
    LoadCat();
    (fgCat->rows() > 1 ? cmdEdit : cmdAdd)->setDefault(true);
}

void frmCategories::cmdEdit_Click()
{
    try {
        const int row = currentRow();
        if (row < 0) {
            WarningBox(QStringLiteral("You must first select the category that you wish to edit."),
                       QStringLiteral("Select Category"));
            return;
        }
        // Its managers are read as the form opens.
        if (StoppedWhileGone(QString(), this))
            return;
        frmAddCategory form(this);
        form.m_sRpcRoutine = m_sRpcRoutine;
        form.m_lCat = ToLongDefault(fgCat->textMatrix(row, ColCatIen), 0);
        form.m_lOwner = ToLongDefault(fgCat->textMatrix(row, ColOwnIen), 0);
        form.setCategory(fgCat->textMatrix(row, ColCategory), fgCat->textMatrix(row, ColCatIen));
        form.setClinic(fgCat->textMatrix(row, ColClinic), fgCat->textMatrix(row, ColCLIen));
        form.setProvider(fgCat->textMatrix(row, ColProvider), fgCat->textMatrix(row, ColPrvIen));
        form.setHospLoc(fgCat->textMatrix(row, ColHospLoc), fgCat->textMatrix(row, ColHLIen));
        form.setDiscipline(fgCat->textMatrix(row, ColDiscipline), fgCat->textMatrix(row, ColDiscIen));
        zv::ui::runModal(form);
        m_lCat = form.m_lCat;
        // The dialog closes with Accepted however the edit form was left, so no reload is needed
        // here; the caller finds the category in m_lCat.
        done(QDialog::Accepted);
    } catch (...) {
        ReportError(frmCategoriesModule, QStringLiteral("cmdEdit_Click"));
    }
}

void frmCategories::cmdDelete_Click()
{
    try {
        const int row = currentRow();
        if (row < 0) {
            WarningBox(QStringLiteral("You must first select the category that you wish to delete."),
                       QStringLiteral("Select Category"));
            return;
        }
        const int owner = ToLongDefault(fgCat->textMatrix(row, ColOwnIen), 0);
        const int user = HostUser ? HostUser->Handle() : 0;
        // Without a host user the handle is 0, and an owner column that holds no number also gives
        // 0. The test for user != 0 keeps these two from counting as a match; HasCACKey allows the
        // delete whoever the owner is.
        if (!(owner == user && user != 0) && !HasCACKey) {
            ErrorBox(QStringLiteral("You must be the owner to delete a category."), QStringLiteral("Cannot Delete"));
            return;
        }
        if (StoppedWhileGone(QStringLiteral("nothing was deleted"), this)
            || !ConfirmBox(QStringLiteral("Are you sure you want to delete this category?"), QStringLiteral("Delete Category?")))
            return;
        // Read before the call: the list is loaded again afterwards.
        const QString ien = fgCat->textMatrix(row, ColCatIen);
        const QString name = QStringLiteral("the category ") + fgCat->textMatrix(row, ColCategory);
        // The IEN goes in the sixth piece and a 1 in the seventh, the first five staying empty:
        // category 12 is sent as ^^^^^12^1.
        const RpcReply reply = RunStepRPC(m_sRpcRoutine + QStringLiteral(" SETCAT"), QStringLiteral("^^^^^") + ien + QStringLiteral("^1"));
        if (reply.unknown()) {
            // The server may have deleted it: the categories it lists say.
            const ReadBack still = ReadBackRecords(m_sRpcRoutine + QStringLiteral(" GETCATS"), pickLists::EditableArgument(),
                                                   [&ien](const QString &record) { return GetPiece(record, caret, 2).trimmed() == ien; });
            // The message box runs its own event loop, in which this dialog can be destroyed;
            // members may be touched only after self has been tested.
            QPointer<frmCategories> self(this);
            TellLostDelete(still, name);
            if (!self)
                return;
            // Deleted, or it may be: as after a delete, no category is handed back.
            if (still != ReadBack::Found)
                m_lCat = 0;
            LoadCat();
            return;
        }
        if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The delete of ") + name))
            return;
        // Zeroed first, or LoadCat would search for the deleted category; with 0 it goes to the
        // first row.
        m_lCat = 0;
        LoadCat();
    } catch (...) {
        ReportError(frmCategoriesModule, QStringLiteral("cmdDelete_Click"));
    }
}

} // namespace modShared
