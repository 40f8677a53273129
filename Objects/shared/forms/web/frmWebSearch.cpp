/*
 * Lets the user pick a reference site and a search term and hands both to frmBrowser. The sites
 * are fetched from the server at the first show event, not in the constructor. A search copies the
 * choice into the public Search fields, then passes them on with the item fields to a modal
 * browser. The dialog accepts once that browser has closed, and the fields still hold the search
 * for the caller to read.
 */
#include "Objects/shared/forms/web/frmWebSearch.h"

#include "Objects/shared/SharedRpc.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/FormText.h"
#include "Objects/shared/forms/web/WebReferenceParts.h"
#include "Objects/shared/forms/web/frmBrowser.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace modShared {

frmWebSearch::frmWebSearch(QWidget *parent)
    : QDialog(parent, Qt::Dialog | Qt::WindowTitleHint | Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint)
{
    setObjectName(QStringLiteral("frmWebSearch"));
    setWindowTitle(QStringLiteral("Web Reference Search"));

    auto *lblSite = new QLabel(QStringLiteral("Reference Site"), this);
    cboSite = new QComboBox(this);
    cboSite->setObjectName(QStringLiteral("cboSite"));
    lblSite->setBuddy(cboSite);
    auto *lblSearch = new QLabel(QStringLiteral("Search Term"), this);
    txtSearch = new QLineEdit(this);
    txtSearch->setObjectName(QStringLiteral("txtSearch"));
    lblSearch->setBuddy(txtSearch);
    cmdSearch = new QPushButton(QStringLiteral("&Search"), this);
    cmdSearch->setObjectName(QStringLiteral("cmdSearch"));
    cmdSearch->setDefault(true);

    auto *layout = new QGridLayout(this);
    layout->addWidget(lblSite, 0, 0);
    layout->addWidget(cboSite, 1, 0);
    layout->addWidget(lblSearch, 0, 1);
    layout->addWidget(txtSearch, 1, 1);
    layout->addWidget(cmdSearch, 1, 2);
    layout->setColumnStretch(1, 1);
    // The height comes from the layout's size hint, so this has to follow the adding of the
    // widgets.
    resize(TwipsToPixels(this, 7065), sizeHint().height());

    // This signal comes only from a choice the user makes, so the setCurrentIndex calls in
    // LoadSites do not set it off.
    connect(cboSite, &QComboBox::activated, this, [this](int) { txtSearch->setFocus(); });
    connect(cmdSearch, &QPushButton::clicked, this, zv::ui::guarded([this](bool) { cmdSearch_Click(); }));
}

void frmWebSearch::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // A dialog shown again gets another show event; the flag keeps the list and the chosen site
    // from being reset then.
    if (m_bActivated)
        return;
    m_bActivated = true;
    LoadSites();
}

void frmWebSearch::LoadSites()
{
    cboSite->clear();
    try {
        const QString reply = RunRPCText(QStringLiteral("TAVWEB GETSITES"), QString());
        if (reply.isEmpty())
            return;
        for (const QString &record : ReplyRecords(reply)) {
            // The first empty record ends the list; records after it are not read.
            if (record.isEmpty())
                break;
            webParts::AddSite(cboSite, record);
        }
        if (cboSite->count() > 0) {
            cboSite->setCurrentIndex(0);
            txtSearch->setFocus();
        }
    } catch (...) {
        // Sites added before the failure stay in the list, but none is selected.
        cboSite->setCurrentIndex(-1);
        ReportError(QStringLiteral("frmWebSearch"), QStringLiteral("LoadSites"));
    }
}

void frmWebSearch::cmdSearch_Click()
{
    if (txtSearch->text().isEmpty()) {
        WarningBox(QStringLiteral("You must first enter a search term."), QStringLiteral("No Search Term"));
        return;
    }
    const int site = cboSite->currentIndex();
    // With no site selected the index is -1, and SearchSite and SearchURL keep what they held
    // before.
    if (site >= 0) {
        SearchSite = cboSite->itemText(site);
        SearchURL = webParts::SiteTemplate(cboSite, site);
    }
    SearchText = txtSearch->text();
    {
        frmBrowser browser(this);
        browser.SearchSite = SearchSite;
        browser.SearchURL = SearchURL;
        browser.SearchText = SearchText;
        browser.ItemIEN = ItemIEN;
        browser.LinkType = LinkType;
        browser.ItemName = ItemName;
        zv::ui::runModal(browser);
    }
    accept();
}

} // namespace modShared
