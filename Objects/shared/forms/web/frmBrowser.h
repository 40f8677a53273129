#pragma once

#include <QDialog>
#include <QList>
#include <QString>
#include <QStringList>

class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QToolButton;

namespace zv::ui {
class Timer;
}
namespace zv::web {
class WebView;
}

namespace modShared {

// "DYB Web References": outside reference pages for one clinical item, with the links users
// saved for it, a search of a chosen reference site and the addresses visited.
class frmBrowser : public QDialog
{
    Q_OBJECT
public:
    explicit frmBrowser(QWidget *parent = nullptr);

    QString StartingAddress;
    QString LocationName; // accepted; not used
    QString SearchURL;    // a site's address template; empty: the built-in search
    QString SearchSite;
    QString SearchText;
    QString ItemName;
    QString ItemIEN; // empty: no saved links
    int LinkType = 2;
    bool AllowEditing = true; // accepted; adding and removing links is always offered
    bool AllowAddressSearch = true;
    bool m_bRequireCACKey = false; // accepted; not used

    QString Title() const { return windowTitle(); }
    // Accepted; the caption stays "DYB Web References".
    void setTitle(const QString &Title) { m_title = Title; }
    void LoadLinks();
    // Runs the activation again at the next showing (or now, when shown).
    void ReLoad();

    QFrame *fraLinks = nullptr;
    QLabel *lblLinks = nullptr;
    QListWidget *lstLinks = nullptr;
    QPushButton *cmdAdd = nullptr;
    QPushButton *cmdRemove = nullptr;
    QFrame *fraAddress = nullptr;
    QList<QToolButton *> cmd; // "cmd(0)".."cmd(3)": back, forward, print, search page
    QComboBox *cboSite = nullptr;
    QLineEdit *txtSearch = nullptr;
    QPushButton *cmdSearch = nullptr;
    QLabel *lblAddress = nullptr;
    QComboBox *cboAddress = nullptr;
    zv::web::WebView *brwWebBrowser = nullptr;
    QMenu *mnuLinks = nullptr;

    bool isActivated() const { return m_bActivated; }
    // The links list's height in twips (it follows the number of links).
    int linksHeightTwips() const { return m_linksHeightTwips; }
    bool isPolling() const;

protected:
    void showEvent(QShowEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void Activate();
    void LoadSites();
    void cmdSearch_Click();
    void cboSite_Click(int Index);
    void lstLinks_Click(int Row);
    void cboAddress_Choose();
    void cmdRemove_Click();
    void cmdAdd_Click();
    void cmd_Click(int Index);
    void DownloadComplete();
    void timTimer_Timer();
    void navigate(const QString &Address);
    void setLinksHeight(int Twips);
    // The "TAVWEB GET" argument for the item's links.
    QString linksArgument() const;
    // Shows the links of the records, sized by their number.
    void fillLinks(const QStringList &Records);

    zv::ui::Timer *m_timer = nullptr;
    QString m_title;
    bool m_bActivated = false;
    bool m_bUpdating = false;
    bool m_bLoading = false;
    bool m_bFillingLinks = false;
    bool m_bLoaded = false;
    bool m_startedAtAddress = false;
    int m_linksHeightTwips = 255;
};

} // namespace modShared
