/*
 * Shows the items of the chosen super-bill in one grid and the associations of the current item in
 * another, and starts the edits, copies, queries and file exchange on them. PickListManager drives
 * the work: the constructor passes it settings and, through attach, the widgets and column
 * numbers, and it calls back into the overrides for grid setup, row conversion and the steps after
 * a load. Once items are loaded, itemsLoaded selects the first row and fetches its associations
 * and long name. Hidden grid columns carry the iens that later requests send, and
 * m_bSuppressEvents keeps grid changes made by code from starting requests.
 */
#include "Objects/tavItems/frmManageCPT.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/picklists/frmCategories.h"
#include "Objects/shared/forms/picklists/frmClone.h"
#include "Objects/shared/records/AssociationRecord.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "Objects/tavItems/SuperBillFile.h"
#include "Objects/tavItems/SuperBillText.h"
#include "Objects/tavItems/frmEditQuickPick.h"
#include "Objects/tavItems/frmFilter2.h"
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
#include <QLocale>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QSplitter>
#include <QVBoxLayout>

namespace KepTavItems {
namespace {

using namespace modShared;

using zv::caret;
const QString routine = QStringLiteral("TAVCPTPR");
constexpr int NarrativeLimit = 240;

// The unit charge as the column shows it ("$.00"); a text that is no number stays as it is.
QString chargeText(const QString &value)
{
    // A blank charge gives an empty cell, "12.5" gives "$12.50", and "n/a" comes back unchanged.
    if (value.trimmed().isEmpty())
        return QString();
    bool ok = false;
    // The C locale reads the decimal point the same way whatever the workstation's regional
    // settings are.
    const double amount = QLocale::c().toDouble(value.trimmed(), &ok);
    return ok ? QStringLiteral("$") + QString::number(amount, 'f', 2) : value;
}

QString piece(const QString &text, int n)
{
    return GetPiece(text, caret, n);
}

} // namespace

frmManageCPT::frmManageCPT(QWidget *parent)
    : PickListManager({.routine = routine,
                       .module = QStringLiteral("frmManageCPT"),
                       .catsSuffix = QStringLiteral("^2"),
                       .cloneList = 1,
                       .rowTitle = QStringLiteral("Select Entry"),
                       .noListError = QStringLiteral("No super-bill is selected."),
                       .reloadAfterRefusedReset = true,
                       .exitKeepsQuery = false,
                       .loadProcedure = QStringLiteral("LoadPx"),
                       .exchangeFilter = QStringLiteral("SuperBills (*.zgs)"),
                       .exchangeSuffix = QStringLiteral("zgs"),
                       .askOnRefusedImport = false,
                       .listName = QStringLiteral("super-bill")},
                      parent)
{
    setObjectName(QStringLiteral("frmManageCPT"));
    setWindowTitle(QStringLiteral("Manage Super-Bills"));
    setWindowFlags((windowFlags() | Qt::WindowMaximizeButtonHint) & ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinimizeButtonHint));
    setSizeGripEnabled(true);

    lblBill = new QLabel(QStringLiteral("Super-&Bill"), this);
    lblBill->setObjectName(QStringLiteral("lbl(1)"));
    cboCategory = new QComboBox(this);
    cboCategory->setObjectName(QStringLiteral("cboCategory"));
    cboCategory->setEditable(false);
    cboCategory->setToolTip(QStringLiteral("Select the SuperBill to Manage"));
    cmdEditCat = newButton(this, "cmdEditCat", "Add/Edit &Super-Bill", "Add or Edit a SuperBill");

    splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("splitter"));
    // Neither half can be dragged down to nothing, so both grids stay reachable.
    splitter->setChildrenCollapsible(false);
    fraItems = new QGroupBox(QStringLiteral("Super-Bill Items"), splitter);
    fraItems->setObjectName(QStringLiteral("fraItems"));
    fgItems = pickLists::NewItemsGrid(fraItems, QStringLiteral("fgItems"));
    fgItems->setWordWrap(true);
    fgItems->setMouseTracking(true);
    fgItems->horizontalHeader()->setStretchLastSection(false);
    fraButtons = new QFrame(fraItems);
    fraButtons->setObjectName(QStringLiteral("fraButtons"));
    fraButtons->setFrameShape(QFrame::NoFrame);
    cmdAdd = newButton(fraButtons, "cmdAdd", "&Add", "Add new Item to the SuperBill");
    cmdRename = newButton(fraButtons, "cmdRename", "&Edit", "Edit Item in the SuperBill");
    cmdDelete = newButton(fraButtons, "cmdDelete", "&Delete", "Delete Item in the SuperBill");
    cmdTKC = newButton(fraButtons, "cmdTKC", "C&opy", "Copy Items from another SuperBill or CPT Category");
    cmdQuery = newButton(fraButtons, "cmdQuery", "&Query", "Run query to populate items ");
    cmdFreq = newButton(fraButtons, "cmdFreq", "&Zero Freq.", "Reset the Item Frequencies to Zero");
    cmdImport = newButton(fraButtons, "cmdImport", "&Import", "Import Items from a Saved SuperBill");
    // Alt+E is Edit's and Alt+X Exit's.
    cmdExport = newButton(fraButtons, "cmdExport", "Ex&port", "Save the SuperBill Items to a File");
    cmdExit = newButton(fraButtons, "cmdExit", "E&xit", "");

    fraAssoc = new QGroupBox(QStringLiteral("Associations"), splitter);
    fraAssoc->setObjectName(QStringLiteral("fraAssoc"));
    auto *panel = new AsyncQueryPanel({.frame = "fraAsync",
                                        .label = "lbl(0)",
                                        .caption = "Active Query:",
                                        .progressBar = "ProgressBar1",
                                        .cancelButton = "cmdCancel"},
                                       cmdQuery, fraAssoc);
    panel->layout()->setContentsMargins(0, 0, 0, 0);
    // These members point at widgets the panel made itself, so the panel and the form work on the
    // same label, bar, button and timer.
    fraAsync = panel;
    lblQuery = panel->label();
    ProgressBar1 = panel->progressBar();
    cmdCancel = panel->cancelButton();
    tmrQuery = panel->timer();
    fgAssoc = new zv::grid::Grid(fraAssoc);
    fgAssoc->setObjectName(QStringLiteral("fgAssoc"));
    fgAssoc->setEditable(false);
    fgAssoc->setSelectionBehavior(QAbstractItemView::SelectRows);
    fgAssoc->setWordWrap(true);
    fgAssoc->horizontalHeader()->setStretchLastSection(false);

    pickLists::ButtonColumn(fraButtons, {cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport, cmdExport, cmdExit},
                            TwipsToPixels(this, 1005));
    auto *items = new QHBoxLayout(fraItems);
    items->addWidget(fgItems, 1);
    items->addWidget(fraButtons);
    auto *assoc = new QVBoxLayout(fraAssoc);
    assoc->addWidget(fraAsync);
    assoc->addWidget(fgAssoc, 1);
    splitter->addWidget(fraItems);
    splitter->addWidget(fraAssoc);
    // Extra height is shared 7 to 3: of 100 added pixels about 70 go to the items and 30 to the
    // associations.
    splitter->setStretchFactor(0, 7);
    splitter->setStretchFactor(1, 3);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pickLists::CategoryRow(lblBill, cboCategory, cmdEditCat));
    layout->addWidget(splitter, 1);
    // Sizes are in twips, 1440 to the inch, so 9000 by 7200 is 6.25 by 5 inches, or 600 by 480
    // pixels at 96 dpi.
    resize(TwipsToPixels(this, 9000), TwipsToPixels(this, 7200));
    setMinimumSize(TwipsToPixels(this, 5000), TwipsToPixels(this, 4500));

    pickLists::ChainTabs({cboCategory, cmdEditCat, fgItems, cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport,
                          cmdExport, cmdExit, fgAssoc, cmdCancel});

    using zv::ui::guarded;
    connect(cmdExit, &QPushButton::clicked, this, &frmManageCPT::reject);
    // The column numbers tell the shared code where this grid keeps its record ien, item ien,
    // names and frequency. A change to ItemColumn has to keep the titles in SetupGrid and the
    // cells in itemRow in the same order.
    attach({.cats = cboCategory,
            .items = fgItems,
            .queryPanel = panel,
            .recordCol = ColCptIen,
            .itemCol = ColItemIen,
            .nameCols = {ColNarrative, ColCpt},
            .freqCol = ColFreq});
    // The current cell also moves while rows are cleared or loaded. Without the flag each such
    // move could send a GETASSOC request for a row that is about to change.
    connect(fgItems, &zv::grid::Grid::currentCellChanged, this, guarded([this](int, int) {
                if (!m_bSuppressEvents)
                    LoadAssoc();
            }));
    connect(fgItems, &zv::grid::Grid::cellClicked, this, guarded([this](int, int) { fgItems_Click(); }));
    connect(fgItems, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) {
                if (fgItems->isDataRow(row))
                    cmdRename_Click();
            }));
    // Takes the long-name tip away once the pointer has moved more than 100 twips up or down from
    // the last press. After a press at 1500 the tip stays from 1400 to 1600 and goes at 1601. Zero
    // in m_lTipY means there is no press to measure from, so the tip is cleared once and not on
    // every move.
    connect(fgItems, &zv::grid::Grid::mouseMoved, this, [this](int, int) {
        const QPoint pos = fgItems->viewport()->mapFromGlobal(QCursor::pos());
        if (m_lTipY != 0 && std::abs(fgItems->pixelsToTwips(pos.y()) - m_lTipY) > 100) {
            fgItems->setToolTip(QString());
            m_lTipY = 0;
        }
    });
    // Mouse presses in a scrolling view arrive at its viewport, not at the view, so the filter has
    // to sit there.
    fgItems->viewport()->installEventFilter(this);
}

// The cast is unchecked and relies on cmdQuery_Click, which has the panel hold a frmFilter2. A
// null from the base stays null.
frmFilter2 *frmManageCPT::runningQuery() const
{
    return static_cast<frmFilter2 *>(PickListManager::runningQuery());
}

void frmManageCPT::firstCategoryDeclined()
{
    // Closing from inside the first showing waits for the modal run to begin.
    QMetaObject::invokeMethod(this, &frmManageCPT::reject, Qt::QueuedConnection);
}

bool frmManageCPT::eventFilter(QObject *watched, QEvent *event)
{
    // Notes the height of the press in twips, the unit the mouse-move handler compares in. The
    // event still goes on to the base, whose own filtering must keep working.
    if (watched == fgItems->viewport() && event->type() == QEvent::MouseButtonPress)
        m_lTipY = fgItems->pixelsToTwips(int(static_cast<QMouseEvent *>(event)->position().y()));
    return PickListManager::eventFilter(watched, event);
}

void frmManageCPT::SetupGrid()
{
    try {
        // The titles stand in the order of ItemColumn, because the widths and hidden columns below
        // are set by those numbers.
        lookupParts::beginLoad(fgItems, {QStringLiteral("Freq"), QStringLiteral("Narrative"), QStringLiteral("CPT"),
                                         QStringLiteral("CPT Name"), QStringLiteral("CPT ien"), QStringLiteral("Unit Chrg."),
                                         QStringLiteral("ITEM ien")});
        fgItems->setColWidth(ColFreq, 600);
        fgItems->setColWidth(ColNarrative, 4400);
        fgItems->setColWidth(ColCpt, 700);
        fgItems->setColAlignment(ColCpt, Qt::AlignCenter);
        fgItems->setColWidth(ColCharge, 900);
        fgItems->setColAlignment(ColCharge, Qt::AlignRight | Qt::AlignVCenter);
        // Hidden but still read: LoadAssoc sends the item ien, fgItems_Click the CPT ien, and
        // cmdRename_Click passes both on with the CPT name.
        for (int c : {ColCptName, ColCptIen, ColItemIen})
            fgItems->setColHidden(c, true);
        fgItems->setRedraw(true);
        // The narrative takes what the window gives, so the charge stays in view.
        fgItems->horizontalHeader()->setSectionResizeMode(ColNarrative, QHeaderView::Stretch);
        setupAssocGrid();
    } catch (...) {
        // Painting is turned on again here too, so that a failure halfway does not leave the grid
        // frozen.
        fgItems->setRedraw(true);
        reportError(QStringLiteral("SetupGrid"));
    }
}

// Has no catch of its own: a failure lands in SetupGrid or LoadAssoc, whichever called. The titles
// follow AssocColumn, which is also the order LoadAssoc adds its cells in.
void frmManageCPT::setupAssocGrid()
{
    lookupParts::beginLoad(fgAssoc, {QStringLiteral("Data Type"), QStringLiteral("Data Record"), QStringLiteral("Auto Add"),
                                     QStringLiteral("Default to Add"), QStringLiteral("Prohibit Duplication"),
                                     QStringLiteral("Ask Chrg. Amount"), QStringLiteral("RecordIen"), QStringLiteral("AssocIen")});
    fgAssoc->setColWidth(ColType, 1200);
    fgAssoc->setColWidth(ColRecord, 4100);
    for (int c : {ColAuto, ColDefault, ColNoDups, ColAskCharge}) {
        fgAssoc->setColWidth(c, c == ColAskCharge ? 850 : 700);
        fgAssoc->setColDataType(c, zv::grid::DataType::Boolean);
        fgAssoc->setColAlignment(c, Qt::AlignCenter);
    }
    for (int c : {ColAskCharge, ColRecordIen, ColAssocIen})
        fgAssoc->setColHidden(c, true);
    fgAssoc->setRedraw(true);
    fgAssoc->autoSize(ColAuto, ColNoDups); // wide enough for their titles
    fgAssoc->horizontalHeader()->setSectionResizeMode(ColRecord, QHeaderView::Stretch);
}

void frmManageCPT::clearItems()
{
    m_bSuppressEvents = true;
    // One row is the title row alone. Both grids are emptied together, so no associations stay
    // behind from an item that is gone.
    fgItems->setRows(1);
    fgAssoc->setRows(1);
    m_bSuppressEvents = false;
}

QStringList frmManageCPT::itemRow(const QString &Record) const
{
    // The record's pieces are put into ItemColumn order. From "57^99213^OFFICE VISIT^^4^^75^^12"
    // come frequency 4, code 99213, CPT ien 57, charge "$75.00" and item ien 12. Piece 4 is empty
    // there, so the narrative cell shows the name from piece 3 in proper case.
    const QString cptName = ProperCase(piece(Record, 3));
    const QString narrative = piece(Record, 4);
    return {piece(Record, 5), narrative.isEmpty() ? cptName : narrative, piece(Record, 2), cptName,
            piece(Record, 1), chargeText(piece(Record, 7)), piece(Record, 9)};
}

void frmManageCPT::itemsLoaded()
{
    fgItems->autoSize(ColCharge, ColCharge);
    fgItems->fitRowHeights(ColNarrative, ColCptName);
    // Sorting comes before the selection below, so row 1 is the first narrative in order and not
    // the first record received.
    fgItems->sort(ColNarrative, zv::grid::SortOrder::GenericAscending);
    fgItems->setRedraw(true);
    // Events are let through again before a row is selected, so that the user's later moves load
    // associations.
    m_bSuppressEvents = false;
    if (fgItems->rows() > 1) {
        fgItems->setRow(1);
        // Called outright because row 1 may already be the current one, and then no cell change
        // would announce it. An empty super-bill skips this and sends no request.
        LoadAssoc();
        fgItems_Click();
    }
}

void frmManageCPT::LoadAssoc()
{
    try {
        const int row = currentRow();
        if (row < 0)
            return;
        // The grid is set up before the request goes out, and an empty or refused reply returns
        // straight after it, so the titles and widths are in place even with no rows to show.
        setupAssocGrid();
        // The argument is the super-bill and the item: item 12 of super-bill 3 is asked for as
        // "3^12".
        const QString reply = RunRPCText(routine + QStringLiteral(" GETASSOC"),
                                         QString::number(currentCat()) + caret + fgItems->textMatrix(row, ColItemIen));
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        fgAssoc->setRedraw(false);
        for (const AssociationRecord &r : AssociationRecord::fromReply(reply)) {
            fgAssoc->addRow({r.dataType, r.recordName, r.autoAdd, r.defaultAdd, r.noDuplicates, r.askCharge,
                             r.recordIen, r.associationIen});
        }
        fgAssoc->autoSize(ColType, ColType);
        fgAssoc->fitRowHeights(ColType, ColAskCharge);
        fgAssoc->sort(ColRecord, zv::grid::SortOrder::GenericAscending);
        fgAssoc->sort(ColType, zv::grid::SortOrder::GenericAscending); // stable: records stay ordered within a type
        fgAssoc->setRedraw(true);
    } catch (...) {
        fgAssoc->setRedraw(true);
        reportError(QStringLiteral("LoadAssoc"));
    }
}

void frmManageCPT::fgItems_Click()
{
    try {
        const int row = currentRow();
        if (row < 0)
            return;
        // Fetches the long name by CPT ien, not by item ien, as the text belongs to the code. When
        // itemsLoaded calls this without a press, m_lTipY can still be 0, and the tip then stays
        // until a later click.
        const QString reply = RunRPC(routine + QStringLiteral(" GETLNAME"), fgItems->textMatrix(row, ColCptIen));
        fgItems->setToolTip(ProperCase(reply));
    } catch (...) {
        reportError(QStringLiteral("fgItems_Click"));
    }
}

void frmManageCPT::cmdAdd_Click()
{
    try {
        // The lookup runs its own event loop, in which this window can be destroyed. The guarded
        // pointer is tested before any member is used again.
        QPointer<frmManageCPT> self(this);
        // The super-bill asked about: the lookup and the question let reloads in behind them.
        const bool hasCat = cboCategory->currentIndex() >= 0;
        const int cat = currentCat();
        frmLookupProcedure lookup(this);
        if (!lookup.RunQuery(QString(), false) || !self || lookup.m_sRecId.isEmpty())
            return;
        requireCat();
        // A super-bill that was chosen only while the lookup was open does not count, since cat
        // was read before it.
        if (!hasCat)
            return;
        // Cut after cleaning, so the limit of 240 characters applies to the text that is sent.
        const QString narrative = SanitizeArgumentText(lookup.m_sNarrative).left(NarrativeLimit);
        const QString code = lookup.m_sCPTcode.trimmed();
        // Words for messages, taken from the best name at hand: "the CPT code 99213" if there is a
        // code, else the narrative, else plain "the item".
        const QString what = !code.isEmpty()       ? QStringLiteral("the CPT code ") + code
                             : !narrative.isEmpty() ? QStringLiteral("the item ") + narrative
                                                    : QStringLiteral("the item");
        // For super-bill 3, record 57 and narrative "Visit" the argument is "3^57^Visit^^^^1":
        // pieces 4 to 6 are empty and piece 7 is 1.
        addItem(cat, QString::number(cat) + caret + lookup.m_sRecId + caret + narrative + QStringLiteral("^^^^1"), what,
                lookup.m_sRecId,
                QStringLiteral("CPT code already exists in the pick list. Do you wish to add it again?"),
                QStringLiteral("Add Duplicate CPT Entry"));
    } catch (...) {
        reportError(QStringLiteral("cmdAdd_Click"));
    }
}

void frmManageCPT::cmdRename_Click()
{
    try {
        // A negative row means there is nothing to edit, and no dialog is built.
        const int row = requireRow(QStringLiteral("edit"));
        if (row < 0)
            return;
        frmEditQuickPick edit(this);
        const QString narrative = fgItems->textMatrix(row, ColNarrative);
        edit.txtName->setText(narrative.isEmpty() ? fgItems->textMatrix(row, ColCptName) : narrative);
        edit.lblCptCode->setText(fgItems->textMatrix(row, ColCpt));
        edit.lblCptName->setText(fgItems->textMatrix(row, ColCptName));
        // The dialog stores its changes by these iens, so they are set along with the super-bill
        // before the form is run. The item ien tells apart two items that share one CPT code.
        edit.m_sCPTien = fgItems->textMatrix(row, ColCptIen);
        edit.m_sItemIen = fgItems->textMatrix(row, ColItemIen);
        edit.m_sCat = QString::number(currentCat());
        runItemForm(edit, edit.m_sItemIen);
    } catch (...) {
        reportError(QStringLiteral("cmdRename_Click"));
    }
}

void frmManageCPT::cmdQuery_Click()
{
    // The form is made inside the callback, so runQuery decides when, and if, that happens. The
    // type named here is what runningQuery casts to.
    runQuery([this] { return queryPanel()->hold<frmFilter2>(this, currentCat()); }, QStringLiteral("cmdQuery_Click"));
}

void frmManageCPT::cmdExport_Click()
{
    exportFile(QStringLiteral("Export SuperBill"), SuperBillFile::Write, QStringLiteral("SuperBill was saved to the file named: "),
               QStringLiteral("SuperBill Exported"), [this](QList<QStringList> &lines) {
                   // The items grid widened for the associations, each item's in the last cell.
                   const QString cat = QString::number(currentCat());
                   QStringList header;
                   // Of the 11 cells, 0 to 6 are the grid's own titles and 7 to 10 stay empty.
                   for (int c = 0; c < FileColumns; ++c)
                       header << (c < ItemColumns ? fgItems->textMatrix(0, c) : QString());
                   lines << header;
                   for (int r = 1; r < fgItems->rows(); ++r) {
                       QStringList cells;
                       for (int c = 0; c < ItemColumns; ++c)
                           cells << fgItems->textMatrix(r, c);
                       // Fills the line up to 11 cells. Without this, index 10, which takes the
                       // associations below, would lie past the end of the 7 grid cells.
                       while (cells.size() < FileColumns)
                           cells << QString();
                       // One request goes out for each item, so an export of 200 items makes 200
                       // calls.
                       const RpcReply reply = RunRPCTextReply(routine + QStringLiteral(" GETASSOC"),
                                                              cat + caret + fgItems->textMatrix(r, ColItemIen));
                       // Without the server there is no whole super-bill to write.
                       if (reply.failed)
                           return false;
                       // A reply that carries an error differs from a failed call: the item is
                       // still written, with its last cell left empty.
                       if (!CheckRPCError(reply.text, QStringLiteral("Error")))
                           cells[FileColumns - 1] = reply.text;
                       lines << cells;
                   }
                   return true;
               });
}

void frmManageCPT::cmdImport_Click()
{
    // Read and checked first: a file that is no super-bill file adds no super-bill.
    importFile(
        QStringLiteral("Import SuperBill"), SuperBillFile::Read, SuperBillFile::ProposedName,
        [](const QString &cat, const QStringList &cells) {
            // Narrative "Visit", code 99213 and frequency 4 for super-bill 3 give
            // "3^^Visit^^99213^4". The code is sent and piece 2, where cmdAdd_Click puts the
            // record ien, stays empty. A line with too few cells yields empty pieces, as value()
            // returns an empty string past the end.
            return cat + QStringLiteral("^^") + cells.value(ColNarrative) + QStringLiteral("^^") + cells.value(ColCpt) + caret
                   + cells.value(ColFreq);
        },
        QString());
}

} // namespace KepTavItems
