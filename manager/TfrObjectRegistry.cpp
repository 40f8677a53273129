#include "manager/TfrObjectRegistry.h"

#include "broker/TzvRPCBroker.h"
#include "broker/fileman/FMDeleteEntry.h"
#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMFindOne.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMLister.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValidator.h"
#include "broker/fileman/TFMValueList.h"
#include "common/dialogs/InputDialog.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvPrinter.h"
#include "common/update/FileUpdate.h"
#include "common/update/UpdateTrust.h"
#include "common/utility/Utility.h"
#include "controls/dragdrop/TzvFileDragDrop.h"
#include "manager/CaseBlindItem.h"
#include "manager/CharacterFilter.h"
#include "manager/TCheckListData.h"
#include "manager/TdmodShared.h"
#include "platform/Error.h"
#include "platform/com/RegistrationStore.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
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

namespace {

const QString kRegistryFile = QStringLiteral("19930.2");
const QString kDiscardQuestion = QStringLiteral(
    "There are uncommitted changes to this entry.\r\nIf you proceed, these will be lost.\r\n\r\nDo you wish to continue");
const QString kInvalidObjectFile = QStringLiteral("This does not appear to be a valid Object Registration file.");
constexpr int kObjectFileKind = 0;
constexpr int kPropertyColumn = 0;
constexpr int kDatatypeColumn = 1;

const QStringList &datatypes()
{
    static const QStringList types{QStringLiteral("BOOL"), QStringLiteral("COLOR"), QStringLiteral("ENUM"),
                                   QStringLiteral("FILE"), QStringLiteral("FLAG"),  QStringLiteral("FONT"),
                                   QStringLiteral("HIDDEN"), QStringLiteral("ICON"), QStringLiteral("IMAGE"),
                                   QStringLiteral("INT"),  QStringLiteral("TEXT")};
    return types;
}

bool isPropertyCharacter(QChar c)
{
    const char16_t u = c.unicode();
    return (u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'_';
}

// "C:\x\y.dll" and "/x/y.dll" alike give "y.dll".
QString fileNamePart(QString path)
{
    path.replace(u'\\', u'/');
    return path.section(u'/', -1);
}

// A file name the repository holds: no folder and no way out of the target folder.
bool isPlainFileName(const QString &name)
{
    return !name.isEmpty() && !name.contains(u'\\') && !name.contains(u'/') && !name.contains(QLatin1String(".."));
}

void addObject(QListWidget *list, const QString &progId)
{
    list->addItem(new CaseBlindItem(progId));
}

QListWidgetItem *findObject(const QListWidget *list, const QString &progId)
{
    for (int i = 0; i < list->count(); ++i) {
        if (zv::text::asciiEqualsNoCase(list->item(i)->text(), progId))
            return list->item(i);
    }
    return nullptr;
}

bool containsNoCase(const QStringList &names, const QString &name)
{
    for (const QString &n : names) {
        if (zv::text::asciiEqualsNoCase(n, name))
            return true;
    }
    return false;
}

// The caption a check list is known by: its tab's.
QString listCaption(const QTabWidget *pages, QWidget *list)
{
    const int tab = pages->indexOf(list);
    return tab < 0 ? list->objectName() : pages->tabText(tab);
}

// The serializable properties grid: a property name of letters, digits and "_" (typed or
// pasted), a datatype picked from the list and never typed; Enter moves on.
class PropertyDelegate : public QStyledItemDelegate
{
public:
    PropertyDelegate(QObject *parent, std::function<void(int row, int column)> enter)
        : QStyledItemDelegate(parent)
        , m_enter(std::move(enter))
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option, const QModelIndex &index) const override
    {
        if (index.column() == kDatatypeColumn) {
            auto *combo = new QComboBox(parent);
            combo->setObjectName(QStringLiteral("cboDatatype"));
            combo->addItems(datatypes());
            combo->setEditable(false);
            combo->installEventFilter(const_cast<PropertyDelegate *>(this));
            return combo;
        }
        auto *edit = qobject_cast<QLineEdit *>(QStyledItemDelegate::createEditor(parent, option, index));
        if (edit) {
            edit->setObjectName(QStringLiteral("edtProperty"));
            edit->setValidator(new CharacterFilter(&isPropertyCharacter, false, edit));
        }
        return edit;
    }

    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            const int at = combo->findText(index.data().toString());
            combo->setCurrentIndex(at < 0 ? 0 : at);
            return;
        }
        QStyledItemDelegate::setEditorData(editor, index);
    }

    void setModelData(QWidget *editor, QAbstractItemModel *model, const QModelIndex &index) const override
    {
        if (auto *combo = qobject_cast<QComboBox *>(editor)) {
            model->setData(index, combo->currentText());
            return;
        }
        QStyledItemDelegate::setModelData(editor, model, index);
    }

protected:
    bool eventFilter(QObject *object, QEvent *event) override
    {
        auto *editor = qobject_cast<QWidget *>(object);
        if (editor && event->type() == QEvent::KeyPress) {
            auto *key = static_cast<QKeyEvent *>(event);
            if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
                Q_EMIT const_cast<PropertyDelegate *>(this)->commitData(editor);
                Q_EMIT const_cast<PropertyDelegate *>(this)->closeEditor(editor, NoHint);
                if (auto *table = qobject_cast<QAbstractItemView *>(parent())) {
                    const QModelIndex at = table->currentIndex();
                    QTimer::singleShot(0, table, [enter = m_enter, at] { enter(at.row(), at.column()); });
                }
                return true;
            }
            // The datatype is chosen from the list, never typed.
            if (qobject_cast<QComboBox *>(editor) && !key->text().isEmpty() && key->text().at(0).isPrint())
                return true;
        }
        return QStyledItemDelegate::eventFilter(object, event);
    }

private:
    std::function<void(int, int)> m_enter;
};

} // namespace

// Counts the server work under way, so the filter timer never starts a call in the middle of
// another (a question asked during a call lets timers run).
class TfrObjectRegistry::InFlight
{
public:
    explicit InFlight(TfrObjectRegistry &frame) : m_frame(frame) { ++m_frame.m_inFlight; }
    ~InFlight() { --m_frame.m_inFlight; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    TfrObjectRegistry &m_frame;
};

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
    for (zv::TFMAccess *component : std::initializer_list<zv::TFMAccess *>{FMFinder, FMFiler, FMValidator, FMGets, FMLister})
        component->RPCBroker = broker;
    FMFiler->OnChangedList = [this](zv::TFMFiler *) { FMFilerModified(); };
    FMFiler->OnModified = [this](QWidget *) { FMFilerModified(); };

    m_filterTimer = new zv::ui::Timer(this);
    m_filterTimer->setSingleShot(true);
    m_filterTimer->setInterval(1000);

    auto *splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setObjectName(QStringLiteral("splObjects"));
    auto *left = new QWidget(splitter);
    left->setObjectName(QStringLiteral("pnlLeft"));
    createLeftSide(left);
    pnlRight = new QStackedWidget(splitter);
    pnlRight->setObjectName(QStringLiteral("pnlRight"));
    lblSelect = new QLabel(QStringLiteral("<<<<<<<<< Select an object in the left pane"), pnlRight);
    lblSelect->setObjectName(QStringLiteral("lblSelect"));
    lblSelect->setTextFormat(Qt::PlainText);
    lblSelect->setAlignment(Qt::AlignCenter);
    pnlDetails = new QWidget(pnlRight);
    pnlDetails->setObjectName(QStringLiteral("pnlDetails"));
    createDetails(pnlDetails);
    pnlRight->addWidget(lblSelect);
    pnlRight->addWidget(pnlDetails);
    pnlRight->setCurrentWidget(lblSelect);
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

TfrObjectRegistry::~TfrObjectRegistry()
{
    // The filer's notifications must not reach a half-destroyed frame.
    FMFiler->OnChangedList = nullptr;
    FMFiler->OnModified = nullptr;
}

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
    for (QToolButton *b : {btnPriorDifference, btnNextDifference}) {
        b->setToolTip(arrows->toolTip());
        b->setAutoRaise(true);
    }
    auto *arrowLayout = new QHBoxLayout(arrows);
    arrowLayout->setContentsMargins(0, 0, 0, 0);
    arrowLayout->setSpacing(0);
    arrowLayout->addWidget(btnPriorDifference);
    arrowLayout->addWidget(btnNextDifference);

    lboxObjects = new QListWidget(parent);
    lboxObjects->setObjectName(QStringLiteral("lboxObjects"));
    lboxObjects->setSortingEnabled(true);
    lboxObjects->setToolTip(QStringLiteral("Programmatic identifiers for known objects."));

    auto *filterLabel = new QLabel(QStringLiteral("Restrict List To:"), parent);
    filterLabel->setObjectName(QStringLiteral("lblFilter"));
    tvFilter = new QTreeWidget(parent);
    tvFilter->setObjectName(QStringLiteral("tvFilter"));
    tvFilter->setHeaderHidden(true);
    tvFilter->setRootIsDecorated(true);
    filterLabel->setBuddy(tvFilter);
    struct Node
    {
        const char *caption;
        const char *hint;
        int parent;
    };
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
    m_filling = true;
    for (int i = 0; i < fnCount; ++i) {
        items[i] = nodes[i].parent < 0 ? new QTreeWidgetItem(tvFilter) : new QTreeWidgetItem(items[nodes[i].parent]);
        items[i]->setText(0, QString::fromLatin1(nodes[i].caption));
        items[i]->setToolTip(0, QString::fromLatin1(nodes[i].hint));
        items[i]->setData(0, Qt::UserRole, i);
        items[i]->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        items[i]->setCheckState(0, (m_filterBits & (1u << i)) ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = false;
    tvFilter->expandAll();

    btnRefreshAll = new QPushButton(QStringLiteral("Refresh All"), parent);
    btnRefreshAll->setObjectName(QStringLiteral("btnRefreshAll"));
    btnRefreshAll->setToolTip(QStringLiteral("Refresh all data"));

    auto *header = new QHBoxLayout;
    header->addWidget(lblObjects, 1);
    header->addWidget(arrows);
    auto *layout = new QVBoxLayout(parent);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(header);
    layout->addWidget(lboxObjects, 3);
    layout->addWidget(filterLabel);
    layout->addWidget(tvFilter, 2);
    layout->addWidget(btnRefreshAll);
}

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
    memo->setLineWrapMode(QPlainTextEdit::NoWrap);
    return memo;
}

QWidget *TfrObjectRegistry::createGeneralPage()
{
    auto *page = new QWidget;
    page->setObjectName(QStringLiteral("tabGeneral"));
    auto *form = new QFormLayout(page);
    const auto edit = [&](zv::TFMEdit *&target, const char *name, const char *label, const char *field,
                          const char *displayName, bool required) {
        target = new zv::TFMEdit(page);
        target->setObjectName(QString::fromLatin1(name));
        bindEdit(target, QString::fromLatin1(field), QString::fromLatin1(displayName), required);
        form->addRow(QString::fromLatin1(label), target);
    };
    edit(edtProgID, "edtProgID", "Programmatic ID:", ".01", "Programmatic ID", true);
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

QListWidget *TfrObjectRegistry::createCheckList(const QString &name, const QString &indexFile, const QString &subfile,
                                                const QString &saveProcedure, QAction *showAll)
{
    auto *list = new QListWidget;
    list->setObjectName(name);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    new TCheckListData(list, indexFile, subfile, saveProcedure, showAll);
    list->setContextMenuPolicy(Qt::CustomContextMenu);
    return list;
}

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
    mnuUpdateVersions = new QAction(QStringLiteral("Update Version Numbers"), memRequired);
    mnuUpdateVersions->setObjectName(QStringLiteral("mnuUpdateVersions"));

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
    layout->addWidget(gboxSettings, 1);
    layout->addWidget(toolbar);
}

void TfrObjectRegistry::connectSignals()
{
    // The page shows the object that is both current and selected. Focus alone makes an item
    // current without selecting it, and choosing that item then changes only the selection,
    // so both changes are watched and the page follows whenever the chosen object differs.
    const auto chosenChanged = [this] {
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
        QTimer::singleShot(0, this, zv::ui::guarded([this] { StepVersionDifference(-1); }));
    });
    connect(btnNextDifference, &QToolButton::clicked, this, [this] {
        QTimer::singleShot(0, this, zv::ui::guarded([this] { StepVersionDifference(1); }));
    });
    connect(tvFilter, &QTreeWidget::itemChanged, this, [this](QTreeWidgetItem *item, int) {
        if (!m_filling)
            zv::ui::guard([&] { filterItemChanged(item); });
    });
    connect(tvFilter, &QTreeWidget::itemClicked, this, [this] { lboxObjects->setFocus(); });
    connect(m_filterTimer, &zv::ui::Timer::timeout, this, zv::ui::guarded(this, &TfrObjectRegistry::filterTimerFired));
    connect(pgSettings, &QTabWidget::currentChanged, this, [this] { updatePrintButton(); });
    for (QListWidget *list : checkLists()) {
        connect(list, &QListWidget::itemChanged, this, [this, list](QListWidgetItem *item) {
            if (!m_filling)
                zv::ui::guard([&] { checkListItemChanged(list, item); });
        });
        // A click checks or unchecks; the list keeps no selection of its own.
        connect(list, &QListWidget::itemClicked, list, [list] { list->clearSelection(); });
        connect(list, &QWidget::customContextMenuRequested, this, [this, list](const QPoint &at) {
            const TCheckListData *data = CheckListDataOf(list);
            for (QAction *item : m_checkListMenu->actions())
                item->setVisible(data && item == data->ShowAllItem);
            m_checkListMenu->popup(list->mapToGlobal(at));
        });
        QAction *item = CheckListDataOf(list)->ShowAllItem;
        connect(item, &QAction::triggered, this, [this, list] { zv::ui::guard([&] { toggleShowAll(list); }); });
    }
    connect(memRequired, &QWidget::customContextMenuRequested, this, [this](const QPoint &at) {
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
    connect(vlProperties, &QTableWidget::currentCellChanged, this, [this](int row, int, int previousRow, int) {
        if (previousRow >= 0 && previousRow != row)
            QTimer::singleShot(0, this, zv::ui::guarded([this, previousRow] { pruneEmptyProperty(previousRow); }));
    });
    pgSettings->tabBar()->installEventFilter(this);
}

bool TfrObjectRegistry::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == pgSettings->tabBar() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        zv::ui::guard([&] { m_context.shared.TabMouseUp(pgSettings, mouse->button(), mouse->position().toPoint()); });
    } else if (watched == vlProperties && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        // While a cell is edited its editor has the keys; here the grid itself has them.
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            zv::ui::guard([this] { propertyEnter(vlProperties->currentRow(), vlProperties->currentColumn()); });
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}

QList<QListWidget *> TfrObjectRegistry::checkLists() const
{
    // The order the lists are saved in.
    return {clbKeys, clbCategories, clbUses};
}

// IManagerFrame ---------------------------------------------------------------------------

void TfrObjectRegistry::Activate()
{
    FileItemHandlers items;
    items.onNew = [this] { NewClicked(); };
    items.onImport = [this] { ImportClicked(); };
    items.onExport = [this] { ExportClicked(); };
    items.onFileOpen = [this] {
        if (m_context.fileExport)
            m_context.fileExport->setEnabled(!SelectedProgID().isEmpty());
    };
    m_context.bindFileItems(items);
    if (!m_loaded)
        refreshAll();
}

void TfrObjectRegistry::Reset()
{
    m_loaded = false;
    m_filterTimer->stop();
    ResetChanges();
    pnlRight->setCurrentWidget(lblSelect);
    clearObjectList();
    lblObjects->setText(QStringLiteral("Objects:"));
    for (QListWidget *list : checkLists()) {
        CheckListDataOf(list)->ClearAll();
        FillCheckList(list, nullptr);
    }
    pgSettings->setCurrentIndex(0);
}

// Frame operations ------------------------------------------------------------------------

bool TfrObjectRegistry::ValidProgID(const QString &text, bool quiet)
{
    if (text.isEmpty()) {
        if (!quiet)
            zv::ShowError(QStringLiteral("A programmatic identifier is required."));
        return false;
    }
    bool valid = true;
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        if (!((u >= u'a' && u <= u'z') || (u >= u'A' && u <= u'Z') || (u >= u'0' && u <= u'9') || u == u'.'
              || u == u':' || u == u'_')) {
            valid = false;
            break;
        }
    }
    if (!valid && !quiet)
        zv::ShowError(QStringLiteral("Invalid character in programmatic identifier."));
    return valid;
}

bool TfrObjectRegistry::RegisterNewObject(const QString &progId)
{
    QString p = progId;
    if (p.isEmpty()
        && !zv::TfrmInputDialog::Execute(p, QStringLiteral("Register New Object"), QStringLiteral("Enter Programmatic Identifier:")))
        return false;
    if (!ValidProgID(p, false))
        return false;
    QListWidgetItem *item = findObject(lboxObjects, p);
    m_selecting = true;
    if (!item) {
        item = new CaseBlindItem(p);
        lboxObjects->addItem(item);
        lblObjects->setText(QStringLiteral("Objects (%1):").arg(lboxObjects->count()));
    }
    lboxObjects->setCurrentItem(item);
    m_selecting = false;
    ObjectChosen(true);
    return true;
}

bool TfrObjectRegistry::isRegistered(const QString &progId) const
{
    // Every object of the registry, framework ones included, whatever the list shows.
    return containsNoCase(CheckListDataOf(clbUses)->AllNames, progId);
}

bool TfrObjectRegistry::ConfirmDiscard()
{
    if (btnApply->isEnabled() && !zv::Confirm(kDiscardQuestion, m_currentProgID)) {
        selectProgID(m_currentProgID);
        return false;
    }
    ResetChanges();
    return true;
}

void TfrObjectRegistry::ResetChanges()
{
    const bool refreshing = m_refreshing;
    m_refreshing = true;
    btnApply->setEnabled(false);
    FMFiler->ClearChanges();
    m_refreshing = refreshing;
}

QString TfrObjectRegistry::SelectedProgID() const
{
    const QListWidgetItem *item = lboxObjects->currentItem();
    return item && item->isSelected() ? item->text() : QString();
}

void TfrObjectRegistry::FillCheckList(QListWidget *list, const QStringList *names)
{
    TCheckListData *data = CheckListDataOf(list);
    const bool filling = m_filling;
    m_filling = true;
    data->Changed = false;
    list->clear();
    QStringList items;
    if (data->ShowAllItem && data->ShowAllItem->isChecked())
        items = data->AllNames;
    else if (names)
        items = *names;
    items.removeAll(QString());
    for (const QString &text : std::as_const(items)) {
        auto *item = new QListWidgetItem(text, list);
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable);
        bool checked = false;
        if (names) {
            for (const QString &name : *names)
                checked = checked || zv::text::asciiEqualsNoCase(name, text);
        }
        item->setCheckState(checked ? Qt::Checked : Qt::Unchecked);
    }
    m_filling = filling;
}

QStringList TfrObjectRegistry::CheckedNames(const QListWidget *list) const
{
    QStringList names;
    for (int i = 0; i < list->count(); ++i) {
        if (list->item(i)->checkState() == Qt::Checked)
            names << list->item(i)->text();
    }
    return names;
}

void TfrObjectRegistry::FMFilerModified()
{
    if (!m_refreshing)
        btnApply->setEnabled(true);
}

bool TfrObjectRegistry::anyListChanged() const
{
    for (const QListWidget *list : checkLists()) {
        if (CheckListDataOf(list)->Changed)
            return true;
    }
    return false;
}

void TfrObjectRegistry::selectProgID(const QString &progId)
{
    m_selecting = true;
    lboxObjects->setCurrentItem(nullptr);
    for (int i = 0; i < lboxObjects->count(); ++i) {
        if (zv::text::asciiEqualsNoCase(lboxObjects->item(i)->text(), progId)) {
            lboxObjects->setCurrentRow(i);
            break;
        }
    }
    m_selecting = false;
}

void TfrObjectRegistry::clearObjectList()
{
    m_selecting = true;
    lboxObjects->clear();
    m_selecting = false;
    m_shownProgID.clear();
}

void TfrObjectRegistry::listSelectionChanged()
{
    ObjectChosen(true);
}

// Loading and showing ----------------------------------------------------------------------

void TfrObjectRegistry::LoadObjects()
{
    const InFlight inFlight(*this);
    const zv::ui::BusyCursor busy;
    lblObjects->setText(QStringLiteral("Loading Objects..."));
    m_loadedFilter = m_filterBits;
    // However loading ends, the list is shown again with its count.
    struct ShowList
    {
        TfrObjectRegistry &frame;
        ~ShowList()
        {
            frame.lblObjects->setText(QStringLiteral("Objects (%1):").arg(frame.lboxObjects->count()));
            frame.lboxObjects->setVisible(true);
        }
    } showList{*this};
    lboxObjects->setVisible(false);
    clearObjectList();
    edtLocalVersion->clear();
    edtLocalSource->clear();
    RefreshClicked();

    if (m_filterBits & (1u << fnRegistry)) {
        const bool framework = m_filterBits & (1u << fnFramework);
        for (const QString &name : CheckListDataOf(clbUses)->AllNames) {
            if (framework || !zv::text::asciiStartsWithNoCase(name, u"XAN_"))
                addObject(lboxObjects, name);
        }
    }
    if (m_filterBits & (1u << fnLocal))
        scanLocalRegistry();

    lblObjects->setText(QStringLiteral("Objects (%1):").arg(lboxObjects->count()));
    selectProgID(m_currentProgID);
    lboxObjects->setVisible(true);
    ObjectChosen(false);
}

void TfrObjectRegistry::scanLocalRegistry()
{
    const zv::com::SettingsRegistrationStore store;
    const bool versionIndependent = m_filterBits & (1u << fnVersionIndependent);
    const bool insertable = m_filterBits & (1u << fnInsertable);
    struct Extension
    {
        FilterNode node;
        const char *text;
    };
    static const Extension extensions[] = {{fnOcx, "ocx"}, {fnDll, "dll"}, {fnExe, "exe"}};
    bool anyExtension = false;
    for (const Extension &e : extensions)
        anyExtension = anyExtension || (m_filterBits & (1u << e.node));

    for (const QUuid &clsid : store.classIds()) {
        const zv::com::ClassServerInfo info = store.serverInfo(clsid);
        if (!info.treatAs.isEmpty())
            continue;
        QStringList candidates{info.progId};
        if (versionIndependent)
            candidates << info.versionIndependentProgId;
        for (const QString &progId : std::as_const(candidates)) {
            if (!ValidProgID(progId, true))
                continue;
            QListWidgetItem *known = nullptr;
            for (int i = 0; i < lboxObjects->count() && !known; ++i) {
                if (zv::text::asciiEqualsNoCase(lboxObjects->item(i)->text(), progId))
                    known = lboxObjects->item(i);
            }
            if (known) {
                known->setText(progId); // the local spelling
                continue;
            }
            if (insertable && !info.insertable)
                continue;
            const QString server = info.localServer.isEmpty() ? info.inprocServer : info.localServer;
            const QString extension = QFileInfo(fileNamePart(server)).suffix();
            bool wanted = !anyExtension;
            for (const Extension &e : extensions) {
                if ((m_filterBits & (1u << e.node)) && zv::text::asciiEqualsNoCase(extension, QString::fromLatin1(e.text)))
                    wanted = true;
            }
            if (wanted)
                addObject(lboxObjects, progId);
        }
    }
}

void TfrObjectRegistry::ObjectChosen(bool userChoice)
{
    if (!ConfirmDiscard())
        return;
    const QString p = SelectedProgID();
    m_shownProgID = p;
    QString clsid;
    QString file;
    if (!p.isEmpty()) {
        if (const auto id = zv::com::SettingsRegistrationStore().clsidFromProgId(p))
            clsid = id->toString(QUuid::WithBraces).toUpper();
        file = zv::GetLocalFileName(p, false);
    }
    if (userChoice && !p.isEmpty()) {
        m_currentProgID = p;
        m_currentCLSID = clsid;
    }
    edtLocalProgID->setText(clsid.isEmpty() && file.isEmpty() ? QString() : p);
    edtLocalSource->setText(file);
    edtLocalVersion->setText(
        file.isEmpty() ? QString() : zv::VersionToStr(zv::GetFileVersion(zv::ExpandUpdatePath(file)), zv::vpBuild));
    pnlRight->setCurrentWidget(p.isEmpty() ? static_cast<QWidget *>(lblSelect) : pnlDetails);
    RefreshClicked();
}

void TfrObjectRegistry::RefreshClicked()
{
    const InFlight inFlight(*this);
    const zv::ui::BusyCursor busy;
    struct Refreshing
    {
        bool &flag;
        explicit Refreshing(bool &f) : flag(f) { flag = true; }
        ~Refreshing() { flag = false; }
    } refreshing(m_refreshing);

    const QString p = SelectedProgID();
    FMFiler->ClearChanges();
    QString ien;
    if (!p.isEmpty()) {
        FMFinder->Value = zv::text::asciiUpper(p);
        ien = FMFinder->FindIEN().trimmed();
    }
    if (!ien.isEmpty() && ien != QLatin1String("0")) {
        FMGets->SetIENS(ien);
        FMGets->FetchData();
        btnDelete->setEnabled(true);
        for (QListWidget *list : {clbUses, clbKeys, clbCategories}) {
            FMLister->FileNumber = CheckListDataOf(list)->SubfileNumber;
            FMLister->SetIENS(QLatin1Char(',') + ien + QLatin1Char(','));
            QStringList &names = m_context.shared.SharedList();
            names.clear();
            FMLister->FetchList(&names);
            const QStringList listed = names;
            FillCheckList(list, &listed);
        }
    } else {
        FMGets->SetIENS(QString());
        prepareNewObject();
        edtProgID->setText(p);
        edtProgID->InternalValue = p;
        FMFiler->AddChangedControl(edtProgID);
        btnDelete->setEnabled(false);
    }
    ensurePropertyRow();
    // What the controls show now is the stored state: a change counts from here on.
    for (QWidget *w : findChildren<QWidget *>()) {
        if (auto *control = dynamic_cast<zv::TFMBoundControl *>(w))
            control->SetFMModified(false);
    }
    btnRefresh->setEnabled(true);
    btnApply->setEnabled(false);
    updatePrintButton();
    lboxObjects->setFocus();
}

QString TfrObjectRegistry::DefaultSourcePath() const
{
    return m_context.shared.DefaultSourcePath();
}

void TfrObjectRegistry::prepareNewObject()
{
    const QList<zv::TFMEdit *> edits = findChildren<zv::TFMEdit *>();
    for (zv::TFMEdit *edit : edits)
        edit->SetFMValidator(nullptr);
    FMGets->ResetControls(QStringLiteral("+1,"));
    for (QListWidget *list : checkLists())
        FillCheckList(list, nullptr);
    ResetChanges();
    for (zv::TFMEdit *edit : edits)
        edit->SetFMValidator(FMValidator);
}

void TfrObjectRegistry::RefreshAllClicked()
{
    // Reloading drops what is not applied, a new object not yet filed included.
    if (!ConfirmDiscard())
        return;
    refreshAll();
}

void TfrObjectRegistry::refreshAll()
{
    m_loaded = true;
    reloadCaches();
    LoadObjects(); // selects the current object again and shows it
}

void TfrObjectRegistry::reloadCaches()
{
    const InFlight inFlight(*this);
    const zv::ui::BusyCursor busy;
    for (QListWidget *list : checkLists()) {
        TCheckListData *data = CheckListDataOf(list);
        data->LoadAll(m_context.shared);
        // The checks survive, and so does the user's change to them.
        const bool changed = data->Changed;
        const QStringList checked = CheckedNames(list);
        FillCheckList(list, &checked);
        data->Changed = changed;
    }
    QStringList reply;
    m_context.shared.SharedListCall(QStringLiteral("XANQMRPC GETPAR"), {kDefaultSourceParameter}, reply);
    m_context.shared.SetDefaultSourcePath(reply.isEmpty() ? QString() : reply.first());
}

// Saving -------------------------------------------------------------------------------------

void TfrObjectRegistry::ApplyClicked()
{
    const InFlight inFlight(*this);
    const zv::ui::BusyCursor busy;
    pruneEmptyProperty(vlProperties->currentRow());
    if (!settleEntries())
        return;
    QString iens = FMGets->IENS();
    const bool filerChanges = FMFiler->HasChanges();
    bool saveListsNow = !filerChanges && anyListChanged();
    if (filerChanges) {
        if (FMFiler->CheckRequired()) {
            FMFiler->ShowProblemList();
            return;
        }
        // A new object whose identifier the registry holds already (another session filed it,
        // or the list hides it) would be a second record: it is refused before anything is sent.
        if (iens.isEmpty() && isRegisteredOnServer(SelectedProgID())) {
            zv::ShowError(SelectedProgID() + QStringLiteral(" is registered already. Refresh All shows it with its "
                                                            "registration."));
            return;
        }
        if (!FMFiler->FileData()) {
            // The entries stay as the user made them, so they can be corrected and filed again.
            FMFiler->DisplayErrors(this);
            FMFiler->ClearErrors();
            btnApply->setEnabled(true);
            return;
        }
        saveListsNow = true;
        if (FMFiler->FilerAction == QLatin1String("AddEntry")) {
            const QString added = FMFiler->AddedIEN(1);
            if (added.isEmpty()) {
                zv::ShowError(QStringLiteral("The host did not return the number of the new object registration, so "
                                             "its categories, security keys and dependencies were not saved."));
                saveListsNow = false;
            } else {
                iens = added + QLatin1Char(',');
                FMGets->SetIENS(iens); // a list that fails to save is saved again with this record
            }
        }
    }
    // A list the server refused stays as the user left it, for another Apply.
    QList<RefusedList> refused;
    if (saveListsNow)
        refused = saveLists(iens);
    ResetChanges();
    reloadCaches();
    ObjectChosen(false);
    lboxObjects->setFocus();
    if (refused.isEmpty())
        return;
    QString message = QStringLiteral("These lists were not saved:");
    for (const RefusedList &r : std::as_const(refused)) {
        FillCheckList(r.list, &r.checked);
        CheckListDataOf(r.list)->Changed = true;
        message += QStringLiteral("\r\n    ") + listCaption(pgSettings, r.list) + QStringLiteral(": ") + r.reason;
    }
    btnApply->setEnabled(true);
    zv::ShowError(message + QStringLiteral("\r\n\r\nCorrect them and press Apply again."));
}

bool TfrObjectRegistry::settleEntries()
{
    // A control left without its leave step (Apply is a click that takes no focus) still
    // counts with what it shows.
    for (QWidget *w : findChildren<QWidget *>()) {
        auto *control = dynamic_cast<zv::TFMBoundControl *>(w);
        if (control && !qobject_cast<zv::TFMEdit *>(w) && control->FMModified())
            control->CommitValue();
    }
    QStringList refused;
    zv::TFMEdit *first = nullptr;
    for (zv::TFMEdit *edit : findChildren<zv::TFMEdit *>()) {
        // Only what differs from the stored value is checked; the identifier is not typed here.
        if (edit == edtProgID || edit->text() == edit->LoadedExternal)
            continue;
        QString reason;
        if ((edit->text().isEmpty() || edit->text() == QLatin1String("@")) && edit->FMRequired
            && !edit->LoadedExternal.isEmpty()) {
            reason = QStringLiteral("a value is required");
        } else if (edit->ValidateValue()) {
            edit->setText(edit->ExternalValue);
            FMFiler->AddChangedControl(edit);
            continue;
        } else {
            QStringList lines;
            for (const zv::TFMErrorObj &error : FMValidator->Errors)
                lines << error.ErrorLines.join(u' ').trimmed();
            lines.removeAll(QString());
            reason = lines.isEmpty() ? QStringLiteral("the server does not accept this value") : lines.join(u' ');
            FMValidator->ClearErrors();
        }
        refused << edit->FMDisplayName + QStringLiteral(": ") + reason;
        if (!first)
            first = edit;
    }
    if (refused.isEmpty())
        return true;
    // Nothing is filed: the entries stay as typed, to be corrected and applied again.
    zv::ShowError(QStringLiteral("Nothing was saved; these entries were not accepted:\r\n    ")
                  + refused.join(QStringLiteral("\r\n    ")) + QStringLiteral("\r\n\r\nCorrect them and press Apply again."));
    btnApply->setEnabled(true);
    pgSettings->setCurrentWidget(first->parentWidget());
    first->setFocus();
    return false;
}

QList<TfrObjectRegistry::RefusedList> TfrObjectRegistry::saveLists(const QString &iens)
{
    QList<RefusedList> refused;
    for (QListWidget *list : checkLists()) {
        TCheckListData *data = CheckListDataOf(list);
        const QString flag = list == clbUses ? QStringLiteral("1") : QStringLiteral("0");
        const QStringList checked = CheckedNames(list);
        QString reason;
        try {
            QStringList reply;
            m_context.shared.SharedListCall(data->SaveProcedure, {iens, checked, flag}, reply);
            // Saved when the first line is a number other than 0; otherwise its second piece
            // says why not.
            const QString first = reply.value(0);
            bool number = false;
            const double code = zv::Piece(first, QLatin1Char('^'), 1).trimmed().toDouble(&number);
            if (!number || code == 0) {
                reason = zv::Piece(first, QLatin1Char('^'), 2).trimmed();
                if (reason.isEmpty())
                    reason = first.isEmpty() ? QStringLiteral("the server did not confirm the change")
                                             : QStringLiteral("the server answered ") + first;
            }
        } catch (...) {
            reason = zv::ui::currentExceptionText();
        }
        if (reason.isEmpty())
            data->Changed = false;
        else
            refused.append({list, checked, reason});
    }
    return refused;
}

bool TfrObjectRegistry::isRegisteredOnServer(const QString &progId)
{
    if (progId.isEmpty())
        return false;
    FMFinder->Value = zv::text::asciiUpper(progId);
    const QString ien = FMFinder->FindIEN().trimmed();
    return !ien.isEmpty() && ien != QLatin1String("0");
}

void TfrObjectRegistry::DeleteClicked()
{
    const InFlight inFlight(*this);
    if (!zv::Confirm(QStringLiteral("Continuing will remove this object's registration information from the host.\r\n\r\n"
                                    "Are you sure you want to do this"),
                     QStringLiteral("Confirm"))) {
        lboxObjects->setFocus();
        return;
    }
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    bool deleted = false;
    {
        const zv::ui::BusyCursor busy;
        deleted = zv::DeleteEntry(&broker, kRegistryFile, FMGets->IENS());
    }
    if (!deleted)
        zv::ShowError(QStringLiteral("Unable to delete the object registration."));
    else
        ResetChanges();
    // Other sessions hear of the change either way.
    broker.CallRPC(QStringLiteral("XANNBEVT BCAST"), {QStringLiteral("REGISTRY.OBJECT")});
    refreshAll();
    lboxObjects->setFocus();
}

// Local registration ----------------------------------------------------------------------------

void TfrObjectRegistry::setEditValue(zv::TFMEdit *edit, const QString &value)
{
    if (edit->text() == value)
        return;
    edit->setText(value);
    edit->InternalValue = value;
    FMFiler->AddChangedControl(edit);
    FMFilerModified();
}

void TfrObjectRegistry::CopyClicked()
{
    if (!edtLocalVersion->text().isEmpty())
        setEditValue(edtVersion, edtLocalVersion->text());
    if (edtSource->text().isEmpty() && !edtLocalSource->text().isEmpty())
        setEditValue(edtSource, fileNamePart(edtLocalSource->text()));
    // Without a local class identifier a stored one is kept.
    if (!m_currentCLSID.isEmpty())
        setEditValue(edtCLSID, m_currentCLSID);
}

void TfrObjectRegistry::UnregisterClicked()
{
    const QString file = edtLocalSource->text();
    if (file.isEmpty())
        return;
    if (!zv::RegisterCOMObject(file, true))
        zv::ShowError(QStringLiteral("Unable to remove the registration of ") + file + u'.');
    LoadObjects();
}

QList<TfrObjectRegistry::RetrievedFile> TfrObjectRegistry::filesToRetrieve() const
{
    QList<RetrievedFile> files{{edtSource->text().trimmed(), QStringLiteral("r")}};
    for (const QString &line : memRequired->Lines()) {
        if (line.trimmed().isEmpty())
            continue;
        const qsizetype dash = line.indexOf(QLatin1String(" -"));
        const QString head = dash < 0 ? line : line.left(dash);
        files.append({head.section(u';', 0, 0).trimmed(), dash < 0 ? QString() : line.mid(dash + 2).trimmed()});
    }
    return files;
}

bool TfrObjectRegistry::retrieveFile(const RetrievedFile &file)
{
    try {
        if (!zv::UpdateFile(file.name, m_context.shared.DefaultSourcePath(), file.flags)) {
            zv::ShowError(QStringLiteral("Unable to retrieve ") + file.name + u'.');
            return false;
        }
        zv::GetCOMVersion(SelectedProgID(), chkSideBySide->isChecked());
        return true;
    } catch (...) {
        zv::ui::reportCurrentException();
        return false;
    }
}

void TfrObjectRegistry::RetrieveClicked()
{
    if (!m_context.shared.GetTargetFolder(false))
        return;
    const QString source = m_context.shared.DefaultSourcePath();
    const QList<RetrievedFile> files = filesToRetrieve();
    QList<zv::PlannedUpdate> updates;
    QString listing;
    for (const RetrievedFile &file : files) {
        // The files land in the target folder under their own names, nowhere else.
        if (!isPlainFileName(file.name)) {
            zv::ShowError(QStringLiteral("The file name \"") + file.name
                          + QStringLiteral("\" cannot be retrieved: a file name may not hold a folder or \"..\"."));
            return;
        }
        updates << zv::PlanUpdateFile(file.name, source, file.flags);
        listing += QStringLiteral("\r\n    ") + file.name
                   + (file.flags.isEmpty() ? QString() : QStringLiteral("    (flags: ") + file.flags + u')');
    }
    // One question for the whole retrieve. Files to be registered or run from a source that
    // is not trusted are refused here, before anything is asked or copied; the approved ones
    // are not asked about again while they are fetched.
    zv::UpdateApproval approval;
    if (!approval.ask(updates,
                      QStringLiteral("Retrieve from ") + (source.isEmpty() ? QStringLiteral("<no source path>") : zv::DisplaySource(source))
                          + QStringLiteral(" into ") + QDir::toNativeSeparators(QDir::currentPath()) + u':' + listing
                          + QStringLiteral("\r\n\r\nFiles flagged r are registered and files flagged e are run on this "
                                           "machine.\r\n\r\nDo you wish to continue"),
                      QStringLiteral("Retrieve")))
        return;
    const InFlight inFlight(*this);
    struct Finish
    {
        TfrObjectRegistry &frame;
        ~Finish()
        {
            zv::ui::guard([this] { frame.ObjectChosen(false); });
            frame.lboxObjects->setFocus();
        }
    } finish{*this};
    const zv::ui::BusyCursor busy;
    for (const RetrievedFile &file : files) {
        if (!retrieveFile(file))
            break;
    }
}

void TfrObjectRegistry::UpdateVersionNumbers()
{
    QString source = m_context.shared.DefaultSourcePath();
    if (!source.isEmpty() && !source.endsWith(u'/') && !source.endsWith(u'\\'))
        source += u'/';
    QStringList lines = memRequired->Lines();
    bool changed = false;
    for (QString &line : lines) {
        const qsizetype dash = line.indexOf(QLatin1String(" -"));
        const QString file = (dash < 0 ? line : line.left(dash)).section(u';', 0, 0).trimmed();
        if (file.isEmpty())
            continue;
        const QString version = zv::VersionToStr(zv::GetFileVersion(source + file), zv::vpBuild);
        if (version.isEmpty())
            continue;
        const QString flags = dash < 0 ? QString() : line.mid(dash + 2);
        const QString updated = file + u';' + version + (flags.isEmpty() ? QString() : QStringLiteral(" -") + flags);
        changed = changed || updated != line;
        line = updated;
    }
    if (!changed)
        return;
    memRequired->setPlainText(lines.join(u'\n'));
    FMFiler->AddChangedControl(memRequired);
    FMFilerModified();
}

void TfrObjectRegistry::StepVersionDifference(int step)
{
    int row = lboxObjects->currentRow();
    while (true) {
        const int next = row + step;
        if (next < 0 || next >= lboxObjects->count() || !ConfirmDiscard())
            return;
        m_selecting = true;
        lboxObjects->setCurrentRow(next);
        m_selecting = false;
        ObjectChosen(true);
        row = next;
        const zv::TVersion local = zv::StrToVersion(edtLocalVersion->text());
        const zv::TVersion stored = zv::StrToVersion(edtVersion->text());
        if (zv::CompareVersions(local, stored) != 0)
            return;
    }
}

// Printing ----------------------------------------------------------------------------------

void TfrObjectRegistry::updatePrintButton()
{
    QWidget *page = pgSettings->currentWidget();
    btnPrint->setEnabled(page == memGeneralInfo || page == memTechnicalInfo);
}

void TfrObjectRegistry::PrintClicked()
{
    const zv::TFMMemo *memo = pgSettings->currentWidget() == memTechnicalInfo ? memTechnicalInfo : memGeneralInfo;
    const QStringList lines = memo->Lines();
    const QString title = SelectedProgID();
    m_context.shared.SetPrintSelection(false);
    if (m_context.shared.ExecutePrintDialog(title) == zv::ui::PrintRange::Cancelled)
        return;
    printLines(lines, title);
}

void TfrObjectRegistry::printLines(const QStringList &lines, const QString &title)
{
    QPagedPaintDevice *printer = zv::zvPrinter::currentPrinter();
    QPainter painter(printer);
    if (!painter.isActive())
        throw zv::Error(QStringLiteral("The printer could not be started."));
    const int lineHeight = painter.fontMetrics().boundingRect(QStringLiteral("X")).height() + 5;
    const int pageWidth = printer->width();
    const int pageHeight = printer->height();
    int y = 0;
    bool first = true;
    const auto pageHeader = [&] {
        if (!first)
            printer->newPage();
        first = false;
        y = lineHeight;
        painter.drawText(QRect(0, y, pageWidth, lineHeight), Qt::AlignHCenter | Qt::AlignVCenter, title);
        y += lineHeight;
        painter.drawLine(0, y, pageWidth, y);
        y += lineHeight;
    };
    pageHeader();
    for (const QString &line : lines) {
        if (y + lineHeight > pageHeight)
            pageHeader();
        painter.drawText(QRect(0, y, pageWidth, lineHeight), Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
        y += lineHeight;
    }
    painter.end();
}

// Filter tree ---------------------------------------------------------------------------------

void TfrObjectRegistry::SetFilterNode(int node, bool checked)
{
    QTreeWidgetItemIterator it(tvFilter);
    for (; *it; ++it) {
        if ((*it)->data(0, Qt::UserRole).toInt() == node) {
            (*it)->setCheckState(0, checked ? Qt::Checked : Qt::Unchecked);
            return;
        }
    }
}

void TfrObjectRegistry::filterItemChanged(QTreeWidgetItem *item)
{
    const int node = item->data(0, Qt::UserRole).toInt();
    const bool checked = item->checkState(0) == Qt::Checked;
    if (bool(m_filterBits & (1u << node)) == checked)
        return;
    if (!ConfirmDiscard()) {
        m_filling = true;
        item->setCheckState(0, checked ? Qt::Unchecked : Qt::Checked);
        m_filling = false;
        return;
    }
    if (checked)
        m_filterBits |= 1u << node;
    else
        m_filterBits &= ~(1u << node);
    m_filterTimer->start();
}

void TfrObjectRegistry::filterTimerFired()
{
    // Another call is still under way (a question shown during it lets the timer run): wait.
    if (m_inFlight > 0) {
        m_filterTimer->start();
        return;
    }
    if (m_filterBits != m_loadedFilter)
        LoadObjects();
    else
        RefreshClicked();
}

// Check lists -----------------------------------------------------------------------------------

void TfrObjectRegistry::checkListItemChanged(QListWidget *list, QListWidgetItem *)
{
    CheckListDataOf(list)->Changed = true;
    FMFilerModified();
}

void TfrObjectRegistry::toggleShowAll(QListWidget *list)
{
    TCheckListData *data = CheckListDataOf(list);
    // The action toggled its own check; the list follows with the names checked now.
    const bool changed = data->Changed;
    const QStringList checked = CheckedNames(list);
    FillCheckList(list, &checked);
    data->Changed = changed;
}

// Serializable properties --------------------------------------------------------------------

QStringList TfrObjectRegistry::propertyLines() const
{
    QStringList lines;
    for (int r = 0; r < vlProperties->rowCount(); ++r) {
        const QTableWidgetItem *name = vlProperties->item(r, kPropertyColumn);
        const QTableWidgetItem *type = vlProperties->item(r, kDatatypeColumn);
        if (name && !name->text().trimmed().isEmpty())
            lines << name->text().trimmed() + u'=' + (type ? type->text() : QString());
    }
    return lines;
}

void TfrObjectRegistry::ensurePropertyRow()
{
    if (vlProperties->rowCount() > 0)
        return;
    const QSignalBlocker blocker(vlProperties);
    vlProperties->setRowCount(1);
}

void TfrObjectRegistry::propertyEnter(int row, int column)
{
    if (row < 0)
        return;
    if (column == kPropertyColumn) {
        vlProperties->setCurrentCell(row, kDatatypeColumn);
        return;
    }
    if (row < vlProperties->rowCount() - 1) {
        vlProperties->setCurrentCell(row + 1, kPropertyColumn);
        return;
    }
    const QTableWidgetItem *name = vlProperties->item(row, kPropertyColumn);
    if (!name || name->text().trimmed().isEmpty())
        return;
    vlProperties->insertRow(row + 1);
    vlProperties->setCurrentCell(row + 1, kPropertyColumn);
}

void TfrObjectRegistry::pruneEmptyProperty(int row)
{
    if (row < 0 || row >= vlProperties->rowCount())
        return;
    const QTableWidgetItem *name = vlProperties->item(row, kPropertyColumn);
    if (name && !name->text().trimmed().isEmpty())
        return;
    const QTableWidgetItem *type = vlProperties->item(row, kDatatypeColumn);
    const bool blank = !type || type->text().isEmpty();
    if (vlProperties->rowCount() == 1) {
        if (!blank)
            vlProperties->item(row, kDatatypeColumn)->setText(QString());
        return;
    }
    vlProperties->removeRow(row);
    if (!blank) {
        FMFiler->AddChangedControl(vlProperties);
        FMFilerModified();
    }
}

void TfrObjectRegistry::moveProperty(int step)
{
    const int row = vlProperties->currentRow();
    const int other = row + step;
    if (row < 0 || other < 0 || other >= vlProperties->rowCount())
        return;
    for (int c = 0; c < vlProperties->columnCount(); ++c) {
        QTableWidgetItem *a = vlProperties->takeItem(row, c);
        QTableWidgetItem *b = vlProperties->takeItem(other, c);
        vlProperties->setItem(row, c, b);
        vlProperties->setItem(other, c, a);
    }
    vlProperties->setCurrentCell(other, vlProperties->currentColumn() < 0 ? 0 : vlProperties->currentColumn());
    FMFiler->AddChangedControl(vlProperties);
    FMFilerModified();
}

void TfrObjectRegistry::deleteProperty()
{
    const int row = vlProperties->currentRow();
    if (row < 0)
        return;
    vlProperties->removeRow(row);
    ensurePropertyRow();
    FMFiler->AddChangedControl(vlProperties);
    FMFilerModified();
}

// Registration files ----------------------------------------------------------------------------

void TfrObjectRegistry::NewClicked()
{
    QString p;
    if (!zv::TfrmInputDialog::Execute(p, QStringLiteral("Register New Object"), QStringLiteral("Enter Programmatic Identifier:")))
        return;
    if (!ValidProgID(p, false))
        return;
    // A second object of one identifier is refused here, before anything reaches the server;
    // the registered one is shown instead, when the list holds it.
    if (isRegistered(p)) {
        zv::ShowError(p + QStringLiteral(" is registered already."));
        if (QListWidgetItem *item = findObject(lboxObjects, p); item && item != lboxObjects->currentItem()) {
            m_selecting = true;
            lboxObjects->setCurrentItem(item);
            m_selecting = false;
            ObjectChosen(true);
        }
        return;
    }
    if (!RegisterNewObject(p) || !zv::text::asciiEqualsNoCase(SelectedProgID(), p))
        return;
    // The new object can be applied as it stands: its identifier is its first change.
    if (FMGets->IENS().isEmpty())
        btnApply->setEnabled(true);
}

ObjectRegistration TfrObjectRegistry::CurrentRegistration() const
{
    ObjectRegistration r;
    r.progId = SelectedProgID();
    r.clsid = edtCLSID->text();
    r.source = edtSource->text();
    r.version = edtVersion->text();
    r.height = edtHeight->text();
    r.width = edtWidth->text();
    r.name = edtName->text();
    r.disabled = chkDisable->isChecked();
    r.dotNet = chkDotNet->isChecked();
    r.propEdit = chkPropEdit->isChecked();
    r.multiple = chkMultiple->isChecked();
    r.allKeys = chkAllKeys->isChecked();
    r.hidden = chkHidden->isChecked();
    r.sideBySide = chkSideBySide->isChecked();
    r.service = chkService->isChecked();
    r.regress = chkRegress->isChecked();
    r.propSave = propertyLines();
    r.propInit = memPropInit->Lines();
    r.required = memRequired->Lines();
    r.aliases = memAliases->Lines();
    r.keys = CheckedNames(clbKeys);
    r.uses = CheckedNames(clbUses);
    r.categories = CheckedNames(clbCategories);
    r.readme = memGeneralInfo->Lines();
    r.technical = memTechnicalInfo->Lines();
    return r;
}

void TfrObjectRegistry::ExportClicked()
{
    if (SelectedProgID().isEmpty())
        return;
    QString fileName = edtSource->text();
    if (!m_context.shared.PromptForFile(fileName, kObjectFileKind, QStringLiteral("Export Object Registration"), true))
        return;
    CurrentRegistration().write(fileName);
}

void TfrObjectRegistry::ImportClicked()
{
    QString fileName;
    if (m_context.shared.PromptForFile(fileName, kObjectFileKind, QStringLiteral("Import Object Registration"), false))
        ImportObject(fileName);
}

void TfrObjectRegistry::ImportObject(const QString &fileName)
{
    if (!ConfirmDiscard())
        return;
    const ObjectRegistration r = ObjectRegistration::read(fileName);
    if (r.progId.isEmpty())
        throw zv::Error(kInvalidObjectFile);
    if (!RegisterNewObject(r.progId))
        return;

    const std::pair<zv::TFMEdit *, const QString *> edits[] = {
        {edtCLSID, &r.clsid},   {edtSource, &r.source}, {edtVersion, &r.version},
        {edtHeight, &r.height}, {edtWidth, &r.width},   {edtName, &r.name},
    };
    for (const auto &[edit, value] : edits) {
        edit->setText(*value);
        edit->InternalValue = edit->text();
        FMFiler->AddChangedControl(edit);
    }
    const std::pair<zv::TFMCheckBox *, bool> boxes[] = {
        {chkMultiple, r.multiple}, {chkDisable, r.disabled},     {chkDotNet, r.dotNet},
        {chkPropEdit, r.propEdit}, {chkAllKeys, r.allKeys},      {chkHidden, r.hidden},
        {chkSideBySide, r.sideBySide}, {chkService, r.service},  {chkRegress, r.regress},
    };
    for (const auto &[box, checked] : boxes) {
        box->setChecked(checked);
        box->InternalValue = zv::BoolToStr(checked);
        FMFiler->AddChangedControl(box);
    }
    vlProperties->SetStrings(r.propSave);
    ensurePropertyRow();
    FMFiler->AddChangedControl(vlProperties);
    const std::pair<zv::TFMMemo *, const QStringList *> memos[] = {
        {memPropInit, &r.propInit}, {memRequired, &r.required}, {memAliases, &r.aliases},
    };
    for (const auto &[memo, lines] : memos) {
        memo->setPlainText(lines->join(u'\n'));
        FMFiler->AddChangedControl(memo);
    }
    const std::pair<QListWidget *, const QStringList *> lists[] = {
        {clbKeys, &r.keys}, {clbUses, &r.uses}, {clbCategories, &r.categories}};
    for (const auto &[list, names] : lists) {
        FillCheckList(list, names);
        CheckListDataOf(list)->Changed = true;
    }
    memGeneralInfo->setPlainText(r.readme.join(u'\n'));
    FMFiler->AddChangedControl(memGeneralInfo);
    memTechnicalInfo->setPlainText(r.technical.join(u'\n'));
    FMFiler->AddChangedControl(memTechnicalInfo);
    if (!memGeneralInfo->Lines().isEmpty())
        pgSettings->setCurrentWidget(memGeneralInfo);
    FMFilerModified();
}

} // namespace zvManager
