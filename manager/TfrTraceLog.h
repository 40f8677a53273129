#pragma once

#include <QSet>
#include <QString>
#include <QWidget>

#include <functional>

class QAction;
class QLabel;
class QMenu;
class QSpinBox;
class QSplitter;
class QTableView;
class QTextEdit;
class QToolButton;

namespace zvManager {

class TraceLogModel;
struct TraceEntry;

// Collects trace messages as they arrive, keeps the newest up to a maximum, filters them by
// class and type, and shows one entry at a time. A suspend button stops the collection and
// tells the owner.
class TfrTraceLog : public QWidget
{
    Q_OBJECT

public:
    using SuspendHandler = std::function<void(TfrTraceLog *sender, bool suspended)>;

    explicit TfrTraceLog(QWidget *parent = nullptr);
    ~TfrTraceLog() override;

    void AddEntry(const QString &message);
    void ResetLog();
    int EntryCount() const;

    // Told whenever the suspend button changes.
    SuspendHandler OnSuspend;
    // Told after entries were added or removed, with the number held then.
    std::function<void(int count)> OnEntriesChanged;

    // Set by the owner once tracing was started after a reset.
    bool isStarted() const { return m_started; }
    void setStarted(bool started) { m_started = started; }
    bool isSuspended() const;
    void setSuspended(bool suspended);

    int maximum() const { return m_maximum; }
    int logged() const { return m_logged; }
    int currentIndex() const { return m_current; }
    QStringList classFilters() const;
    QStringList typeFilters() const;
    // What the status bar shows, panel by panel.
    QStringList statusTexts() const;

    // Brings the list, the shown entry and the status up to date now rather than on the next
    // turn of the event loop.
    void refresh();

    // Navigation and the popup menu's commands.
    void First();
    void Previous();
    void Next();
    void Last();
    void RemoveEntry();
    void FilterThisClass();
    void FilterThisType();
    // 1 class filters, 2 type filters, 3 both.
    void ClearFilters(int which);
    void Clear();

    QToolButton *btnFirst = nullptr;
    QToolButton *btnPrev = nullptr;
    QToolButton *btnNext = nullptr;
    QToolButton *btnLast = nullptr;
    QToolButton *btnSuspend = nullptr;
    QToolButton *btnClear = nullptr;
    QToolButton *btnPrint = nullptr;
    QSpinBox *spnMax = nullptr;
    QSplitter *Splitter = nullptr;
    QTableView *lvTrace = nullptr;
    QTextEdit *edtTrace = nullptr;
    QMenu *popTrace = nullptr;

private:
    void suspendChanged(bool down);
    void select(int index);
    void removeMatching();
    void scheduleRefresh();
    void showEntry();
    void updateStatus();
    void rowSelected();
    void popupShowing();
    void entriesChanged(int before);
    bool isFiltered(const TraceEntry &entry) const;

    TraceLogModel *m_model = nullptr;
    QSet<QString> m_classFilters;
    QSet<QString> m_typeFilters;
    int m_maximum = 1000;
    int m_logged = 0;
    int m_current = -1;        // entry index of the selected entry
    int m_shownNumber = -1;    // number of the entry the pane shows
    bool m_started = false;
    bool m_refreshQueued = false;
    bool m_selecting = false;
    QList<QLabel *> m_panels;
    QAction *m_removeEntry = nullptr;
    QAction *m_filterClass = nullptr;
    QAction *m_filterType = nullptr;
    QMenu *m_clearFilters = nullptr;
    QAction *m_clearClass = nullptr;
    QAction *m_clearType = nullptr;
    QAction *m_clearAll = nullptr;
};

} // namespace zvManager
