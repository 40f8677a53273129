/*
 * Lets the user pick one progress note from a list in a modal dialog and read its text before
 * choosing. The toolbar handlers set the limit, filter or author and then call RefreshList, which
 * asks the server with that state and rebuilds the rows, so the state has to be set before the
 * call. Each row is a NoteItem that keeps its server line, from which the note text is fetched on
 * selection and which Execute returns at the end. The sort column and direction are kept apart
 * from the rows and applied again after each refresh.
 */
#include "imaging/forms/TfrmSelectNote.h"

#include "common/mstrings/MFunctions.h"
#include "common/session/zvInit.h"
#include "controls/dates/DateRoutines.h"
#include "imaging/forms/TfrmLookup.h"
#include "imaging/server/zvrImaging.h"
#include "platform/grid/SortArrow.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSplitter>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace zvImaging70 {

using zv::Piece;

namespace {

// The values are the tree's column indexes and must follow the order of the header labels.
// SortColumn starts at 1, which is DateColumn.
enum NoteColumn { TitleColumn, DateColumn, AuthorColumn, CountColumn };

// One note of the list: its line and the keys it sorts by, read once.
class NoteItem : public QTreeWidgetItem
{
public:
    // A line such as "12^VISIT NOTE^3240105.0930^^7;WARD CLERK^^^^^^2" gives the title "VISIT
    // NOTE", the day "3240105", the author "WARD CLERK" and the count 2. The note number in piece
    // 1 stays in the line and is read when the row is selected.
    explicit NoteItem(const QString &line)
        : m_line(line)
    {
        const QString title = Piece(line, u'^', 2);
        const QString date = Piece(line, u'^', 3);
        m_author = Piece(Piece(line, u'^', 5), u';', 2);
        // The time is dropped from the sort key, so two notes of one day compare as equal by date.
        m_day = Piece(date, u'.', 1);
        bool number = false;
        m_count = Piece(line, u'^', 11).trimmed().toInt(&number);
        // A blank or unreadable count sorts as 0, while its column shows the piece as it came.
        if (!number)
            m_count = 0;
        setText(TitleColumn, title);
        // Month names as the server writes them: the frames hand this text on.
        setText(DateColumn, zv::FormatFMDateTime(QStringLiteral("mmm dd,yyyy"), zv::FMDateStrToFMDate(date), QLocale::c()));
        setText(AuthorColumn, m_author);
        setText(CountColumn, Piece(line, u'^', 11));
    }

    const QString &line() const { return m_line; }
    const QString &author() const { return m_author; }

    bool operator<(const QTreeWidgetItem &other) const override
    {
        // The cast holds because RefreshList fills the tree with NoteItem rows only; a row of
        // another type would break it.
        const auto &that = static_cast<const NoteItem &>(other);
        // The key follows the tree's current sort column, which sortNotes sets. An item outside a
        // tree compares by date.
        switch (treeWidget() ? treeWidget()->sortColumn() : DateColumn) {
        case TitleColumn:
            return QString::compare(text(TitleColumn), that.text(TitleColumn), Qt::CaseInsensitive) < 0;
        case AuthorColumn:
            return QString::compare(m_author, that.m_author, Qt::CaseInsensitive) < 0;
        case CountColumn:
            // Compared as numbers, 9 comes before 10; as text it would come after.
            return m_count < that.m_count;
        default:
            // The day is compared in the server's form, year first, so the text order is the date
            // order: "3231231" comes before "3240105". The displayed "Jan 05,2024" would sort by
            // month name.
            return QString::compare(m_day, that.m_day, Qt::CaseInsensitive) < 0;
        }
    }

private:
    QString m_line;
    QString m_author;
    QString m_day;
    int m_count = 0;
};

QToolButton *toolButton(const QString &name, const QString &caption, QWidget *parent)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(name);
    button->setText(caption);
    // A checkable button has already changed its state when clicked is emitted; keepOneDown and
    // btnByAuthorClick depend on that.
    button->setCheckable(true);
    button->setToolButtonStyle(Qt::ToolButtonTextOnly);
    return button;
}

} // namespace

TfrmSelectNote::TfrmSelectNote(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmSelectNote"));
    setWindowTitle(QStringLiteral("Progress Notes"));

    auto *bar = new QToolBar(this);
    bar->setObjectName(QStringLiteral("tbNotes"));
    btnLast50 = toolButton(QStringLiteral("btnLast50"), QStringLiteral("Last 50"), bar);
    btnLast100 = toolButton(QStringLiteral("btnLast100"), QStringLiteral("Last 100"), bar);
    // The buttons set down here have to match the initial MaxCount of 100 and NoteContext of
    // Signed, since the first RefreshList goes by those fields and not by the buttons.
    btnLast100->setChecked(true);
    btnNoLimit = toolButton(QStringLiteral("btnNoLimit"), QStringLiteral("No Limit"), bar);
    btnSigned = toolButton(QStringLiteral("btnSigned"), QStringLiteral("Signed (All)"), bar);
    btnSigned->setChecked(true);
    btnUnsigned = toolButton(QStringLiteral("btnUnsigned"), QStringLiteral("Unsigned"), bar);
    btnUncosigned = toolButton(QStringLiteral("btnUncosigned"), QStringLiteral("Uncosigned"), bar);
    btnByAuthor = toolButton(QStringLiteral("btnByAuthor"), QStringLiteral("by Author"), bar);
    m_limits = {btnLast50, btnLast100, btnNoLimit};
    m_filters = {btnSigned, btnUnsigned, btnUncosigned, btnByAuthor};
    for (QToolButton *button : m_limits)
        bar->addWidget(button);
    bar->addSeparator();
    for (QToolButton *button : m_filters) {
        QAction *action = bar->addWidget(button);
        // A widget in a toolbar is shown or hidden through its action; hiding the button itself
        // would not work.
        if (button == btnUnsigned || button == btnUncosigned)
            action->setVisible(false);
    }
    btnUnsigned->setEnabled(false);
    btnUncosigned->setEnabled(false);

    lblFilter = new QLabel(this);
    lblFilter->setObjectName(QStringLiteral("lblFilter"));
    lblFilter->setTextFormat(Qt::PlainText);

    lvNotes = new QTreeWidget(this);
    lvNotes->setObjectName(QStringLiteral("lvNotes"));
    lvNotes->setColumnCount(4);
    lvNotes->setHeaderLabels({QStringLiteral("Title"), QStringLiteral("Date"), QStringLiteral("Author"), QStringLiteral("Count")});
    lvNotes->setRootIsDecorated(false);
    lvNotes->setUniformRowHeights(true);
    lvNotes->setAllColumnsShowFocus(true);
    lvNotes->setSelectionMode(QAbstractItemView::SingleSelection);
    QHeaderView *header = lvNotes->header();
    header->setStretchLastSection(false);
    header->setSectionResizeMode(TitleColumn, QHeaderView::Stretch);
    header->resizeSection(DateColumn, 100);
    header->resizeSection(AuthorColumn, 120);
    header->resizeSection(CountColumn, 50);
    header->setSectionsClickable(true);
    header->setSortIndicatorShown(true);
    // Newest first points the Date arrow down, as every other list here draws it.
    zv::grid::pointSortArrowUpForAscending(header);

    lblNote = new QLabel(QStringLiteral("No note selected"), this);
    lblNote->setObjectName(QStringLiteral("lblNote"));
    lblNote->setTextFormat(Qt::PlainText);
    memNote = new QPlainTextEdit(this);
    memNote->setObjectName(QStringLiteral("memNote"));
    memNote->setReadOnly(true);
    auto *note = new QWidget(this);
    auto *noteLayout = new QVBoxLayout(note);
    noteLayout->setContentsMargins(0, 0, 0, 0);
    noteLayout->addWidget(lblNote);
    noteLayout->addWidget(memNote, 1);
    splNote = new QSplitter(Qt::Vertical, this);
    splNote->setObjectName(QStringLiteral("splNote"));
    splNote->addWidget(lvNotes);
    splNote->addWidget(note);
    splNote->setStretchFactor(0, 3);
    splNote->setStretchFactor(1, 2);

    btnOK = new QPushButton(QStringLiteral("OK"), this);
    btnOK->setObjectName(QStringLiteral("btnOK"));
    btnOK->setDefault(true);
    btnOK->setEnabled(false);
    btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
    btnCancel->setObjectName(QStringLiteral("btnCancel"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(bar);
    layout->addWidget(lblFilter);
    layout->addWidget(splNote, 1);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(btnOK);
    buttons->addWidget(btnCancel);
    layout->addLayout(buttons);
    resize(640, 520);

    setTabOrder(lvNotes, memNote);
    setTabOrder(memNote, btnOK);
    setTabOrder(btnOK, btnCancel);

    // "No Limit" is carried as a plain large count, so RefreshList needs no case of its own for
    // it.
    const QList<std::pair<QToolButton *, int>> limits{{btnLast50, 50}, {btnLast100, 100}, {btnNoLimit, 9999999}};
    for (const auto &[button, count] : limits) {
        // The init captures copy the pair into the lambda: before C++20 a structured binding
        // cannot be captured by its plain name, and a reference would not outlive the loop.
        connect(button, &QToolButton::clicked, this,
                zv::ui::guarded([this, button = button, count = count](bool) { btnLastClick(button, count); }));
    }
    const QList<std::pair<QToolButton *, int>> filters{{btnSigned, Signed}, {btnUnsigned, Unsigned}, {btnUncosigned, Uncosigned}};
    for (const auto &[button, context] : filters) {
        connect(button, &QToolButton::clicked, this,
                zv::ui::guarded([this, button = button, context = context](bool) { btnFilterClick(button, context); }));
    }
    connect(btnByAuthor, &QToolButton::clicked, this, zv::ui::guarded([this](bool) { btnByAuthorClick(); }));
    connect(header, &QHeaderView::sectionClicked, this, zv::ui::guarded(this, &TfrmSelectNote::lvNotesColumnClick));
    connect(lvNotes, &QTreeWidget::itemSelectionChanged, this, zv::ui::guarded(this, &TfrmSelectNote::lvNotesSelectItem));
    connect(lvNotes, &QTreeWidget::itemDoubleClicked, this, [this](QTreeWidgetItem *, int) {
        if (btnOK->isEnabled())
            accept();
    });
    connect(btnOK, &QPushButton::clicked, this, &QDialog::accept);
    connect(btnCancel, &QPushButton::clicked, this, &QDialog::reject);
}

bool TfrmSelectNote::Execute(QString &Data)
{
    Data.clear();
    TfrmSelectNote dialog;
    // The list is filled before the dialog runs, so it opens with its notes in place.
    dialog.RefreshList();
    if (zv::ui::runModal(dialog) != QDialog::Accepted)
        return false;
    Data = dialog.SelectedNote();
    return !Data.isEmpty();
}

void TfrmSelectNote::RefreshList()
{
    // Outside the author filter the author is the signed-on user, set anew at each refresh, so
    // leaving that filter drops the author chosen earlier. With ByAuthor the choice made in
    // btnByAuthorClick must stay untouched.
    if (NoteContext != ByAuthor) {
        const auto user = zv::zvUser();
        AuthorID = user->Handle();
        AuthorName = user->Name();
    }
    lvNotes->setUpdatesEnabled(false);
    // The guard turns repainting on again on every way out, also when the server call throws;
    // otherwise the list would stay frozen.
    const auto resume = qScopeGuard([this] { lvNotes->setUpdatesEnabled(true); });
    // Clearing the tree also drops the selection, so lvNotesSelectItem runs, turns OK off and
    // empties the note text.
    lvNotes->clear();
    Notes.clear();
    ListDocuments(Notes, 3, NoteContext, int(AuthorID), MaxCount);
    QList<QTreeWidgetItem *> items;
    items.reserve(Notes.size());
    for (const QString &line : std::as_const(Notes))
        items << new NoteItem(line);
    // The rows are added in one call, and the tree owns them from here on.
    lvNotes->addTopLevelItems(items);
    // The tree's automatic sorting is not enabled, so new rows stay in server order until they are
    // sorted here.
    sortNotes();

    const int count = int(Notes.size());
    switch (NoteContext) {
    case Unsigned:
        lblFilter->setText(QStringLiteral("%1 UnSigned Notes").arg(count));
        break;
    case Uncosigned:
        lblFilter->setText(QStringLiteral("%1 UnCosigned Notes").arg(count));
        break;
    case ByAuthor:
        // The name is put in last, so a "%1" within it is not taken for a place to fill.
        lblFilter->setText(QStringLiteral("%1 Notes by %2").arg(count).arg(AuthorName));
        break;
    default:
        lblFilter->setText(QStringLiteral("%1 Signed Notes (All)").arg(count));
        break;
    }
}

void TfrmSelectNote::sortNotes()
{
    // sortItems also makes SortColumn the tree's sort column, which NoteItem's comparison reads to
    // choose its key.
    lvNotes->sortItems(SortColumn, SortAscending ? Qt::AscendingOrder : Qt::DescendingOrder);
}

QString TfrmSelectNote::SelectedNote() const
{
    const QList<QTreeWidgetItem *> selected = lvNotes->selectedItems();
    return selected.isEmpty() ? QString() : static_cast<NoteItem *>(selected.first())->line();
}

void TfrmSelectNote::lvNotesColumnClick(int Column)
{
    // The list starts by date, newest first. A click on Date turns it to oldest first; a click on
    // Title then sorts by title ascending, and a second one descending.
    if (Column == SortColumn) {
        SortAscending = !SortAscending;
    } else {
        SortColumn = Column;
        SortAscending = true;
    }
    sortNotes();
}

void TfrmSelectNote::lvNotesSelectItem()
{
    const QList<QTreeWidgetItem *> selected = lvNotes->selectedItems();
    // OK follows the selection alone, before the text is fetched, so a note can be chosen even if
    // its text does not arrive.
    btnOK->setEnabled(!selected.isEmpty());
    if (selected.isEmpty()) {
        lblNote->setText(QStringLiteral("No note selected"));
        memNote->clear();
        return;
    }
    const auto *item = static_cast<NoteItem *>(selected.first());
    lblNote->setText(item->text(TitleColumn) + QLatin1Char(' ') + item->text(DateColumn) + QStringLiteral(" Auth: ")
                     + item->author());
    bool number = false;
    // Piece 1 is the note's number. If it does not read as a number, 0 is asked for.
    qint64 document = Piece(item->line(), u'^', 1).trimmed().toLongLong(&number);
    if (!number)
        document = 0;
    QStringList text;
    GetDocumentText(text, document);
    memNote->setPlainText(text.join(QLatin1Char('\n')));
}

void TfrmSelectNote::keepOneDown(QToolButton *Button, const QList<QToolButton *> &Group)
{
    // A click on the button already down has just released it. The others are left as they are, so
    // the group can have no button down while its limit or filter stays in force.
    if (!Button->isChecked())
        return;
    for (QToolButton *other : Group) {
        if (other != Button)
            other->setChecked(false);
    }
}

void TfrmSelectNote::btnLastClick(QToolButton *Button, int Count)
{
    keepOneDown(Button, m_limits);
    MaxCount = Count;
    RefreshList();
}

void TfrmSelectNote::btnFilterClick(QToolButton *Button, int Context)
{
    keepOneDown(Button, m_filters);
    NoteContext = Context;
    RefreshList();
}

void TfrmSelectNote::btnByAuthorClick()
{
    // The name and the pressed filters are noted before anything changes, so that a cancelled
    // search can put them back.
    const QString previousName = AuthorName;
    QList<QToolButton *> wasDown;
    for (QToolButton *button : std::as_const(m_filters)) {
        if (button->isChecked() && button != btnByAuthor)
            wasDown << button;
    }
    keepOneDown(btnByAuthor, m_filters);
    // With an empty name the lookup opens blank and does not search at once.
    AuthorName.clear();
    QString chosen;
    if (!TfrmLookup::Execute(QStringLiteral("200"), QStringLiteral("Author:"), QStringLiteral("Search for Author"),
                             AuthorName, chosen)
        || chosen.isEmpty()) {
        // Nothing changes: the list, its label and the buttons stay as they were.
        AuthorName = previousName;
        // The click itself has toggled this button, so its state is set from the filter still in
        // force: down if the list was by author already, up otherwise.
        btnByAuthor->setChecked(NoteContext == ByAuthor);
        for (QToolButton *button : std::as_const(wasDown))
            button->setChecked(true);
        return;
    }
    AuthorID = Piece(chosen, u';', 1).toLongLong();
    // Everything after the first ";" is the name, so "45;WARD A;EAST" gives the author 45 and the
    // name "WARD A;EAST".
    AuthorName = chosen.section(QLatin1Char(';'), 1);
    // Set before the refresh, or RefreshList would replace the chosen author with the signed-on
    // user.
    NoteContext = ByAuthor;
    RefreshList();
}

} // namespace zvImaging70
