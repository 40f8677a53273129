/*
 * Lets the user keep up lists of education topics: pick a list, then add, rename, delete, copy,
 * query, import or export its items. The work common to such managers sits in the base class
 * PickListManager; this class gives it the settings, the widgets and the layout of the server's
 * records. A record is split by itemRow into the cells of one grid row, and itemsLoaded then sorts
 * the rows and shows them. The click handlers go the other way: they take the chosen list and grid
 * cells and build the caret-separated argument or the dialog's fields from them. The grid's column
 * order ties these steps together, so a column can't be moved in one place alone.
 */
#include "Objects/shared/forms/picklists/frmManageEd.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/picklists/PickListExportFile.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/picklists/frmCategories.h"
#include "Objects/shared/forms/picklists/frmClone.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/shared/forms/lookups/frmLookupEd2.h"
#include "Objects/shared/forms/picklists/frmRename.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;
// Used twice: in the settings handed to the base class and again for the query form, which has a
// different routine as its default.
const QString routine = QStringLiteral("TAVEDTPR");

// Pieces count from 1: piece 2 of "11^Diet^4" is "Diet".
QString piece(const QString &text, int n)
{
    return GetPiece(text, caret, n);
}

} // namespace

// cloneList 0 is the education family in the numbering frmClone::Execute takes. The widgets are
// built in dependency order, and attach comes last because it passes on pointers that must already
// be set.
frmManageEd::frmManageEd(QWidget *parent)
    : PickListManager({.routine = routine,
                       .module = QStringLiteral("frmManageEd"),
                       .catsSuffix = QString(),
                       .cloneList = 0,
                       .rowTitle = QStringLiteral("Select Entry"),
                       .noListError = QString(),
                       .reloadAfterRefusedReset = false,
                       .exitKeepsQuery = false,
                       .loadProcedure = QStringLiteral("LoadGrid"),
                       .exchangeFilter = QStringLiteral("Ed Topic Pick Lists (*.zge)"),
                       .exchangeSuffix = QStringLiteral("zge"),
                       .askOnRefusedImport = false},
                      parent)
{
    setObjectName(QStringLiteral("frmManageEd"));
    setWindowTitle(QStringLiteral("Manage Education Quick Picks"));
    setWindowFlags(windowFlags() & ~Qt::WindowContextHelpButtonHint);

    lblCat = new QLabel(QStringLiteral("Education Topic &Pick Lists"), this);
    lblCat->setObjectName(QStringLiteral("lblCat"));
    cboCat = new QComboBox(this);
    cboCat->setObjectName(QStringLiteral("cboCat"));
    cboCat->setEditable(false);
    // Alt+E is Export's.
    cmdEditCat = newButton(this, "cmdEditCat", "Edi&t Pick Lists", "Add or Edit Pick Lists");

    fraItems = new QGroupBox(QStringLiteral("Education Topic Pick List Items"), this);
    fraItems->setObjectName(QStringLiteral("fraItems"));
    fgItems = pickLists::NewItemsGrid(fraItems, QStringLiteral("fgItems"));
    fgItems->verticalHeader()->setDefaultSectionSize(fgItems->fontMetrics().height() + 6);
    // The columns after the topic are hidden in SetupGrid, and Qt stretches the last visible
    // section, so the topic column takes up the spare width.
    fgItems->horizontalHeader()->setStretchLastSection(true);
    cmdAdd = newButton(fraItems, "cmdAdd", "&Add", "Add new Item to the Pick List");
    cmdRename = newButton(fraItems, "cmdRename", "&Rename", "Rename Item in the Pick List");
    cmdDelete = newButton(fraItems, "cmdDelete", "&Delete", "Delete Item in the Pick List");
    cmdTKC = newButton(fraItems, "cmdTKC", "C&opy", "Copy Items from another Pick List");
    cmdQuery = newButton(fraItems, "cmdQuery", "&Query", "Run Query to populate Items ");
    cmdFreq = newButton(fraItems, "cmdFreq", "&Zero Freq.", "Reset the Frequency Values to Zero");
    cmdImport = newButton(fraItems, "cmdImport", "&Import", "Import Items from a Saved Pick List");
    cmdExport = newButton(fraItems, "cmdExport", "&Export", "Save the Pick List Items to a File");

    // Needs cmdQuery to exist already, since the panel is given that button. The panel owns the
    // label, bar, cancel button and timer; the members set below only point at them.
    auto *panel = new AsyncQueryPanel({.frame = "fraQuery",
                                        .label = "lblQuery",
                                        .caption = "Active Query",
                                        .progressBar = "prgQuery",
                                        .cancelButton = "cmdCancelQuery"},
                                       cmdQuery, this);
    panel->setFrameShape(QFrame::StyledPanel);
    fraQuery = panel;
    lblQuery = panel->label();
    prgQuery = panel->progressBar();
    cmdCancelQuery = panel->cancelButton();
    tmrQuery = panel->timer();

    auto *buttons = new QVBoxLayout;
    for (QPushButton *b : {cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport, cmdExport})
        buttons->addWidget(b);
    buttons->addStretch(1);
    auto *items = new QHBoxLayout(fraItems);
    items->addWidget(fgItems, 1);
    items->addLayout(buttons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pickLists::CategoryRow(lblCat, cboCat, cmdEditCat));
    layout->addWidget(fraItems, 1);
    layout->addWidget(fraQuery);
    resize(TwipsToPixels(this, 7800), TwipsToPixels(this, 5600));
    setMinimumSize(TwipsToPixels(this, 4000), TwipsToPixels(this, 3000));

    // cmdCancelQuery comes from the panel, so the chain can be made only once the panel has been
    // built.
    pickLists::ChainTabs({cboCat, cmdEditCat, fgItems, cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport,
                          cmdExport, cmdCancelQuery});

    // Two keys are named because a topic may be listed twice on the user's word: ColEdtIen tells
    // which topic a row stands for, ColItemIen which entry of the list it is.
    attach({.cats = cboCat,
            .items = fgItems,
            .queryPanel = panel,
            .recordCol = ColEdtIen,
            .itemCol = ColItemIen,
            .nameCols = {ColTopic},
            .freqCol = ColFreq});
}

// The headings set the column order that itemRow fills and that the import reads back by number:
// frequency, topic, topic IEN, item IEN, mnemonic.
void frmManageEd::SetupGrid()
{
    try {
        lookupParts::beginLoad(fgItems, {QStringLiteral("Freq"), QStringLiteral("Education Topic"), QStringLiteral("EDT ien"),
                                         QStringLiteral("ITEM ien"), QStringLiteral("Mnemonic")});
        fgItems->setColWidth(ColFreq, 600);
        fgItems->setColWidth(ColTopic, 3000);
        // Hidden but still filled: rename reads both IENs from the row's cells.
        for (int c : {ColEdtIen, ColItemIen, ColMnemonic})
            fgItems->setColHidden(c, true);
        fgItems->setRedraw(true);
    } catch (...) {
        // The exception may have skipped the same call above, so drawing is switched on here too
        // before the error is reported.
        fgItems->setRedraw(true);
        reportError(QStringLiteral("SetupGrid"));
    }
}

// Puts the record's pieces into column order; pieces 4 and 5 are not used. "11^Diet^4^^^77^DT"
// becomes {"4", "Diet", "11", "77", "DT"}.
QStringList frmManageEd::itemRow(const QString &Record) const
{
    return {piece(Record, 3), piece(Record, 2), piece(Record, 1), piece(Record, 6), piece(Record, 7)};
}

void frmManageEd::itemsLoaded()
{
    fgItems->autoSize(ColTopic, ColTopic);
    // Row 0 holds the headings, so a count of 1 means an empty list. Sorting comes before the row
    // is set, so that the current row is the first topic in sorted order.
    if (fgItems->rows() > 1) {
        fgItems->sort(ColTopic, zv::grid::SortOrder::GenericAscending);
        fgItems->setRow(1);
    }
    fgItems->setRedraw(true);
}

void frmManageEd::cmdAdd_Click()
{
    try {
        // The topics are read for the lookup: signed off, nothing opens.
        if (stoppedWhileGone(QStringLiteral("nothing was added")))
            return;
        // The modal lookup runs an event loop in which this form may be deleted, so the guarded
        // pointer is tested first afterwards, before any member is touched.
        QPointer<frmManageEd> self(this);
        // The pick list asked about: the lookup lets reloads in behind it.
        const bool hasCat = cboCat->currentIndex() >= 0;
        const int cat = currentCat();
        frmLookupEd2 topic(this);
        topic.m_bRequireCACKey = m_bRequireCACKey;
        topic.m_iLookupOpt = frmLookupEd2::CategoryList;
        zv::ui::runModal(topic);
        // Without a pick list there is nothing to add to.
        if (!self || topic.m_sRecId.isEmpty() || !hasCat)
            return;
        // A blank name leaves the message with the general wording. For list 12 and topic 345 the
        // argument is "12^345^^^^^1": pieces 3 to 6 stay empty and the 1 is piece 7.
        const QString name = topic.m_sName.trimmed();
        // A topic already listed is asked about as the other managers ask about a code.
        addItem(cat, QString::number(cat) + caret + topic.m_sRecId + QStringLiteral("^^^^^1"),
                name.isEmpty() ? QStringLiteral("the education topic") : QStringLiteral("the education topic ") + name,
                topic.m_sRecId, QStringLiteral("Education topic already exists in the pick list. Do you wish to add it again?"),
                QStringLiteral("Add Duplicate Education Entry"));
    } catch (...) {
        reportError(QStringLiteral("cmdAdd_Click"));
    }
}

void frmManageEd::cmdRename_Click()
{
    try {
        // A negative row means there is nothing to rename. The row's values are copied into the
        // dialog before it opens, so it does not depend on the grid while it is up.
        const int row = requireRow(QStringLiteral("rename"));
        if (row < 0 || stoppedWhileGone(QStringLiteral("nothing was renamed")))
            return;
        frmRename rename(this);
        rename.txtName->setText(fgItems->textMatrix(row, ColTopic));
        rename.m_sTableIen = fgItems->textMatrix(row, ColEdtIen);
        rename.m_sItemIen = fgItems->textMatrix(row, ColItemIen);
        rename.m_sCat = QString::number(currentCat());
        runItemForm(rename, rename.m_sItemIen);
    } catch (...) {
        reportError(QStringLiteral("cmdRename_Click"));
    }
}

void frmManageEd::cmdQuery_Click()
{
    // The filter is held by the panel, not made on the stack like the other dialogs: it closes
    // once a background query has started, and its destructor aborts a call still pending.
    runQuery([this] {
        frmFilter *filter = queryPanel()->hold<frmFilter>(this, currentCat());
        // Must be set before the form is first shown, as its loading step already calls GETCATS on
        // this routine. Left alone, it would list and query under its default, TAVICDPR.
        filter->m_sRpcRoutine = routine;
        return filter;
    }, QStringLiteral("cmdQuery_Click"));
}

void frmManageEd::cmdExport_Click()
{
    // An empty list says so before a row is asked for.
    if (fgItems->rows() <= 1) {
        WarningBox(QStringLiteral("There is no data to export for this pick list."), QStringLiteral("No Records"));
        return;
    }
    exportFile(QStringLiteral("Export Pick List"), PickListExportFile::Write,
               QStringLiteral("Pick list was saved to the file named: "), QStringLiteral("Pick List Exported"));
}

void frmManageEd::cmdImport_Click()
{
    importFile(
        QStringLiteral("Import Pick List"), PickListExportFile::Read,
        [](const QString &file) { return PickListExportFile::ProposedName(file, QStringLiteral(".zge")); },
        [](const QString &cat, const QStringList &cells) {
            // The cells follow the grid's column order, so {"4", "Diet", "11"} for list 12 gives
            // "12^11^Diet^^^4", with the frequency as piece 6. The saved item IEN is not sent. A
            // row that is too short yields empty pieces, since value() returns an empty string
            // past the end.
            return cat + caret + cells.value(2) + caret + cells.value(1) + QStringLiteral("^^^") + cells.value(0);
        },
        QStringLiteral("The pick list items in file '"));
}

} // namespace modShared
