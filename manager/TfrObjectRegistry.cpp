/*
 * Builds the object registry page: an object list with its filter tree on the left, and the chosen
 * object's COM data and stored settings on the right. The constructor first creates the finder,
 * filer, validator, getter and lister on one shared broker, then the controls bound to them by
 * field number, and connects signals last. User actions then flow from those signals into handler
 * methods, with m_filling and m_selecting holding back changes the code makes itself. Activate
 * binds the file menu and loads the page once, and Reset empties it so that the next activation
 * loads again.
 */
#include "manager/TfrObjectRegistry.h"

#include "broker/TzvRPCBroker.h"
#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMFindOne.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMLister.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValidator.h"
#include "broker/fileman/TFMValueList.h"
#include "controls/dragdrop/TzvFileDragDrop.h"
#include "manager/CharacterFilter.h"
#include "manager/FocusChoosesNothing.h"
#include "manager/TCheckListData.h"
#include "manager/TdmodShared.h"
#include "manager/TfrObjectRegistry_p.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSplitter>
#include <QStackedWidget>
#include <QStyledItemDelegate>
#include <QTabWidget>
#include <QTimer>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zvManager {

// The page's controls, how they are wired, and the page as the main window's frame.

namespace {

// The list is built on the first call and shared by every datatype editor afterwards. Its order
// matters: the first entry, BOOL, is what setEditorData falls back to.
const QStringList &datatypes()
{
    static const QStringList types{QStringLiteral("BOOL"), QStringLiteral("COLOR"), QStringLiteral("ENUM"),
                                   QStringLiteral("FILE"), QStringLiteral("FLAG"),  QStringLiteral("FONT"),
                                   QStringLiteral("HIDDEN"), QStringLiteral("ICON"), QStringLiteral("IMAGE"),
                                   QStringLiteral("INT"),  QStringLiteral("TEXT")};
    return types;
}

// Compares code units with plain ASCII ranges on purpose: QChar::isLetterOrNumber would also let
// through accented letters and digits of other scripts. "Size_2" passes in full, while the hyphen
// in "Size-2" is refused.
bool isPropertyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// The serializable properties grid: a property name of letters, digits and "_" (typed or
// pasted), a datatype picked from the list and never typed; Enter moves on.
class PropertyDelegate : public QStyledItemDelegate
{
public:
    // The enter callback receives the row and column that were current when Enter was pressed, and
    // it runs only after the editor has been told to close.
    PropertyDelegate(QObject *parent, std::function<void(int row, int column)> enter)
        : QStyledItemDelegate(parent)
        , m_enter(std::move(enter))
    {
    }

    // Qt asks for an editor each time a cell is opened, so both kinds are made afresh and parented
    // to the widget the view passes in. The datatype column gets a fixed list, and any other
    // column the base class's line edit with a character filter.
    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == kDatatypeColumn) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cboDatatype"));
            combo->addItems(datatypes());
            combo->setEditable(false);
            // The combo box must send its keys through eventFilter, which handles Enter and blocks
            // typing. The cast is needed because createEditor is const while installing a filter
            // takes a non-const object.
            combo->installEventFilter(const_cast<PropertyDelegate *>(this));
            return combo;
        }
        auto *edit = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
        if (edit) {
            edit->setObjectName(QStringLiteral("edtProperty"));
            // The validator is a child of the line edit, so it goes away with each editor and does
            // not pile up on the delegate.
            edit->setValidator(new CharacterFilter(&isPropertyCharacter, false, edit));
        }
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int at = combo->findText(index.data().toString());
            // findText gives -1 for an empty cell or a text outside the list, and the match is
            // case-sensitive. "INT" selects index 9, but "int" or an empty cell selects index 0,
            // so committing that editor writes BOOL into the cell.
            combo->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            // Stores the visible text, not the index, so the cell holds the same string that
            // setEditorData later looks up.
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    // Sees the keys of an open cell editor before the editor does. Enter is handled here in full.
    // In the datatype list, keys that produce printable text are swallowed, including the space,
    // while arrow keys carry no text and Tab is not printable, so they still work.
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Q_EMIT const_cast<PropertyDelegate *>(this)->commitData(editor);
                // The value must be committed before the editor closes, or the edit would be lost.
                // NoHint keeps the view from opening a neighbouring cell by itself, since the
                // callback decides where to go next.
                Q_EMIT const_cast<PropertyDelegate *>(this)->closeEditor(editor, NoHint);
                if (auto *table = qobject_cast<QAbstractItemView *>(parent())) {
                    const QModelIndex at = table->currentIndex();
                    // The step is posted so that it runs after this key event and the closing of
                    // the editor are finished. The callback is copied into the lambda, and the
                    // table is the timer's context, so nothing runs if the table is destroyed
                    // first.
                    QTimer::singleShot(0, table, [enter = m_enter, at] { enter(at.row(), at.column()); });
                }
                return true;
            }
            // The datatype is chosen from the list, never typed.
            if (qobject_cast<QComboBox *>(editor) && !key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        // The base class still handles the other editor keys, such as Tab and Escape, and the loss
        // of focus.
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void(int, int)> m_enter;
};

} // namespace

// The order of the steps matters. The data components must exist before the controls are built,
// because the bind methods hand out their pointers. The drop target needs lboxObjects from
// createLeftSide, and connectSignals uses controls from both sides, so it comes last.
TfrObjectRegistry::TfrObjectRegistry(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TfrObjectRegistry"));
    setProperty("helpKeyword", QStringLiteral("ObjectRegistry"));
    // Its own number, so that F1 on the page tabs finds this page as it finds the others.
    setProperty("helpContext", 210);

    zv::TzvRPCB *broker = &m_context.shared.RPCBroker();
    FMFinder = new zv::TFMFindOne(this);
    FMFinder->setObjectName(QStringLiteral("FMFinder"));
    FMFinder->FileNumber = kRegistryFile;
    FMFinder->FinderFlags = zv::fnfXactMatch;
    FMFiler = new zv::TFMFiler(this);
    FMFiler->setObjectName(QStringLiteral("FMFiler"));
    FMFiler->FilerFlags = zv::ffLock;
    FMValidator = new zv::TFMValidator(this);
    FMValidator->setObjectName(QStringLiteral("FMValidator"));
    FMValidator->FileNumber = kRegistryFile;
    FMGets = new zv::TFMGets(this);
    FMGets->setObjectName(QStringLiteral("FMGets"));
    FMGets->FileNumber = kRegistryFile;
    FMGets->FieldNumbers = {QStringLiteral(".01")};
    FMGets->GetsFlags = zv::gfExternal | zv::gfInternal;
    FMLister = new zv::TFMLister(this);
    FMLister->setObjectName(QStringLiteral("FMLister"));
    FMLister->DisplayFields = {QStringLiteral(".01")};
    FMLister->FieldNumbers = {QStringLiteral(".01")};
    FMLister->Number = QStringLiteral("*");
    // The list type is spelled out because the five pointers have different types and could not be
    // deduced as one. Going through the common base lets one loop set the broker for all of them.
    for (zv::TFMAccess *component : std::initializer_list<zv::TFMAccess *>{FMFinder, FMFiler, FMValidator, FMGets, FMLister})
        component->RPCBroker = broker;
    // Both filer notifications end in the same method. They are plain function members that
    // capture this, not Qt signals, so Qt does not disconnect them and the destructor has to clear
    // them.
    FMFiler->OnChangedList = [this](zv::TFMFiler *) { FMFilerModified(); };
    FMFiler->OnModified = [this](QWidget *) { FMFilerModified(); };

    // Single-shot delay of one second that ends in filterTimerFired. Starting it again while it is
    // running begins the second anew, so a burst of restarts leads to one firing.
    m_filterTimer = new zv::ui::Timer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(1000);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splObjects"));
    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("pnlLeft"));
    createLeftSide(left);
    // Shows either the prompt or the details, never both. The prompt is the starting page, and
    // Reset returns to it.
    pnlRight = new QStackedWidget(splitter);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    lblSelect = new QLabel(QStringLiteral("<<<<<<<<< Select an object in the left pane"), pnlRight);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    // The text begins with "<", so plain text is forced to keep the label from trying to read it
    // as markup.
    lblSelect->setTextFormat(Qt::PlainText);
    lblSelect->setAlignment(Qt::AlignCenter);
    pnlDetails = new QWidget(pnlRight);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    createDetails(pnlDetails);
    pnlRight->addWidget(lblSelect);
    pnlRight->addWidget(pnlDetails);
    pnlRight->setCurrentWidget(lblSelect);
    // The order of these two calls fixes the splitter indexes: 0 is the list side and 1 the
    // details side. The stretch factor below refers to index 1, so the details take the extra
    // width when the window grows.
    splitter->addWidget(left);
    splitter->addWidget(pnlRight);
    splitter->setStretchFactor(1, 1);
    splitter->setSizes({220, 520});
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->addWidget(splitter);

    // A registration file dropped on the list is imported as one chosen through the menu.
    FileDragDrop = new zv::TzvFileDragDrop(this);
    FileDragDrop->setObjectName(QStringLiteral("FileDragDrop"));
    FileDragDrop->SetDropTarget(lboxObjects);
    FileDragDrop->SetOnDropFile([this](zv::TzvFileDragDrop *, const QString &fileName) { ImportObject(fileName); });

    connectSignals();
}

// The filer and the controls are child objects, which the base class deletes only after this body
// has run and this class's own members are gone. Clearing the callbacks any later would be too
// late.
TfrObjectRegistry::~TfrObjectRegistry()
{
    // The filer's notifications must not reach a half-destroyed frame.
    FMFiler->OnChangedList = nullptr;
    FMFiler->OnModified = nullptr;
}

// Creates the list side inside the given parent. It runs before connectSignals, so setting check
// states here reaches no handler of the page.
void TfrObjectRegistry::createLeftSide(QWidget *parent)
{
    lblObjects = new QLabel(QStringLiteral("Objects:"), parent);
    lblObjects->setObjectName(QStringLiteral("lblObjects"));
    auto *arrows = new QWidget(parent);
    arrows->setObjectName(QStringLiteral("udVersion"));
    arrows->setToolTip(QStringLiteral("Find next/previous version difference."));
    btnPriorDifference = new QToolButton(arrows);
    btnPriorDifference->setObjectName(QStringLiteral("btnPriorDifference"));
    btnPriorDifference->setArrowType(Qt::LeftArrow);
    btnNextDifference = new QToolButton(arrows);
    btnNextDifference->setObjectName(QStringLiteral("btnNextDifference"));
    btnNextDifference->setArrowType(Qt::RightArrow);
    // The arrows have no caption, so they share the tooltip of their container. The accessible
    // names set below are what tell the two apart for a screen reader.
    for (QToolButton *b : {btnPriorDifference, btnNextDifference}) {
        b->setToolTip(arrows->toolTip());
        b->setAutoRaise(true);
    }
    btnPriorDifference->setAccessibleName(QStringLiteral("Find previous version difference"));
    btnNextDifference->setAccessibleName(QStringLiteral("Find next version difference"));
    auto *arrowLayout = new QHBoxLayout(arrows);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    arrowLayout->setSpacing(0);
    arrowLayout->addWidget(btnPriorDifference);
    arrowLayout->addWidget(btnNextDifference);

    lboxObjects = new QListWidget(parent);
    lboxObjects->setObjectName(QStringLiteral("lboxObjects"));
    lboxObjects->setAccessibleName(QStringLiteral("Objects"));
    // With sorting on, the list places each item by its text, so the row of an item need not match
    // the order in which it was added. Code that fills the list should hold on to items, not to
    // row numbers.
    lboxObjects->setSortingEnabled(true);
    lboxObjects->setToolTip(QStringLiteral("Programmatic identifiers for known objects."));
    FocusChoosesNothing(lboxObjects);

    auto *filterLabel = new QLabel(QStringLiteral("Restrict List To:"), parent);
    filterLabel->setObjectName(QStringLiteral("lblFilter"));
    tvFilter = new QTreeWidget(parent);
    tvFilter->setObjectName(QStringLiteral("tvFilter"));
    tvFilter->setAccessibleName(QStringLiteral("Restrict List To"));
    tvFilter->setHeaderHidden(true);
    tvFilter->setRootIsDecorated(true);
    filterLabel->setBuddy(tvFilter);
    struct Node
    {
        const char *caption;
        const char *hint;
        int parent;
    };
    // A row's position is its filter number, so the rows must stand in the order of the fn
    // constants. A parent must also come before its children, because the loop below looks up the
    // parent item while building the child. A parent of -1 makes a top-level node.
    static const Node nodes[fnCount] = {
        {"Zovanti Registry", "Show all objects registered to Zovanti.", -1},
        {"Framework Objects", "Include framework objects", fnRegistry},
        {"Local Registry", "Show all locally registered objects.", -1},
        {"Insertable", "Restrict to objects marked as insertable.", fnLocal},
        {"Version-Independent", "Show version-independent identifiers.", fnLocal},
        {"OCX's", "Restrict to objects with ocx extensions.", fnLocal},
        {"DLL's", "Restrict to objects with dll extensions.", fnLocal},
        {"EXE's", "Restrict to objects with exe extensions.", fnLocal},
    };
    QTreeWidgetItem *items[fnCount] = {};
    // Setting a check state raises the same itemChanged signal as a click by the user. The
    // handlers in connectSignals ignore changes while this flag is set, so code that fills items
    // should set it and clear it again afterwards.
    m_filling = true;
    for (int i = 0; i < fnCount; ++i) {
        items[i] = nodes[i].parent < 0 ? new QTreeWidgetItem(tvFilter) : new QTreeWidgetItem(items[nodes[i].parent]);
        items[i]->setText(0, QString::fromLatin1(nodes[i].caption));
        items[i]->setToolTip(0, QString::fromLatin1(nodes[i].hint));
        // The filter number travels with the item, so a changed item can be traced back to its bit
        // without searching the tree.
        items[i]->setData(0, Qt::UserRole, i);
        items[i]->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        // Bit i of m_filterBits belongs to node i. A value of 5, binary 101, would check nodes 0
        // and 2, "Zovanti Registry" and "Local Registry", and leave the others unchecked.
        items[i]->setCheckState(0, (m_filterBits & (1u << i)) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    tvFilter->expandAll();

    btnRefreshAll = new QPushButton(QStringLiteral("Refresh All"), parent);
    btnRefreshAll->setObjectName(QStringLiteral("btnRefreshAll"));
    btnRefreshAll->setToolTip(QStringLiteral("Refresh all data"));

    // Tab reaches the list first: the arrows in its header only step through it.
    QWidget::setTabOrder(lboxObjects, btnPriorDifference);
    QWidget::setTabOrder(btnPriorDifference, btnNextDifference);
    QWidget::setTabOrder(btnNextDifference, tvFilter);

    auto *header = new QHBoxLayout;
    header->addWidget(lblObjects, 1);
    header->addWidget(arrows);
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    // The factors 3 and 2 share the spare height between list and filter tree: of 500 spare
    // pixels, about 300 go to the list and 200 to the tree.
    layout->addWidget(lboxObjects, 3);
    layout->addWidget(filterLabel);
    layout->addWidget(tvFilter, 2);
    layout->addWidget(btnRefreshAll);
}

// Ties one edit control to one registry field through the shared getter, filer and validator.
// Those three must already exist, since their pointers are passed on here.
void TfrObjectRegistry::bindEdit(zv::TFMEdit *edit, const QString &field, const QString &displayName, bool required)
{
    edit->FMField = field;
    edit->FMDisplayName = displayName;
    edit->FMRequired = required;
    // Checked at Apply with every other entry (settleEntries), not one by one on leaving: a
    // refused value then neither costs the user's other entries nor its own text.
    edit->FMCtrlOptions = 0;
    edit->SetFMGets(FMGets);
    edit->SetFMFiler(FMFiler);
    edit->SetFMValidator(FMValidator);
}

// Stores the state as "1" or "0" in the field. Unlike the edits, a check box has its option set to
// validate on leaving, as there is no typed text that could be refused and lost.
void TfrObjectRegistry::bindCheckBox(zv::TFMCheckBox *box, const QString &field)
{
    box->FMField = field;
    box->FMValueChecked = QStringLiteral("1");
    box->FMValueUnchecked = QStringLiteral("0");
    box->FMCtrlOptions = zv::coValOnExit;
    box->SetFMGets(FMGets);
    box->SetFMFiler(FMFiler);
    box->SetFMValidator(FMValidator);
}

// The memo is made without a parent and gets one when createDetails adds it as a tab, so a memo
// that is not added to a tab must be given an owner. It is bound to the getter and filer but to no
// validator.
zv::TFMMemo *TfrObjectRegistry::createMemo(const QString &name, const QString &field, const QString &displayName)
{
    auto *memo = new zv::TFMMemo;
    memo->setObjectName(name);
    memo->FMMemoStyle = zv::msByLines;
    memo->FMField = field;
    memo->FMDisplayName = displayName;
    memo->FMCtrlOptions = zv::coValOnExit;
    memo->SetFMGets(FMGets);
    memo->SetFMFiler(FMFiler);
    // Without wrapping, a line of text takes one row on screen, so a long entry is not mistaken
    // for two.
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

// Returns a page without a parent, and the tab widget takes it over when it is added. The rows
// appear in the order of the calls below, not in field number order.
QWidget *TfrObjectRegistry::createGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabGeneral"));
    auto *form = new QFormLayout(page);
    // The target is a reference to the member pointer, so one call both creates the control and
    // stores it in the class.
    const auto edit = [&](zv::TFMEdit *&target, const char *name, const char *label, const char *field,
                          const char *displayName, bool required) {
        target = new zv::TFMEdit(page);
        target->setObjectName(QString::fromLatin1(name));
        bindEdit(target, QString::fromLatin1(field), QString::fromLatin1(displayName), required);
        form->addRow(QString::fromLatin1(label), target);
    };
    edit(edtProgID, "edtProgID", "Programmatic ID:", ".01", "Programmatic ID", true);
    // Field .01 is the entry's identifier, the one the getter and lister ask for by default. It is
    // shown here but cannot be changed by typing.
    edtProgID->setReadOnly(true);
    edit(edtName, "edtName", "Name:", "1", "Name", true);
    edit(edtVersion, "edtVersion", "Version:", "2", "Version", true);
    edit(edtSource, "edtSource", "Source:", "3", "Source", true);
    edit(edtHeight, "edtHeight", "Height:", "4", "Height", false);
    edit(edtWidth, "edtWidth", "Width:", "5", "Width", false);
    edit(edtCLSID, "edtCLSID", "Class ID:", ".5", "Class ID", false);
    return page;
}

QWidget *TfrObjectRegistry::createSpecialPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabSpecial"));
    auto *layout = new QVBoxLayout(page);
    // Creates, binds and places one check box. The layout follows the order of the calls, so
    // moving a line below moves the box on the page without touching its field number.
    const auto box = [&](zv::TFMCheckBox *&target, const char *name, const char *caption, const char *field) {
        target = new zv::TFMCheckBox(page);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(QString::fromLatin1(caption));
        bindCheckBox(target, QString::fromLatin1(field));
        layout->addWidget(target);
    };
    box(chkMultiple, "chkMultiple", "Allow Multiple Instances", "12");
    box(chkDisable, "chkDisable", "Disable", "13");
    box(chkSideBySide, "chkSideBySide", "Force Side-by-Side Versioning", "16");
    box(chkRegress, "chkRegress", "Force Versions to Match", "18");
    box(chkHidden, "chkHidden", "Hide from Designer", "15");
    box(chkDotNet, "chkDotNet", ".NET Component", "22");
    box(chkAllKeys, "chkAllKeys", "Require All Keys", "14");
    box(chkService, "chkService", "Service", "17");
    box(chkPropEdit, "chkPropEdit", "Use Object's Property Editor", "11");
    layout->addStretch();
    return page;
}

// Builds the property grid with its buttons. Enter can reach propertyEnter in two ways: from an
// open cell editor through the delegate, or from the grid itself through this page's event filter.
QWidget *TfrObjectRegistry::createPropertiesPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabSerializable"));
    vlProperties = new zv::TFMValueList(page);
    vlProperties->setObjectName(QStringLiteral("vlProperties"));
    vlProperties->setHorizontalHeaderLabels({QStringLiteral("Property"), QStringLiteral("Datatype")});
    vlProperties->FMField = QStringLiteral("8");
    vlProperties->FMDisplayName = QStringLiteral("Property Initializations");
    vlProperties->FMCtrlOptions = zv::coValOnExit;
    vlProperties->SetFMGets(FMGets);
    vlProperties->SetFMFiler(FMFiler);
    // The grid has to be the delegate's parent. The delegate finds the table through parent() when
    // Enter is pressed, and setItemDelegate takes no ownership, so the parent is also what deletes
    // it.
    vlProperties->setItemDelegate(
        new PropertyDelegate(vlProperties, [this](int row, int column) { zv::ui::guard([&] { propertyEnter(row, column); }); }));
    vlProperties->installEventFilter(this);

    const auto tool = [page](QToolButton *&target, const char *name, const char *text, const char *hint) {
        target = new QToolButton(page);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(QString::fromLatin1(text));
        target->setToolTip(QString::fromLatin1(hint));
    };
    tool(btnPropertyUp, "btnPropertyUp", "Up", "Move the property up");
    tool(btnPropertyDown, "btnPropertyDown", "Down", "Move the property down");
    tool(btnPropertyDelete, "btnPropertyDelete", "Delete", "Remove the property");
    auto *tools = new QVBoxLayout;
    tools->addWidget(btnPropertyUp);
    tools->addWidget(btnPropertyDown);
    tools->addWidget(btnPropertyDelete);
    tools->addStretch();
    auto *layout = new QHBoxLayout(page);
    layout->addWidget(vlProperties, 1);
    layout->addLayout(tools);
    return page;
}

// The showAll action must exist before this is called, because it is handed over here together
// with the file numbers and the save procedure. Fill, save and menu code later works from that
// record and needs no case for each list.
QListWidget *TfrObjectRegistry::createCheckList(const QString &name, const QString &indexFile, const QString &subfile,
                                                const QString &saveProcedure, QAction *showAll)
{
    auto *list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    // The pointer is not kept here. Other methods get the record back from the list through
    // CheckListDataOf.
    new TCheckListData(list, indexFile, subfile, saveProcedure, showAll);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

// Creates the menu actions first, then the check lists that need them, and the tabs last. Controls
// made without a parent on the way, such as the memos and check lists, get one when they are added
// to pgSettings.
void TfrObjectRegistry::createDetails(QWidget *parent)
{
    gboxCOM = new QGroupBox(QStringLiteral("COM Registration"), parent);
    gboxCOM->setObjectName(QStringLiteral("gboxCOM"));
    edtLocalProgID = new QLineEdit(gboxCOM);
    edtLocalProgID->setObjectName(QStringLiteral("edtLocalProgID"));
    edtLocalVersion = new QLineEdit(gboxCOM);
    edtLocalVersion->setObjectName(QStringLiteral("edtLocalVersion"));
    edtLocalSource = new QLineEdit(gboxCOM);
    edtLocalSource->setObjectName(QStringLiteral("edtLocalSource"));
    // These fields only display the COM registration. It is changed through the buttons beside
    // them.
    for (QLineEdit *e : {edtLocalProgID, edtLocalVersion, edtLocalSource})
        e->setReadOnly(true);
    btnCopy = new QPushButton(QStringLiteral("Copy"), gboxCOM);
    btnCopy->setObjectName(QStringLiteral("btnCopy"));
    btnCopy->setToolTip(QStringLiteral("Copies COM registration information to Zovanti settings"));
    btnUnregister = new QPushButton(QStringLiteral("Unregister"), gboxCOM);
    btnUnregister->setObjectName(QStringLiteral("btnUnregister"));
    btnUnregister->setToolTip(QStringLiteral("Removes COM registration information from the local registry"));
    auto *comForm = new QFormLayout;
    comForm->addRow(QStringLiteral("Programmatic ID:"), edtLocalProgID);
    comForm->addRow(QStringLiteral("Version:"), edtLocalVersion);
    comForm->addRow(QStringLiteral("Source:"), edtLocalSource);
    auto *comButtons = new QVBoxLayout;
    comButtons->addWidget(btnCopy);
    comButtons->addWidget(btnUnregister);
    comButtons->addStretch();
    auto *comLayout = new QHBoxLayout(gboxCOM);
    comLayout->addLayout(comForm, 1);
    comLayout->addLayout(comButtons);

    gboxSettings = new QGroupBox(QStringLiteral("Zovanti Settings"), parent);
    gboxSettings->setObjectName(QStringLiteral("gboxSettings"));
    pgSettings = new QTabWidget(gboxSettings);
    pgSettings->setObjectName(QStringLiteral("pgSettings"));
    pgSettings->setUsesScrollButtons(true);

    // One menu serves all three check lists. Each list owns one entry in it, and the others are
    // hidden when the menu opens.
    m_checkListMenu = new QMenu(this);
    m_checkListMenu->setObjectName(QStringLiteral("mnuCheckLists"));
    const auto showAll = [this](QAction *&target, const char *name, const char *caption) {
        target = m_checkListMenu->addAction(QString::fromLatin1(caption));
        target->setObjectName(QString::fromLatin1(name));
        target->setCheckable(true);
    };
    showAll(mnuShowAllCategories, "mnuShowAllCategories", "Show All Categories");
    showAll(mnuShowAllObjects, "mnuShowAllObjects", "Show All Objects");
    showAll(mnuShowAllKeys, "mnuShowAllKeys", "Show All Keys");
    clbCategories = createCheckList(QStringLiteral("clbCategories"), QStringLiteral("19930.21"), QStringLiteral("19930.206"),
                                    QStringLiteral("XANQMCFG SETCAT"), mnuShowAllCategories);
    clbUses = createCheckList(QStringLiteral("clbUses"), QStringLiteral("19930.2"), QStringLiteral("19930.221"),
                              QStringLiteral("XANQMCFG SETUSES"), mnuShowAllObjects);
    clbKeys = createCheckList(QStringLiteral("clbKeys"), QStringLiteral("19.1"), QStringLiteral("19930.204"),
                              QStringLiteral("XANQMCFG SETKEYS"), mnuShowAllKeys);

    memPropInit = createMemo(QStringLiteral("memPropInit"), QStringLiteral("9"), QStringLiteral("Property Initializations"));
    memRequired = createMemo(QStringLiteral("memRequired"), QStringLiteral("10"), QStringLiteral("Required Files"));
    memAliases = createMemo(QStringLiteral("memAliases"), QStringLiteral("23"), QStringLiteral("Aliases"));
    memGeneralInfo = createMemo(QStringLiteral("memGeneralInfo"), QStringLiteral("99"), QStringLiteral("General Info"));
    memTechnicalInfo = createMemo(QStringLiteral("memTechnicalInfo"), QStringLiteral("98"), QStringLiteral("Technical Info"));
    memRequired->setContextMenuPolicy(Qt::CustomContextMenu);
    // The action belongs to the memo, not to a menu, because the memo's context menu is made anew
    // for each request and deleted when it closes.
    mnuUpdateVersions = new QAction(QStringLiteral("Update Version Numbers"), memRequired);
    mnuUpdateVersions->setObjectName(QStringLiteral("mnuUpdateVersions"));

    // The order of these calls fixes the tab indexes. General Settings must stay first, as Reset
    // returns to index 0.
    pgSettings->addTab(createGeneralPage(), QStringLiteral("General Settings"));
    pgSettings->addTab(createSpecialPage(), QStringLiteral("Special Settings"));
    pgSettings->addTab(clbCategories, QStringLiteral("Categories"));
    pgSettings->addTab(createPropertiesPage(), QStringLiteral("Serializable Properties"));
    pgSettings->addTab(memPropInit, QStringLiteral("Property Initializations"));
    pgSettings->addTab(clbUses, QStringLiteral("Dependencies"));
    pgSettings->addTab(memRequired, QStringLiteral("Required Files"));
    pgSettings->addTab(clbKeys, QStringLiteral("Security"));
    pgSettings->addTab(memAliases, QStringLiteral("Aliases"));
    pgSettings->addTab(memGeneralInfo, QStringLiteral("General Info"));
    pgSettings->addTab(memTechnicalInfo, QStringLiteral("Technical Info"));
    auto *settingsLayout = new QVBoxLayout(gboxSettings);
    settingsLayout->addWidget(pgSettings);

    auto *toolbar = new QWidget(parent);
    toolbar->setObjectName(QStringLiteral("tbrRegistry"));
    const auto tool = [toolbar](QToolButton *&target, const char *name, const char *text, const char *hint) {
        target = new QToolButton(toolbar);
        target->setObjectName(QString::fromLatin1(name));
        target->setText(QString::fromLatin1(text));
        target->setToolTip(QString::fromLatin1(hint));
        target->setToolButtonStyle(Qt::ToolButtonTextOnly);
    };
    tool(btnRefresh, "btnRefresh", "Refresh", "Reread information from the object registry");
    tool(btnApply, "btnApply", "Apply", "Save changes to the object registry");
    tool(btnDelete, "btnDelete", "Delete", "Remove object from the object registry");
    tool(btnRetrieve, "btnRetrieve", "Retrieve", "Retrieve the object from the repository and register it on this machine.");
    tool(btnPrint, "btnPrint", "Print", "Print registration information.");
    // No object is chosen at the start, so the buttons that act on one begin disabled.
    btnApply->setEnabled(false);
    btnDelete->setEnabled(false);
    btnPrint->setEnabled(false);
    auto *tools = new QHBoxLayout(toolbar);
    tools->setContentsMargins(0, 0, 0, 0);
    for (QToolButton *b : {btnRefresh, btnApply, btnDelete, btnRetrieve, btnPrint})
        tools->addWidget(b);
    tools->addStretch();

    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(gboxCOM);
    // Only the settings box has a stretch factor, so it takes the spare height while the COM box
    // and the toolbar keep theirs.
    layout->addWidget(gboxSettings, 1);
    layout->addWidget(toolbar);
}

void TfrObjectRegistry::connectSignals()
{
    // The page shows the object that is both current and selected. Focus alone makes an item
    // current without selecting it, and choosing that item then changes only the selection,
    // so both changes are watched and the page follows whenever the chosen object differs.
    const auto chosenChanged = [this] {
        // One click can raise both signals. If the page already shows the chosen object when the
        // second arrives, the two identifiers are equal and nothing is loaded again. m_selecting
        // mutes the check while the code itself moves the selection.
        if (!m_selecting && SelectedProgID() != m_shownProgID)
            zv::ui::guard([this] { listSelectionChanged(); });
    };
    connect(lboxObjects, &QListWidget::currentItemChanged, this, chosenChanged);
    connect(lboxObjects, &QListWidget::itemSelectionChanged, this, chosenChanged);
    connect(btnRefreshAll, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::RefreshAllClicked));
    connect(btnRefresh, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::RefreshClicked));
    connect(btnApply, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::ApplyClicked));
    connect(btnDelete, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::DeleteClicked));
    connect(btnRetrieve, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::RetrieveClicked));
    connect(btnPrint, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::PrintClicked));
    connect(btnCopy, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::CopyClicked));
    connect(btnUnregister, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::UnregisterClicked));
    // The arrows post their step, so the click has finished before the list moves.
    connect(btnPriorDifference, &QToolButton::clicked, this, [this] {
        // With this as the timer's context, a posted step is dropped if the page is destroyed
        // before it runs.
        QTimer::singleShot(0, this, zv::ui::guarded([this] { StepVersionDifference(-1); }));
    });
    connect(btnNextDifference, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, zv::ui::guarded([this] { StepVersionDifference(1); }));
    });
    connect(tvFilter, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!m_filling)
            zv::ui::guard([&] { filterItemChanged(item); });
    });
    // A mouse click in the tree hands the keyboard back to the object list. Toggling a box with
    // the space bar raises no click, so keyboard users stay in the tree.
    connect(tvFilter, &QTreeWidget::itemClicked, this, [this] { lboxObjects->setFocus(); });
    connect(m_filterTimer, &zv::ui::Timer::timeout, this, zv::ui::guarded(this, &TfrObjectRegistry::filterTimerFired));
    connect(pgSettings, &QTabWidget::currentChanged, this, [this] { updatePrintButton(); });
    for (QListWidget *list : checkLists()) {
        // The list is captured because one handler serves all the check lists and must know which
        // one changed. As in the tree, changes made while m_filling is set are skipped.
        connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem *item) {
            if (!m_filling)
                zv::ui::guard([&] { checkListItemChanged(list, item); });
        });
        // A click checks or unchecks; the list keeps no selection of its own.
        connect(list, &QListWidget::itemClicked, list, [list] { list->clearSelection(); });
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
            const TCheckListData *data = CheckListDataOf(list);
            // Only the entry recorded for this list stays visible. A list without a record would
            // hide every entry.
            for (QAction *item : m_checkListMenu->actions())
                item->setVisible(data && item == data->ShowAllItem);
            m_checkListMenu->popup(list->mapToGlobal(at));
        });
        // The record is used here without a null check, as in Reset, so every list from
        // checkLists() must have been made by createCheckList.
        QAction *item = CheckListDataOf(list)->ShowAllItem;
        // The triggered signal comes after the checkable action has flipped, so the handler can
        // read the new state. Unlike toggled, it stays silent when code calls setChecked.
        connect(item, &QAction::triggered, this, [this, list] { zv::ui::guard([&] { toggleShowAll(list); }); });
    }
    connect(memRequired, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
        // The standard menu keeps copy, paste and the other editing commands, and the page's own
        // action is appended below a separator.
        QMenu *menu = memRequired->createStandardContextMenu();
        menu->setAttribute(Qt::WA_DeleteOnClose);
        menu->addSeparator();
        menu->addAction(mnuUpdateVersions);
        menu->popup(memRequired->mapToGlobal(at));
    });
    connect(mnuUpdateVersions, &QAction::triggered, this, zv::ui::guarded(this, &TfrObjectRegistry::UpdateVersionNumbers));
    connect(btnPropertyUp, &QToolButton::clicked, this, [this] { zv::ui::guard([this] { moveProperty(-1); }); });
    connect(btnPropertyDown, &QToolButton::clicked, this, [this] { zv::ui::guard([this] { moveProperty(1); }); });
    connect(btnPropertyDelete, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrObjectRegistry::deleteProperty));
    // Moving from row 2 to row 3 posts a check of row 2, while moving between two cells of row 2
    // posts nothing. A previous row of -1 means there was no current cell. The work is posted
    // because removing a row inside this signal would change the table while it is still moving
    // its current cell.
    connect(vlProperties, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (previousRow >= 0 && previousRow != row)
            QTimer::singleShot(0, this, zv::ui::guarded([this, previousRow] { pruneEmptyProperty(previousRow); }));
    });
    // The tab bar is watched because QTabWidget has no signal of its own for a mouse release that
    // also tells the button and position.
    pgSettings->tabBar()->installEventFilter(this);
}

// The first condition uses pgSettings for every filtered event, so pgSettings must be set before
// this object is installed as a filter anywhere. createDetails keeps to that by creating it before
// the pages.
bool TfrObjectRegistry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pgSettings->tabBar() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // The position is relative to the tab bar, not to the whole tab widget. The event is not
        // consumed, so the tab bar still handles the release itself.
        zv::ui::guard([&] { m_context.shared.TabMouseUp(pgSettings, mouse->button(), mouse->position().toPoint()); });
    } else if (watched == vlProperties && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // While a cell is edited its editor has the keys; here the grid itself has them.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // With no current cell both numbers are -1, so propertyEnter has to cope with that.
            zv::ui::guard([this] { propertyEnter(vlProperties->currentRow(), vlProperties->currentColumn()); });
            // Consuming the key keeps the grid and its parents from acting on the same Enter a
            // second time.
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

// The menu handlers are bound on every activation, while the data is loaded only as long as
// m_loaded is false. Coming back to the page therefore keeps what is shown, unless Reset has run
// in between.
void TfrObjectRegistry::Activate()
{
    FileItemHandlers items;
    items.onNew = [this] { NewClicked(); };
    items.onImport = [this] { ImportClicked(); };
    items.onExport = [this] { ExportClicked(); };
    // Whether export is possible is worked out when the File menu opens, so a change of selection
    // need not update the menu item. The frame may have no export item, hence the null check.
    items.onFileOpen = [this] {
        if (m_context.fileExport)
            m_context.fileExport->setEnabled(!SelectedProgID().isEmpty());
    };
    m_context.bindFileItems(items);
    if (!m_loaded)
        refreshAll();
}

// Clears the page without loading anything. The new load waits for the next Activate, which sees
// m_loaded as false.
void TfrObjectRegistry::Reset()
{
    m_loaded = false;
    // A filter change may still be waiting for its second to pass. Stopping the timer keeps it
    // from firing into the emptied page.
    m_filterTimer->stop();
    ResetChanges();
    pnlRight->setCurrentWidget(lblSelect);
    clearObjectList();
    lblObjects->setText(QStringLiteral("Objects:"));
    for (QListWidget *list : checkLists()) {
        // The record is cleared before the list is refilled, so the refill cannot draw on what the
        // record held before.
        CheckListDataOf(list)->ClearAll();
        FillCheckList(list, nullptr);
    }
    // If another tab was showing, this raises currentChanged, which also brings the Print button
    // up to date.
    pgSettings->setCurrentIndex(0);
}

} // namespace zvManager
