/*
 * Watches another workstation session: choosing a row in the list attaches to that session, which
 * then tells what data pages it offers. Requests leave through sendRequest and are answered by
 * server events, so no method waits for an answer; ServerEvent sorts the answers and fills the
 * page or the trace they belong to. The number in m_monitored addresses the requests and filters
 * the answers. While m_updatingList or m_rebuilding is set, the signals raised by the frame's own
 * changes to the list or the tabs are not taken for the user's.
 */
#include "manager/TfrMonitor.h"

#include "broker/TzvRPCBroker.h"
#include "common/mstrings/MFunctions.h"
#include "common/utility/Utility.h"
#include "manager/FocusChoosesNothing.h"
#include "manager/LostReply.h"
#include "manager/Refusal.h"
#include "manager/TdmodShared.h"
#include "manager/TfrTraceLog.h"
#include "platform/Error.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"

#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpression>
#include <QSplitter>
#include <QTabBar>
#include <QTabWidget>
#include <QTextEdit>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace zvManager {

namespace {

const QString kRequestEvent = QStringLiteral("ZVMANAGER.REQUEST");
const QString kEvents[] = {QStringLiteral("SUBSCRIBE.ZVMANAGER.REQUEST"), QStringLiteral("UNSUBSCRIBE.ZVMANAGER.REQUEST"),
                           QStringLiteral("ZVMANAGER.RESPONSE")};
const QString kRequested = QStringLiteral("Data requested.  Please wait...");
const QString kDenied = QStringLiteral("Data request denied - monitoring session was terminated.");
const char *const kImageProperty = "imageIndex";

QStringList linesOf(const QString &data)
{
    // The pair comes first in the pattern so that a CR LF counts as one break, not two.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\r|\n"));
    if (data.isEmpty())
        return {};
    QStringList lines = data.split(breaks);
    // Only the empty piece after a closing line break goes: "A\r\nB\r\n" gives A and B, while
    // empty lines in the middle stay and keep their place.
    if (!lines.isEmpty() && lines.last().isEmpty())
        lines.removeLast();
    return lines;
}

// A caption from a remote session shown as it is: "&" is no mnemonic.
QString plainCaption(const QString &text)
{
    return QString(text).replace(QLatin1Char('&'), QStringLiteral("&&"));
}

// A tooltip from a remote session shown as it is: never read as markup.
QString plainToolTip(const QString &text)
{
    return text.isEmpty() ? QString() : QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

QIcon tabIcon(int image)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    const QColor colour = image == TfrMonitor::imgData      ? QColor(0, 160, 0)
                          : image == TfrMonitor::imgWaiting ? QColor(230, 160, 0)
                                                            : QColor(150, 150, 150);
    // The circle is 10 wide in a picture of 12, which leaves a pixel on each side for the outline.
    painter.setBrush(colour);
    painter.setPen(colour.darker());
    painter.drawEllipse(1, 1, 10, 10);
    return QIcon(pixmap);
}

bool isNavigationKey(int key)
{
    switch (key) {
    case Qt::Key_Home:
    case Qt::Key_End:
    case Qt::Key_Up:
    case Qt::Key_Down:
    case Qt::Key_PageUp:
    case Qt::Key_PageDown:
        return true;
    default:
        return false;
    }
}

// A row can be current without being selected (the selected one went away); a navigation key
// that lands on that same row (Home, or Up on the first row) would then change nothing. Here
// it selects the row, so the first key a keyboard user presses always chooses a session.
class SessionList : public QTreeWidget
{
public:
    using QTreeWidget::QTreeWidget;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        // The current row is noted before the base class handles the key, since that call may move
        // it.
        const QModelIndex before = currentIndex();
        const bool unselected = before.isValid() && !selectionModel()->isSelected(before);
        QTreeWidget::keyPressEvent(event);
        // When the key did move to another row, the base class has selected that row itself. With
        // a modifier held the key keeps its usual meaning, and nothing is selected here.
        if (unselected && isNavigationKey(event->key()) && event->modifiers() == Qt::NoModifier
            && currentIndex() == before)
            selectionModel()->select(before, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    }
};

QTreeWidget *newSessionList(QWidget *parent)
{
    auto *list = new SessionList(parent);
    list->setObjectName(QStringLiteral("lvSessions"));
    list->setAccessibleName(QStringLiteral("Monitored sessions"));
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    TdmodShared::SetSessionColumns(list);
    list->setSortingEnabled(true);
    list->sortByColumn(0, Qt::AscendingOrder);
    FocusChoosesNothing(list);
    return list;
}

} // namespace

TfrMonitor::TfrMonitor(const FrameContext &context, QWidget *parent)
    : QWidget(parent)
    , m_context(context)
{
    setObjectName(QStringLiteral("TfrMonitor"));
    setProperty("helpKeyword", QStringLiteral("Monitor"));
    setProperty("helpContext", 1541);

    auto *splitter = new QSplitter(Qt::Vertical, this);
    splitter->setObjectName(QStringLiteral("Splitter"));
    gboxSessions = new QGroupBox(QStringLiteral(" Monitored Sessions: "), splitter);
    gboxSessions->setObjectName(QStringLiteral("gboxSessions"));
    lvSessions = newSessionList(gboxSessions);
    auto *sessionsLayout = new QVBoxLayout(gboxSessions);
    sessionsLayout->addWidget(lvSessions);

    pnlMonitor = new QWidget(splitter);
    pnlMonitor->setObjectName(QStringLiteral("pnlMonitor"));
    QWidget *monitorPanel = pnlMonitor;
    pgMonitor = new QTabWidget(monitorPanel);
    pgMonitor->setObjectName(QStringLiteral("pgMonitor"));
    tbTraceLog = new QWidget;
    tbTraceLog->setObjectName(QStringLiteral("tbTraceLog"));
    frTraceLog = new TfrTraceLog(tbTraceLog);
    auto *traceLayout = new QVBoxLayout(tbTraceLog);
    traceLayout->setContentsMargins(0, 0, 0, 0);
    traceLayout->addWidget(frTraceLog);
    pgMonitor->addTab(tbTraceLog, QStringLiteral("Trace Log"));
    // The trace tab is the only one at this point, hence index 0; rebuildPages later gives it a
    // place by its caption.
    pgMonitor->setTabToolTip(0, QStringLiteral("Trace log for remote session."));
    setTabImage(tbTraceLog, imgIdle);

    pnlButtons = new QWidget(monitorPanel);
    pnlButtons->setObjectName(QStringLiteral("pnlButtons"));
    btnPrint = new QPushButton(QStringLiteral("Print"), pnlButtons);
    btnPrint->setObjectName(QStringLiteral("btnPrint"));
    btnPrint->setToolTip(QStringLiteral("Print contents of the display."));
    btnRefreshAll = new QPushButton(QStringLiteral("Refresh All"), pnlButtons);
    btnRefreshAll->setObjectName(QStringLiteral("btnRefreshAll"));
    btnRefreshAll->setToolTip(QStringLiteral("Refreshes the display."));
    btnRefresh = new QPushButton(QStringLiteral("Refresh"), pnlButtons);
    btnRefresh->setObjectName(QStringLiteral("btnRefresh"));
    btnRefresh->setToolTip(QStringLiteral("Refreshes the display."));
    auto *buttons = new QHBoxLayout(pnlButtons);
    buttons->setContentsMargins(4, 4, 4, 4);
    buttons->addStretch();
    buttons->addWidget(btnPrint);
    buttons->addWidget(btnRefreshAll);
    buttons->addWidget(btnRefresh);

    auto *monitorLayout = new QVBoxLayout(monitorPanel);
    monitorLayout->setContentsMargins(0, 0, 0, 0);
    monitorLayout->addWidget(pgMonitor, 1);
    monitorLayout->addWidget(pnlButtons);
    splitter->setStretchFactor(0, 1);
    splitter->setStretchFactor(1, 3);
    // The sessions take a quarter at first, the pages the rest.
    splitter->setSizes({150, 450});

    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(splitter);

    // Pages and buttons stay hidden until attachReply shows that a session has accepted this
    // manager.
    pgMonitor->setVisible(false);
    pnlButtons->setVisible(false);
    setTabOrder(lvSessions, pgMonitor);
    setTabOrder(pgMonitor, btnPrint);
    setTabOrder(btnPrint, btnRefreshAll);
    setTabOrder(btnRefreshAll, btnRefresh);

    lvSessions->installEventFilter(this);
    pgMonitor->tabBar()->installEventFilter(this);
    connect(lvSessions, &QTreeWidget::itemSelectionChanged, this, zv::ui::guarded(this, &TfrMonitor::sessionSelected));
    // Connected only after the trace tab was added: the first tab of an empty tab widget becomes
    // current with a signal, and tabChanged would open the tab and start the trace.
    connect(pgMonitor, &QTabWidget::currentChanged, this, zv::ui::guarded(this, &TfrMonitor::tabChanged));
    connect(pgMonitor, &QTabWidget::tabBarClicked, this, zv::ui::guarded(this, &TfrMonitor::tabClicked));
    connect(btnRefresh, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrMonitor::RefreshCurrent));
    connect(btnRefreshAll, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrMonitor::RefreshAll));
    connect(btnPrint, &QPushButton::clicked, this, zv::ui::guarded(this, &TfrMonitor::PrintCurrent));
    connect(frTraceLog->btnPrint, &QToolButton::clicked, this, zv::ui::guarded(this, &TfrMonitor::PrintTrace));
    // A trace with entries gets the data image and an empty one the waiting image; the idle image
    // comes back only through rebuildPages.
    frTraceLog->OnEntriesChanged = [this](int count) { setTabImage(tbTraceLog, count > 0 ? imgData : imgWaiting); };
    updateButtons();
}

TfrMonitor::~TfrMonitor()
{
    // Both callbacks hold this frame. The trace log is a child widget and is deleted after this
    // body has run, when a call back into the frame would reach members that are gone.
    frTraceLog->OnSuspend = nullptr;
    frTraceLog->OnEntriesChanged = nullptr;
    m_definitions.clear();
}

bool TfrMonitor::MayClose()
{
    // A session that cannot be told any more is still let go: closing never hangs on it.
    try {
        // Session 0 stands for none, so this sends DETACH to the session being watched, or does
        // nothing when there is none.
        SelectSession(0);
    } catch (...) {
        dropSession();
    }
    return true;
}

void TfrMonitor::Activate()
{
    frTraceLog->OnSuspend = [this](TfrTraceLog *, bool suspended) { traceSuspended(suspended); };
    m_context.hideFileItems();
    if (m_loaded)
        return;
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    // The events are subscribed to before the list is loaded, so that a session which appears
    // between the two steps is still announced.
    for (const QString &event : kEvents)
        broker.SetEventSubscription(event, true);
    // On the first activation m_monitored is -1, so this does not return early as it would for 0.
    // It sends nothing, but leaves the pages cleared and the number at 0.
    SelectSession(0);
    LoadSessions();
}

void TfrMonitor::Reset()
{
    // The connection may be gone already: what the server is not told, the frame still drops.
    try {
        SelectSession(0);
    } catch (...) {
        dropSession();
    }
    // Clearing the list changes its selection; the flag keeps sessionSelected from acting on that.
    m_updatingList = true;
    lvSessions->clear();
    m_updatingList = false;
    m_context.shared.UpdateSessionCount(lvSessions);
    // Makes the next Activate subscribe to the events and load the sessions again.
    m_loaded = false;
    updateButtons();
}

void TfrMonitor::dropSession()
{
    pgMonitor->setVisible(false);
    pnlButtons->setVisible(false);
    // Set before the log is reset, the reverse of SelectSession: there the old session must still
    // be told to stop its trace, here nothing may be sent.
    m_monitored = 0;
    frTraceLog->ResetLog(); // nothing is sent with no session monitored
    m_definitions.clear();
    rebuildPages();
}

void TfrMonitor::traceSuspended(bool suspended)
{
    sendRequest(QStringLiteral("TRACE"), suspended ? QStringLiteral("0") : QStringLiteral("1"));
}

void TfrMonitor::sendRequest(const QString &verb, const QString &data)
{
    // Covers both 0 and the initial -1. SelectSession counts on this when it ends with ATTACH even
    // for session 0.
    if (m_monitored <= 0)
        return;
    zv::TzvRPCBroker &broker = m_context.shared.RPCBroker();
    broker.RemoteProcedure = QStringLiteral("XANNBEVT BCAST");
    // The event name ends with this manager's own session number, while the monitored session is
    // named as the receiver in the third parameter. Manager 1400 watching session 1501 sends
    // "ZVMANAGER.REQUEST.ATTACH.1400" to UID 1501.
    broker.Params().Clear();
    broker.Params()[0].SetLiteral(kRequestEvent + QLatin1Char('.') + verb + QLatin1Char('.')
                                  + QString::number(broker.SessionID));
    broker.Params()[1].SetValue({QStringLiteral("1")}, data);
    broker.Params()[2].SetValue({QStringLiteral("UID"), QString::number(m_monitored)}, QString());
    try {
        broker.Call();
    } catch (...) {
        // Only a lost reply is handled further down; another failure goes on to the caller with
        // the name of the request.
        if (!ReplyLost())
            RethrowNamed(QStringLiteral("pass on ") + requestName(verb, data), QStringLiteral("XANNBEVT BCAST"));
        // A request leaves nothing to read back: the session's answer, when it got the request,
        // arrives as its event. It is not sent again unasked. A connection given up stops the
        // command; the main form tells the loss with these words.
        const QString told = LostSendText(requestName(verb, data));
        if (!broker.Connected())
            throw zv::Error(told, 0, zv::CallOutcome::Unknown);
        // With the connection still up the user is told and the method returns normally, so the
        // caller finishes its own steps as if the request had gone.
        TellLost(told, false, this);
    }
}

QString TfrMonitor::requestName(const QString &verb, const QString &data) const
{
    // Reads m_monitored at the time of the call, so the text is right only while the session
    // addressed is still the current one. That holds for DETACH, which SelectSession sends before
    // it changes the number.
    const QString session = QStringLiteral("session #%1").arg(m_monitored);
    if (verb == QLatin1String("ATTACH"))
        return data == QLatin1String("1") ? QStringLiteral("the request to take over monitoring ") + session
                                          : QStringLiteral("the request to monitor ") + session;
    if (verb == QLatin1String("DETACH"))
        return QStringLiteral("the request to stop monitoring ") + session;
    if (verb == QLatin1String("TRACE"))
        return (data == QLatin1String("1") ? QStringLiteral("the request to start the trace of ")
                                           : QStringLiteral("the request to stop the trace of "))
            + session;
    // A verb that is none of the fixed three is a page's name; the message uses the caption, which
    // is what the user sees on the tab.
    for (const Page &page : m_pages) {
        if (page.name == verb)
            return QStringLiteral("the request for the %1 page of ").arg(page.caption) + session;
    }
    return QStringLiteral("the request to ") + session;
}

void TfrMonitor::LoadSessions()
{
    m_loaded = true;
    gboxSessions->setTitle(QStringLiteral(" Monitored Sessions: "));
    // Filling the list may change the selection. The flag must be cleared on the failing path as
    // well, or the user's later choices would be ignored by sessionSelected.
    m_updatingList = true;
    bool found = false;
    try {
        m_context.shared.LoadSessions(lvSessions, kRequestEvent);
        found = m_context.shared.FindSessionItem(lvSessions, QString::number(m_monitored), true) >= 0;
    } catch (...) {
        m_updatingList = false;
        throw;
    }
    m_updatingList = false;
    // A session that is no longer in the list is let go. With none monitored this returns at once,
    // as the number is 0 already.
    if (!found)
        SelectSession(0);
    updateButtons();
}

void TfrMonitor::sessionSelected()
{
    if (m_updatingList)
        return;
    const QList<QTreeWidgetItem *> selected = lvSessions->selectedItems();
    // The first column's user data holds the session number. No selection, or text that is not a
    // number, gives 0 and so detaches.
    SelectSession(selected.isEmpty() ? 0 : selected.first()->data(0, Qt::UserRole).toString().toInt());
    updateButtons();
}

void TfrMonitor::SelectSession(int session)
{
    if (session == m_monitored)
        return;
    // Goes first, while m_monitored still addresses the old session. If it throws, nothing has
    // changed yet and the old session stays the monitored one.
    if (m_monitored > 0)
        sendRequest(QStringLiteral("DETACH"));
    pgMonitor->setVisible(false);
    pnlButtons->setVisible(false);
    // Through OnSuspend this tells the session being left to stop tracing.
    frTraceLog->ResetLog();
    // From here on late answers of the old session no longer match and ServerEvent drops them.
    m_monitored = session;
    m_definitions.clear();
    rebuildPages();
    // Sent without data, which asks but does not take over. The pages stay hidden until
    // attachReply has the answer.
    sendRequest(QStringLiteral("ATTACH"));
}

void TfrMonitor::ServerEvent(const QString &name, const QString &data)
{
    const QString kind = zv::Piece(name, QLatin1Char('.'), 1);
    if (zv::text::asciiEqualsNoCase(kind, QStringLiteral("SUBSCRIBE"))) {
        // The flag is held only for the change to the list. A selection that moves with an added
        // or removed line must not attach to or leave a session.
        m_updatingList = true;
        m_context.shared.AddSessionLine(lvSessions, data);
        m_updatingList = false;
    } else if (zv::text::asciiEqualsNoCase(kind, QStringLiteral("UNSUBSCRIBE"))) {
        m_updatingList = true;
        m_context.shared.RemoveSessionLine(lvSessions, data);
        m_updatingList = false;
        // When the removed line was the selected one, the pages already fetched stay on show and
        // only the buttons follow; the next LoadSessions finds the session missing and lets it go.
        updateButtons();
    } else if (zv::text::asciiEqualsNoCase(kind, QStringLiteral("ZVMANAGER"))) {
        if (!zv::text::asciiEqualsNoCase(zv::Piece(name, QLatin1Char('.'), 2), QStringLiteral("RESPONSE")))
            return;
        const QString verb = zv::Piece(name, QLatin1Char('.'), 3);
        bool ok = false;
        const int session = zv::Piece(name, QLatin1Char('.'), 4).toInt(&ok);
        // After a change from 1501 to 1502 the answer "ZVMANAGER.RESPONSE.DETACH.1501" may still
        // arrive. Without this test it would reach detachReply and clear the new choice.
        if (!ok || m_monitored <= 0 || session != m_monitored)
            return;
        if (verb == QLatin1String("ATTACH"))
            attachReply(data);
        else if (verb == QLatin1String("DETACH"))
            detachReply();
        else if (verb == QLatin1String("TRACE"))
            frTraceLog->AddEntry(data);
        else
            pageReply(verb, data);
    }
}

void TfrMonitor::attachReply(const QString &data)
{
    m_definitions = linesOf(data);
    // The first line is the number of the manager that holds the session; taking it off leaves
    // only page definitions, one a line.
    const QString owner = m_definitions.isEmpty() ? QString() : m_definitions.takeFirst();
    // A remote session may not make pages without end.
    if (m_definitions.size() > kMaxPages)
        m_definitions = m_definitions.mid(0, kMaxPages);
    // Our own number means the attachment stands. Another number means that a different manager
    // holds the session, and the user decides below whether to take it over; the answer to that
    // second ATTACH comes through here again.
    if (owner == QString::number(m_context.shared.RPCBroker().SessionID)) {
        rebuildPages();
        // A tab widget always shows a tab. The trace tab is shown, suspended, rather than an
        // empty table that would look like a page without data; nothing is asked of the
        // session until the user opens a tab.
        m_rebuilding = true;
        // The change of tab happens under m_rebuilding, so tabChanged does not open the trace tab
        // and start the trace.
        pgMonitor->setCurrentWidget(tbTraceLog);
        m_rebuilding = false;
        pgMonitor->setVisible(true);
        showTab(pgMonitor->currentIndex(), false);
        return;
    }
    if (zv::Confirm(QStringLiteral("The remote session is already being monitored by another manager (#%1).\r\n\r\n"
                                   "Do you wish to take control")
                        .arg(owner),
                    QStringLiteral("Confirm")))
        sendRequest(QStringLiteral("ATTACH"), QStringLiteral("1"));
    else
        m_monitored = 0;
}

void TfrMonitor::detachReply()
{
    // Under the flag, because sessionSelected would otherwise call SelectSession, send a DETACH to
    // a session that has already ended the monitoring, and hide the pages. As it is, data already
    // received can still be read and printed.
    m_updatingList = true;
    lvSessions->clearSelection();
    m_updatingList = false;
    m_monitored = 0;
    updateButtons();
}

void TfrMonitor::pageReply(const QString &verb, const QString &data)
{
    Page *page = nullptr;
    for (Page &candidate : m_pages) {
        if (candidate.name == verb) {
            page = &candidate;
            break;
        }
    }
    // An answer for a page the session did not define is dropped.
    if (!page)
        return;
    QTreeWidget *table = page->table;
    // Also removes the line that asked the user to wait.
    table->clear();
    QStringList lines = linesOf(data);
    // Nor tables without end: the rows beyond the cap are not shown.
    if (lines.size() > kMaxRows)
        lines = lines.mid(0, kMaxRows);
    // Decides whether the page can be printed; an empty answer leaves it false.
    page->hasData = !lines.isEmpty();
    const int columns = table->columnCount();
    QList<QTreeWidgetItem *> items;
    items.reserve(lines.size());
    std::vector<int> widths(size_t(columns), 0);
    const QFontMetrics metrics = table->fontMetrics();
    for (const QString &line : lines) {
        auto *item = new QTreeWidgetItem;
        for (int k = 0; k < columns; ++k) {
            // The last column takes the rest of the line, further "^" included.
            const QString text = k == columns - 1 ? line.section(QLatin1Char('^'), k) : line.section(QLatin1Char('^'), k, k);
            // With two columns the line "A^B^C" gives "A" and "B^C".
            item->setText(k, text);
            widths[size_t(k)] = std::max(widths[size_t(k)], metrics.horizontalAdvance(text) + 8);
        }
        items << item;
    }
    // The rows are added in one step, so the view handles one insertion and not up to 10000.
    table->addTopLevelItems(items);
    for (int k = 0; k < columns; ++k) {
        // Columns only grow, so a width the user has made larger survives a refresh.
        if (widths[size_t(k)] > table->columnWidth(k))
            table->setColumnWidth(k, widths[size_t(k)]);
    }
    setTabImage(page->tab, imgData);
    updateButtons();
}

void TfrMonitor::rebuildPages()
{
    // Removing and adding tabs changes the current one, and each change would otherwise open a tab
    // and send a request for it.
    m_rebuilding = true;
    setTabImage(tbTraceLog, imgIdle);
    for (Page &page : m_pages) {
        pgMonitor->removeTab(pgMonitor->indexOf(page.tab));
        // Taking a tab out does not delete its widget. Deleting the widget takes the table with
        // it, as its child.
        delete page.tab;
    }
    // Pointers handed out by pageOf point into this vector and do not outlive a rebuild.
    m_pages.clear();
    // The trace tab is taken out but never deleted, so that it can be put back in its sorted place
    // with its log intact.
    pgMonitor->removeTab(pgMonitor->indexOf(tbTraceLog));

    struct Tab
    {
        QWidget *widget;
        QString caption;
        QString hint;
    };
    std::vector<Tab> tabs{{tbTraceLog, QStringLiteral("Trace Log"), QStringLiteral("Trace log for remote session.")}};
    m_pages.reserve(size_t(m_definitions.size()));
    for (const QString &definition : m_definitions) {
        Page page;
        page.caption = zv::Piece(definition, QLatin1Char('^'), 1);
        page.name = zv::Piece(definition, QLatin1Char('^'), 2);
        page.description = zv::Piece(definition, QLatin1Char('^'), 3);
        page.tab = new QWidget;
        page.tab->setObjectName(QStringLiteral("tb") + page.name);
        page.table = new QTreeWidget(page.tab);
        page.table->setObjectName(QStringLiteral("lv") + page.name);
        page.table->setRootIsDecorated(false);
        page.table->setUniformRowHeights(true);
        page.table->setSelectionMode(QAbstractItemView::ExtendedSelection);
        page.table->setSelectionBehavior(QAbstractItemView::SelectRows);
        page.table->setEditTriggers(QAbstractItemView::NoEditTriggers);
        page.table->setHeaderHidden(false);
        // The column headings start at the fourth piece: "Caches^CACHE^Cache contents^Name^Size"
        // makes a page with the columns Name and Size.
        QStringList captions = definition.split(QLatin1Char('^')).mid(3);
        // A definition from outside may not make a table without end.
        if (captions.size() > kMaxColumns)
            captions = captions.mid(0, kMaxColumns);
        page.table->setColumnCount(int(captions.size()));
        page.table->setHeaderLabels(captions);
        page.table->header()->setDefaultAlignment(Qt::AlignLeft | Qt::AlignVCenter);
        page.table->header()->setStretchLastSection(false);
        for (int k = 0; k < captions.size(); ++k)
            page.table->setColumnWidth(k, page.table->header()->sectionSizeHint(k));
        auto *pageLayout = new QVBoxLayout(page.tab);
        pageLayout->setContentsMargins(0, 0, 0, 0);
        pageLayout->addWidget(page.table);
        tabs.push_back({page.tab, page.caption, page.description + QStringLiteral(" for remote session.")});
        m_pages.push_back(page);
    }
    // Sorted by caption without regard to case. The sort is stable, so pages with equal captions
    // keep the order of their definitions, and the trace tab, first in the list, stays ahead of a
    // page captioned like it.
    std::stable_sort(tabs.begin(), tabs.end(), [](const Tab &a, const Tab &b) {
        return QString::compare(a.caption, b.caption, Qt::CaseInsensitive) < 0;
    });
    for (const Tab &tab : tabs) {
        const int index = pgMonitor->addTab(tab.widget, plainCaption(tab.caption));
        pgMonitor->setTabToolTip(index, tab.widget == tbTraceLog ? tab.hint : plainToolTip(tab.hint));
        if (tab.widget != tbTraceLog)
            setTabImage(tab.widget, imgIdle);
    }
    // The image set at the start went with the old tab, and the icon needs the new index.
    setTabImage(tbTraceLog, imgIdle);
    m_rebuilding = false;
}

TfrMonitor::Page *TfrMonitor::pageOf(QWidget *tab)
{
    for (Page &page : m_pages) {
        if (page.tab == tab)
            return &page;
    }
    return nullptr;
}

QTreeWidget *TfrMonitor::pageTable(int tab) const
{
    // An index out of range gives a null widget, which matches no page.
    const QWidget *widget = pgMonitor->widget(tab);
    for (const Page &page : m_pages) {
        if (page.tab == widget)
            return page.table;
    }
    return nullptr;
}

int TfrMonitor::tabImage(int tab) const
{
    const QWidget *widget = pgMonitor->widget(tab);
    return widget ? widget->property(kImageProperty).toInt() : -1;
}

void TfrMonitor::setTabImage(QWidget *tab, int image)
{
    // Set even when unchanged: a tab put back after a rebuild has lost its icon.
    tab->setProperty(kImageProperty, image);
    const int index = pgMonitor->indexOf(tab);
    if (index >= 0)
        pgMonitor->setTabIcon(index, tabIcon(image));
}

void TfrMonitor::requestPage(Page &page)
{
    page.table->clear();
    auto *item = new QTreeWidgetItem(page.table);
    // After detachReply the pages can still be opened with no session monitored; sendRequest then
    // sends nothing, and this line says why no data will come.
    item->setText(0, m_monitored > 0 ? kRequested : kDenied);
    setTabImage(page.tab, imgWaiting);
    // The table now holds only a notice, which must not be printed as data.
    page.hasData = false;
    // Set before sending, so when the request fails, another click on the tab does not repeat it;
    // the refresh buttons do.
    page.requested = true;
    sendRequest(page.name);
    updateButtons();
}

void TfrMonitor::tabChanged(int index)
{
    if (!m_rebuilding && index >= 0)
        showTab(index, true);
}

void TfrMonitor::tabClicked(int index)
{
    // A click on the tab shown already opens it as well (after attaching it is shown unopened);
    // a click on another tab opens that one through the change of tab.
    if (!m_rebuilding && index >= 0 && index == pgMonitor->currentIndex())
        showTab(index, true);
}

void TfrMonitor::showTab(int index, bool open)
{
    if (index < 0)
        return;
    QWidget *tab = pgMonitor->widget(index);
    if (Page *page = pageOf(tab)) {
        pnlButtons->setVisible(true);
        // Coming back to a page shows the rows it already has. New ones are fetched only on
        // request.
        if (open && !page->requested)
            requestPage(*page);
        updateButtons();
        return;
    }
    pnlButtons->setVisible(false);
    // A trace started before is left as it is, so returning to the tab does not lift a suspension
    // the user has set.
    if (open && tab == tbTraceLog && !frTraceLog->isStarted()) {
        setTabImage(tbTraceLog, imgWaiting);
        frTraceLog->setStarted(true);
        frTraceLog->setSuspended(false);
    }
}

void TfrMonitor::RefreshCurrent()
{
    if (Page *page = pageOf(pgMonitor->currentWidget()))
        requestPage(*page);
}

void TfrMonitor::RefreshAll()
{
    // This includes pages the user has not opened yet; the trace tab has no page and is passed
    // over. A request that throws ends the loop, and the remaining pages keep their rows.
    for (int i = 0; i < pgMonitor->count(); ++i) {
        if (Page *page = pageOf(pgMonitor->widget(i)))
            requestPage(*page);
    }
}

void TfrMonitor::PrintCurrent()
{
    const Page *page = pageOf(pgMonitor->currentWidget());
    if (!page || !page->hasData)
        return;
    // Set before printing, as it tells whether there are selected rows to print.
    m_context.shared.SetPrintSelection(!page->table->selectedItems().isEmpty());
    m_context.shared.PrintListView(page->table, page->description + QStringLiteral(" for session #")
                                                    + QString::number(m_monitored));
}

void TfrMonitor::PrintTrace()
{
    m_context.shared.SetPrintSelection(frTraceLog->edtTrace->textCursor().hasSelection());
    m_context.shared.PrintRichEdit(frTraceLog->edtTrace,
                                   QStringLiteral("Trace log for session #") + QString::number(m_monitored));
}

void TfrMonitor::updateButtons()
{
    // Refreshing needs a selected session, but printing needs only data, so a page can still be
    // printed after its session has gone.
    const bool selected = !lvSessions->selectedItems().isEmpty();
    btnRefresh->setEnabled(selected);
    btnRefreshAll->setEnabled(selected);
    const Page *page = pageOf(pgMonitor->currentWidget());
    btnPrint->setEnabled(page && page->hasData && page->table->topLevelItemCount() > 0);
}

bool TfrMonitor::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == lvSessions && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Escape) {
            // Clearing the selection leads through sessionSelected to SelectSession(0), so Escape
            // stops the monitoring. The actions here run inside a guard because Qt does not
            // support exceptions thrown out of an event handler.
            zv::ui::guard([this] { lvSessions->clearSelection(); });
            return true;
        }
        if (key == Qt::Key_F5) {
            zv::ui::guard([this] { LoadSessions(); });
            return true;
        }
    } else if (watched == pgMonitor->tabBar() && event->type() == QEvent::MouseButtonRelease) {
        auto *mouse = static_cast<QMouseEvent *>(event);
        // Not consumed: the tab bar still gets the release and ends its own handling of the click.
        zv::ui::guard([&] { m_context.shared.TabMouseUp(pgMonitor, mouse->button(), mouse->position().toPoint()); });
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace zvManager
