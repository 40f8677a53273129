/*
 * Collects trace messages and shows them in a table, with the current one in full beside it and
 * the counts in a status bar. AddEntry() is kept cheap: it splits the message, tests the filters,
 * appends to the model and queues a single refresh(), which publishes the entries to the table and
 * brings selection, text pane and status up to date. m_current is the index of the current entry
 * in the model, -1 for none, and m_shownNumber is the number of the entry in the pane. The owner
 * hears of changes through OnSuspend and OnEntriesChanged. Collection starts suspended, as the
 * constructor ends in ResetLog().
 */
#include "manager/TfrTraceLog.h"

#include "manager/TraceLogModel.h"
#include "platform/ui/Clock.h"
#include "platform/ui/Guard.h"
#include "platform/ui/PaletteColours.h"

#include <QDateTime>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLocale>
#include <QMenu>
#include <QRegularExpression>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QStyle>
#include <QTableView>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>

namespace zvManager {

namespace {

// Bounds of the spin box, tested again in its handler before a value becomes m_maximum.
constexpr int kMinimumMax = 10;
constexpr int kMaximumMax = 10000;
// The pane's content no longer matches any entry: shown again at the next refresh.
constexpr int kStale = -2;

// In the order of the numbers array in updateStatus(), which pairs the two by index: a panel added
// here needs its number there at the same place.
const char *const kPanelNames[] = {"Current", "Total", "Maximum", "Logged", "Class Filters", "Type Filters"};

QToolButton *makeButton(QWidget *parent, const char *name, const QString &caption, QStyle::StandardPixmap icon)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(QString::fromLatin1(name));
    button->setText(caption);
    button->setIcon(parent->style()->standardIcon(icon));
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    return button;
}

// QChar::isSpace, as trimmed() reads it, with the common characters decided at once.
bool isBlank(char16_t c)
{
    return c == u' ' || (c >= u'\t' && c <= u'\r') || (c >= 0x80 && QChar::isSpace(c));
}

// Finds a message's class (its first line up to the first ":") and its type (the rest of the
// first line, trimmed) as positions in the message the entry holds, in one pass over the line.
void classAndType(TraceEntry &entry)
{
    // For "RPC: Call start " followed by a line break, the colon is at 3 and the line ends at 16.
    // The class gets length 3, and the type starts at 5 with length 10, which is "Call start".
    const char16_t *const text = QStringView(entry.message).utf16();
    const qsizetype size = entry.message.size();
    qsizetype colon = -1;
    qsizetype end = 0;
    for (; end < size; ++end) {
        const char16_t c = text[end];
        // Letters take one comparison.
        if (c <= u':') {
            if (c == u'\r' || c == u'\n')
                break;
            // Only the first colon divides: "A:B:C" has the class "A" and the type "B:C".
            if (c == u':' && colon < 0)
                colon = end;
        }
    }
    // Without a colon the whole first line is the class and the type is empty. An empty message
    // comes out with both lengths 0.
    if (colon < 0) {
        entry.classLength = end;
        entry.typeStart = end;
        entry.typeLength = 0;
        return;
    }
    qsizetype from = colon + 1;
    qsizetype to = end;
    // Both loops stop where the positions meet, so a line with nothing but blanks after the colon
    // gives a type of length 0.
    while (from < to && isBlank(text[from]))
        ++from;
    while (to > from && isBlank(text[to - 1]))
        --to;
    entry.classLength = colon;
    entry.typeStart = from;
    entry.typeLength = to - from;
}

// The class is part of the key, so filtering a type leaves the same type of another class alone. A
// class ends before the first colon and holds none itself, so two different pairs cannot give the
// same key.
QString typeKey(QStringView traceClass, QStringView traceType)
{
    QString key;
    key.reserve(traceClass.size() + 1 + traceType.size());
    key.append(traceClass).append(QLatin1Char(':')).append(traceType);
    return key;
}

QStringList sorted(const QSet<QString> &set)
{
    // A QSet has no dependable order; sorting gives callers the same list for the same filters.
    QStringList list(set.begin(), set.end());
    list.sort();
    return list;
}

} // namespace

TfrTraceLog::TfrTraceLog(QWidget *parent)
    : QWidget(parent)
    , m_model(new TraceLogModel(this))
{
    setObjectName(QStringLiteral("TfrTraceLog"));

    auto *toolbar = new QWidget(this);
    toolbar->setObjectName(QStringLiteral("ToolBar"));
    btnFirst = makeButton(toolbar, "btnFirst", QStringLiteral("First"), QStyle::SP_MediaSkipBackward);
    btnFirst->setToolTip(QStringLiteral("View first entry"));
    btnPrev = makeButton(toolbar, "btnPrev", QStringLiteral("Previous"), QStyle::SP_MediaSeekBackward);
    btnNext = makeButton(toolbar, "btnNext", QStringLiteral("Next"), QStyle::SP_MediaSeekForward);
    btnLast = makeButton(toolbar, "btnLast", QStringLiteral("Last"), QStyle::SP_MediaSkipForward);
    btnSuspend = makeButton(toolbar, "btnSuspend", QStringLiteral("Suspend"), QStyle::SP_MediaPause);
    btnSuspend->setCheckable(true);
    btnClear = makeButton(toolbar, "btnClear", QStringLiteral("Clear"), QStyle::SP_DialogResetButton);
    btnClear->setToolTip(QStringLiteral("Clear the log"));
    btnPrint = makeButton(toolbar, "btnPrint", QStringLiteral("Print"), QStyle::SP_FileDialogDetailedView);
    btnPrint->setToolTip(QStringLiteral("Print the log"));
    auto *maxLabel = new QLabel(QStringLiteral("Max Entries:"), toolbar);
    spnMax = new QSpinBox(toolbar);
    spnMax->setObjectName(QStringLiteral("spnMax"));
    // The range comes before the value, because a spin box cuts a value to the range it has at
    // that moment, and its default range ends at 99.
    spnMax->setRange(kMinimumMax, kMaximumMax);
    spnMax->setValue(m_maximum);
    spnMax->setToolTip(QStringLiteral("Maximum log entries"));
    maxLabel->setBuddy(spnMax);

    auto *bar = new QHBoxLayout(toolbar);
    bar->setContentsMargins(4, 2, 4, 2);
    // The stretches on both sides keep the buttons centred as the frame widens.
    bar->addStretch(1);
    for (QToolButton *button : {btnFirst, btnPrev, btnNext, btnLast})
        bar->addWidget(button);
    bar->addSpacing(12);
    for (QToolButton *button : {btnSuspend, btnClear, btnPrint})
        bar->addWidget(button);
    bar->addStretch(1);
    bar->addWidget(maxLabel);
    bar->addWidget(spnMax);

    Splitter = new QSplitter(Qt::Horizontal, this);
    Splitter->setObjectName(QStringLiteral("Splitter"));
    lvTrace = new QTableView(Splitter);
    lvTrace->setObjectName(QStringLiteral("lvTrace"));
    lvTrace->setModel(m_model);
    lvTrace->setSelectionBehavior(QAbstractItemView::SelectRows);
    lvTrace->setSelectionMode(QAbstractItemView::SingleSelection);
    lvTrace->setEditTriggers(QAbstractItemView::NoEditTriggers);
    lvTrace->setShowGrid(false);
    lvTrace->setWordWrap(false);
    lvTrace->verticalHeader()->hide();
    // One fixed height for all rows spares the view from measuring each of what may be thousands.
    lvTrace->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    lvTrace->verticalHeader()->setDefaultSectionSize(lvTrace->fontMetrics().height() + 4);
    lvTrace->horizontalHeader()->setStretchLastSection(true);
    lvTrace->horizontalHeader()->setHighlightSections(false);
    lvTrace->setColumnWidth(0, 50);
    lvTrace->setColumnWidth(1, 90);
    lvTrace->setContextMenuPolicy(Qt::CustomContextMenu);

    edtTrace = new QTextEdit(Splitter);
    edtTrace->setObjectName(QStringLiteral("edtTrace"));
    edtTrace->setReadOnly(true);
    edtTrace->setAcceptRichText(false);
    edtTrace->setLineWrapMode(QTextEdit::NoWrap);
    edtTrace->setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    edtTrace->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    QFont courier(QStringLiteral("Courier New"));
    // Makes Qt choose another typewriter font where Courier New is not installed, so columns in a
    // message still line up.
    courier.setStyleHint(QFont::TypeWriter);
    edtTrace->setFont(courier);
    Splitter->setStretchFactor(0, 1);
    Splitter->setStretchFactor(1, 2);

    auto *status = new QStatusBar(this);
    status->setObjectName(QStringLiteral("StatusBar"));
    status->setSizeGripEnabled(false);
    for (const char *name : kPanelNames) {
        auto *panel = new QLabel(status);
        // The object name is the caption without its blanks: "Class Filters" gives
        // "pnlClassFilters".
        panel->setObjectName(QStringLiteral("pnl") + QString::fromLatin1(name).remove(QLatin1Char(' ')));
        panel->setTextFormat(Qt::PlainText);
        status->addWidget(panel);
        m_panels << panel;
    }

    popTrace = new QMenu(this);
    popTrace->setObjectName(QStringLiteral("popTrace"));
    m_removeEntry = popTrace->addAction(QStringLiteral("Remove Entry"));
    m_filterClass = popTrace->addAction(QStringLiteral("Filter this Class"));
    m_filterType = popTrace->addAction(QStringLiteral("Filter this Type"));
    m_clearFilters = popTrace->addMenu(QStringLiteral("Clear Filters"));
    m_clearClass = m_clearFilters->addAction(QStringLiteral("Class Filters"));
    m_clearType = m_clearFilters->addAction(QStringLiteral("Type Filters"));
    m_clearAll = m_clearFilters->addAction(QStringLiteral("All Filters"));
    // The values are bits that ClearFilters() tests: 1 for the class filters, 2 for the type
    // filters, and 3 for both.
    m_clearClass->setData(1);
    m_clearType->setData(2);
    m_clearAll->setData(3);

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(toolbar);
    layout->addWidget(Splitter, 1);
    layout->addWidget(status);
    setMinimumWidth(toolbar->sizeHint().width());

    connect(btnFirst, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrTraceLog::First));
    connect(btnPrev, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrTraceLog::Previous));
    connect(btnNext, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrTraceLog::Next));
    connect(btnLast, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrTraceLog::Last));
    connect(btnClear, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrTraceLog::Clear));
    connect(btnSuspend, &QToolButton::toggled, this, zv::ui::guarded(this, &TfrTraceLog::suspendChanged));
    // A lower maximum removes nothing at once; the new limit is handed to the model with the next
    // entry appended.
    connect(spnMax, &QSpinBox::valueChanged, this, zv::ui::guarded([this](int value) {
        if (value >= kMinimumMax && value <= kMaximumMax)
            m_maximum = value;
        updateStatus();
    }));
    // The selection model belongs to the model set above. Giving the table another model would
    // replace it and leave this connection behind.
    connect(lvTrace->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            zv::ui::guarded([this](const QModelIndex &, const QModelIndex &) { rowSelected(); }));
    connect(lvTrace, &QWidget::customContextMenuRequested, this, zv::ui::guarded([this](const QPoint &at) {
        popTrace->popup(lvTrace->viewport()->mapToGlobal(at));
    }));
    connect(popTrace, &QMenu::aboutToShow, this, zv::ui::guarded(this, &TfrTraceLog::popupShowing));
    connect(m_removeEntry, &QAction::triggered, this, zv::ui::guarded([this](bool) { RemoveEntry(); }));
    connect(m_filterClass, &QAction::triggered, this, zv::ui::guarded([this](bool) { FilterThisClass(); }));
    connect(m_filterType, &QAction::triggered, this, zv::ui::guarded([this](bool) { FilterThisType(); }));
    connect(m_clearFilters, &QMenu::triggered, this,
            zv::ui::guarded([this](QAction *item) { ClearFilters(item->data().toInt()); }));

    // Comes last because it works on the buttons, the panels, the table and the pane built above.
    ResetLog();
}

TfrTraceLog::~TfrTraceLog()
{
    // The owner may be going away as well, so neither callback can reach it during the rest of the
    // destruction.
    OnSuspend = nullptr;
    OnEntriesChanged = nullptr;
}

int TfrTraceLog::EntryCount() const
{
    return m_model->count();
}

bool TfrTraceLog::isSuspended() const
{
    // The button's checked state is the only record of being suspended; no separate flag has to be
    // kept in step.
    return btnSuspend->isChecked();
}

void TfrTraceLog::setSuspended(bool suspended)
{
    // The toggled signal comes only on a real change, so setting the state it already has does not
    // call OnSuspend.
    btnSuspend->setChecked(suspended);
}

QStringList TfrTraceLog::classFilters() const
{
    return sorted(m_classFilters);
}

QStringList TfrTraceLog::typeFilters() const
{
    return sorted(m_typeFilters);
}

bool TfrTraceLog::isFiltered(const TraceEntry &entry) const
{
    // Testing for an empty set first saves building a string for every message while no filter is
    // set.
    if (!m_classFilters.isEmpty() && m_classFilters.contains(entry.traceClass().toString()))
        return true;
    return !m_typeFilters.isEmpty() && m_typeFilters.contains(typeKey(entry.traceClass(), entry.traceType()));
}

void TfrTraceLog::AddEntry(const QString &message)
{
    // Counted even when the message is then left out, so entry numbers can have gaps: of three
    // messages with the second filtered, entries 1 and 3 remain.
    ++m_logged;
    if (!isSuspended()) {
        TraceEntry entry;
        entry.message = message;
        classAndType(entry);
        if (!isFiltered(entry)) {
            entry.number = m_logged;
            // A cheap stamp for every entry; only the entry shown is turned into local time.
            entry.receivedMs = zv::ui::clock().epochMs();
            const int before = m_model->count();
            const int dropped = m_model->append(std::move(entry), m_maximum);
            // The selected entry going leaves nothing selected.
            if (dropped > 0)
                m_current = m_current >= dropped ? m_current - dropped : -1;
            entriesChanged(before);
        }
        // With no current entry the first one takes its place, both for the first message of an
        // empty log and after the current entry was dropped.
        if (m_current < 0 && m_model->count() > 0)
            m_current = 0;
    }
    // Queued for suspended and filtered messages too, since the "Logged" panel counts them.
    scheduleRefresh();
}

void TfrTraceLog::ResetLog()
{
    m_logged = 0;
    // Pressed whatever its state, so the owner always hears that collection stopped.
    {
        // With the signal blocked, suspendChanged() runs exactly once, by the call below, whether
        // or not the button was already down.
        const QSignalBlocker blocker(btnSuspend);
        btnSuspend->setChecked(true);
    }
    suspendChanged(true);
    const int before = m_model->count();
    m_model->clear();
    m_current = -1;
    // This value equals neither an entry number, which starts at 1, nor the -1 of an empty pane,
    // so refresh() is bound to call showEntry().
    m_shownNumber = kStale;
    m_started = false;
    if (before > 0)
        entriesChanged(before);
    refresh();
}

void TfrTraceLog::suspendChanged(bool down)
{
    // The button names what the next press does, so it reads "Resume" while collection is
    // suspended.
    const QString caption = down ? QStringLiteral("Resume") : QStringLiteral("Suspend");
    btnSuspend->setText(caption);
    btnSuspend->setToolTip(caption + QStringLiteral(" trace logging"));
    btnSuspend->setIcon(style()->standardIcon(down ? QStyle::SP_MediaPlay : QStyle::SP_MediaPause));
    if (OnSuspend)
        OnSuspend(this, down);
}

void TfrTraceLog::entriesChanged(int before)
{
    Q_UNUSED(before);
    if (OnEntriesChanged)
        OnEntriesChanged(m_model->count());
}

void TfrTraceLog::scheduleRefresh()
{
    // A burst of messages handled before control returns to the event loop shares one refresh. The
    // queued call has this frame as its context, so Qt drops it if the frame is destroyed first.
    if (m_refreshQueued)
        return;
    m_refreshQueued = true;
    QMetaObject::invokeMethod(this, [this] { zv::ui::guard([this] { refresh(); }); }, Qt::QueuedConnection);
}

void TfrTraceLog::refresh()
{
    // Cleared before the work, so that a message arriving during the refresh, or a refresh that
    // throws, does not keep later ones from being queued.
    m_refreshQueued = false;
    // Has to come before the table is touched: the index selected below must be a row the table
    // already knows.
    m_model->publish();
    const int count = m_model->count();
    if (m_current >= count)
        m_current = count - 1;
    {
        // Setting the current index emits currentRowChanged; the flag makes rowSelected() ignore
        // it, as this selection is not the user's.
        m_selecting = true;
        if (m_current >= 0) {
            const QModelIndex index = m_model->index(m_current, 0);
            lvTrace->selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
            lvTrace->scrollTo(index);
        } else {
            lvTrace->selectionModel()->clear();
        }
        m_selecting = false;
    }
    // Compared by number and not by index. When older entries drop out, the current one moves to
    // another index but keeps its number, and the pane, with its scroll position, is left
    // undisturbed.
    const int number = m_current >= 0 ? m_model->entry(m_current).number : -1;
    if (number != m_shownNumber)
        showEntry();
    updateStatus();
}

void TfrTraceLog::showEntry()
{
    edtTrace->clear();
    edtTrace->setCurrentCharFormat(QTextCharFormat());
    if (m_current < 0 && m_model->count() > 0)
        m_current = 0;
    if (m_current < 0) {
        m_shownNumber = -1;
        return;
    }
    const TraceEntry &entry = m_model->entry(m_current);
    const QDateTime received = QDateTime::fromMSecsSinceEpoch(entry.receivedMs);
    const QString text = QStringLiteral("Logged at ") + QLocale().toString(received, QStringLiteral("dd-MMM-yy hh:mm:ss.zzz"))
                         + QStringLiteral("\r\n\r\n") + entry.message;
    // The pair comes first in the pattern, so "\r\n" counts as one break and not as two with an
    // empty line between.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    const QStringList lines = text.split(breaks);

    QTextCharFormat plain;
    QTextCharFormat marked;
    marked.setForeground(zv::ui::readableOn(QColor(Qt::red), edtTrace->palette().color(QPalette::Base)));
    marked.setFontWeight(QFont::Bold);
    marked.setFontUnderline(true);
    QTextCursor cursor(edtTrace->document());
    for (qsizetype i = 0; i < lines.size(); ++i) {
        QTextBlockFormat block;
        block.setAlignment(i == 0 ? Qt::AlignHCenter : Qt::AlignLeft);
        // A cleared document still has one block. The first line formats that block, and each
        // later line inserts its own.
        if (i == 0)
            cursor.setBlockFormat(block);
        else
            cursor.insertBlock(block, plain);
        const QString &line = lines.at(i);
        // Inserted as text: nothing a remote session sends is read as markup.
        cursor.insertText(line, i == 0 || line.startsWith(QLatin1String("____")) ? marked : plain);
    }
    // Brings a long message into view from its top, where the cursor would otherwise be left at
    // the end.
    cursor.movePosition(QTextCursor::Start);
    edtTrace->setTextCursor(cursor);
    m_shownNumber = entry.number;
}

QStringList TfrTraceLog::statusTexts() const
{
    QStringList texts;
    for (const QLabel *panel : m_panels)
        texts << panel->text();
    return texts;
}

void TfrTraceLog::updateStatus()
{
    const int count = m_model->count();
    // The index is shown counting from 1, so "nothing current", which is -1, becomes 0 and reads
    // "none" like the other zero counts.
    const int numbers[] = {m_current + 1, count, m_maximum, m_logged, int(m_classFilters.size()), int(m_typeFilters.size())};
    for (int i = 0; i < m_panels.size(); ++i) {
        const QString text = QStringLiteral("  ") + QString::fromLatin1(kPanelNames[i]) + QStringLiteral(": ")
                             + (numbers[i] == 0 ? QStringLiteral("none") : QString::number(numbers[i]));
        QLabel *panel = m_panels.at(i);
        // Skipping an unchanged panel saves a new layout of the status bar for each refresh.
        if (panel->text() == text)
            continue;
        panel->setText(text);
        panel->setMinimumWidth(panel->fontMetrics().horizontalAdvance(text + QStringLiteral("XXX")));
    }
    btnFirst->setEnabled(m_current > 0);
    btnPrev->setEnabled(m_current > 0);
    btnNext->setEnabled(m_current >= 0 && m_current < count - 1);
    btnLast->setEnabled(m_current >= 0 && m_current < count - 1);
    // Follows the pane's text, so callers that change the current entry run showEntry() before
    // this method.
    btnPrint->setEnabled(!edtTrace->document()->isEmpty());
    edtTrace->setVisible(m_current >= 0);
}

void TfrTraceLog::rowSelected()
{
    if (m_selecting)
        return;
    // Turns the table's row into an index in the model, as the two can differ while entries wait
    // to be published. A row with no entry behind it is ignored.
    const int index = m_model->indexOfRow(lvTrace->selectionModel()->currentIndex().row());
    if (index < 0)
        return;
    m_current = index;
    // While entries wait to be published, the display is left to the queued refresh, which first
    // brings the table up to date and then shows the entry recorded here.
    if (m_model->isPublished()) {
        showEntry();
        updateStatus();
    } else {
        scheduleRefresh();
    }
}

void TfrTraceLog::select(int index)
{
    const int count = m_model->count();
    // The empty log is handled apart because std::clamp needs an upper bound that is not below the
    // lower one. Otherwise Previous on the first entry asks for -1 and stays at 0, and Next on the
    // last one stays there.
    m_current = count == 0 ? -1 : std::clamp(index, 0, count - 1);
    refresh();
}

void TfrTraceLog::First()
{
    select(0);
}

void TfrTraceLog::Previous()
{
    select(m_current - 1);
}

void TfrTraceLog::Next()
{
    select(m_current + 1);
}

void TfrTraceLog::Last()
{
    select(m_model->count() - 1);
}

void TfrTraceLog::RemoveEntry()
{
    if (m_current < 0 || m_current >= m_model->count())
        return;
    const int before = m_model->count();
    m_model->removeAt(m_current);
    // The entry after the removed one slides into its index and becomes current. Removing the last
    // of five gives min(4, 3) = 3, the one before it, and removing the only entry gives -1.
    m_current = std::min(m_current, m_model->count() - 1);
    m_shownNumber = kStale;
    entriesChanged(before);
    refresh();
}

void TfrTraceLog::FilterThisClass()
{
    if (m_current < 0)
        return;
    // The filter works both ways: entries of this class already held are removed now, and
    // isFiltered() keeps later ones out.
    m_classFilters.insert(m_model->entry(m_current).traceClass().toString());
    removeMatching();
}

void TfrTraceLog::FilterThisType()
{
    if (m_current < 0)
        return;
    const TraceEntry &entry = m_model->entry(m_current);
    // typeKey() builds a string of its own, so the filter does not depend on the entry, which is
    // about to be removed.
    m_typeFilters.insert(typeKey(entry.traceClass(), entry.traceType()));
    removeMatching();
}

void TfrTraceLog::removeMatching()
{
    const int before = m_model->count();
    const int removed = m_model->removeIf([this](const TraceEntry &entry) { return isFiltered(entry); });
    // The index is kept within bounds, not tied to an entry. With ten entries, index 6 current and
    // four removed, it becomes min(6, 5) = 5.
    m_current = std::min(m_current, m_model->count() - 1);
    m_shownNumber = kStale;
    if (removed > 0)
        entriesChanged(before);
    refresh();
}

void TfrTraceLog::ClearFilters(int which)
{
    // Entries a filter removed do not come back; clearing it only lets later messages through.
    if (which & 1)
        m_classFilters.clear();
    if (which & 2)
        m_typeFilters.clear();
    updateStatus();
}

void TfrTraceLog::Clear()
{
    // Unlike ResetLog(), this leaves the message count and the suspended state alone, so the
    // numbering goes on from where it was.
    const int before = m_model->count();
    m_model->clear();
    m_current = -1;
    m_shownNumber = kStale;
    if (before > 0)
        entriesChanged(before);
    refresh();
}

void TfrTraceLog::popupShowing()
{
    // Runs each time the menu is about to open, so the items fit the present entry and filters.
    // "All Filters" appears only when both kinds are set, as it would otherwise repeat the single
    // item beside it.
    const bool selected = m_current >= 0;
    const bool classes = !m_classFilters.isEmpty();
    const bool types = !m_typeFilters.isEmpty();
    m_removeEntry->setVisible(selected);
    m_filterClass->setVisible(selected);
    m_filterType->setVisible(selected);
    m_clearClass->setVisible(classes);
    m_clearType->setVisible(types);
    m_clearAll->setVisible(classes && types);
    m_clearFilters->menuAction()->setVisible(classes || types);
}

} // namespace zvManager
