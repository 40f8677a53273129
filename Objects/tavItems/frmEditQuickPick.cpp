/*
 * Lets the user rename one pick list item and maintain the associations stored with it. Showing
 * the dialog reads the long CPT description and the associations, keyed by m_sCat, m_sItemIen and
 * m_sCPTien, so these must be set before it is shown. Adding, editing, deleting and ticking a flag
 * each take effect on the server at once, while the name is sent on OK. When the reply to a store
 * or delete is lost, the handler reads the records back to learn what happened. The grid doubles
 * as the record store: its hidden columns hold the keys that later calls send.
 */
#include "Objects/tavItems/frmEditQuickPick.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/tavItems/frmAssoc.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QCheckBox>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace KepTavItems {
namespace {

using namespace modShared;

const QString frmEditQuickPickModule = QStringLiteral("frmEditQuickPick");
using zv::caret;

// Plain text keeps a "<" or "&" in a displayed name from being taken as markup. The object name is
// set from the same string as the member it is assigned to.
QLabel *valueLabel(QWidget *parent, const char *name)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QString::fromLatin1(name));
    label->setTextFormat(Qt::PlainText);
    zv::ui::keepTextColour(*label, zv::ui::headingColour());
    return label;
}

QFrame *line(QWidget *parent)
{
    auto *l = new QFrame(parent);
    l->setFrameShape(QFrame::HLine);
    l->setFrameShadow(QFrame::Sunken);
    return l;
}

} // namespace

// Builds the widgets, then the grid, and connects signals last. The CPT code and name labels are
// created empty and are not filled in here; lblLong gets its text in Form_Activate.
frmEditQuickPick::frmEditQuickPick(QWidget *parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmEditQuickPick"));
    setWindowTitle(QStringLiteral("Edit Pick List Item"));
    setWindowFlags(windowFlags() & ~(Qt::WindowMinMaxButtonsHint | Qt::WindowContextHelpButtonHint));

    auto *lblName = new QLabel(QStringLiteral("&List Item Name"), this);
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    txtName->setMinimumWidth(TwipsToPixels(this, 4845) / 2);
    // The name travels as one "^" piece.
    guardArgumentText(txtName);
    lblName->setBuddy(txtName);
    lblCptCode = valueLabel(this, "lblCptCode");
    lblCptName = valueLabel(this, "lblCptName");
    lblLong = valueLabel(this, "lblLong");
    lblLong->setWordWrap(true);
    lblLong->setMinimumHeight(TwipsToPixels(this, 885) / 2);
    lblLong->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    cmdOK = newButton(this, "cmdOK", "&OK");
    cmdOK->setDefault(true);
    cmdExit = newButton(this, "cmdExit", "E&xit");
    auto *lblAssoc = new QLabel(QStringLiteral("A&ssociations"), this);
    QFont bold = lblAssoc->font();
    bold.setBold(true);
    lblAssoc->setFont(bold);
    cmdAdd = newButton(this, "cmdAdd", "&Add");
    cmdEdit = newButton(this, "cmdEdit", "&Edit");
    cmdDelete = newButton(this, "cmdDelete", "&Delete");
    fgAssoc = new zv::grid::Grid(this);
    fgAssoc->setObjectName(QStringLiteral("fgAssoc"));
    fgAssoc->setSelectionBehavior(QAbstractItemView::SelectRows);
    lblAssoc->setBuddy(fgAssoc);

    auto *fields = new QGridLayout;
    fields->addWidget(lblName, 0, 0);
    fields->addWidget(txtName, 0, 1);
    fields->addWidget(new QLabel(QStringLiteral("CPT Code"), this), 1, 0);
    fields->addWidget(lblCptCode, 1, 1);
    fields->addWidget(new QLabel(QStringLiteral("CPT Name"), this), 2, 0);
    fields->addWidget(lblCptName, 2, 1);
    fields->addWidget(new QLabel(QStringLiteral("CPT Description"), this), 3, 0, Qt::AlignTop);
    fields->addWidget(lblLong, 3, 1);
    fields->setColumnStretch(1, 1);
    auto *okButtons = new QVBoxLayout;
    okButtons->addWidget(cmdOK);
    okButtons->addWidget(cmdExit);
    okButtons->addStretch(1);
    auto *upper = new QHBoxLayout;
    upper->addLayout(fields, 1);
    upper->addLayout(okButtons);
    auto *assocButtons = new QHBoxLayout;
    assocButtons->addWidget(lblAssoc);
    assocButtons->addStretch(1);
    assocButtons->addWidget(cmdAdd);
    assocButtons->addWidget(cmdEdit);
    assocButtons->addWidget(cmdDelete);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(upper);
    layout->addWidget(line(this));
    layout->addLayout(assocButtons);
    layout->addWidget(fgAssoc, 1);
    // A twip is 1/1440 inch, so at 96 dpi 7755 by 4890 twips comes to 517 by 326 pixels.
    resize(TwipsToPixels(this, 7755), TwipsToPixels(this, 4890));

    setTabOrder(txtName, cmdOK);
    setTabOrder(cmdOK, cmdExit);
    setTabOrder(cmdExit, cmdAdd);
    setTabOrder(cmdAdd, cmdEdit);
    setTabOrder(cmdEdit, cmdDelete);
    setTabOrder(cmdDelete, fgAssoc);

    // Both run before the connections below, so grid signals raised while it is set up do not
    // reach the handlers. With just the header row present, Edit and Delete start disabled.
    SetupGrid();
    UpdateControls();

    using zv::ui::guarded;
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    // Exit drops a changed name and nothing else, since flag and association changes have already
    // been sent by then.
    connect(cmdExit, &QPushButton::clicked, this, &frmEditQuickPick::reject);
    connect(cmdAdd, &QPushButton::clicked, this, guarded([this](bool) { cmdAdd_Click(); }));
    connect(cmdEdit, &QPushButton::clicked, this, guarded([this](bool) { cmdEdit_Click(); }));
    connect(cmdDelete, &QPushButton::clicked, this, guarded([this](bool) { cmdDelete_Click(); }));
    connect(fgAssoc, &zv::grid::Grid::currentCellChanged, this, guarded([this](int, int) { UpdateControls(); }));
    connect(fgAssoc, &zv::grid::Grid::beforeEdit, this, guarded([this](int row, int col, bool *cancel) {
                fgAssoc_BeforeEdit(row, col, cancel);
            }));
    connect(fgAssoc, &zv::grid::Grid::afterEdit, this, guarded([this](int row, int col) { fgAssoc_AfterEdit(row, col); }));
    // A double click goes through the button's enabled state, so it obeys the same row rule as
    // Edit.
    connect(fgAssoc, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int, int) {
                if (cmdEdit->isEnabled())
                    cmdEdit_Click();
            }));
}

// Runs on each show, not just the first, so showing the dialog again reads the data afresh.
void frmEditQuickPick::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    Form_Activate();
}

// Fixes the column order that the rest of the class relies on: LoadGrid adds its values in the
// order of these headers, and the flag handler computes server positions from the column number.
// Inserting or moving a column means changing those places too.
void frmEditQuickPick::SetupGrid()
{
    fgAssoc->setRedraw(false);
    fgAssoc->clear();
    fgAssoc->setFixedRows(1);
    fgAssoc->setFixedCols(0);
    fgAssoc->setCols(ColumnCount);
    fgAssoc->setRows(1);
    fgAssoc->setHeaders({QStringLiteral("Data Type"), QStringLiteral("Data Record"), QStringLiteral("Auto Add"),
                         QStringLiteral("Default to Add"), QStringLiteral("Prohibit Duplication"),
                         QStringLiteral("Ask Chrg Amount"), QStringLiteral("Dflt Qty"), QStringLiteral("RecordIen"),
                         QStringLiteral("AssocIen")});
    // Widths for the first six columns; the three after them are hidden further down and get none.
    const int widths[] = {1200, 3810, 700, 700, 700, 850};
    for (int c = 0; c < 6; ++c)
        fgAssoc->setColWidth(c, widths[c]);
    for (int c : {ColAuto, ColDefault, ColNoDups, ColAskCharge}) {
        fgAssoc->setColDataType(c, zv::grid::DataType::Boolean);
        fgAssoc->setColAlignment(c, Qt::AlignCenter);
    }
    fgAssoc->setColAlignment(ColQty, Qt::AlignCenter);
    // Hidden columns still hold their text. The record and association keys are read back from
    // them when a row is edited, flagged or deleted.
    for (int c : {ColAskCharge, ColQty, ColRecordIen, ColAssocIen})
        fgAssoc->setColHidden(c, true);
    fgAssoc->autoSize(ColType, ColQty);
    fgAssoc->setEditable(true);
    fgAssoc->setRedraw(true);
}

void frmEditQuickPick::Form_Activate()
{
    try {
        lblLong->setText(ProperCase(RunRPC(QStringLiteral("TAVCPTPR GETLNAME"), m_sCPTien)));
        LoadGrid();
    } catch (...) {
        ReportError(frmEditQuickPickModule, QStringLiteral("Form_Activate"));
    }
}

// Replaces the rows with what the server holds now. An empty reply or a reported error leaves the
// grid as it was, and the return comes before redraw is switched off, so painting is not left
// disabled.
void frmEditQuickPick::LoadGrid()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVCPTPR GETASSOC"), m_sCat + caret + m_sItemIen);
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        // Cutting back to the header row discards the old records, otherwise each reload would
        // append a second copy.
        fgAssoc->setRows(1);
        fgAssoc->setRedraw(false);
        for (const AssociationRecord &r : AssociationRecord::fromReply(reply)) {
            fgAssoc->addRow({r.dataType, r.recordName, r.autoAdd, r.defaultAdd, r.noDuplicates, r.askCharge,
                             r.defaultQuantity, r.recordIen, r.associationIen});
        }
        fgAssoc->autoSize(ColType, ColQty);
        // Moves the current row to the header, so after a reload the user has to pick a row before
        // Edit or Delete becomes available. A row number kept from before the reload could now
        // mean another record.
        fgAssoc->setRow(0);
        fgAssoc->setRedraw(true);
        UpdateControls();
    } catch (...) {
        // An exception may come after redraw was switched off, so it is switched on again before
        // the error is reported.
        fgAssoc->setRedraw(true);
        ReportError(frmEditQuickPickModule, QStringLiteral("LoadGrid"));
    }
}

void frmEditQuickPick::UpdateControls()
{
    cmdAdd->setEnabled(true);
    // Row 0 is the header and row 1 the item's own procedure, so the first row that can be edited
    // or deleted is row 2.
    cmdEdit->setEnabled(fgAssoc->row() > 1);
    cmdDelete->setEnabled(cmdEdit->isEnabled());
}

void frmEditQuickPick::fgAssoc_BeforeEdit(int Row, int Col, bool *Cancel)
{
    // The item's own procedure and the names are never changed here.
    if (Row <= 1 || Col <= ColRecord || Col > ColAskCharge) {
        *Cancel = true;
        return;
    }
    // By the time fgAssoc_AfterEdit runs the cell already shows the new mark, so the old one is
    // kept here for it to put back. There is a single slot, overwritten by the next edit.
    m_sEditedFlag = fgAssoc->textMatrix(Row, Col);
}

// Sends one changed flag to the server and keeps the new mark if it was stored. A lost reply is
// settled by reading the association back; a refusal or failure restores the mark saved by
// fgAssoc_BeforeEdit.
void frmEditQuickPick::fgAssoc_AfterEdit(int Row, int Col)
{
    try {
        const bool checked = fgAssoc->isChecked(Row, Col);
        const QString association = fgAssoc->textMatrix(Row, ColAssocIen);
        const QString what = QStringLiteral("the %1 mark of %2").arg(fgAssoc->header(Col), fgAssoc->textMatrix(Row, ColRecord));
        // The server numbers the flags from 1, hence Col - 1. Ticking Auto Add in column 2 ends
        // the argument with "^1^1"; clearing Prohibit Duplication in column 4 ends it with "^3^0".
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVCPTPR SETACHK"),
                                          m_sCat + caret + m_sItemIen + caret + association + caret + QString::number(Col - 1) + caret
                                              + (checked ? QStringLiteral("1") : QStringLiteral("0")));
        bool took = false;
        if (reply.unknown()) {
            // The flag is piece Col + 2 of the association's record.
            const ReadBack back = ReadBackRecords(QStringLiteral("TAVCPTPR GETASSOC"), m_sCat + caret + m_sItemIen,
                                                  [&](const QString &Line) {
                                                      // Piece 8 is the association's key. For column 2 the
                                                      // flag is piece 4, and any value but "1" counts as
                                                      // cleared, an empty piece included. Both tests must
                                                      // hold, so a record still bearing the old mark is
                                                      // not taken for a successful store.
                                                      return GetPiece(Line, caret, 8) == association
                                                          && (GetPiece(Line, caret, Col + 2) == QLatin1String("1")) == checked;
                                                  });
            TellLostStore(back, what);
            if (back == ReadBack::Unreadable) {
                // Gone, nothing can be read: the grid waits for the next sign-on.
                if (!SessionGone())
                    LoadGrid();
                return;
            }
            // If the read-back worked but found no such record, the store did not happen and the
            // old mark is restored below.
            took = back == ReadBack::Found;
        } else {
            // The reply text is examined for a server error only when the call itself did not
            // fail.
            took = !reply.failed && !CheckRPCError(reply.text, QString(), what);
        }
        // Refused or failed: the grid shows again what the server holds.
        if (!took) {
            fgAssoc->setTextMatrix(Row, Col, m_sEditedFlag);
            return;
        }
        // Auto Add and Default to Add exclude each other: ticking one clears the other in the same
        // row. This comes after the store has succeeded, so a refused tick leaves the other mark
        // alone, and clearing a mark does not set its counterpart.
        if (checked && Col == ColAuto)
            fgAssoc->setTextMatrix(Row, ColDefault, QStringLiteral("0"));
        else if (checked && Col == ColDefault)
            fgAssoc->setTextMatrix(Row, ColAuto, QStringLiteral("0"));
    } catch (...) {
        ReportError(frmEditQuickPickModule, QStringLiteral("fgAssoc_AfterEdit"));
    }
}

// Opens the association dialog for a new record. Leaving m_sAssocIen empty is what marks it as
// new.
void frmEditQuickPick::cmdAdd_Click()
{
    try {
        QPointer<frmEditQuickPick> self(this);
        {
            frmAssoc assoc(this);
            assoc.lblPickList->setText(txtName->text());
            assoc.m_sCPTien = m_sCPTien;
            assoc.m_sItemIen = m_sItemIen;
            assoc.m_sCat = m_sCat;
            // The first type ("CPT") is the one offered, checked and current.
            assoc.chooseType(0);
            // The result is not looked at: the dialog stores the association itself, and the grid
            // is read again however it was closed.
            zv::ui::runModal(assoc);
        }
        if (self)
            LoadGrid();
    } catch (...) {
        ReportError(frmEditQuickPickModule, QStringLiteral("cmdAdd_Click"));
    }
}

// Opens the same dialog filled from the current row. The type is found by its displayed name,
// ignoring case; if none matches, the item and flags are not filled in.
void frmEditQuickPick::cmdEdit_Click()
{
    try {
        const int row = fgAssoc->row();
        if (row <= 1)
            return;
        QPointer<frmEditQuickPick> self(this);
        {
            frmAssoc assoc(this);
            assoc.lblPickList->setText(txtName->text());
            assoc.m_sCat = m_sCat;
            assoc.m_sCPTien = m_sCPTien;
            assoc.m_sItemIen = m_sItemIen;
            const QString type = fgAssoc->textMatrix(row, ColType);
            for (int i = 0; i < assoc.lstDataType->count(); ++i) {
                if (!EqualsNoCase(assoc.lstDataType->item(i)->text(), type))
                    continue;
                assoc.chooseType(i);
                // The text goes in before the key, because setItemTag gives the key for the text
                // the box then holds.
                assoc.txtItem->setText(fgAssoc->textMatrix(row, ColRecord));
                assoc.setItemTag(fgAssoc->textMatrix(row, ColRecordIen));
                // The check boxes follow the order of the grid's flag columns, so f = 1 reads the
                // Default to Add column into chkFlag[1].
                for (int f = 0; f < 3; ++f)
                    assoc.chkFlag[f]->setChecked(fgAssoc->textMatrix(row, ColAuto + f) == QLatin1String("1"));
                break;
            }
            // A key here makes the dialog change the existing association instead of adding
            // another.
            assoc.m_sAssocIen = fgAssoc->textMatrix(row, ColAssocIen);
            zv::ui::runModal(assoc);
        }
        if (self)
            LoadGrid();
    } catch (...) {
        ReportError(frmEditQuickPickModule, QStringLiteral("cmdEdit_Click"));
    }
}

// Deletes the current association after a confirmation. Declining changes nothing; once the call
// has been made the grid is reloaded whether it succeeded, was refused or lost its reply.
void frmEditQuickPick::cmdDelete_Click()
{
    try {
        const int row = fgAssoc->row();
        if (row <= 1)
            return;
        if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the selected entry?"), QStringLiteral("Delete Entries?")))
            return;
        const QString association = fgAssoc->textMatrix(row, ColAssocIen);
        const QString what = QStringLiteral("the association with ") + fgAssoc->textMatrix(row, ColRecord);
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVCPTPR DELASSOC"), m_sCat + caret + m_sItemIen + caret + association);
        if (reply.unknown()) {
            // The read-back has the opposite sense to a store: finding the key means the
            // association is still there and the delete did not take effect.
            const ReadBack back = ReadBackRecords(QStringLiteral("TAVCPTPR GETASSOC"), m_sCat + caret + m_sItemIen,
                                                  [&](const QString &Line) { return GetPiece(Line, caret, 8) == association; });
            TellLostDelete(back, what);
        } else if (!reply.failed) {
            CheckRPCError(reply.text, QString(), what);
        }
        LoadGrid();
    } catch (...) {
        ReportError(frmEditQuickPickModule, QStringLiteral("cmdDelete_Click"));
    }
}

// Stores the name and closes the dialog, which stays open when the server refuses the name, the
// call fails, or a read-back shows that the name was not stored.
void frmEditQuickPick::cmdOK_Click()
{
    try {
        // The cleaned text is what is sent, named in messages and compared in the read-back, so
        // the three agree even where it differs from what was typed.
        const QString name = SanitizeArgumentText(txtName->text());
        const QString what = QStringLiteral("the name ") + name;
        const RpcReply reply = RunStepRPC(QStringLiteral("TAVCPTPR SETNAME"), m_sCat + caret + m_sItemIen + caret + name);
        if (reply.unknown()) {
            // The super-bill's items tell whether the item bears the name now.
            const ReadBack back = ReadBackRecords(QStringLiteral("TAVCPTPR GETITEMS"), m_sCat, [&](const QString &Line) {
                // Here piece 9 is the item's key and piece 4 its name. Names are compared trimmed
                // and without regard to case, so a difference in surrounding blanks is not read as
                // a failed store.
                return GetPiece(Line, caret, 9) == m_sItemIen && EqualsNoCase(GetPiece(Line, caret, 4).trimmed(), name.trimmed());
            });
            TellLostStore(back, what);
            // Not stored: the name stays in the box for another try; otherwise the manager's
            // list, read again as the form closes, shows the name the item bears.
            if (back != ReadBack::Missing)
                accept();
            return;
        }
        // Not stored: the name stays in the box for another try.
        if (reply.failed || CheckRPCError(reply.text, QString(), what))
            return;
        accept();
    } catch (...) {
        ReportError(frmEditQuickPickModule, QStringLiteral("cmdOK_Click"));
    }
}

} // namespace KepTavItems
