#pragma once

#include "manager/IManagerFrame.h"

#include <QString>
#include <QStringList>
#include <QWidget>

#include <vector>

class QGroupBox;
class QPushButton;
class QSplitter;
class QTabWidget;
class QTreeWidget;

namespace zvManager {

class TfrTraceLog;

// The "Monitor" page: the workstation sessions that can be monitored, the data pages the
// attached session offers, and its trace messages. Requests go to the session as broadcast
// events; its answers come back as "ZVMANAGER.RESPONSE.<verb>.<session>" events.
class TfrMonitor : public QWidget, public IManagerFrame
{
    Q_OBJECT

public:
    // Tab images: idle, waiting or empty, holding data.
    enum TabImage { imgIdle = 3, imgWaiting = 4, imgData = 5 };
    // What a remote session may send: its pages, their columns and the rows of one page.
    static constexpr int kMaxPages = 64;
    static constexpr int kMaxColumns = 64;
    static constexpr int kMaxRows = 10000;

    TfrMonitor(const FrameContext &context, QWidget *parent = nullptr);
    ~TfrMonitor() override;

    bool MayClose() override;
    void ServerEvent(const QString &name, const QString &data) override;
    void Deactivate() override {}
    void Activate() override;
    void Reset() override;

    void LoadSessions();
    void SelectSession(int session);
    void RefreshCurrent();
    void RefreshAll();
    void PrintCurrent();
    void PrintTrace();

    int monitoredSession() const { return m_monitored; }
    const QStringList &pageDefinitions() const { return m_definitions; }
    bool sessionsLoaded() const { return m_loaded; }
    // The data page on a tab (nullptr for the trace tab).
    QTreeWidget *pageTable(int tab) const;
    int tabImage(int tab) const;

    QGroupBox *gboxSessions = nullptr;
    QTreeWidget *lvSessions = nullptr;
    QWidget *pnlMonitor = nullptr;
    QTabWidget *pgMonitor = nullptr;
    QWidget *tbTraceLog = nullptr;
    TfrTraceLog *frTraceLog = nullptr;
    QWidget *pnlButtons = nullptr;
    QPushButton *btnPrint = nullptr;
    QPushButton *btnRefreshAll = nullptr;
    QPushButton *btnRefresh = nullptr;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    struct Page
    {
        QWidget *tab = nullptr;
        QTreeWidget *table = nullptr;
        bool requested = false;
        bool hasData = false;
        QString name;
        QString caption;
        QString description;
    };

    // Forgets the session without telling it (the connection is gone).
    void dropSession();
    // A request whose reply is lost is told as one that may have gone, and not sent again.
    void sendRequest(const QString &verb, const QString &data = QString());
    // "the request to monitor session #1501", as a message names it.
    QString requestName(const QString &verb, const QString &data) const;
    void sessionSelected();
    void attachReply(const QString &data);
    void detachReply();
    void pageReply(const QString &verb, const QString &data);
    void rebuildPages();
    void requestPage(Page &page);
    void tabChanged(int index);
    void tabClicked(int index);
    // Shows the tab's buttons; opening it also asks for its data or starts the trace, once.
    void showTab(int index, bool open);
    void updateButtons();
    void setTabImage(QWidget *tab, int image);
    void traceSuspended(bool suspended);
    Page *pageOf(QWidget *tab);

    FrameContext m_context;
    int m_monitored = -1; // -1 until the first detach, so that it always runs
    QStringList m_definitions;
    std::vector<Page> m_pages;
    bool m_loaded = false;
    bool m_updatingList = false; // the list is being changed by the frame, not by the user
    bool m_rebuilding = false;
};

} // namespace zvManager
