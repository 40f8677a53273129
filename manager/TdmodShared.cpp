/*
 * Wraps one broker connection and the user's registry settings in the calls that the frames of the
 * utility share. Server work goes through SharedListCall, which turns a lost reply on a
 * re-established connection into an error the user can act on; the parameter, version and session
 * methods build on it. A stored parameter runs through ParameterStored, so the default source path
 * is read back before listeners hear of the change. Session rows are keyed by the session number
 * in the user role of column 0, which adding, finding and removing rely on. The printing methods
 * set the selection flag first, then run the dialog, then draw on the current printer.
 */
#include "manager/TdmodShared.h"

#include "broker/BrokerSettings.h"
#include "broker/EBrokerError.h"
#include "broker/TzvRPCBroker.h"
#include "broker/signon/SignOn.h"
#include "common/dates/DateFunctions.h"
#include "common/mstrings/MFunctions.h"
#include "common/session/zvPrinter.h"
#include "common/update/UpdateTrust.h"
#include "platform/Error.h"
#include "platform/settings/RegistryStore.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QActionGroup>
#include <QDir>
#include <QFileInfo>
#include <QGroupBox>
#include <QHeaderView>
#include <QLocale>
#include <QMenu>
#include <QPagedPaintDevice>
#include <QPainter>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QTextEdit>
#include <QTabBar>
#include <QTabWidget>
#include <QTreeWidget>

#include <algorithm>
#include <climits>
#include <functional>
#include <vector>

namespace zvManager {

namespace {

const QString kTargetFolderKey = QStringLiteral("Target Folder");

// A session row sorts its session and process as numbers and its login time as a time.
class SessionItem : public QTreeWidgetItem
{
public:
    using QTreeWidgetItem::QTreeWidgetItem;

    // As text, session 10 would sort before 9, and a login time in the locale's short format would
    // sort by its leading digits. Columns 2 and 3 are therefore compared as numbers, and column 4
    // by the date kept in its user role. An item outside a tree has no sort column and is compared
    // on column 0.
    bool operator<(const QTreeWidgetItem &other) const override
    {
        const int column = treeWidget() ? treeWidget()->sortColumn() : 0;
        if (column == 2 || column == 3)
            return text(column).toLongLong() < other.text(column).toLongLong();
        if (column == 4)
            return data(4, Qt::UserRole).toDateTime() < other.data(4, Qt::UserRole).toDateTime();
        return QTreeWidgetItem::operator<(other);
    }
};

void showError(const QString &text)
{
    zv::ui::messageBox(text, QStringLiteral("Error"), zv::ui::MB_OK | zv::ui::MB_ICONERROR);
}

} // namespace

TdmodShared::TdmodShared(QObject *parent)
    : QObject(parent)
    , m_broker(std::make_unique<zv::TzvRPCBroker>())
    , m_classesRoot(std::make_unique<zv::settings::RegistryStore>(zv::settings::RegistryRoot::ClassesRoot, QString()))
    , m_currentUser(std::make_unique<zv::settings::RegistryStore>(zv::settings::RegistryRoot::CurrentUser, kManagerKey))
{
    zv::TzvRPCBroker &b = *m_broker;
    b.SetServer(QStringLiteral("PRD-LOCAL"));
    b.SetPort(9000);
    b.SetUCI(QStringLiteral("PRD"));
    // LoadSessions asks for sessions by this same name and AddSessionLine drops lines that carry
    // another, so the three literals must change together.
    b.RPCContext = QStringLiteral("XANQ ZOVANTI");
    b.RPCVersion = QStringLiteral("0");
    b.AppID = QStringLiteral("XANQ MANAGER");
    b.Caption = QStringLiteral("Zovanti Management Utility Logon");
    b.Options = zv::opNoDivPrompt;
    b.PictureSettings = 0;
    // The utility's calls wait until they finish or the user gives up waiting.
    b.SetRPCTimeLimit(INT_MAX);
    // The broker's sign-on, noting the login message of a refusal: what follows a refused
    // sign-on (a reconnection's, a lost reply's read-back) is told from it.
    b.SetSignonHandler([this](zv::TzvRPCBroker &broker, bool reconnection) {
        // Both are reset before the attempt, so that after a successful sign-on, or one that
        // failed for another reason, no earlier refusal is still reported.
        m_signOnRefusal.clear();
        m_refusalTold = false;
        // The sign-on's box for a call that met the connection's loss (the bare socket error)
        // and its box of the server's login refusal are held back: the utility tells both in
        // its own words (what was being done and what can be done now).
        QString refusal;
        // The callback sees each text the sign-on is about to show; returning true holds the box
        // back, false lets it appear.
        const bool signedOn = zv::SignOn(broker, reconnection, [&broker, &refusal](const QString &Text) {
            if (!broker.Connected() && broker.lastLoss().reason != zv::TConnectionLoss::None)
                return true;
            // The sign-on's own reply is in hand only while it runs (the broker's state is put
            // back afterwards): its refusal is taken here.
            const QString refused = LoginsRefusedMessage(broker.Results());
            // Only a box whose text is the server's own refusal is held back; other messages of
            // the sign-on, even while a refusal is in hand, are still shown.
            if (refused.isEmpty() || Text.trimmed() != refused)
                return false;
            refusal = refused;
            return true;
        });
        // A refusal counts only if the sign-on failed in the end: when the user is refused once
        // and a later try within the same sign-on succeeds, the member stays empty.
        if (!signedOn)
            m_signOnRefusal = refusal;
        return signedOn;
    });
}

// Defined here because the header only forward-declares the broker and the registry store, and
// unique_ptr needs the complete types to delete them.
TdmodShared::~TdmodShared() = default;

// Leaves by one of three ways: the reply is in list; the broker's error passes unchanged (no
// connection loss, or the broker is still disconnected); or the loss is reworded because the
// connection is back. Callers that catch errors can tell the last two apart by Connected() and the
// call outcome, as CheckServerVersion does.
void TdmodShared::SharedListCall(const QString &procedure, const std::vector<zv::TParamValue> &values, QStringList &list)
{
    try {
        m_broker->CallRPCList(procedure, values, list);
    } catch (const zv::EBrokerError &e) {
        // The connection was re-established, but the reply of a call the server had received
        // is lost: whether it ran is unknown. Say so instead of the socket's own words, and
        // keep what the broker knows of its outcome for the page to read (CallOutcomeOf).
        if (!zv::IsConnectionLoss(e.Code) || !m_broker->Connected())
            throw;
        // The code and outcome travel with the new words; without them CurrentCallOutcome could
        // not report the call as unknown, and a lost reply would pass for a refusal.
        throw zv::Error(QStringLiteral("The connection to the server was lost during \"%1\" and has been "
                                       "re-established.\r\n\r\nThe request may not have been completed: check "
                                       "what the page shows and try again.")
                            .arg(procedure),
                        e.Code, e.outcome());
    }
}

// Accepts 1.1 from patch 2 on, and every higher version. "1.1T2" becomes "1.1^2", giving 1100 and
// patch 2, which passes; "1.1T1" and a bare "1.1" (patch 0) fail; "1.2" gives 1200 and passes
// whatever its patch.
bool TdmodShared::IsCompatibleVersion(const QString &versionLine)
{
    QString line = versionLine;
    line.replace(QLatin1Char('V'), QLatin1Char('^')).replace(QLatin1Char('T'), QLatin1Char('^'));
    bool ok = false;
    // The version must come before the first V or T: text starting with either letter leaves piece
    // 1 empty, which reads as version 0 and is rejected.
    double version = zv::Piece(line, QLatin1Char('^'), 1).trimmed().toDouble(&ok);
    if (!ok)
        version = 0;
    int patch = zv::Piece(line, QLatin1Char('^'), 2).trimmed().toInt(&ok);
    if (!ok)
        patch = 0;
    // Compared in thousandths so that "1.1" from the server equals the 1.1 written here.
    const long long v = qRound64(version * 1000);
    return v > 1100 || (v == 1100 && patch >= 2);
}

bool TdmodShared::CheckServerVersion()
{
    try {
        QStringList reply;
        SharedListCall(QStringLiteral("XANQMRPC VERSION"), {QStringLiteral("XANQ")}, reply);
        // An empty reply names no version and counts as incompatible, which also keeps first()
        // from being called on an empty list.
        if (reply.isEmpty())
            return false;
        return IsCompatibleVersion(reply.first());
    } catch (...) {
        // A server that refuses the call is one too old to know it; a reply lost with the
        // connection says nothing of the version.
        if (!m_broker->Connected() || zv::CurrentCallOutcome() == zv::CallOutcome::Unknown)
            throw;
        return false;
    }
}

// An empty result means "not refused", so a state 2 reply must never give one: "2^System going
// down" returns "System going down", while "2^" falls back to the fixed sentence. An empty reply
// or another state returns empty.
QString TdmodShared::LoginsRefusedMessage(const QStringList &authReply)
{
    // The sign-on's reply: state^message first; state 2 is "logins are not allowed now".
    if (authReply.isEmpty() || zv::Piece(authReply.first(), QLatin1Char('^'), 1).trimmed() != QLatin1String("2"))
        return {};
    const QString message = zv::Piece(authReply.first(), QLatin1Char('^'), 2).trimmed();
    return message.isEmpty() ? QStringLiteral("Logins are disabled.") : message;
}

QString TdmodShared::GetParameter(const QString &name, const QString &entity, bool extended)
{
    QStringList reply;
    if (extended)
        SharedListCall(QStringLiteral("XANQMRPC GETPAR"), {name, entity, 1, QStringLiteral("E")}, reply);
    else
        SharedListCall(QStringLiteral("XANQMRPC GETPAR"), {name, entity}, reply);
    // Only the first line is handed on, and a reply without lines gives an empty string, so
    // callers cannot tell it from an empty value.
    return reply.isEmpty() ? QString() : reply.first();
}

bool TdmodShared::SetParameter(const QString &name, const QString &value, const QString &entity, bool quiet,
                               QString *refusal)
{
    QStringList reply;
    if (entity.isEmpty())
        SharedListCall(QStringLiteral("XANQMRPC SETPAR"), {name, value}, reply);
    else
        SharedListCall(QStringLiteral("XANQMRPC SETPAR"), {name, value, entity}, reply);
    // The second piece of the first line is the refusal's reason: "0^Not a valid path" is refused
    // with "Not a valid path". A first line without a second piece, or a reply with no lines,
    // counts as stored.
    const QString error = reply.isEmpty() ? QString() : zv::Piece(reply.first(), QLatin1Char('^'), 2);
    if (error.isEmpty()) {
        ParameterStored(name);
        return true;
    }
    // The reason is handed over whether or not quiet is set, so a quiet caller can still show it
    // in its own place.
    if (refusal)
        *refusal = error;
    if (!quiet)
        showError(error);
    return false;
}

void TdmodShared::ParameterStored(const QString &name)
{
    // Retrieving trusts the path the server now holds, whichever form saved it; a read that
    // fails is told, and the value stays stored.
    if (zv::text::asciiEqualsNoCase(name, kDefaultSourceParameter))
        zv::ui::guard([this] { ReadDefaultSourcePath(); });
    // Announced after the read-back, so a listener that asks for DefaultSourcePath gets the new
    // path. The guard keeps a failed read from stopping the announcement.
    Q_EMIT parameterSaved(name);
}

void TdmodShared::SetDefaultSourcePath(const QString &path)
{
    m_defaultSource = path;
    // The settings file is read each time, so an edited list counts from the next reading on.
    zv::SetUpdateSources({path, zv::ParseTrustedSources(zv::ReadSetting(zv::ssSettings, QStringLiteral("TrustedSources")))});
}

QString TdmodShared::ReadDefaultSourcePath()
{
    // If the call raises, SetDefaultSourcePath is not reached, and the former path and update
    // sources stay in force together.
    SetDefaultSourcePath(GetParameter(kDefaultSourceParameter, QString()));
    return m_defaultSource;
}

void TdmodShared::SetSessionColumns(QTreeWidget *list)
{
    // The labels come first because they create the columns; a resize mode can only be set on a
    // section that exists.
    list->setHeaderLabels({QStringLiteral("User"), QStringLiteral("Station"), QStringLiteral("Session"),
                           QStringLiteral("Process"), QStringLiteral("Login Time")});
    QHeaderView *header = list->header();
    // Otherwise the header would stretch Login Time over the remaining room and override its fit
    // to contents.
    header->setStretchLastSection(false);
    header->setMinimumSectionSize(60);
    header->setSectionResizeMode(0, QHeaderView::Stretch);
    header->setSectionResizeMode(1, QHeaderView::Stretch);
    for (int column = 2; column < 5; ++column)
        header->setSectionResizeMode(column, QHeaderView::ResizeToContents);
    list->setMinimumWidth(100 + 60 + 3 * 60 + 4);
}

void TdmodShared::LoadSessions(QTreeWidget *list, const QString &eventName)
{
    list->clear();
    QStringList reply;
    // With an event name the list shows that event's subscribers, otherwise the sessions of this
    // application; both replies are read with the same line layout.
    if (!eventName.isEmpty())
        SharedListCall(QStringLiteral("XANNBEVT GETSUBSC"), {eventName}, reply);
    else
        SharedListCall(QStringLiteral("XANNBRPC GETSESSN"), {zv::TParamValue(), QStringLiteral("XANQ ZOVANTI")}, reply);
    list->setVisible(false);
    for (const QString &line : reply)
        AddSessionLine(list, line);
    // AddSessionLine counts only after a line it accepts, so a reply with no fitting lines needs
    // this call to bring the caption to 0.
    UpdateSessionCount(list);
    list->setVisible(true);
}

// Line layout by "^" piece: 1 session, 2 station, 3 application, 5 user, 6 login time, 7 process.
// Lines of another application are ignored. A session already listed has its row updated in place,
// so repeating a line makes no duplicate.
void TdmodShared::AddSessionLine(QTreeWidget *list, const QString &line)
{
    const auto piece = [&line](int n) { return zv::Piece(line, QLatin1Char('^'), n); };
    if (piece(3) != QLatin1String("XANQ ZOVANTI"))
        return;
    const QString session = piece(1);
    const int index = FindSessionItem(list, session, false);
    // A new item joins the tree through its constructor. From here on the pointer is used and not
    // the index, since in a sorted view setting a text can move the row.
    QTreeWidgetItem *item = index >= 0 ? list->topLevelItem(index) : new SessionItem(list);
    item->setData(0, Qt::UserRole, session);
    const QDateTime login = zv::HODateToDate(piece(6)).toQDateTime();
    // The date itself is stored for sorting; the column's text is only its display form, left
    // empty when the time cannot be read.
    item->setData(4, Qt::UserRole, login);
    const QString texts[] = {piece(5), piece(2), session, piece(7),
                             login.isValid() ? QLocale().toString(login, QLocale::ShortFormat) : QString()};
    for (int column = 0; column < 5; ++column)
        item->setText(column, texts[column]);
    UpdateSessionCount(list);
}

// Only the session number in piece 1 is used. An unknown session removes nothing, and the count is
// still refreshed.
void TdmodShared::RemoveSessionLine(QTreeWidget *list, const QString &line)
{
    const int index = FindSessionItem(list, zv::Piece(line, QLatin1Char('^'), 1), false);
    if (index >= 0) {
        // The view would move the selection to a neighbour; the other rows keep theirs.
        QTreeWidgetItem *gone = list->topLevelItem(index);
        QList<QTreeWidgetItem *> kept = list->selectedItems();
        // The row must leave this list before it is deleted, or the loop below would select
        // through a dangling pointer.
        kept.removeAll(gone);
        // takeTopLevelItem hands ownership to the caller, so the item has to be deleted here.
        delete list->takeTopLevelItem(index);
        if (list->selectedItems() != kept) {
            list->clearSelection();
            for (QTreeWidgetItem *item : kept)
                item->setSelected(true);
        }
    }
    UpdateSessionCount(list);
}

// Returns the index of the first row whose stored session number equals the text exactly, or -1.
// With select the row also becomes the current one; the methods here that only need the index pass
// false, so that updates leave the user's place alone.
int TdmodShared::FindSessionItem(QTreeWidget *list, const QString &session, bool select)
{
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (item->data(0, Qt::UserRole).toString() == session) {
            if (select)
                list->setCurrentItem(item);
            return i;
        }
    }
    return -1;
}

// Works only when the list sits directly in a group box whose title contains " Sessions";
// otherwise nothing changes. The title is cut at that word and rebuilt, so counts do not pile up:
// "Active Sessions (3): " with four rows becomes "Active Sessions (4): ".
void TdmodShared::UpdateSessionCount(QTreeWidget *list)
{
    auto *group = qobject_cast<QGroupBox *>(list->parentWidget());
    if (!group)
        return;
    const QString caption = group->title();
    const qsizetype at = caption.indexOf(QLatin1String(" Sessions"));
    if (at < 0)
        return;
    group->setTitle(caption.left(at) + QStringLiteral(" Sessions (") + QString::number(list->topLevelItemCount())
                    + QStringLiteral("): "));
}

bool TdmodShared::PromptForFile(QString &fileName, int kind, const QString &title, bool save)
{
    static const struct
    {
        const char *description;
        const char *extension;
    } kinds[] = {{"Object Registration File", "zor"}, {"Template Registration File", "ztr"}, {"All Files", "*"}};
    // An unknown kind is treated as all files, which keeps the table index in range.
    if (kind < 0 || kind > 2)
        kind = 2;
    const QString extension = QString::fromLatin1(kinds[kind].extension);
    const QString filter = QString::fromLatin1(kinds[kind].description) + QStringLiteral(" (*.") + extension
                           + QStringLiteral(")");
    QString offered = fileName;
    if (!offered.isEmpty() && kind < 2) {
        // QFileInfo splits at a backslash only on Windows, so the separators are unified first.
        // The folder is then dropped and the last extension replaced: "kits\Main.v2.txt" of kind 0
        // is offered as "Main.v2.zor".
        offered.replace(QLatin1Char('\\'), QLatin1Char('/'));
        offered = QFileInfo(offered).completeBaseName() + QLatin1Char('.') + extension;
    }
    const QString chosen = save ? zv::ui::chooseSaveFile(title, offered, filter, kind < 2 ? extension : QString())
                                : zv::ui::chooseOpenFile(title, offered, filter);
    // When the user cancels, fileName keeps the value it came with.
    if (chosen.isEmpty())
        return false;
    fileName = chosen;
    return true;
}

zv::ui::PrintRange TdmodShared::ExecutePrintDialog(const QString &title)
{
    QPagedPaintDevice *printer = zv::zvPrinter::currentPrinter();
    zv::ui::PrintRequest request;
    request.title = title;
    // Read from the flag at this moment, so a caller must use SetPrintSelection before this
    // method; the flag persists and would otherwise be the one left by the previous print.
    request.selectionAllowed = m_printSelection;
    request.printer = printer;
    const zv::ui::PrintRange range = zv::ui::choosePrint(request);
    if (range != zv::ui::PrintRange::Cancelled)
        zv::zvPrinter::SetDocumentTitle(printer, title);
    return range;
}

// Prints the rows in their displayed order, either all of them or the selected ones. An empty list
// returns before the dialog opens.
void TdmodShared::PrintListView(QTreeWidget *list, const QString &title)
{
    if (!list || list->topLevelItemCount() == 0)
        return;
    SetPrintSelection(!list->selectedItems().isEmpty());
    const zv::ui::PrintRange range = ExecutePrintDialog(title);
    if (range == zv::ui::PrintRange::Cancelled)
        return;
    QList<QTreeWidgetItem *> rows;
    for (int i = 0; i < list->topLevelItemCount(); ++i) {
        QTreeWidgetItem *item = list->topLevelItem(i);
        if (range == zv::ui::PrintRange::All || item->isSelected())
            rows << item;
    }

    QPagedPaintDevice *printer = zv::zvPrinter::currentPrinter();
    QPainter painter(printer);
    // Checked before the metrics are taken, as these depend on a painter that has begun on the
    // printer.
    if (!painter.isActive())
        throw zv::Error(QStringLiteral("The printer could not be started."));
    const QFontMetrics metrics = painter.fontMetrics();
    const QSize t = metrics.size(Qt::TextSingleLine, QStringLiteral("Xy"));
    const int margin = (t.width() / 2) * 4;
    const int lineHeight = t.height() + 2;
    const int pageWidth = printer->width();
    // Leaves one line free at the foot. With a height of 800 and lines of 20, bottom is 780, and
    // the last row that fits starts at 760.
    const int bottom = printer->height() - lineHeight;
    const int columns = list->columnCount();
    QTreeWidgetItem *captions = list->headerItem();

    // Each column is as wide as its widest text and one "Xy" more.
    std::vector<int> widths(size_t(columns), 0);
    for (int c = 0; c < columns; ++c) {
        int widest = captions ? metrics.horizontalAdvance(captions->text(c)) : 0;
        for (const QTreeWidgetItem *row : rows)
            widest = std::max(widest, metrics.horizontalAdvance(row->text(c)));
        widths[size_t(c)] = widest + t.width();
    }
    const auto printColumns = [&](int y, const std::function<QString(int)> &text) {
        int x = margin;
        for (int c = 0; c < columns; ++c) {
            painter.drawText(QRect(x, y, widths[size_t(c)], lineHeight), Qt::AlignLeft | Qt::AlignVCenter, text(c));
            x += widths[size_t(c)];
        }
    };

    int page = 0;
    int y = 0;
    // Starts a page and leaves y at the rule under the captions. With lines of 20 the title is at
    // 20, the captions at 40 and the lower rule at 60. The first page already exists when the
    // painter begins, so newPage is called only from the second on.
    const auto pageHeader = [&] {
        if (page > 0)
            printer->newPage();
        ++page;
        y = lineHeight;
        const QRect line(margin, y, pageWidth - 2 * margin, lineHeight);
        painter.drawText(line, Qt::AlignLeft | Qt::AlignVCenter, title);
        painter.drawText(line, Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("Page ") + QString::number(page));
        y += lineHeight;
        painter.drawLine(margin, y, pageWidth - margin, y);
        printColumns(y, [captions](int c) { return captions ? captions->text(c) : QString(); });
        y += lineHeight;
        painter.drawLine(margin, y, pageWidth - margin, y);
    };
    for (const QTreeWidgetItem *row : rows) {
        // page is 0 only before the first row, which forces the first header. After that, y is the
        // top of the last row printed, and the test asks whether the next one would still end on
        // the page.
        if (page == 0 || y + lineHeight >= bottom)
            pageHeader();
        y += lineHeight;
        printColumns(y, [row](int c) { return row->text(c); });
    }
    painter.end();
}

void TdmodShared::PrintRichEdit(QTextEdit *edit, const QString &title)
{
    if (!edit || edit->document()->isEmpty())
        return;
    const QTextCursor cursor = edit->textCursor();
    SetPrintSelection(cursor.hasSelection());
    const zv::ui::PrintRange range = ExecutePrintDialog(title);
    if (range == zv::ui::PrintRange::Cancelled)
        return;
    QPagedPaintDevice *printer = zv::zvPrinter::currentPrinter();
    // The selection is copied into a document of its own, with the editor's default font, since
    // text without a font of its own would otherwise take the new document's.
    if (range == zv::ui::PrintRange::Selection && cursor.hasSelection()) {
        QTextDocument part;
        part.setDefaultFont(edit->document()->defaultFont());
        QTextCursor(&part).insertFragment(cursor.selection());
        part.print(printer);
        return;
    }
    edit->document()->print(printer);
}

// Joins address, port and UCI with colons as the name of the registry value, so each server and
// UCI keeps its own target folder.
QString TdmodShared::ServerKeyText()
{
    return QStringLiteral("%1:%2:%3").arg(m_broker->GetServerAddress()).arg(m_broker->Port()).arg(m_broker->UCI());
}

QString TdmodShared::ReadTargetFolder()
{
    m_currentUser->openKey(kTargetFolderKey, true);
    return m_currentUser->readString(kTargetFolderKey, ServerKeyText());
}

void TdmodShared::WriteTargetFolder(const QString &folder)
{
    m_currentUser->writeString(kTargetFolderKey, ServerKeyText(), folder);
}

// Asks only when told to or when no folder is stored. Cancelling keeps a stored folder, so the
// result is true whenever a folder is known, not only when one was just chosen. The folder also
// becomes the working directory of the whole process.
bool TdmodShared::GetTargetFolder(bool ask)
{
    QString folder = ReadTargetFolder();
    if (ask || folder.isEmpty()) {
        const QString chosen = zv::ui::chooseFolder(QStringLiteral("Select Target Folder"), folder);
        if (!chosen.isEmpty()) {
            folder = chosen;
            WriteTargetFolder(folder);
        }
    }
    if (!folder.isEmpty())
        QDir::setCurrent(folder);
    return !folder.isEmpty();
}

void TdmodShared::TabMouseUp(QTabWidget *pages, Qt::MouseButton button, const QPoint &position)
{
    if (!pages || button != Qt::RightButton)
        return;
    // popup returns at once, so the menu lives on the heap and deletes itself when it closes.
    auto *menu = new QMenu(pages);
    menu->setObjectName(QStringLiteral("TabPopup"));
    menu->setAttribute(Qt::WA_DeleteOnClose);
    auto *group = new QActionGroup(menu);
    std::vector<int> order(size_t(pages->count()));
    for (int i = 0; i < pages->count(); ++i)
        order[size_t(i)] = i;
    // Sorts tab indices, not the tabs, ignoring case; pages with equal captions keep their tab
    // order.
    std::stable_sort(order.begin(), order.end(), [pages](int a, int b) {
        return QString::compare(pages->tabText(a), pages->tabText(b), Qt::CaseInsensitive) < 0;
    });
    for (int index : order) {
        QAction *item = menu->addAction(pages->tabText(index));
        item->setCheckable(true);
        item->setChecked(index == pages->currentIndex());
        group->addAction(item);
        QWidget *page = pages->widget(index);
        // Captures the page and not its index, so the right page opens even if tabs have moved
        // while the menu was up.
        connect(item, &QAction::triggered, pages, [pages, page] { pages->setCurrentWidget(page); });
    }
    menu->popup(pages->tabBar()->mapToGlobal(position));
}

} // namespace zvManager
