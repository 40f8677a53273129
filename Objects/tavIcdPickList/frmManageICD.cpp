/*
 * Lets the user maintain the items of the ICD pick lists. The constructor builds the window and
 * hands its widgets and column roles to the PickListManager base, whose shared routines carry out
 * adding, renaming, querying, importing and exporting; the methods here supply what is particular
 * to ICD items. Server records are caret-delimited lines that itemRow turns into grid rows, with
 * SetupGrid preparing the columns and itemsLoaded finishing the filled grid. The row's two
 * identifiers stay in hidden columns, from which the rename command reads them back.
 */
#include "Objects/tavIcdPickList/frmManageICD.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/lookups/LookupFormParts.h"
#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"
#include "Objects/shared/forms/picklists/PickListExportFile.h"
#include "Objects/shared/forms/picklists/PickListParts.h"
#include "Objects/shared/forms/SentReadBack.h"
#include "Objects/shared/forms/picklists/frmFilter.h"
#include "Objects/shared/modTKCReadBack.h"
#include "Objects/tavIcdPickList/IcdItemRecord.h"
#include "Objects/tavIcdPickList/frmRename.h"
#include "common/mstrings/Delimiters.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QFrame>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include <memory>

namespace KepTavIcdPickList {
namespace {

using namespace modShared;
using zv::caret;

// Counted in characters and applied after the narrative has been sanitised, so it limits the text
// that is actually sent.
constexpr int NarrativeLimit = 240;
constexpr int ImportCells = 3; // frequency, narrative, ICD code

// Pieces count from 1: piece 2 of "7^123^Dry cough" is "123".
QString piece(const QString &text, int n)
{
    return GetPiece(text, caret, n);
}

// The server's date, as the lookup checks codes against it: the date part of its date and time.
QString serverDate()
{
    // Without a session there is no server clock to ask, and the result is empty; the
    // workstation's date is not used in its place.
    if (!HostSession)
        return QString();
    return zv::com::fromOleDate(HostSession->ServerNow()).date().toString(QStringLiteral("MM/dd/yyyy"));
}

} // namespace

// The settings passed to the base choose how the shared commands behave for this window.
// exitKeepsQuery goes together with the control's releaseManager, which does not let the window go
// while a query that Exit left running goes on.
frmManageICD::frmManageICD(QWidget *parent)
    : PickListManager({.routine = QStringLiteral("TAVICDPR"),
                       .module = QStringLiteral("frmManageICD"),
                       .catsSuffix = QString(),
                       .cloneList = 2,
                       .rowTitle = QStringLiteral("Click on Desired Row"),
                       .noListError = QString(),
                       .reloadAfterRefusedReset = true,
                       .exitKeepsQuery = true,
                       .loadProcedure = QStringLiteral("LoadGrid"),
                       .exchangeFilter = QStringLiteral("ICD Pick Lists (*.zgi)"),
                       .exchangeSuffix = QStringLiteral("zgi"),
                       .askOnRefusedImport = true},
                      parent)
{
    setObjectName(QStringLiteral("frmManageICD"));
    setWindowTitle(QStringLiteral("Manage ICD Quick Picks"));
    setWindowFlags(windowFlags() & ~(Qt::WindowContextHelpButtonHint | Qt::WindowMinMaxButtonsHint));
    setSizeGripEnabled(true);

    lblCat = new QLabel(QStringLiteral("ICD &Pick Lists"), this);
    lblCat->setObjectName(QStringLiteral("lbl(1)"));
    lblCat->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    cboCategory = new QComboBox(this);
    cboCategory->setObjectName(QStringLiteral("cboCategory"));
    cboCategory->setEditable(false);
    // Alt+E is Export's.
    cmdEditCat = newButton(this, "cmdEditCat", "Edi&t Pick Lists", "Add or Edit ICD Pick Lists");

    fraItems = new QGroupBox(QStringLiteral("ICD Pick List Items"), this);
    fraItems->setObjectName(QStringLiteral("fraItems"));
    fgDx = pickLists::NewItemsGrid(fraItems, QStringLiteral("fgDx"));
    fgDx->setWordWrap(true);
    // Keeps ICD Name, the last visible column, at the width SetupGrid gives it instead of
    // stretching it to the grid's edge.
    fgDx->horizontalHeader()->setStretchLastSection(false);
    fraButtons = new QFrame(fraItems);
    fraButtons->setObjectName(QStringLiteral("fraButtons"));
    fraButtons->setFrameShape(QFrame::NoFrame);
    cmdAdd = newButton(fraButtons, "cmdAdd", "&Add", "Add new Item to the ICD Pick List");
    cmdRename = newButton(fraButtons, "cmdRename", "&Rename", "Rename Item in the ICD Pick List");
    cmdDelete = newButton(fraButtons, "cmdDelete", "&Delete", "Delete Item in the ICD Pick List");
    cmdTKC = newButton(fraButtons, "cmdTKC", "C&opy", "Copy Items from another ICD Pick List or TKC+ Category");
    cmdQuery = newButton(fraButtons, "cmdQuery", "&Query", "Run query to populate Items ");
    cmdFreq = newButton(fraButtons, "cmdFreq", "&Zero Freq.", "Reset the Frequency Values to Zero");
    cmdImport = newButton(fraButtons, "cmdImport", "&Import", "Import Items from a Saved ICD Pick List");
    cmdExport = newButton(fraButtons, "cmdExport", "&Export", "Save the ICD Pick List Items to a File");
    cmdExit = newButton(fraButtons, "cmdExit", "E&xit", "");

    // Hidden until a query runs: the items take the whole height meanwhile.
    auto *panel = new AsyncQueryPanel({.frame = "fraAsync",
                                       .label = "lbl(0)",
                                       .caption = "Active Query",
                                       .progressBar = "ProgressBar1",
                                       .cancelButton = "cmdCancel"},
                                      cmdQuery, this);
    // The members below point at the panel's own parts; they are not separate widgets.
    fraAsync = panel;
    lblQuery = panel->label();
    ProgressBar1 = panel->progressBar();
    cmdCancel = panel->cancelButton();
    tmrQuery = panel->timer();

    pickLists::ButtonColumn(fraButtons, {cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport, cmdExport, cmdExit},
                            TwipsToPixels(this, 1005));
    auto *items = new QHBoxLayout(fraItems);
    items->addWidget(fgDx, 1);
    items->addWidget(fraButtons);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(pickLists::CategoryRow(lblCat, cboCategory, cmdEditCat));
    layout->addWidget(fraItems, 1);
    layout->addWidget(fraAsync);
    resize(TwipsToPixels(this, 8160), TwipsToPixels(this, 5220));
    setMinimumSize(TwipsToPixels(this, 4000), TwipsToPixels(this, 3000));

    pickLists::ChainTabs({cboCategory, cmdEditCat, fgDx, cmdAdd, cmdRename, cmdDelete, cmdTKC, cmdQuery, cmdFreq, cmdImport,
                          cmdExport, cmdExit, cmdCancel});

    using zv::ui::guarded;
    // Exit ends in reject, as the Escape key does in a dialog, so both ways out take the same
    // path.
    connect(cmdExit, &QPushButton::clicked, this, &frmManageICD::reject);
    connect(fgDx, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) {
                if (fgDx->isDataRow(row))
                    cmdRename_Click();
            }));
    // Comes last because the widgets it hands over must exist by then. The two identifiers differ
    // in role: the ICD IEN can occur twice in one list, since a code may be added again, while the
    // item IEN names the one entry that Rename works on.
    attach({.cats = cboCategory,
            .items = fgDx,
            .queryPanel = panel,
            .recordCol = ColIcdIen,
            .itemCol = ColItemIen,
            .nameCols = {ColNarrative, ColIcdName, ColIcd},
            .freqCol = ColFreq});
}

void frmManageICD::SetupGrid()
{
    try {
        // The titles are in the order of the cells that itemRow returns; a column moved in one
        // place has to move in the other, and in the Col constants.
        lookupParts::beginLoad(fgDx, {QStringLiteral("Freq"), QStringLiteral("Provider Narrative"), QStringLiteral("ICD"),
                                      QStringLiteral("ICD Name"), QStringLiteral("ICD Ien"), QStringLiteral("ITEM Ien")});
        fgDx->setColWidth(ColFreq, 600);
        fgDx->setColWidth(ColNarrative, 3000);
        fgDx->setColWidth(ColIcd, 700);
        fgDx->setColWidth(ColIcdName, 2000);
        fgDx->setColAlignment(ColFreq, Qt::AlignLeft | Qt::AlignVCenter);
        fgDx->setColAlignment(ColNarrative, Qt::AlignLeft | Qt::AlignVCenter);
        fgDx->setColAlignment(ColIcd, Qt::AlignCenter);
        // Hidden, not left out: cmdRename_Click reads both identifiers from these cells.
        fgDx->setColHidden(ColIcdIen, true);
        fgDx->setColHidden(ColItemIen, true);
        fgDx->setHeaderSort(true);
        fgDx->setRedraw(true);
    } catch (...) {
        // Drawing is switched on before the error is reported, so a setup that fails halfway does
        // not leave a grid that no longer repaints.
        fgDx->setRedraw(true);
        reportError(QStringLiteral("SetupGrid"));
    }
}

QStringList frmManageICD::itemRow(const QString &Record) const
{
    // Reorders the record into the grid's columns. "123^R05^Cough^Dry cough^4^^^77" becomes 4, Dry
    // cough, R05, Cough, 123, 77; pieces 6 and 7 are not shown.
    return {piece(Record, 5), piece(Record, 4), piece(Record, 2), piece(Record, 3), piece(Record, 1), piece(Record, 8)};
}

void frmManageICD::itemsLoaded()
{
    fgDx->autoSize(ColIcd, ColIcd); // a code shows whole
    // Word wrap is on, so rows grow to hold a long narrative or ICD name.
    fgDx->fitRowHeights(ColNarrative, ColIcdName);
    fgDx->sort(ColNarrative, zv::grid::SortOrder::GenericAscending);
    // Drawing resumes only after sizing and sorting, so the user sees the finished order at once.
    fgDx->setRedraw(true);
    // Row 0 holds the titles, so more than one row means there is an item. Selecting after the
    // sort makes it the first by narrative.
    if (fgDx->rows() > 1)
        fgDx->setRow(1);
}

void frmManageICD::cmdAdd_Click()
{
    // Declared outside the try block so that the handler can close the lookup before it reports an
    // error.
    std::unique_ptr<frmLookupPov> lookup;
    try {
        // The lexicon is read for the lookup: signed off, nothing opens.
        if (stoppedWhileGone(QStringLiteral("nothing was added")))
            return;
        QPointer<frmManageICD> self(this);
        // The list asked about: the lookup and the question let reloads in behind them.
        const bool hasCat = cboCategory->currentIndex() >= 0;
        const int cat = currentCat();
        lookup = std::make_unique<frmLookupPov>(this);
        prepareDiagnosisLookup(*lookup, QString(), serverDate(), DiagnosisSearch::AsUserChose, InjuryCodes::Refused);
        lookup->setProperty("Tag", QString());
        lookup->RunQuery();
        // RunQuery may already have settled on a diagnosis; the window opens only when no record
        // has been chosen.
        if (lookup->m_sRecId.isEmpty())
            zv::ui::runModal(*lookup);
        if (!self)
            return;
        // The results are copied out before the reset destroys the lookup that holds them, so the
        // duplicate question in addItem comes up without the lookup still open.
        const QString icd = lookup->m_sRecId;
        // Sanitising comes before the cut: a cleaned text of 250 characters is sent as its first
        // 240.
        const QString narrative = SanitizeArgumentText(lookup->m_sNarrative).left(NarrativeLimit);
        const QString code = lookup->m_sICDcode.trimmed();
        lookup.reset();
        // Without a pick list there is nothing to add to.
        if (icd.isEmpty() || !hasCat)
            return;
        // Names the item for messages by the best text there is: the code, else the narrative,
        // else a general phrase.
        const QString what = !code.isEmpty()       ? QStringLiteral("the ICD code ") + code
                             : !narrative.isEmpty() ? QStringLiteral("the item ") + narrative
                                                    : QStringLiteral("the item");
        // For list 7, diagnosis 123 and narrative "Dry cough" the argument is "7^123^Dry
        // cough^^^^1": pieces 4 to 6 stay empty and piece 7 is 1. addedFields reads pieces 2 and 3
        // of this layout, so the two have to change together.
        addItem(cat, QString::number(cat) + caret + icd + caret + narrative + QStringLiteral("^^^^1"), what, icd,
                QStringLiteral("ICD code already exists in the pick list. Do you wish to add it again?"),
                QStringLiteral("Add Duplicate ICD Entry"));
    } catch (...) {
        lookup.reset();
        reportError(QStringLiteral("cmdAdd_Click"));
    }
}

// Tells what an add sent, under the same two labels that heldFields uses for what a record holds;
// the labels must stay identical in both. From "7^123^Dry cough^^^^1" it takes 123 and "Dry
// cough", and each field brings its own comparison.
zv::SentFields frmManageICD::addedFields(const QString &Argument) const
{
    zv::SentFields sent;
    sent.add(QStringLiteral("the diagnosis"), GetPiece(Argument, caret, 2), modShared::SameEntry)
        .add(QStringLiteral("the narrative"), GetPiece(Argument, caret, 3), modTKC::SameNarrative);
    return sent;
}

zv::HeldFields frmManageICD::heldFields(const QString &Record) const
{
    // A record has another layout than the add argument: here the diagnosis is piece 1 and the
    // narrative piece 4, so the pieces addedFields uses would not fit.
    const IcdItemRecord item = IcdItemRecord::fromLine(Record);
    return zv::HeldFields().set(QStringLiteral("the diagnosis"), item.icdIen).set(QStringLiteral("the narrative"), item.narrative);
}

void frmManageICD::cmdRename_Click()
{
    try {
        // A negative row means there is none to rename, and the session is then not checked at
        // all.
        const int row = requireRow(QStringLiteral("rename"));
        if (row < 0 || stoppedWhileGone(QStringLiteral("nothing was renamed")))
            return;
        frmRename rename(this);
        // The form gets copies of the row's cells before it runs, so a reload of the grid behind
        // it does not change which item is being renamed.
        rename.txtName->setText(fgDx->textMatrix(row, ColNarrative));
        rename.lblICDCode->setText(fgDx->textMatrix(row, ColIcd));
        rename.lblICDName->setText(fgDx->textMatrix(row, ColIcdName));
        rename.m_sItemIen = fgDx->textMatrix(row, ColItemIen);
        rename.m_sIcdIen = fgDx->textMatrix(row, ColIcdIen);
        rename.m_sCat = QString::number(currentCat());
        runItemForm(rename, rename.m_sItemIen);
    } catch (...) {
        reportError(QStringLiteral("cmdRename_Click"));
    }
}

void frmManageICD::cmdQuery_Click()
{
    // The filter form is made inside the lambda, so the current pick list is read when runQuery
    // asks for the form.
    runQuery([this] { return queryPanel()->hold<frmFilter>(this, currentCat()); }, QStringLiteral("cmdQuery_Click"));
}

void frmManageICD::cmdExport_Click()
{
    exportFile(QStringLiteral("Export ICD Pick List"), PickListExportFile::Write,
               QStringLiteral("ICD pick list was saved to the file named: "), QStringLiteral("ICD Pick List Exported"));
}

bool frmManageICD::CheckImportLines(const QList<QStringList> &Lines, QString *Error)
{
    // Line 1 holds the column titles and is never read.
    for (qsizetype i = 1; i < Lines.size(); ++i) {
        if (Lines[i].size() < ImportCells) {
            if (Error)
                *Error = QStringLiteral("line %1 holds %2 of the %3 cells an item needs").arg(i + 1).arg(Lines[i].size()).arg(ImportCells);
            return false;
        }
    }
    return true;
}

void frmManageICD::cmdImport_Click()
{
    importFile(
        QStringLiteral("Import ICD Pick List"),
        [](const QString &file, QList<QStringList> &lines, QString *error) {
            // The cells are checked only after a successful read, so a read error keeps its own
            // message. Once both pass, each item line has the three cells that the argument below
            // is built from.
            return PickListExportFile::Read(file, lines, error) && CheckImportLines(lines, error);
        },
        [](const QString &file) { return PickListExportFile::ProposedName(file, QStringLiteral(".zgi")); },
        [](const QString &cat, const QStringList &cells) {
            // List 7 with the cells 4, "Dry cough" and R05 gives "7^^Dry cough^^R05^4". Piece 2,
            // where an add sends the ICD IEN, stays empty because the file identifies the
            // diagnosis by its code, sent as piece 5 with the frequency after it.
            return cat + QStringLiteral("^^") + cells.value(ColNarrative) + QStringLiteral("^^") + cells.value(ColIcd) + caret
                   + cells.value(ColFreq);
        },
        QStringLiteral("The ICD pick list items in file '"));
}

} // namespace KepTavIcdPickList
