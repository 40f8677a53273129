/*
 * Runs a dialog that opens web pages from an item's saved links, a term search on a reference
 * site, or an address typed by the user. The caller sets the public fields before showing it; the
 * first show runs Activate, which loads links and sites from the server and picks the first page.
 * Links, searches and addresses all go through navigate, which starts a timer that runs until the
 * view is idle, and DownloadComplete then records the page in the address list. Flags mark the
 * times when code, not the user, is changing a list, so that the handlers stay quiet.
 */
#include "Objects/shared/forms/web/frmBrowser.h"

#include "Objects/shared/LostReply.h"
#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/web/WebReferenceParts.h"
#include "Objects/shared/forms/web/frmSaveLink.h"
#include "common/mstrings/Delimiters.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Timer.h"
#include "platform/web/WebView.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QEvent>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPointer>
#include <QPushButton>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace modShared {
namespace {

using zv::caret;

QFrame *separator(QWidget *parent)
{
    auto *line = new QFrame(parent);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    return line;
}

// The list's height by its number of links, in twips.
int linksHeightFor(int count)
{
    if (count <= 0)
        return 255;
    if (count <= 2)
        return 450;
    if (count == 3)
        return 645;
    // Four links or forty get the same height; beyond that the list scrolls.
    return 840;
}

} // namespace

frmBrowser::frmBrowser(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowMaximizeButtonHint
                          | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmBrowser"));
    setWindowTitle(QStringLiteral("DYB Web References"));
    setSizeGripEnabled(true);

    fraLinks = new QFrame(this);
    fraLinks->setObjectName(QStringLiteral("fraLinks"));
    lblLinks = new QLabel(QStringLiteral("Links for Current Reference"), fraLinks);
    lblLinks->setObjectName(QStringLiteral("lblLinks"));
    lblLinks->setTextFormat(Qt::PlainText);
    QPalette highlight = lblLinks->palette();
    highlight.setColor(QPalette::WindowText, highlight.color(QPalette::Highlight));
    lblLinks->setPalette(highlight);
    lstLinks = new QListWidget(fraLinks);
    lstLinks->setObjectName(QStringLiteral("lstLinks"));
    // Alt+A is the address box's.
    cmdAdd = newButton(fraLinks, "cmdAdd", QStringLiteral("A&dd Link"));
    cmdRemove = newButton(fraLinks, "cmdRemove", QStringLiteral("&Remove"));

    fraAddress = new QFrame(this);
    fraAddress->setObjectName(QStringLiteral("fraAddress"));
    // The order is a contract: a picture's position becomes the button's index in cmd, which
    // cmd_Click switches on, and Activate hides cmd[3], the search page button. Insert or move an
    // entry only together with those two places.
    const struct
    {
        QStyle::StandardPixmap icon;
        const char *tip;
    } pictures[] = {{QStyle::SP_ArrowBack, "Back"},
                    {QStyle::SP_ArrowForward, "Forward"},
                    {QStyle::SP_FileIcon, "Print"},
                    {QStyle::SP_FileDialogContentsView, "Search Page"}};
    for (int i = 0; i < 4; ++i) {
        auto *b = new QToolButton(fraAddress);
        b->setObjectName(QStringLiteral("cmd(%1)").arg(i));
        b->setIcon(style()->standardIcon(pictures[i].icon));
        b->setToolTip(QString::fromLatin1(pictures[i].tip));
        cmd << b;
    }
    auto *lblSite = new QLabel(QStringLiteral("Ref Site"), fraAddress);
    cboSite = new QComboBox(fraAddress);
    cboSite->setObjectName(QStringLiteral("cboSite"));
    cboSite->setMinimumContentsLength(14);
    lblSite->setBuddy(cboSite);
    auto *lblSearch = new QLabel(QStringLiteral("Search &Term"), fraAddress);
    txtSearch = new QLineEdit(fraAddress);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    lblSearch->setBuddy(txtSearch);
    cmdSearch = newButton(fraAddress, "cmdSearch", QStringLiteral("&Search"));
    lblAddress = new QLabel(QStringLiteral("&Address"), fraAddress);
    lblAddress->setObjectName(QStringLiteral("lblAddress"));
    cboAddress = new QComboBox(fraAddress);
    cboAddress->setObjectName(QStringLiteral("cboAddress"));
    cboAddress->setEditable(true);
    cboAddress->setInsertPolicy(QComboBox::NoInsert);
    cboAddress->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    lblAddress->setBuddy(cboAddress);

    brwWebBrowser = zv::web::createWebView(this);
    brwWebBrowser->setObjectName(QStringLiteral("brwWebBrowser"));

    m_timer = new zv::ui::Timer(this);
    m_timer->setObjectName(QStringLiteral("timTimer"));
    m_timer->setInterval(5);

    // The links menu is never shown; its entry does what the Add Link button does.
    mnuLinks = new QMenu(QStringLiteral("&Links"), this);
    mnuLinks->setObjectName(QStringLiteral("mnuLinks"));
    QAction *addToLinks = mnuLinks->addAction(QStringLiteral("&Add to Links..."));
    addToLinks->setObjectName(QStringLiteral("mnuAddLink"));
    mnuLinks->addMenu(QStringLiteral("&Reference Links"))->setObjectName(QStringLiteral("mnuRefLinks"));

    auto *links = new QGridLayout(fraLinks);
    links->setContentsMargins(0, 0, 0, 0);
    links->addWidget(lblLinks, 0, 0);
    links->addWidget(cmdAdd, 0, 1);
    links->addWidget(cmdRemove, 0, 2);
    links->addWidget(lstLinks, 1, 0, 1, 3);
    links->addWidget(separator(fraLinks), 2, 0, 1, 3);
    links->setColumnStretch(0, 1);

    auto *address = new QGridLayout(fraAddress);
    address->setContentsMargins(0, 0, 0, 0);
    auto *row1 = new QHBoxLayout;
    for (QToolButton *b : cmd)
        row1->addWidget(b);
    row1->addSpacing(8);
    row1->addWidget(lblSite);
    row1->addWidget(cboSite);
    row1->addWidget(lblSearch);
    row1->addWidget(txtSearch, 1);
    row1->addWidget(cmdSearch);
    address->addLayout(row1, 0, 0, 1, 2);
    address->addWidget(lblAddress, 1, 0);
    address->addWidget(cboAddress, 1, 1);
    address->setColumnStretch(1, 1);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(fraLinks);
    layout->addWidget(fraAddress);
    layout->addWidget(separator(this));
    layout->addWidget(brwWebBrowser, 1);
    resize(TwipsToPixels(this, 9840), TwipsToPixels(this, 7005));
    // The height linksHeightFor gives for no links, used until fillLinks knows the real count.
    setLinksHeight(255);

    using zv::ui::guarded;
    connect(cmdSearch, &QPushButton::clicked, this, guarded(this, &frmBrowser::cmdSearch_Click));
    // The activated signal comes only from a user's choice, so the entries that LoadSites and
    // Activate select in code start no search.
    connect(cboSite, &QComboBox::activated, this, guarded(this, &frmBrowser::cboSite_Click));
    // Unlike activated, this signal also follows changes made by code. Activate and
    // cmdRemove_Click rely on that to open the first link, while the flag mutes it during a refill
    // and the row test drops the -1 sent when no row is current.
    connect(lstLinks, &QListWidget::currentRowChanged, this, guarded([this](int row) {
                if (!m_bFillingLinks && row >= 0)
                    lstLinks_Click(row);
            }));
    connect(cboAddress, &QComboBox::activated, this, guarded([this](int) { cboAddress_Choose(); }));
    connect(cmdRemove, &QPushButton::clicked, this, guarded(this, &frmBrowser::cmdRemove_Click));
    connect(cmdAdd, &QPushButton::clicked, this, guarded(this, &frmBrowser::cmdAdd_Click));
    connect(addToLinks, &QAction::triggered, this, guarded([this](bool) { cmdAdd_Click(); }));
    for (int i = 0; i < cmd.size(); ++i)
        connect(cmd[i], &QToolButton::clicked, this, guarded([this, i](bool) { cmd_Click(i); }));
    connect(brwWebBrowser, &zv::web::WebView::downloadComplete, this, guarded(this, &frmBrowser::DownloadComplete));
    connect(m_timer, &zv::ui::Timer::timeout, this, guarded(this, &frmBrowser::timTimer_Timer));
    txtSearch->installEventFilter(this);
    // Enter in the address box opens it; the box never takes the text into its list itself.
    // The combo box hands its keys to the line edit directly, past any event filter.
    connect(cboAddress->lineEdit(), &QLineEdit::returnPressed, this, guarded([this] { cboAddress_Choose(); }));
}

bool frmBrowser::isPolling() const
{
    // True from the start of a navigation or toolbar command until a timer tick finds the view
    // idle, or until the search page button stops the timer.
    return m_timer->isActive();
}

void frmBrowser::setLinksHeight(int Twips)
{
    // The height is kept in twips next to the pixel height set on the widget, because the
    // conversion depends on the widget it is made for.
    m_linksHeightTwips = Twips;
    lstLinks->setFixedHeight(TwipsToPixels(lstLinks, Twips));
}

// Two flags divide the work. The starting address is opened once in the dialog's life, under
// m_bLoaded; Activate runs again on a later show only if ReLoad has cleared m_bActivated. Showing
// the dialog again without ReLoad therefore leaves its page and lists alone.
void frmBrowser::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    zv::ui::guard([this] {
        if (!m_bLoaded) {
            m_bLoaded = true;
            if (!StartingAddress.isEmpty()) {
                cboAddress->insertItem(0, StartingAddress);
                cboAddress->setCurrentIndex(0);
                // Tells Activate that this page is already loading, so that it does not open the
                // same address a second time.
                m_startedAtAddress = true;
                navigate(StartingAddress);
            }
        }
        if (!m_bActivated)
            Activate();
    });
}

// Takes up changed public fields. A visible dialog is refreshed at once; a hidden one waits for
// its next show, which finds m_bActivated cleared.
void frmBrowser::ReLoad()
{
    m_bActivated = false;
    if (isVisible())
        Activate();
}

// Fills the dialog and picks the page to open: the first saved link if there is one, otherwise a
// search when the box holds a term, otherwise the address box. The lists must be loaded first,
// since the site match and the link test both read them.
void frmBrowser::Activate()
{
    if (!AllowAddressSearch) {
        cboAddress->hide();
        lblAddress->hide();
        cmd[3]->hide();
    }
    LoadLinks();
    LoadSites();
    // An empty SearchText leaves the box as it is, so a reload keeps a term the user typed.
    if (!SearchText.isEmpty())
        txtSearch->setText(SearchText);
    if (!SearchSite.isEmpty()) {
        // The loop runs to the end, so of several sites with the same name the last one is
        // selected.
        for (int i = 0; i < cboSite->count(); ++i) {
            if (cboSite->itemText(i) == SearchSite)
                cboSite->setCurrentIndex(i);
        }
    }
    if (!ItemName.isEmpty()) {
        lblLinks->setText(QStringLiteral("Links for: ") + ItemName);
        setTitle(QStringLiteral("Reference Link for: ") + ItemName);
    }
    if (lstLinks->count() > 0) {
        // Selecting a row that is already current sends no signal, so the link has to be opened
        // directly; otherwise the selection itself opens it through currentRowChanged.
        if (lstLinks->currentRow() == 0)
            lstLinks_Click(0);
        else
            lstLinks->setCurrentRow(0);
    } else if (!txtSearch->text().isEmpty()) {
        cmdSearch_Click();
    } else if (!m_startedAtAddress) {
        // The starting address, when there is one, is on its way already.
        navigate(cboAddress->currentText());
    }
    // The starting address counts only for the first activation; after a ReLoad the address box
    // may be opened again.
    m_startedAtAddress = false;
    m_bActivated = true;
}

void frmBrowser::LoadLinks()
{
    m_bFillingLinks = true;
    // Cleared before the item is tested, so a dialog without an item shows no links rather than
    // those of an earlier one.
    lstLinks->clear();
    m_bFillingLinks = false;
    if (ItemIEN.isEmpty())
        return;
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVWEB GET"), linksArgument());
        // An error reply is the server's message, not a link to open.
        fillLinks(CheckRPCError(reply, QString()) ? QStringList() : ReplyRecords(reply));
    } catch (...) {
        // The exception may have left fillLinks halfway with the flag set, and every later click
        // on a link would then be ignored.
        m_bFillingLinks = false;
        ReportError(QStringLiteral("frmBrowser"), QStringLiteral("LoadLinks"));
    }
}

QString frmBrowser::linksArgument() const
{
    // Link type, then item: type 0 and item 25 give "0^25". The first load and the check after a
    // lost delete share this, so both ask for the same list.
    return QString::number(LinkType) + caret + ItemIEN;
}

void frmBrowser::fillLinks(const QStringList &Records)
{
    m_bFillingLinks = true;
    lstLinks->clear();
    for (const QString &record : Records) {
        // Two links to one address (saved twice, or by two users) are two entries: each
        // keeps its own record, so either can be opened and removed.
        auto *item = new QListWidgetItem(GetPiece(record, caret, 1), lstLinks);
        // The whole record stays with its entry, because opening and removing a link read their
        // pieces from it and not from the row's position.
        item->setData(Qt::UserRole, record);
    }
    m_bFillingLinks = false;
    lstLinks->setVisible(true);
    setLinksHeight(linksHeightFor(lstLinks->count()));
}

void frmBrowser::LoadSites()
{
    cboSite->clear();
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVWEB GETSITES"), QString());
        m_bLoading = true;
        // An error reply leaves the site list empty. The flag must be cleared before returning, or
        // cboSite_Click would swallow the user's next choice.
        if (CheckRPCError(reply, QString())) {
            m_bLoading = false;
            return;
        }
        // A record with a bad site number raises out of this loop; sites added before it stay
        // listed and those after it are not read.
        for (const QString &record : ReplyRecords(reply))
            webParts::AddSite(cboSite, record);
        if (!reply.isEmpty() && cboSite->count() > 0)
            cboSite->setCurrentIndex(0);
        m_bLoading = false;
    } catch (...) {
        // The loading flag stays: the next choice in the site list only clears it.
        ReportError(QStringLiteral("frmBrowser"), QStringLiteral("LoadSites"));
    }
}

void frmBrowser::cmdSearch_Click()
{
    if (m_bUpdating)
        return;
    // With no SearchURL, "asthma nos" is cleaned to "ASTHMA" and sent to the built-in search,
    // whose address then ends in "search=ASTHMA".
    const QString term = webParts::CleanSearchTerm(txtSearch->text());
    const QString tmpl = SearchURL.isEmpty() ? webParts::DefaultSearchAddress() : SearchURL;
    navigate(webParts::SearchAddress(tmpl, term));
}

void frmBrowser::cboSite_Click(int Index)
{
    if (m_bLoading) {
        m_bLoading = false;
        return;
    }
    if (Index < 0)
        return;
    // Remembered beyond this search: the Search button keeps using the chosen site until SearchURL
    // changes. A site with an empty template falls back to the built-in search.
    SearchURL = webParts::SiteTemplate(cboSite, Index);
    cmdSearch_Click();
}

void frmBrowser::lstLinks_Click(int Row)
{
    const QListWidgetItem *item = lstLinks->item(Row);
    if (!item)
        return;
    navigate(GetPiece(item->data(Qt::UserRole).toString(), caret, 1));
    // Pending events run here and may rebuild the list, so the item pointer must not be used after
    // this call.
    QCoreApplication::processEvents();
}

void frmBrowser::cboAddress_Choose()
{
    if (m_bUpdating)
        return;
    navigate(cboAddress->currentText());
}

void frmBrowser::cmdRemove_Click()
{
    if (lstLinks->count() == 0) {
        WarningBox(QStringLiteral("There are no items to delete."), QStringLiteral("No Items"));
        return;
    }
    const QListWidgetItem *item = lstLinks->currentItem();
    // A list can have a current row that is not selected, so both are tested before a delete is
    // offered.
    if (!item || !item->isSelected()) {
        WarningBox(QStringLiteral("You must first select an item to delete."), QStringLiteral("Item Not Selected"));
        return;
    }
    // Read before the question: a reload behind it rebuilds the list.
    const QString text = item->text();
    const QString record = item->data(Qt::UserRole).toString();
    if (!ConfirmBox(QStringLiteral("Are you sure you want to delete the link: ") + text + QLatin1Char('?'),
                    QStringLiteral("Confirm Delete")))
        return;
    // Pieces 3 and 4 together identify a link. With 12 and 3 there and link type 0, the server is
    // sent "12^3^0"; the same pair finds the link again if the reply is lost.
    const QString ids = GetPiece(record, caret, 3) + caret + GetPiece(record, caret, 4);
    const RpcReply reply = RunStepRPC(QStringLiteral("TAVWEB DEL"), ids + caret + QString::number(LinkType));
    if (reply.unknown()) {
        // The item's links say whether the server deleted it, and the list shows them.
        QStringList records;
        const RpcReply links = RunQuietRPCText(QStringLiteral("TAVWEB GET"), linksArgument());
        // Both a failed call and an error reply count as not read, so an error text is never
        // searched as if it were the list of links.
        const bool read = !links.failed && RPCErrorCode(links.text) == 0;
        if (read)
            records = ReplyRecords(links.text);
        QPointer<frmBrowser> self(this);
        TellLostDelete(FindRecord(read, records,
                                  [&ids](const QString &link) {
                                      return GetPiece(link, caret, 3) + caret + GetPiece(link, caret, 4) == ids;
                                  }),
                       QStringLiteral("the link ") + text);
        // The dialog may have been destroyed while the user was being told, and nothing of it may
        // be touched then.
        if (!self)
            return;
        // Records already read are shown without another call; if they could not be read,
        // LoadLinks asks again and reports its own failure.
        if (read)
            fillLinks(records);
        else
            LoadLinks();
        if (lstLinks->count() > 0)
            lstLinks->setCurrentRow(0);
        return;
    }
    // Refused, or never sent: the link is still there, and the list stays as the server last gave it.
    if (reply.failed || CheckRPCError(reply.text, QString(), QStringLiteral("The delete of the link ") + text))
        return;
    // The list is fetched again rather than one row dropped, so it shows what the server now
    // holds. Selecting the first row below also opens that link.
    LoadLinks();
    if (lstLinks->count() > 0)
        lstLinks->setCurrentRow(0);
}

void frmBrowser::cmdAdd_Click()
{
    frmSaveLink form(this);
    form.LinkType = LinkType;
    form.ItemIEN = ItemIEN;
    form.ItemName = ItemName;
    // A page the browser could not show carries its stand-in title, no name of the page: its
    // address names the link.
    const QString title = brwWebBrowser->title();
    form.LocationName = title.isEmpty() || title == QLatin1String("Page not shown") ? brwWebBrowser->address() : title;
    form.LocationURL = brwWebBrowser->address();
    form.Execute();
    // The item saved under is taken over only if its link type is this dialog's, since
    // linksArgument pairs ItemIEN with LinkType and a mixed pair would ask for another item's
    // links.
    if (form.m_bAdded && form.LinkType == LinkType) {
        ItemIEN = form.ItemIEN;
        ItemName = form.ItemName;
    }
    // Reloaded whether or not a link was added. No row is selected afterwards, so the page on show
    // stays.
    LoadLinks();
}

void frmBrowser::cmd_Click(int Index)
{
    // Polling starts before the command so that the load it may cause is watched; the search page
    // case below ends it again.
    m_timer->start();
    switch (Index) {
    case 0:
        brwWebBrowser->goBack();
        break;
    case 1:
        brwWebBrowser->goForward();
        break;
    case 2:
        brwWebBrowser->print();
        break;
    case 3:
        m_timer->stop();
        brwWebBrowser->stop();
        brwWebBrowser->goSearch();
        break;
    default:
        break;
    }
}

// Moves the loaded page's address to the top of the list without duplicates: with A, B, C listed,
// loading B gives B, A, C. While m_bUpdating is set, cboAddress_Choose and cmdSearch_Click return
// at once, so rewriting the box cannot start a new navigation.
void frmBrowser::DownloadComplete()
{
    m_bUpdating = true;
    const QString current = brwWebBrowser->address();
    // Case counts here, since addresses that differ only in letter case can name different pages.
    const int old = cboAddress->findText(current, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (old >= 0)
        cboAddress->removeItem(old);
    cboAddress->insertItem(0, current);
    cboAddress->setCurrentIndex(0);
    m_bUpdating = false;
    brwWebBrowser->focusView();
}

void frmBrowser::timTimer_Timer()
{
    if (!brwWebBrowser->isBusy())
        m_timer->stop();
}

// Links, searches, the starting address and typed addresses all come through here, so none of them
// can load without the timer running. Call this rather than the view's own navigate.
void frmBrowser::navigate(const QString &Address)
{
    m_timer->start();
    brwWebBrowser->navigate(Address);
}

// Makes Search the default button only while the search box has the focus, so Enter there runs the
// search and elsewhere does not. The event is passed on, because the line edit still needs it for
// its own focus handling.
bool frmBrowser::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == txtSearch) {
        if (event->type() == QEvent::FocusIn)
            cmdSearch->setDefault(true);
        else if (event->type() == QEvent::FocusOut)
            cmdSearch->setDefault(false);
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace modShared
