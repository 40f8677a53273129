/*
 * Lets the user browse the folders and choose an image or PDF file, in an icon list or a details
 * table that share one model and one selection. Folder changes run through showFolder, which moves
 * both views, refills the combo box, records the folder in History unless Navigating is set, and
 * updates the actions. Double click, Enter and the Select command meet in ShellListDblClick, which
 * opens a folder or hands a file's path to OnFileSelected. Thumbnails reach the views through the
 * model's data(), and the cache's ThumbnailReady signal makes the views ask for them again.
 */
#include "imaging/frames/TfraImageSelect.h"

#include "imaging/frames/ThumbnailCache.h"
#include "platform/ui/Guard.h"

#include <QAbstractFileIconProvider>
#include <QAction>
#include <QActionGroup>
#include <QComboBox>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QMenu>
#include <QPainter>
#include <QIcon>
#include <QPixmap>
#include <QStorageInfo>
#include <QStyle>
#include <QStyleOptionFocusRect>
#include <QStyledItemDelegate>
#include <QToolBar>
#include <QToolButton>
#include <QTreeView>
#include <QVBoxLayout>

namespace zvImaging70 {

// The file system with the pictures of image files in place of their icons while
// thumbnails are on.
class TfraImageSelect::FileModel : public QFileSystemModel
{
public:
    FileModel(ThumbnailCache *Thumbs, QObject *parent)
        : QFileSystemModel(parent)
        , m_thumbs(Thumbs)
    {
        connect(Thumbs, &ThumbnailCache::ThumbnailReady, this, [this](const QString &Path) {
            if (!m_on)
                return;
            const QModelIndex at = index(Path);
            // Names one cell and the decoration role alone; ShellView::dataChanged looks for
            // exactly this form to spare a name being typed.
            if (at.isValid())
                Q_EMIT dataChanged(at, at, {Qt::DecorationRole});
        });
    }

    void setThumbnails(bool On)
    {
        // Sends no change signal to the views; TfraImageSelect::SetThumbnails repaints them after
        // this call.
        m_on = On;
    }

    QVariant data(const QModelIndex &Index, int Role) const override
    {
        if (m_on && Role == Qt::DecorationRole && Index.column() == 0 && !isDir(Index)) {
            // A null image falls through to the file's usual icon at the end; when ThumbnailReady
            // comes, the cell is asked for again. Folders and the other columns do not get this
            // far.
            const QImage image = m_thumbs->Thumbnail(filePath(Index));
            // An icon, so each view draws it at its own icon size.
            if (!image.isNull())
                return QIcon(QPixmap::fromImage(image));
        }
        // A picture refused for its thumbnail says why.
        if (m_on && Role == Qt::ToolTipRole && Index.column() == 0 && !isDir(Index)) {
            if (const QString refused = m_thumbs->Refused(filePath(Index)); !refused.isEmpty())
                return refused;
        }
        return QFileSystemModel::data(Index, Role);
    }

private:
    // Not owned: the cache is made by the frame and passed in.
    ThumbnailCache *m_thumbs;
    bool m_on = false;
};

namespace {

// A list view that tells whether a name is being edited: the editor's Enter reaches the
// view too, before the edit is committed, and must not choose.
template <class View>
class ShellView : public View
{
public:
    using View::View;
    // state() is protected in the view classes, so telling this from outside takes a derived
    // class.
    bool editing() const { return this->state() == QAbstractItemView::EditingState; }

protected:
    void paintEvent(QPaintEvent *event) override
    {
        View::paintEvent(event);
        // An empty folder has no item to show the focus on: the list shows it around itself.
        if (!this->hasFocus() || !this->model() || this->model()->rowCount(this->rootIndex()) > 0)
            return;
        // The base class has finished its own painting by now, so a second painter may be opened
        // on the viewport, and the focus frame lands on top.
        QPainter painter(this->viewport());
        QStyleOptionFocusRect option;
        option.initFrom(this->viewport());
        option.rect = this->viewport()->rect().adjusted(2, 2, -2, -2);
        option.backgroundColor = this->palette().color(QPalette::Base);
        this->style()->drawPrimitive(QStyle::PE_FrameFocusRect, &option, &painter, this);
    }
    void focusInEvent(QFocusEvent *event) override
    {
        View::focusInEvent(event);
        // The frame around an empty list is drawn only in paintEvent and depends on the focus, so
        // both gaining and losing the focus must repaint the viewport.
        this->viewport()->update();
    }
    void focusOutEvent(QFocusEvent *event) override
    {
        View::focusOutEvent(event);
        this->viewport()->update();
    }

public:
    void dataChanged(const QModelIndex &topLeft, const QModelIndex &bottomRight,
                     const QList<int> &roles = QList<int>()) override
    {
        // A thumbnail that arrives while a name is typed: the view would put the model's text
        // back into the editor (it does for any change of one cell), and the typed name would
        // be lost. Only the picture is drawn again.
        if (editing() && topLeft == bottomRight && roles == QList<int>{Qt::DecorationRole}) {
            this->viewport()->update(this->visualRect(topLeft));
            return;
        }
        View::dataChanged(topLeft, bottomRight, roles);
    }
};

// Names are edited in place: what the user has typed stays when the view fills the editor
// again meanwhile (it does for every change of a row's cells, as a freshly opened folder's
// file details come in), so the file gets the typed name.
class NameDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        // A line edit counts as modified once the user types, and setText resets that. So the
        // first filling and any refill before typing go through, and later ones are held off.
        if (auto *line = qobject_cast<QLineEdit *>(editor); line && line->isModified())
            return;
        QStyledItemDelegate::setEditorData(editor, index);
    }
};

bool editing(QObject *view)
{
    // dynamic_cast, because ShellView is a template without Q_OBJECT and qobject_cast could not
    // tell it from a plain view.
    if (auto *list = dynamic_cast<ShellView<QListView> *>(view))
        return list->editing();
    if (auto *tree = dynamic_cast<ShellView<QTreeView> *>(view))
        return tree->editing();
    return false;
}

bool isEnter(QEvent *event)
{
    if (event->type() != QEvent::KeyPress)
        return false;
    // The cast holds only because the event's type was tested above. Both the main Enter key and
    // the keypad's count.
    const int key = static_cast<QKeyEvent *>(event)->key();
    return key == Qt::Key_Return || key == Qt::Key_Enter;
}

QAction *viewItem(QMenu *menu, QActionGroup *group, const QString &name, const QString &caption)
{
    QAction *action = menu->addAction(caption);
    action->setObjectName(name);
    action->setCheckable(true);
    // An action group is exclusive unless told otherwise, so checking one view style unchecks the
    // others.
    group->addAction(action);
    return action;
}

} // namespace

TfraImageSelect::TfraImageSelect(QWidget *parent)
    : QWidget(parent)
{
    setObjectName(QStringLiteral("fraImageSelect"));
    // Made before the model, whose constructor connects to it. The size given here comes back as
    // Bound() when SetThumbnails sets the icon and grid sizes.
    m_thumbs = new ThumbnailCache(QSize(100, 100), this);
    m_model = new FileModel(m_thumbs, this);
    // Image and PDF files and folders; the filter ignores case ("IMG_1.JPG"); no hidden items.
    m_model->setFilter(QDir::AllDirs | QDir::Files | QDir::NoDotAndDotDot);
    // The patterns apply to files only: QDir::AllDirs exempts folders from them, so the user can
    // still walk through folders of any name.
    m_model->setNameFilters({QStringLiteral("*.bmp"), QStringLiteral("*.gif"), QStringLiteral("*.png"),
                             QStringLiteral("*.jpg"), QStringLiteral("*.jpeg"), QStringLiteral("*.tif"),
                             QStringLiteral("*.tiff"), QStringLiteral("*.pdf")});
    // Files that match no pattern are hidden instead of being shown greyed.
    m_model->setNameFilterDisables(false);
    // Names are edited in place (Rename, New Folder).
    m_model->setReadOnly(false);
    // Not the shown folder: showFolder changes the views' root index and leaves the model's root
    // path alone.
    m_model->setRootPath(QStringLiteral("/"));

    lblLookIn = new QLabel(QStringLiteral("  Look in:  "), this);
    lblLookIn->setObjectName(QStringLiteral("lblLookIn"));
    cboShell = new QComboBox(this);
    cboShell->setObjectName(QStringLiteral("cboShell"));
    cboShell->setEditable(true);
    // A typed path is not added to the list by the box itself; cboShellEdited decides what becomes
    // of it.
    cboShell->setInsertPolicy(QComboBox::NoInsert);
    cboShell->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // A long folder name widens the box's list, not the box: the tool bar keeps its room.
    cboShell->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
    cboShell->setMinimumContentsLength(8);
    lblLookIn->setBuddy(cboShell);

    tbShell = new QToolBar(this);
    tbShell->setObjectName(QStringLiteral("tbShell"));
    tbShell->setIconSize(QSize(16, 16));
    // All four buttons show: none goes behind the bar's overflow arrow.
    tbShell->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    actBack = tbShell->addAction(style()->standardIcon(QStyle::SP_ArrowBack), QStringLiteral("Back"));
    actBack->setObjectName(QStringLiteral("actBack"));
    actBack->setToolTip(QStringLiteral("Go To Last Folder Visited"));
    actUp = tbShell->addAction(style()->standardIcon(QStyle::SP_FileDialogToParent), QStringLiteral("Up"));
    actUp->setObjectName(QStringLiteral("actUp"));
    actUp->setToolTip(QStringLiteral("Up One Level"));
    actNew = tbShell->addAction(style()->standardIcon(QStyle::SP_FileDialogNewFolder), QStringLiteral("New"));
    actNew->setObjectName(QStringLiteral("actNew"));
    actNew->setToolTip(QStringLiteral("Create New Folder"));

    popView = new QMenu(this);
    popView->setObjectName(QStringLiteral("popView"));
    auto *views = new QActionGroup(popView);
    mnuThumbnails = viewItem(popView, views, QStringLiteral("mnuThumbnails"), QStringLiteral("Thumbnails"));
    mnuLargeIcons = viewItem(popView, views, QStringLiteral("mnuLargeIcons"), QStringLiteral("Large Icons"));
    mnuSmallIcons = viewItem(popView, views, QStringLiteral("mnuSmallIcons"), QStringLiteral("Small Icons"));
    mnuList = viewItem(popView, views, QStringLiteral("mnuList"), QStringLiteral("List"));
    mnuDetails = viewItem(popView, views, QStringLiteral("mnuDetails"), QStringLiteral("Details"));
    actView = new QAction(style()->standardIcon(QStyle::SP_FileDialogListView), QStringLiteral("View"), this);
    actView->setObjectName(QStringLiteral("actView"));
    actView->setToolTip(QStringLiteral("View Menu"));
    actView->setMenu(popView);
    btnView = new QToolButton(tbShell);
    btnView->setObjectName(QStringLiteral("btnView"));
    btnView->setDefaultAction(actView);
    btnView->setPopupMode(QToolButton::InstantPopup);
    tbShell->addWidget(btnView);

    ShellList = new ShellView<QListView>(this);
    ShellList->setObjectName(QStringLiteral("ShellList"));
    ShellList->setAccessibleName(QStringLiteral("Files"));
    ShellDetails = new ShellView<QTreeView>(this);
    ShellDetails->setObjectName(QStringLiteral("ShellDetails"));
    ShellDetails->setAccessibleName(QStringLiteral("Files"));
    ShellList->setModel(m_model);
    ShellDetails->setModel(m_model);
    // With one selection model, an item stays chosen when the view style changes, and
    // firstSelected needs to ask only ShellList. It has to follow setModel, which gives the view a
    // selection model of its own.
    ShellDetails->setSelectionModel(ShellList->selectionModel());
    ShellDetails->setRootIsDecorated(false);
    // The table serves as a flat list of one folder: nothing expands in place, and a folder opens
    // by becoming the root in showFolder.
    ShellDetails->setItemsExpandable(false);
    ShellDetails->setUniformRowHeights(true);
    ShellDetails->setSortingEnabled(true);
    // Sorting acts on the shared model, so the order chosen in the table's header is the list's
    // order too.
    ShellDetails->sortByColumn(0, Qt::AscendingOrder);
    ShellDetails->header()->resizeSection(0, 200);
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ShellList), static_cast<QAbstractItemView *>(ShellDetails)}) {
        // The view does not take ownership of a delegate, hence the parent. Each view has its own,
        // as Qt warns against sharing one between views.
        view->setItemDelegate(new NameDelegate(view));
        view->setSelectionMode(QAbstractItemView::SingleSelection);
        // Only the platform's edit key starts an edit from the view, since a double click means
        // choose. Rename and New Folder call edit() themselves.
        view->setEditTriggers(QAbstractItemView::EditKeyPressed);
        view->setDragEnabled(false);
        view->setContextMenuPolicy(Qt::CustomContextMenu);
        view->installEventFilter(this);
    }
    ShellDetails->hide();

    popShell = new QMenu(this);
    popShell->setObjectName(QStringLiteral("popShell"));
    actSelect = popShell->addAction(QStringLiteral("Select"));
    actSelect->setObjectName(QStringLiteral("actSelect"));
    actRename = popShell->addAction(QStringLiteral("Rename"));
    actRename->setObjectName(QStringLiteral("actRename"));
    actNewFolder = popShell->addAction(QStringLiteral("New Folder"));
    actNewFolder->setObjectName(QStringLiteral("actNewFolder"));

    auto *top = new QHBoxLayout;
    top->setContentsMargins(0, 0, 0, 0);
    top->addWidget(lblLookIn);
    top->addWidget(cboShell, 1);
    top->addWidget(tbShell);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addLayout(top);
    layout->addWidget(ShellList, 1);
    layout->addWidget(ShellDetails, 1);

    connect(actBack, &QAction::triggered, this, zv::ui::guarded([this](bool) { actBackExecute(); }));
    connect(actUp, &QAction::triggered, this, zv::ui::guarded([this](bool) { actUpExecute(); }));
    connect(actNew, &QAction::triggered, this, zv::ui::guarded([this](bool) { actNewExecute(); }));
    // Both New Folder commands run through actNew, so its enabling holds for the menu entry as
    // well.
    connect(actNewFolder, &QAction::triggered, actNew, &QAction::trigger);
    connect(actSelect, &QAction::triggered, this, zv::ui::guarded([this](bool) { ShellListDblClick(); }));
    connect(actRename, &QAction::triggered, this, [this] {
        const QModelIndex index = firstSelected();
        if (index.isValid())
            currentView()->edit(index);
    });
    connect(mnuThumbnails, &QAction::triggered, this, [this] { setView(View::Thumbnails); });
    connect(mnuLargeIcons, &QAction::triggered, this, [this] { setView(View::LargeIcons); });
    connect(mnuSmallIcons, &QAction::triggered, this, [this] { setView(View::SmallIcons); });
    connect(mnuList, &QAction::triggered, this, [this] { setView(View::List); });
    connect(mnuDetails, &QAction::triggered, this, [this] { setView(View::Details); });
    for (QAbstractItemView *view : {static_cast<QAbstractItemView *>(ShellList), static_cast<QAbstractItemView *>(ShellDetails)}) {
        // The index passed is not used: the click has already selected the item that
        // ShellListDblClick reads.
        connect(view, &QAbstractItemView::doubleClicked, this, zv::ui::guarded([this](const QModelIndex &) { ShellListDblClick(); }));
        connect(view, &QWidget::customContextMenuRequested, this, [this, view](const QPoint &at) {
            // The enabling is worked out at each opening, before popup(), which returns without
            // waiting for a choice.
            const bool chosen = firstSelected().isValid();
            actSelect->setEnabled(chosen);
            actRename->setEnabled(chosen);
            actNewFolder->setEnabled(actNew->isEnabled());
            // A scroll area reports the menu's position in the coordinates of its viewport, so it
            // is mapped from there and not from the view.
            popShell->popup(view->viewport()->mapToGlobal(at));
        });
    }
    connect(ShellList->selectionModel(), &QItemSelectionModel::selectionChanged, this, [this] { updateActions(); });
    // A folder's items come in after it is shown, and are sorted after that: the list given the
    // keyboard marks its first one then.
    connect(m_model, &QAbstractItemModel::rowsInserted, this, [this](const QModelIndex &Parent) {
        if (Parent == currentView()->rootIndex())
            markFirst();
    });
    connect(m_model, &QAbstractItemModel::layoutChanged, this, [this] { markFirst(); });
    // The model reports the folder and two bare names; receivers of FileRenamed get full paths.
    connect(m_model, &QFileSystemModel::fileRenamed, this, [this](const QString &Folder, const QString &Old, const QString &New) {
        const QDir folder(Folder);
        Q_EMIT FileRenamed(folder.filePath(Old), folder.filePath(New));
    });
    // activated comes from the user's choice only, not from setCurrentIndex, so refilling the box
    // does not open a folder.
    connect(cboShell, &QComboBox::activated, this, zv::ui::guarded([this](int index) { cboShellActivated(index); }));
    connect(cboShell->lineEdit(), &QLineEdit::returnPressed, this, zv::ui::guarded([this] { cboShellEdited(); }));

    // Comes before the first showFolder, which asks currentView() through markFirst and so needs
    // m_view set.
    setView(View::Thumbnails);
    // The frame starts at the home folder, which plays the desktop's part; it is not recorded.
    Navigating = true;
    showFolder(QDir::homePath());
    Navigating = false;
}

TfraImageSelect::~TfraImageSelect() = default;

QFileSystemModel *TfraImageSelect::Model() const
{
    return m_model;
}

QString TfraImageSelect::GetPath() const
{
    return m_path;
}

bool TfraImageSelect::SetPath(const QString &Path)
{
    const QFileInfo info(Path);
    // A missing path, a file or an empty text ends here with the shown folder unchanged; the combo
    // box's handlers then refill the box.
    if (!info.isDir())
        return false;
    showFolder(info.absoluteFilePath());
    return true;
}

void TfraImageSelect::showFolder(const QString &Path)
{
    // One spelling for each folder: "/data/x/../pics/" and "/data/pics" both become "/data/pics".
    // Without it the comparison with m_path below could record a folder twice, and fillCombo might
    // not find the shown folder in its list.
    const QString path = QDir::cleanPath(QFileInfo(Path).absoluteFilePath());
    const QModelIndex root = m_model->index(path);
    ShellList->setRootIndex(root);
    ShellDetails->setRootIndex(root);
    // Drops the selection and the current item, which belong to the folder being left; markFirst
    // marks a new item only if there is no other current one. The selection signal may run
    // updateActions while m_path is still the old folder, so it is called again below.
    ShellList->selectionModel()->clear();
    // Taken before m_path is overwritten. Showing the same folder again adds nothing to the
    // history.
    const bool changed = path != m_path;
    m_path = path;
    fillCombo();
    if (changed)
        ShellListPathChanged();
    // Comes after the history entry is added, because the enabling of Back depends on the number
    // of entries.
    updateActions();
    // Serves a folder whose items the model already holds; for others the rowsInserted and
    // layoutChanged connections call it later.
    markFirst();
}

void TfraImageSelect::FocusFiles()
{
    // Shown as after a Tab: styles draw the focus only once it moved by the keyboard.
    window()->setAttribute(Qt::WA_KeyboardFocusChange);
    currentView()->setFocus(Qt::TabFocusReason);
    markFirst();
}

void TfraImageSelect::markFirst()
{
    QAbstractItemView *view = currentView();
    // Asks the window for its focus widget, not the view for hasFocus(), which is false while the
    // window is inactive. If the focus is elsewhere, nothing is marked.
    if (view->window()->focusWidget() != view)
        return;
    const QModelIndex current = view->currentIndex();
    // A mark set by an earlier call may be moved as long as nothing is selected; any other current
    // item is the user's and stays. If "b.png" arrives first and is marked, and sorting then puts
    // "a.png" in row 0, the mark moves to "a.png".
    const bool ours = current.isValid() && current == m_marked && !view->selectionModel()->hasSelection();
    if (current.isValid() && !ours)
        return;
    const QModelIndex first = m_model->index(0, 0, view->rootIndex());
    if (first.isValid() && first != current) {
        // NoUpdate moves the focus mark without selecting, so nothing counts as chosen yet;
        // eventFilter selects the marked item when Enter is pressed.
        view->selectionModel()->setCurrentIndex(first, QItemSelectionModel::NoUpdate);
        m_marked = first;
    }
}

void TfraImageSelect::ShellListPathChanged()
{
    // Once there are entries, the last one is the shown folder; actBackExecute relies on that.
    if (!Navigating)
        History << m_path;
}

// Home, the shown folder and each folder above it, then the mounted volumes.
void TfraImageSelect::fillCombo()
{
    QStringList paths{QDir::homePath()};
    QStringList chain;
    for (QDir dir(m_path);; ) {
        // Going upwards, each parent is put in front, so the chain reads from the root down. With
        // the home folder /home/u and /home/u/pics shown, the list becomes /home/u, /, /home,
        // /home/u/pics: the home folder is already there and is not added twice.
        chain.prepend(dir.absolutePath());
        if (dir.isRoot() || !dir.cdUp())
            break;
    }
    for (const QString &p : std::as_const(chain)) {
        if (!paths.contains(p))
            paths << p;
    }
    for (const QStorageInfo &volume : QStorageInfo::mountedVolumes()) {
        if (volume.isValid() && volume.isReady() && !paths.contains(volume.rootPath()))
            paths << volume.rootPath();
    }
    // Clearing and refilling changes the current index several times; the block keeps the box's
    // listeners from hearing of it.
    const QSignalBlocker block(cboShell);
    cboShell->clear();
    for (const QString &p : std::as_const(paths))
        cboShell->addItem(m_model->iconProvider() ? m_model->iconProvider()->icon(QFileInfo(p)) : QIcon(), p, p);
    // The chain starts with m_path itself, so the shown folder is in the list.
    cboShell->setCurrentIndex(int(paths.indexOf(m_path)));
}

void TfraImageSelect::cboShellActivated(int Index)
{
    const QString path = cboShell->itemData(Index).toString();
    // A listed folder may have gone since the list was filled, such as a volume taken out;
    // refilling puts the shown folder back in the box.
    if (!SetPath(path))
        fillCombo();
}

void TfraImageSelect::cboShellEdited()
{
    // A typed folder opens; anything else puts the shown folder back, without a box.
    if (!SetPath(QDir::fromNativeSeparators(cboShell->currentText().trimmed())))
        fillCombo();
}

void TfraImageSelect::actBackExecute()
{
    if (History.size() <= 1)
        return;
    // The last entry is the shown folder, so it goes and the one before it is shown. After opening
    // A and then B, History is A, B; Back leaves A and shows it, and with one entry left Back is
    // disabled. The starting folder was not recorded, so Back does not lead to it.
    History.removeLast();
    // Keeps showFolder from adding the folder again, as it is already the last entry.
    Navigating = true;
    showFolder(History.last());
    Navigating = false;
}

void TfraImageSelect::actUpExecute()
{
    QDir dir(m_path);
    if (dir.isRoot() || !dir.cdUp())
        return;
    // Navigating is not set here, so going up is recorded and Back undoes it.
    showFolder(dir.absolutePath());
}

void TfraImageSelect::actNewExecute()
{
    if (!actNew->isEnabled())
        return;
    const QDir dir(m_path);
    QString name = QStringLiteral("New Folder");
    // Tries "New Folder", then "New Folder (2)", "New Folder (3)" and so on until a name is free.
    for (int n = 2; dir.exists(name); ++n)
        name = QStringLiteral("New Folder (%1)").arg(n);
    // mkdir returns an invalid index on failure; the method then ends with no message and the view
    // as it was.
    const QModelIndex made = m_model->mkdir(m_model->index(m_path), name);
    if (!made.isValid())
        return;
    QAbstractItemView *view = currentView();
    view->setCurrentIndex(made);
    view->scrollTo(made);
    // The folder already exists under the proposed name; the editor lets the user rename it at
    // once, and leaving the editor keeps the folder.
    view->edit(made);
}

void TfraImageSelect::updateActions()
{
    // One entry is just the shown folder, so going back takes two.
    actBack->setEnabled(History.size() > 1);
    actUp->setEnabled(!QDir(m_path).isRoot());
    // A folder nobody may write in takes no new folder.
    actNew->setEnabled(!m_path.isEmpty() && QFileInfo(m_path).isWritable());
}

QAbstractItemView *TfraImageSelect::currentView() const
{
    // The cast gives both branches of the conditional one common type.
    return m_view == View::Details ? static_cast<QAbstractItemView *>(ShellDetails) : ShellList;
}

QModelIndex TfraImageSelect::firstSelected() const
{
    // selectedRows lists only rows selected across their whole width, as the details table selects
    // them. The list selects a single cell, which the lines below catch; they move to column 0,
    // where the name is.
    const QModelIndexList rows = ShellList->selectionModel()->selectedRows(0);
    if (!rows.isEmpty())
        return rows.first();
    const QModelIndexList cells = ShellList->selectionModel()->selectedIndexes();
    return cells.isEmpty() ? QModelIndex() : cells.first().siblingAtColumn(0);
}

QStringList TfraImageSelect::GetSelectedFiles() const
{
    const QModelIndex index = firstSelected();
    // Gives the bare name without its folder, and at most one, as the views allow a single
    // selection.
    return index.isValid() ? QStringList{m_model->fileName(index)} : QStringList();
}

void TfraImageSelect::ShellListDblClick()
{
    const QModelIndex index = firstSelected();
    if (!index.isValid())
        return;
    const QString path = QDir(m_path).filePath(m_model->fileName(index));
    const QFileInfo info(path);
    // QFileInfo follows links, so a link to a folder opens like a folder and a link to a file is
    // chosen like a file.
    if (info.isFile()) {
        if (OnFileSelected)
            OnFileSelected(this, path);
    } else if (info.isDir()) {
        showFolder(path);
    }
    // Anything else (a device, a pipe, a link to nothing) is left alone: no command runs.
}

void TfraImageSelect::SetThumbnails(bool On)
{
    m_thumbnails = On;
    m_model->setThumbnails(On);
    if (On) {
        // Only switching on sets the list's layout. Switching off leaves it to setView, whose
        // switch has by then set the sizes of the new style.
        ShellList->setViewMode(QListView::IconMode);
        ShellList->setIconSize(m_thumbs->Bound());
        // The extra room holds the gaps and the name under the picture: a bound of 100 x 100 gives
        // cells of 124 x 136.
        ShellList->setGridSize(m_thumbs->Bound() + QSize(24, 36));
    }
    // The items are painted from the model's icons, which change with the setting.
    ShellList->viewport()->update();
    ShellDetails->viewport()->update();
}

void TfraImageSelect::setView(View Style)
{
    m_view = Style;
    ShellList->setVisible(Style != View::Details);
    ShellDetails->setVisible(Style == View::Details);
    ShellList->setWrapping(true);
    ShellList->setResizeMode(QListView::Adjust);
    ShellList->setMovement(QListView::Static);
    switch (Style) {
    case View::Thumbnails:
        SetThumbnails(true);
        break;
    case View::LargeIcons:
        ShellList->setViewMode(QListView::IconMode);
        ShellList->setIconSize(QSize(32, 32));
        ShellList->setGridSize(QSize(96, 72));
        break;
    case View::SmallIcons:
        ShellList->setViewMode(QListView::ListMode);
        ShellList->setFlow(QListView::LeftToRight);
        ShellList->setIconSize(QSize(16, 16));
        ShellList->setGridSize(QSize(160, 22));
        break;
    case View::List:
        ShellList->setViewMode(QListView::ListMode);
        ShellList->setFlow(QListView::TopToBottom);
        ShellList->setIconSize(QSize(16, 16));
        // An empty size turns the grid off, so each item takes the room its name needs.
        ShellList->setGridSize(QSize());
        break;
    case View::Details:
        break;
    }
    // Runs after the switch, so m_thumbnails still tells whether the style being left was
    // Thumbnails.
    if (Style != View::Thumbnails && m_thumbnails)
        SetThumbnails(false);
    ShellList->setMovement(QListView::Static);
    // The marks are set here for all five, since the constructor calls setView without a click in
    // the menu.
    mnuThumbnails->setChecked(m_thumbnails);
    mnuLargeIcons->setChecked(Style == View::LargeIcons);
    mnuSmallIcons->setChecked(Style == View::SmallIcons);
    mnuList->setChecked(Style == View::List);
    mnuDetails->setChecked(Style == View::Details);
    // If the keyboard was in either view, it goes to the one now shown, so the user can carry on
    // without clicking.
    if (QWidget *focus = focusWidget(); focus == ShellList || focus == ShellDetails)
        currentView()->setFocus();
}

bool TfraImageSelect::eventFilter(QObject *watched, QEvent *event)
{
    // Enter chooses as a double click does, but not the Enter that ends editing a name; with
    // nothing chosen, it chooses the item the focus is on.
    if ((watched == ShellList || watched == ShellDetails) && isEnter(event) && !editing(watched)) {
        auto *view = static_cast<QAbstractItemView *>(watched);
        // This is the state markFirst leaves: a current item but no selection. Selecting whole
        // rows suits both views, and ShellListDblClick then finds the item through firstSelected.
        if (!firstSelected().isValid() && view->currentIndex().isValid())
            view->selectionModel()->select(view->currentIndex(), QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
        zv::ui::guard([this] { ShellListDblClick(); });
        // The key ends here. Passed on, it would also be handled by the view, or reach the window,
        // where a default button could take it.
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvImaging70
