/*
 * Lets the user pick one education topic, from a category tree, a name list, or a pairing of a
 * diagnosis or procedure code with a topic. The first show runs Activate, which loads both grids
 * from one server reply and then opens the mode kept in m_iLookupOpt. Mode handlers swap the
 * visible widgets and bring the radio buttons into step through selectOption. Select leaves the
 * result in m_sRecId and m_sName. For a pairing, the server is first asked for the topic that
 * belongs to the pair. m_sRecId also serves as input: a value set before the first show marks the
 * topic to preselect.
 */
#include "Objects/shared/forms/lookups/frmLookupEd2.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedParams.h"
#include "Objects/shared/SharedReports.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedState.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/AfterShow.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/GoneSession.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "common/mstrings/Delimiters.h"
#include "platform/grid/Grid.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCoreApplication>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHeaderView>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <stdexcept>

namespace modShared {
namespace {

using zv::caret;
const QString dash = QStringLiteral("-");

// Columns of the category tree and of the name list.
constexpr int TreeCategory = 0, TreeShow = 1, TreeGroup = 2, TreeItems = 3, TreeIen = 4;
// LoadEd passes headers and row cells in exactly this order, so a column moved here has to move
// there as well.
constexpr int ListShow = 0, ListCode = 1, ListTopic = 2, ListIen = 3;

// The number kept with a list entry.
constexpr int numberRole = Qt::UserRole;

// Gives 0 for no item, and also for an item that never had a number stored, since an invalid
// QVariant converts to 0.
int entryNumber(const QListWidgetItem *item)
{
    return item ? item->data(numberRole).toInt() : 0;
}

// Goes by the selection and not the current item: an entry that merely holds the keyboard focus
// does not count as chosen.
QListWidgetItem *selectedEntry(const QListWidget *list)
{
    const QList<QListWidgetItem *> items = list->selectedItems();
    return items.isEmpty() ? nullptr : items.front();
}

// The whole trimmed text has to be a number: " 12 " gives 12 and "12.7" is cut to 12, while "12A"
// and empty text give 0.
int leadingInt(const QString &text)
{
    bool ok = false;
    const double value = text.trimmed().toDouble(&ok);
    return ok ? int(value) : 0;
}

QToolButton *modeButton(QWidget *parent, const char *name, QStyle::StandardPixmap icon, const char *tip)
{
    auto *b = new QToolButton(parent);
    b->setObjectName(QString::fromLatin1(name));
    b->setIcon(parent->style()->standardIcon(icon));
    b->setToolTip(QString::fromLatin1(tip));
    // The button shows just an icon, so the tooltip doubles as the name a screen reader can
    // announce.
    b->setAccessibleName(b->toolTip());
    b->setAutoRaise(false);
    return b;
}

} // namespace

// Drops the leading group name, and cuts the rest where that same prefix turns up again. "DM-DIET"
// gives "DIET"; "DM-DIET-DM-FOOT" has the prefix "DM-", starts at 3, finds the next one at 8 and
// gives "DIET-". A name without a dash comes back whole.
QString frmLookupEd2::TopicShortName(const QString &Name)
{
    const qsizetype first = Name.indexOf(dash);
    if (first < 0)
        return Name;
    const QString prefix = Name.left(first) + dash;
    const qsizetype start = Name.indexOf(prefix) + prefix.size();
    const qsizetype next = Name.indexOf(prefix, start);
    return next < 0 ? Name.mid(start) : Name.mid(start, next - start);
}

// Joins the category in piece 2 with the short form of the name in piece 1: "DM-DIET^DIABETES" is
// built from DIABETES and DIET, each passed through ProperCase.
QString frmLookupEd2::TopicDisplayName(const QString &Record)
{
    return ProperCase(GetPiece(Record, caret, 2)) + dash + ProperCase(TopicShortName(GetPiece(Record, caret, 1)));
}

// Applies ProperCase to each dash-separated part on its own. The first empty part ends the name,
// so "DM-DIET--FOOT" keeps two parts, and parts after the ninth are dropped.
QString frmLookupEd2::ProperTopicName(const QString &Name)
{
    QStringList parts;
    for (int i = 1; i <= 9; ++i) {
        const QString part = GetPiece(Name, dash, i);
        if (part.isEmpty())
            break;
        parts << ProperCase(part);
    }
    return parts.join(dash);
}

frmLookupEd2::frmLookupEd2(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmLookupEd2"));
    setWindowTitle(QStringLiteral("Education Topic Selection"));

    cmdCat = modeButton(this, "cmdCat", QStyle::SP_DirIcon, "Select by Category List");
    cmdSearch = modeButton(this, "cmdSearch", QStyle::SP_FileDialogContentsView, "Select by Name Lookup");
    cmdDx = modeButton(this, "cmdDx", QStyle::SP_FileDialogInfoView, "Select by Diagnosis/Topic Entry");
    cmdPx = modeButton(this, "cmdPx", QStyle::SP_FileDialogDetailedView, "Select by Procedure/Topic Entry");
    auto *lblSelectBy = new QLabel(QStringLiteral("Select By"), this);
    // The position in this array is the option number that opt_Click receives and selectOption
    // indexes by. The null at 3 keeps the procedure entry at 4, so code that walks opt has to test
    // each pointer.
    const char *captions[] = {"C&ategory List", "&Name Lookup", "&Disease && Topic Entry", nullptr, "P&rocedure && Topic Entry"};
    for (int i = 0; i < 5; ++i) {
        if (!captions[i]) {
            opt << nullptr;
            continue;
        }
        auto *o = new QRadioButton(QString::fromLatin1(captions[i]), this);
        o->setObjectName(QStringLiteral("opt(%1)").arg(i));
        opt << o;
    }
    opt[0]->setChecked(true);

    cmdOK = newButton(this, "cmdOK", QStringLiteral("&Select"));
    cmdCancel = newButton(this, "cmdCancel", QStringLiteral("&Cancel"));
    cmdStandard = newButton(this, "cmdStandard", QStringLiteral("Display &Outcome && Standard"));

    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    txtSearch->hide();
    fgEd = new zv::grid::Grid(this);
    fgEd->setObjectName(QStringLiteral("fgEd"));
    fgEd->setAccessibleName(QStringLiteral("Education topics"));
    fgEDList = new zv::grid::Grid(this);
    fgEDList->setObjectName(QStringLiteral("fgEDList"));
    // Of the list area, just the category tree starts out visible, which matches opt[0] being
    // checked. This is the layout that remains if runSetup is given an option it doesn't know.
    fgEDList->hide();
    for (zv::grid::Grid *grid : {fgEd, fgEDList}) {
        grid->setEditable(false);
        grid->setHeaderSort(true);
        grid->setSelectionBehavior(QAbstractItemView::SelectRows);
        grid->setSelectionMode(QAbstractItemView::SingleSelection);
        grid->horizontalHeader()->setStretchLastSection(true);
        grid->verticalHeader()->setDefaultSectionSize(grid->fontMetrics().height() + 6);
    }

    fraDxTopic = new QFrame(this);
    fraDxTopic->setObjectName(QStringLiteral("fraDxTopic"));
    lblDx = new QLabel(fraDxTopic);
    lblDx->setObjectName(QStringLiteral("lblDx"));
    lblDx->setWordWrap(true);
    QFont bold = lblDx->font();
    bold.setBold(true);
    lblDx->setFont(bold);
    zv::ui::keepTextColour(*lblDx, zv::ui::headingColour());
    fraDx = new QGroupBox(fraDxTopic);
    fraDx->setObjectName(QStringLiteral("fraDx"));
    for (int i = 0; i < 2; ++i) {
        auto *label = new QLabel(fraDx);
        label->setObjectName(QStringLiteral("lblICD(%1)").arg(i));
        lblICD << label;
    }
    txtIcd = new QLineEdit(fraDx);
    txtIcd->setObjectName(QStringLiteral("txtIcd"));
    // The buddies make the labels' mnemonics move the focus to the field. setupEntry changes the
    // label texts, and with them the shortcut letters, while the buddies stay.
    lblICD[0]->setBuddy(txtIcd);
    cmdIcd = newButton(fraDx, "cmdIcd", QStringLiteral("..."));
    cmdIcd->setDefault(true);
    lstDx = new QListWidget(fraDx);
    lstDx->setObjectName(QStringLiteral("lstDx"));
    lblICD[1]->setBuddy(lstDx);
    fraTopic = new QGroupBox(QStringLiteral("Topic &Selection"), fraDxTopic);
    fraTopic->setObjectName(QStringLiteral("fraTopic"));
    lstTopic = new QListWidget(fraTopic);
    lstTopic->setObjectName(QStringLiteral("lstTopic"));
    fraDxTopic->hide();

    auto *dxLayout = new QGridLayout(fraDx);
    dxLayout->addWidget(lblICD[0], 0, 0, 1, 2);
    dxLayout->addWidget(txtIcd, 1, 0);
    dxLayout->addWidget(cmdIcd, 1, 1);
    dxLayout->addWidget(lblICD[1], 2, 0, 1, 2);
    dxLayout->addWidget(lstDx, 3, 0, 1, 2);
    dxLayout->setColumnStretch(0, 1);
    auto *topicLayout = new QVBoxLayout(fraTopic);
    topicLayout->addWidget(lstTopic);
    auto *entryLayout = new QGridLayout(fraDxTopic);
    entryLayout->setContentsMargins(0, 0, 0, 0);
    entryLayout->addWidget(lblDx, 0, 0, 1, 2);
    entryLayout->addWidget(fraDx, 1, 0);
    entryLayout->addWidget(fraTopic, 1, 1);

    m_modeButtons = new QHBoxLayout;
    for (QToolButton *b : {cmdCat, cmdSearch, cmdDx, cmdPx})
        m_modeButtons->addWidget(b);
    m_modeButtons->addStretch(1);
    m_optionButtons = new QHBoxLayout;
    m_optionButtons->addWidget(lblSelectBy);
    for (QRadioButton *o : opt) {
        if (o)
            m_optionButtons->addWidget(o);
    }
    m_optionButtons->addStretch(1);
    auto *left = new QVBoxLayout;
    left->addLayout(m_modeButtons);
    left->addLayout(m_optionButtons);
    auto *right = new QVBoxLayout;
    right->addWidget(cmdOK);
    right->addWidget(cmdCancel);
    auto *top = new QHBoxLayout;
    top->addLayout(left, 1);
    top->addLayout(right);
    m_listArea = new QVBoxLayout;
    m_listArea->addWidget(txtSearch);
    m_listArea->addWidget(fgEd, 1);
    m_listArea->addWidget(fgEDList, 1);
    m_listArea->addWidget(fraDxTopic, 1);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addLayout(m_listArea, 1);
    layout->addWidget(cmdStandard, 0, Qt::AlignRight);
    // The size is given in twips, 1440 to the inch, so 7065 by 6255 stands for about 4.9 by 4.3
    // inches.
    resize(TwipsToPixels(this, 7065), TwipsToPixels(this, 6255));

    setTabOrder(txtSearch, fgEDList);

    using zv::ui::guarded;
    connect(cmdCat, &QToolButton::clicked, this, guarded([this](bool) { cmdCat_Click(); }));
    connect(cmdSearch, &QToolButton::clicked, this, guarded([this](bool) { cmdSearch_Click(); }));
    connect(cmdDx, &QToolButton::clicked, this, guarded([this](bool) { cmdDx_Click(); }));
    connect(cmdPx, &QToolButton::clicked, this, guarded([this](bool) { cmdPx_Click(); }));
    // clicked is emitted for user clicks but not by setChecked, so selectOption can check a button
    // from inside a mode handler without coming back here.
    for (int i = 0; i < opt.size(); ++i) {
        if (opt[i])
            connect(opt[i], &QRadioButton::clicked, this, guarded([this, i](bool) { opt_Click(i); }));
    }
    connect(cmdOK, &QPushButton::clicked, this, guarded([this](bool) { cmdOK_Click(); }));
    connect(cmdCancel, &QPushButton::clicked, this, &frmLookupEd2::reject);
    connect(cmdStandard, &QPushButton::clicked, this, guarded([this](bool) { cmdStandard_Click(); }));
    connect(lstDx, &QListWidget::itemSelectionChanged, this, guarded([this] { lstDx_Click(); }));
    // With a code and a topic both present the entry is complete, so Enter may now press Select.
    connect(lstTopic, &QListWidget::itemSelectionChanged, this, [this] {
        if (selectedEntry(lstTopic) && !icdKey().isEmpty())
            cmdOK->setDefault(true);
    });
    // Row 0 is the header and category rows have no IEN; neither is a topic, so neither makes
    // Select the default button.
    connect(fgEd, &zv::grid::Grid::cellClicked, this, [this](int, int) {
        const int row = fgEd->row();
        if (row > 0 && !fgEd->textMatrix(row, TreeIen).isEmpty())
            cmdOK->setDefault(true);
    });
    connect(fgEd, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) { fgEd_DblClick(row); }));
    connect(fgEDList, &zv::grid::Grid::cellClicked, this, [this](int, int) { cmdOK->setDefault(true); });
    connect(fgEDList, &zv::grid::Grid::cellDoubleClicked, this, guarded([this](int row, int) {
                if (row > 0)
                    cmdOK_Click();
            }));
    // The box calls cmdIcd_Click for the lookup and learns from its result whether a code was
    // chosen. setIcd and icdKey go through this box too, so text and key are kept in one place.
    m_icdBox = new LookupBox(txtIcd, cmdIcd, [this] { return cmdIcd_Click(); });
    // Code text left naming no code goes.
    m_icdBox->setNoChoice(LookupBox::NoChoice::Empties);
    // The key handling of these three widgets sits in eventFilter, which tells them apart by
    // pointer.
    txtSearch->installEventFilter(this);
    fgEd->installEventFilter(this);
    fgEDList->installEventFilter(this);
}

QString frmLookupEd2::moduleName() const
{
    return QStringLiteral("frmLookupEd2");
}

void frmLookupEd2::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Activate sets the flag as its last step, so later shows keep the loaded lists and the user's
    // place. If it throws on the way, the flag stays unset and the next show tries again.
    if (m_bActivated)
        return;
    zv::ui::guard([this] { Activate(); });
    // The dialog's show then gives the focused box a Tab focus, which selects its preset
    // text: the name lookup opens with the caret after it, as its End key leaves it.
    if (txtSearch->isVisibleTo(this))
        runAfterShow(this, [this] {
            // The focus is checked again because this runs later, when it may already have moved
            // to another widget.
            if (focusWidget() == txtSearch)
                txtSearch->end(false);
        });
}

void frmLookupEd2::Activate()
{
    // Signed off there is nothing to choose from: the box offers the sign-on, and without it
    // the form gives way, as a Cancel would.
    if (StoppedWhileGone(QStringLiteral("the education topics cannot be read"), this)) {
        m_bActivated = true;
        // The call is queued because this still runs inside the show event: the dialog finishes
        // opening before it is closed again.
        QMetaObject::invokeMethod(this, [this] { reject(); }, Qt::QueuedConnection);
        return;
    }
    // Paints the empty dialog at once, since the load that follows holds up the event loop until
    // the server has answered.
    repaint();
    LoadEd();
    QCoreApplication::processEvents();
    // opt_Click ignores clicks while this flag is set, so from here on the options respond.
    m_bSuppressEvents = false;
    runSetup(m_iLookupOpt);
    // From here m_sRecId means the result. LoadEd clears it after preselecting, but not when it
    // returns early without data, so an incoming IEN could otherwise pass for a choice.
    m_sRecId.clear();
    m_bActivated = true;
}

// Opens the mode for an option number. An unknown number gives false and leaves the widgets as
// they are.
bool frmLookupEd2::runSetup(int Option)
{
    switch (Option) {
    case CategoryList:
        cmdCat_Click();
        return true;
    case NameLookup:
        cmdSearch_Click();
        return true;
    case DiseaseTopic:
        cmdDx_Click();
        return true;
    case ProcedureTopic:
        cmdPx_Click();
        return true;
    default:
        return false;
    }
}

// Gives -1 when no button is checked; the empty slot at 3 is skipped.
int frmLookupEd2::selectedOption() const
{
    for (int i = 0; i < opt.size(); ++i) {
        if (opt[i] && opt[i]->isChecked())
            return i;
    }
    return -1;
}

// Brings the radio buttons into step with a mode that may have been opened from a tool button.
// setChecked emits no clicked signal; the flag is there for user clicks that processEvents
// delivers meanwhile, which opt_Click then ignores. The flag ends up cleared whatever it was
// before, so a caller cannot rely on holding it across this call.
void frmLookupEd2::selectOption(int Option)
{
    m_bSuppressEvents = true;
    if (Option >= 0 && Option < opt.size() && opt[Option])
        opt[Option]->setChecked(true);
    QCoreApplication::processEvents();
    m_bSuppressEvents = false;
}

void frmLookupEd2::opt_Click(int Index)
{
    if (m_bSuppressEvents)
        return;
    // Nothing is chosen yet in the mode being opened, so Enter should not confirm until a row or a
    // complete pair makes Select the default again.
    cmdOK->setDefault(false);
    switch (Index) {
    case CategoryList:
        cmdCat_Click();
        break;
    case NameLookup:
        cmdSearch_Click();
        break;
    case ProcedureTopic:
        cmdPx_Click();
        break;
    default:
        cmdDx_Click();
        break;
    }
}

// Fills the tree and the name list from one reply. An empty or failed reply returns before either
// grid is touched; an exception after that point is reported, with redrawing switched back on.
void frmLookupEd2::LoadEd()
{
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GETTYPES"), QStringLiteral("0"));
        if (reply.isEmpty() || CheckRPCError(reply, QString()))
            return;
        typesLoaded(reply);
        fgEd->setRedraw(false);
        fgEDList->setRedraw(false);
        fgEDList->clear();
        fgEDList->setCols(4);
        fgEDList->setRows(1);
        fgEDList->setHeaders({QStringLiteral("Show"), QStringLiteral("Code"), QStringLiteral("Education Topic"),
                              QStringLiteral("IEN")});
        fgEd->clear();
        fgEd->setCols(5);
        fgEd->setRows(1);
        fgEd->setHeaders({QStringLiteral("Category"), QStringLiteral("Show"), QString(), QStringLiteral("Items"),
                          QStringLiteral("IEN")});
        // A record holds the name in piece 1, the category in 2, the IEN in 5 and "C" in 6 for a
        // category. "DM-DIET^DIABETES^^^12^" adds a list row and a tree row with DIABETES, DIET
        // and 12. A "C" record adds one tree row with just its name. A topic without a category
        // appears in the name list but not in the tree.
        for (const QString &record : ReplyRecords(reply)) {
            const QString name = GetPiece(record, caret, 1);
            const QString category = GetPiece(record, caret, 2);
            const QString ien = GetPiece(record, caret, 5);
            const bool isCategory = GetPiece(record, caret, 6) == QLatin1String("C");
            if (!isCategory)
                fgEDList->addRow({QString(), QString(), TopicDisplayName(record), ien});
            if (!name.isEmpty() && !category.isEmpty()) {
                if (isCategory)
                    fgEd->addRow({name});
                else
                    fgEd->addRow({category, QString(), category, TopicShortName(name), ien});
            }
        }
        // The outline needs each category row directly above its topics. The category is compared
        // first, and the category row's empty cells then place it ahead of the topics that share
        // its name.
        fgEd->sort(TreeCategory, TreeItems, zv::grid::SortOrder::GenericAscending);
        // Nodes are marked after sorting, because sorting moves the rows. An empty Items cell is
        // what identifies a category row.
        for (int row = 1; row < fgEd->rows(); ++row) {
            if (fgEd->textMatrix(row, TreeItems).isEmpty()) {
                fgEd->setNode(row, true, 1);
                fgEd->setCellBold(row, TreeCategory, true);
            }
        }
        // The category shows once, on its own row; its topics sit under it in "Items".
        fgEd->setColMerge(TreeCategory, true);
        fgEd->setColHidden(TreeShow, true);
        // Hidden columns still carry data: cmdOK_Click builds the name from the group column and
        // takes the result from the IEN column.
        fgEd->setColHidden(TreeGroup, true);
        fgEd->setColHidden(TreeIen, true);
        fgEd->setOutlineCol(TreeCategory);
        fgEd->autoSize(TreeCategory, TreeCategory);
        // Room for the outline marks and the bold category names.
        fgEd->setColWidth(TreeCategory, fgEd->colWidth(TreeCategory) + 600);
        fgEd->autoSize(TreeItems, TreeItems);
        fgEd->outline(1);
        // No row is chosen to begin with, so Select without a choice ends in the warning and not
        // in the first topic.
        fgEd->setRow(-1);
        fgEd->setRedraw(true);
        if (!m_sRecId.isEmpty()) {
            const int found = fgEd->findRow(m_sRecId, TreeIen);
            if (found > 0) {
                // The topic may sit under a folded category, which has to be opened before the row
                // can be seen.
                fgEd->expandTo(found);
                // A row out of view is brought in with up to 20 rows above it for context: row 50
                // puts row 30 at the top. Near the start there is no such room, so row 21 or lower
                // becomes the top row itself.
                const bool inView = fgEd->isRowVisible(found);
                fgEd->setRow(found);
                if (!inView)
                    fgEd->setTopRow(found - 20 > 1 ? found - 20 : found);
            }
            m_sRecId.clear();
        }

        // LoadEd leaves the code column empty, so the topic name decides the order.
        fgEDList->sort(ListCode, ListTopic, zv::grid::SortOrder::GenericAscending);
        fgEDList->setColHidden(ListShow, true);
        fgEDList->setColHidden(ListCode, true);
        fgEDList->setColHidden(ListIen, true);
        fgEDList->setColWidth(ListTopic, 2000);
        fgEDList->autoSize(ListTopic, ListTopic);
        fgEDList->setRow(-1);
        fgEDList->setRedraw(true);
    } catch (...) {
        // The failure may have come before or after either grid was finished, so redrawing is
        // restored on both; a grid left without it would look frozen.
        fgEd->setRedraw(true);
        fgEDList->setRedraw(true);
        ReportError(moduleName(), QStringLiteral("LoadEd"));
    }
}

void frmLookupEd2::cmdCat_Click()
{
    // Each step stands alone: one that fails leaves the others to run.
    zv::ui::guard([&] {
        txtSearch->hide();
        fgEDList->hide();
        fraDxTopic->hide();
        // Entry by diagnosis or procedure hides this button and renames Select to OK, so the list
        // modes undo both.
        cmdStandard->show();
        fgEd->show();
        // The list is what the user works in: not the mode buttons above it.
        fgEd->setFocus();
        cmdOK->setText(QStringLiteral("&Select"));
    });
    // Runs outside the guard, so the radio button follows the mode even if a step above failed.
    selectOption(CategoryList);
}

void frmLookupEd2::cmdSearch_Click()
{
    zv::ui::guard([&] {
        txtSearch->show();
        fgEDList->show();
        fgEd->hide();
        fraDxTopic->hide();
        cmdStandard->show();
        txtSearch->setFocus();
        cmdOK->setText(QStringLiteral("&Select"));
    });
    selectOption(NameLookup);
    // Puts the caret after any text already in the box, without selecting it, so typing adds to
    // the search.
    txtSearch->end(false);
}

void frmLookupEd2::cmdDx_Click()
{
    setupEntry(false);
}

void frmLookupEd2::cmdPx_Click()
{
    setupEntry(true);
}

// Both entry modes share one set of widgets; Procedure decides the captions, the code shown and
// the server call that fills the visit list.
void frmLookupEd2::setupEntry(bool Procedure)
{
    try {
        fraDx->setTitle(Procedure ? QStringLiteral("Service Selection") : QStringLiteral("Disease/Condition/Illness Selection"));
        lblICD[0]->setText(Procedure ? QStringLiteral("CP&T") : QStringLiteral("D&isease/Illness"));
        lblICD[1]->setText(Procedure ? QStringLiteral("&Visit Services") : QStringLiteral("PO&V"));
        lblDx->setText(Procedure ? QStringLiteral("Enter both the CPT Service and the Topic for the Education activity.")
                                 : QStringLiteral("Enter both the Disease/Condition/Illness and the Topic for the Education activity."));
        txtSearch->hide();
        fgEDList->hide();
        cmdStandard->hide();
        fgEd->hide();
        fraDxTopic->show();
        cmdOK->setText(QStringLiteral("&OK"));
        selectOption(Procedure ? ProcedureTopic : DiseaseTopic);
        txtIcd->setFocus();
        // The code box is refilled from the members on each entry, since it serves both modes and
        // may hold the other one's code. cmdIcd_Click stores a looked-up diagnosis in m_sICD and
        // m_sIcdIen, so it is back after a visit to procedure entry.
        if (Procedure)
            setIcd(m_sCPT, m_sCPTien);
        else
            setIcd(m_sICD, m_sIcdIen);
        // Signed off nothing can be read: the lists keep what they showed.
        if (SessionGone())
            return;
        // The topics are the same for both modes and are read once. After a failed or empty read
        // the list is still empty, so the next entry asks again.
        if (lstTopic->count() == 0)
            loadTopics();
        lstDx->clear();
        // Without an encounter there is no visit to read from; the throw goes to the catch below,
        // which reports it.
        if (!HostEncounter)
            throw std::runtime_error("Object variable or With block variable not set");
        const QString visit = QString::number(HostEncounter->VisitIEN());
        // The two calls take the visit differently: for visit 45 the diagnosis call gets "45",
        // while the procedure call gets "^^45^SURGICAL", with the visit in the third piece.
        const QString reply = Procedure
            ? RunRPCText(QStringLiteral("TAVVCPT GET"), QStringLiteral("^^") + visit + QStringLiteral("^SURGICAL"))
            : RunRPCText(QStringLiteral("TAVVPOV GET"), visit);
        if (CheckRPCError(reply, QString()))
            return;
        // Both replies carry the text to show in piece 6, but the number that becomes the code's
        // key sits in a different piece in each.
        const int numberPiece = Procedure ? 13 : 17;
        for (const QString &record : ReplyRecords(reply)) {
            if (record.isEmpty())
                break;
            auto *entry = new QListWidgetItem(GetPiece(record, caret, 6), lstDx);
            entry->setData(numberRole, leadingInt(GetPiece(record, caret, numberPiece)));
        }
    } catch (...) {
        ReportError(moduleName(), Procedure ? QStringLiteral("cmdPx_Click") : QStringLiteral("cmdDx_Click"));
    }
}

void frmLookupEd2::loadTopics()
{
    const QString reply = RunRPCText(QStringLiteral("TAVVPED GETTOPIC"), QString());
    if (reply.isEmpty() || CheckRPCError(reply, QString()))
        return;
    for (const QString &record : ReplyRecords(reply)) {
        if (record.isEmpty())
            break;
        // Constructing the item with the list as parent also appends it, and the list then owns
        // it.
        auto *entry = new QListWidgetItem(GetPiece(record, caret, 2), lstTopic);
        entry->setData(numberRole, leadingInt(GetPiece(record, caret, 1)));
    }
}

void frmLookupEd2::setIcd(const QString &Text, const QString &Key)
{
    m_icdBox->set(Text, Key);
}

QString frmLookupEd2::icdKey() const
{
    return m_icdBox->key();
}

// Copies a diagnosis or service of the visit into the code box, with the number kept on the entry
// as its key.
void frmLookupEd2::lstDx_Click()
{
    const QListWidgetItem *entry = selectedEntry(lstDx);
    // The selection also changes when setupEntry clears the list. Nothing is selected then, and
    // the code just restored in the box must stay.
    if (!entry)
        return;
    m_bSuppressEvents = true;
    setIcd(entry->text(), QString::number(entryNumber(entry)));
    m_bSuppressEvents = false;
    QCoreApplication::processEvents();
}

// Looks up the text in the code box, as a procedure or a diagnosis by the checked option. True
// means a code was chosen, and this is what the LookupBox callback passes back.
bool frmLookupEd2::cmdIcd_Click()
{
    m_bSuppressEvents = true;
    bool chosen = false;
    try {
        if (opt[ProcedureTopic]->isChecked()) {
            frmLookupProcedure lookup(this);
            // When RunQuery gives false the box is left alone; when it succeeds without a choice,
            // both text and key are emptied.
            if (lookup.RunQuery(txtIcd->text(), false)) {
                chosen = !lookup.m_sRecId.isEmpty();
                if (chosen)
                    setIcd(lookup.m_sName, lookup.m_sRecId);
                else
                    setIcd(QString(), QString());
            }
        } else {
            frmLookupPov lookup(this);
            prepareDiagnosisLookup(lookup, txtIcd->text(), QString(), DiagnosisSearch::Lexicon, InjuryCodes::Offered);
            lookup.RunQuery();
            // The query may already settle on one diagnosis; the dialog is opened just when it did
            // not.
            if (lookup.m_sRecId.isEmpty())
                zv::ui::runModal(lookup);
            chosen = !lookup.m_sRecId.isEmpty();
            if (chosen) {
                setIcd(lookup.m_sNarrative, lookup.m_sRecId);
                m_sICD = txtIcd->text();
                m_sIcdIen = icdKey();
            } else if (icdKey().isEmpty() && lookup.m_bCancel) {
                // After a cancel, text that never had a key is cleared. A box that already held a
                // valid code keeps it.
                setIcd(QString(), QString());
                txtIcd->setFocus();
            }
        }
        QCoreApplication::processEvents();
        if (selectedEntry(lstTopic))
            cmdOK->setDefault(true);
        m_bSuppressEvents = false;
        return chosen;
    } catch (...) {
        // Left set, this flag would make opt_Click ignore further clicks on the options.
        m_bSuppressEvents = false;
        ReportError(moduleName(), QStringLiteral("cmdIcd_Click"));
        return false;
    }
}

// Procedure entry is reported as DiseaseTopic as well, so neither m_iLookupOpt nor the saved
// parameter receives ProcedureTopic from a confirm.
qint16 frmLookupEd2::confirmedOption() const
{
    if (opt[CategoryList]->isChecked())
        return CategoryList;
    if (opt[NameLookup]->isChecked())
        return NameLookup;
    return DiseaseTopic;
}

// Confirms the choice of the current mode. The dialog is accepted only once a result is in place;
// each early return leaves it open for another try.
void frmLookupEd2::cmdOK_Click()
{
    try {
        if (!settleLookupBoxes(this))
            return;
        if (opt[CategoryList]->isChecked() || opt[NameLookup]->isChecked()) {
            const bool tree = opt[CategoryList]->isChecked();
            zv::grid::Grid *grid = tree ? fgEd : fgEDList;
            const int row = grid->row();
            const int ienCol = tree ? TreeIen : ListIen;
            // A row below 1 is the header or no choice at all, and an empty IEN marks a category;
            // none of them can be returned as a topic.
            if (row < 1 || grid->textMatrix(row, ienCol).isEmpty()) {
                WarningBox(QStringLiteral("Select the education topic that you wish to add."), QStringLiteral("No Topic Selected"));
                return;
            }
            m_sRecId = grid->textMatrix(row, ienCol);
            // The tree keeps category and topic in separate cells, so the name is joined here in
            // the form TopicDisplayName gave the list rows. Either mode thus returns the same name
            // for a topic.
            m_sName = tree ? ProperCase(fgEd->textMatrix(row, TreeGroup)) + dash + ProperCase(fgEd->textMatrix(row, TreeItems))
                           : fgEDList->textMatrix(row, ListTopic);
        } else if (opt[ProcedureTopic]->isChecked()) {
            if (!confirmEntry(QStringLiteral("TAVVPED SETPXTOP"), QStringLiteral("You must enter both an CPT procedure and topic."),
                              QStringLiteral("CPT or Topic Missing")))
                return;
        } else {
            if (!confirmEntry(QStringLiteral("TAVVPED SETDXTOP"), QStringLiteral("You must enter both an ICD diagnosis and topic."),
                              QStringLiteral("ICD or Topic Missing")))
                return;
        }
        // The option is stored after the choice has succeeded and before accept. If storing
        // throws, the error is reported and the dialog stays open.
        m_iLookupOpt = confirmedOption();
        SetUserParam(QStringLiteral("VPatED-LookupOpt"), int(m_iLookupOpt));
        accept();
    } catch (...) {
        ReportError(moduleName(), QStringLiteral("cmdOK_Click"));
    }
}

bool frmLookupEd2::confirmEntry(const QString &Rpc, const QString &Missing, const QString &MissingTitle)
{
    // Clears what an earlier attempt may have left, so a failed confirm cannot leave an old topic
    // in the result.
    m_sRecId.clear();
    m_sName.clear();
    const QListWidgetItem *topic = selectedEntry(lstTopic);
    if (icdKey().isEmpty() || !topic) {
        WarningBox(Missing, MissingTitle);
        return false;
    }
    // The request is the code's key, a caret and the topic number: key 401 with topic 12 sends
    // "401^12".
    const std::optional<QString> reply = PairedTopic(Rpc, icdKey() + caret + QString::number(entryNumber(topic)));
    // Without a reply no topic is known for the pair: the dialog stays with the entries.
    if (!reply)
        return false;
    // The reply names the paired topic: its IEN in piece 1 and its name in piece 2.
    m_sRecId = GetPiece(*reply, caret, 1);
    m_sName = ProperTopicName(GetPiece(*reply, caret, 2));
    return true;
}

// Asks the server for the topic of a code and topic pair. An empty optional means the user has
// already been told or the call failed, so the caller just stops; a value is a reply that passed
// the error check.
std::optional<QString> frmLookupEd2::PairedTopic(const QString &Rpc, const QString &Pair)
{
    const QString what = QStringLiteral("the education topic of the ")
        + (Rpc.endsWith(QLatin1String("PXTOP")) ? QStringLiteral("procedure") : QStringLiteral("diagnosis"));
    RpcReply reply = RunStepRPC(Rpc, Pair);
    // Asked again, the server names the topic the lost call made.
    if (reply.unknown())
        reply = RunStepRPC(Rpc, Pair);
    // Two calls without an answer end the attempt. The pair stays selected in the dialog, so OK
    // can send the same request again.
    if (reply.unknown()) {
        WarningBox(QStringLiteral("The server did not answer when asked for ") + what
                       + QStringLiteral(", so nothing was saved. The server makes that topic only once: OK asks for it again."),
                   LostReplyTitle());
        return std::nullopt;
    }
    // The same phrase serves inside the warning and, with a capital, as the name of the command in
    // an error message.
    QString command = what;
    command[0] = command[0].toUpper();
    if (reply.failed || CheckRPCError(reply.text, QString(), command))
        return std::nullopt;
    return reply.text;
}

void frmLookupEd2::cmdStandard_Click()
{
    try {
        // The button is hidden in both entry modes, so anything other than the category tree means
        // the name list.
        const bool tree = opt[CategoryList]->isChecked();
        zv::grid::Grid *grid = tree ? fgEd : fgEDList;
        const int row = grid->row();
        // Covers no row, the header and a category row in one test, since all three end up with an
        // empty IEN.
        const QString ien = row > 0 ? grid->textMatrix(row, tree ? TreeIen : ListIen) : QString();
        if (ien.isEmpty()) {
            WarningBox(QStringLiteral("Select the education topic that you wish to display."), QStringLiteral("No Topic Selected"));
            return;
        }
        const QString reply = RunRPCText(QStringLiteral("TAVVPED GETOS"), ien);
        if (!reply.isEmpty())
            ShowReport(reply, QStringLiteral("Standard"));
    } catch (...) {
        ReportError(moduleName(), QStringLiteral("cmdStandard_Click"));
    }
}

// A double click folds or unfolds a category and confirms a topic; the header row is ignored.
void frmLookupEd2::fgEd_DblClick(int Row)
{
    if (Row < 1)
        return;
    if (fgEd->isNode(Row))
        fgEd->toggleNode(Row);
    else
        cmdOK_Click();
}

// Returns true when the key is used up here, which keeps it from the grid's own handling.
bool frmLookupEd2::fgEd_KeyDown(int Key)
{
    // Space, and Left or Right on a category, act on the row the focus marks, chosen or not
    // yet: it is the one the user sees.
    const int marked = fgEd->currentRow();
    const bool acts = Key == Qt::Key_Space || ((Key == Qt::Key_Left || Key == Qt::Key_Right) && marked > 0 && fgEd->isNode(marked));
    // A chosen row is left alone; the focused row is taken over just when nothing is chosen yet.
    if (acts && fgEd->row() <= 0 && marked > 0)
        fgEd->setRow(marked);
    const int row = fgEd->row();
    const bool category = row > 0 && fgEd->isNode(row);
    if (category && (Key == Qt::Key_Left || Key == Qt::Key_Right || Key == Qt::Key_Space)) {
        fgEd->toggleNode(row);
        return true;
    }
    // Keys that reach this point move among the topics or act on one, so Enter is set to press
    // Select. On a category it ends in the warning of cmdOK_Click.
    cmdOK->setDefault(true);
    if (Key == Qt::Key_Space) {
        // The guard stops an exception here, so true is still returned and the grid does not act
        // on the same Space.
        zv::ui::guard([this] { cmdOK_Click(); });
        return true;
    }
    return false;
}

// Lets the arrow and page keys move through the list while the focus stays in the search box. True
// keeps those keys from the box itself.
bool frmLookupEd2::txtSearch_KeyDown(int Key, Qt::KeyboardModifiers Modifiers)
{
    Q_UNUSED(Modifiers);
    if (Key == Qt::Key_Control || Key == Qt::Key_Alt)
        return false;
    bool handled = false;
    const int first = 1;
    const int last = fgEDList->rows() - 1;
    int current = fgEDList->row();
    const int step = Key == Qt::Key_Up || Key == Qt::Key_Down ? 1 : 9;
    if (Key == Qt::Key_Up || Key == Qt::Key_Down || Key == Qt::Key_PageUp || Key == Qt::Key_PageDown) {
        handled = true;
        // Emptying the text also makes txtSearch_KeyUp return early; otherwise releasing the arrow
        // key would search for the old prefix and undo the move.
        txtSearch->clear();
        // With just the header row, last is 0 and there is nowhere to go; the test also meets
        // std::clamp's demand that the lower bound not exceed the upper. Up does nothing while no
        // topic is chosen.
        if (last >= first && !(Key == Qt::Key_Up && current < first)) {
            const int from = current < first ? 0 : current;
            int target = Key == Qt::Key_Down || Key == Qt::Key_PageDown ? from + step : from - step;
            // From row 5, PageDown aims at 14 and stops at 10 if that is the last row. With
            // nothing chosen, Down goes to row 1, and PageUp aims at -9 and is also brought to row
            // 1.
            target = std::clamp(target, first, last);
            fgEDList->setRow(target);
            current = target;
            cmdOK->setDefault(true);
        }
    }
    if (current >= first)
        fgEDList->setTopRow(current);
    txtSearch->setFocus();
    return handled;
}

void frmLookupEd2::txtSearch_KeyUp(int Key)
{
    const QString text = txtSearch->text();
    // With no text there is nothing to match, and the row reached with the arrow keys has to stay
    // chosen.
    if (text.isEmpty() || Key == Qt::Key_Space)
        return;
    // Text that matches no topic leaves none highlighted: Select must not take the one an
    // earlier prefix found.
    fgEDList->setRow(fgEDList->findRowPrefix(text, ListTopic, 1));
    if (fgEDList->row() > 0)
        fgEDList->setTopRow(fgEDList->row());
    // Enter in the box chooses the topic found, as a click on the list would let it.
    cmdOK->setDefault(fgEDList->row() > 0);
    txtSearch->setFocus();
}

bool frmLookupEd2::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    bool handled = false;
    if (watched == txtSearch) {
        if (type == QEvent::KeyPress) {
            const auto *key = static_cast<QKeyEvent *>(event);
            zv::ui::guard([&] { handled = txtSearch_KeyDown(key->key(), key->modifiers()); });
        } else if (type == QEvent::KeyRelease) {
            // The prefix search waits for the release because the filter sees a press before the
            // box does, when the text still lacks the typed character.
            const auto *key = static_cast<QKeyEvent *>(event);
            zv::ui::guard([&] { txtSearch_KeyUp(key->key()); });
        }
    } else if (watched == fgEd && type == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        zv::ui::guard([&] { handled = fgEd_KeyDown(key->key()); });
    } else if (watched == fgEDList && type == QEvent::KeyPress) {
        // Marks Select as the default and lets the grid handle the key as usual, so a following
        // Enter can confirm the row.
        cmdOK->setDefault(true);
    }
    return handled || QDialog::eventFilter(watched, event);
}

} // namespace modShared
