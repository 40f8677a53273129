/*
 * Shows one stored functional status record as a two-column grid of labels and values, and passes
 * it to the entry form for changes. The grid is filled after the first show, once the caller has
 * set m_sIEN. Edit checks the user's permission and the kept patient and visit, then runs the
 * entry form modally on the same record and closes the view with a result for the caller. While
 * the entry form is open m_edit points to it, so that closing the view closes it too.
 */
#include "Objects/tavRepHist/frmElderView.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/tavRepHist/FormParts.h"
#include "Objects/tavRepHist/FunctionalStatusItems.h"
#include "Objects/tavRepHist/RecordTypes.h"
#include "Objects/tavRepHist/StoredRecord.h"
#include "Objects/tavRepHist/frmElder.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace KEPtavRepHist {

using namespace modShared;

namespace {
// The view reports under the entry form's name.
const QString elderViewModule = QStringLiteral("frmElder");
} // namespace

frmElderView::frmElderView(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmElderView"));
    setWindowTitle(QStringLiteral("View Functional Status Record"));
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setModal(true);

    fg = new zv::grid::Grid(this);
    fg->setObjectName(QStringLiteral("fg"));
    fg->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // No header row or column: the labels are ordinary cells in column 0. LoadGrid sets the same
    // shape again before it fills the grid.
    fg->setFixedRows(0);
    fg->setFixedCols(0);
    fg->setRows(1);
    fg->setCols(2);
    fg->setWordWrap(true);
    fg->setMinimumSize(TwipsToPixels(this, 4800), TwipsToPixels(this, 4200));
    cmdEdit = newButton(this, QStringLiteral("cmdEdit"), QStringLiteral("&Edit"), QStringLiteral("Add data"));
    cmdCancel = newButton(this, QStringLiteral("cmdCancel"), QStringLiteral("&Cancel"), QStringLiteral("Cancel adding data"));
    cmdEdit->setDefault(true);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdEdit);
    buttons->addWidget(cmdCancel);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fg);
    layout->addLayout(buttons);
    setTabOrder(fg, cmdEdit);
    setTabOrder(cmdEdit, cmdCancel);

    using zv::ui::guarded;
    connect(cmdEdit, &QPushButton::clicked, this, guarded([this](bool) { cmdEdit_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The record number is not known in the constructor, so loading waits for the first show. The
    // focus goes to Edit afterwards, so Enter opens the entry form.
    runAfterFirstShow(this, [this] {
        LoadGrid();
        cmdEdit->setFocus(Qt::OtherFocusReason);
    });
}

frmElderView::~frmElderView() = default;

// accept() and reject() both end up here, so the entry form is closed whichever way the view ends.
// m_edit is a QPointer and turns null when that form is destroyed.
void frmElderView::done(int Result)
{
    // The entry form goes with the view (the control ending closes only the view).
    if (m_edit)
        m_edit->reject();
    QDialog::done(Result);
}

// Fills the grid from the "TAVVELD GET" reply and then sizes the dialog to it. An empty reply or a
// reported error returns before the grid is touched.
void frmElderView::LoadGrid()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVELD GET"), QLatin1Char('^') + m_sIEN);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // Painting is held back while rows are added. The catch block turns it on again too,
        // otherwise an exception would leave the grid frozen.
        fg->setRedraw(false);
        fg->setRows(1);
        fg->setCols(2);
        fg->setFixedRows(0);
        fg->setFixedCols(0);
        for (const QStringList &pieces : ReplyLines(reply, 18)) {
            // setRows(1) has left one blank row, so for the record's line this is row 0 and takes
            // the visit date; addRow then appends the items below it.
            const int dateRow = fg->rows() - 1;
            fg->setTextMatrix(dateRow, 0, QStringLiteral("Visit Date"));
            fg->setTextMatrix(dateRow, 1, FMDateToText(pieces[2].section(QLatin1Char('|'), 0, 0), false));
            fg->setCellBold(dateRow, 1, true);
            for (int i = 0; i < FunctionalStatusItemCount; ++i) {
                fg->addRow({QString::fromLatin1(functionalStatusItems[i].viewLabel),
                            ProperCase(pieces[FirstItemPiece - 1 + i].section(QLatin1Char('|'), 0, 0))});
            }
        }
        styleLabelGrid(*fg);
        fg->setRedraw(true);
        // The record shows whole, without scrolling.
        int height = 2 * fg->frameWidth();
        // The height starts with the frame's top and bottom edges and adds each row: 15 rows of 20
        // pixels in a 1-pixel frame need 2 + 300 = 302.
        for (int row = 0; row < fg->rows(); ++row)
            height += fg->rowHeight(row);
        // Never goes below the minimum from the constructor: at 96 dpi 4200 twips are 280 pixels,
        // so 302 would win and 250 would not. adjustSize then lets the dialog follow.
        fg->setMinimumHeight(std::max(fg->minimumHeight(), height));
        adjustSize();
    } catch (...) {
        fg->setRedraw(true);
        ReportError(elderViewModule, QStringLiteral("LoadGrid"));
    }
}

void frmElderView::cmdEdit_Click()
{
    // Either permission is enough. A refusal leaves the view open for reading.
    if (!m_bElder && !HasProviderKey) {
        ErrorBox(deniedMessage(FunctionalStatus), QStringLiteral("Insufficient Permissions"));
        return;
    }
    if (!m_kept.goOn(QStringLiteral("this form was open"), QStringLiteral("the record was not opened for editing")))
        return;
    // runModal handles events, so the view may be closed or destroyed before it returns. The
    // pointer tells whether the object still exists, and isVisible whether it was already closed,
    // in which case done() is not called again.
    QPointer<frmElderView> self(this);
    auto edit = std::make_unique<frmElder>(this);
    edit->m_sVisit = m_sVisit;
    edit->m_sIEN = m_sIEN;
    // Set before runModal, because done() can be called while the entry form is running and needs
    // it to close that form.
    m_edit = edit.get();
    const int result = zv::ui::runModal(*edit);
    // Saved or not, the view has done its part; it is not reloaded. A lost reply's read-back
    // asks the control to read its list again.
    if (self && isVisible())
        done(result == ReadListAgain ? ReadListAgain : int(QDialog::Accepted));
}

} // namespace KEPtavRepHist
