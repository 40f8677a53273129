#pragma once

#include <QFrame>

#include <memory>

class QLabel;
class QProgressBar;
class QPushButton;

namespace zv::ui {
class Timer;
}

namespace modShared {

class frmFilter;

// The panel a pick-list manager shows while a query it started runs in the background: it
// holds the query form that receives the answer, counts the seconds on its bar, asks for the
// target list to be shown again every 20 seconds and when the run ends, and cancels the run.
// It deletes the form only when the form is done with its own boxes: the run may end, or the
// owner close, while the form's notice of the end is still open.
class AsyncQueryPanel : public QFrame
{
    Q_OBJECT
public:
    // The object names and the label caption the owning form gives the panel's parts.
    struct Names
    {
        const char *frame = "";
        const char *label = "";
        const char *caption = "";
        const char *progressBar = "";
        const char *cancelButton = "";
    };
    static constexpr int Steps = 20;         // ticks between two refreshes of the target
    static constexpr int TickInterval = 1000;

    // queryButton, the owner's button that starts a query, is disabled while one runs. The
    // panel starts hidden.
    AsyncQueryPanel(const Names &names, QPushButton *queryButton, QWidget *parent);
    ~AsyncQueryPanel() override;

    QLabel *label() const { return m_label; }
    QProgressBar *progressBar() const { return m_progress; }
    QPushButton *cancelButton() const { return m_cancel; }
    zv::ui::Timer *timer() const { return m_timer; } // "tmrQuery"

    // Makes the query form (a child of owner) for a background run that proposes the list
    // target, and holds it from before it is shown, so that a window closed meanwhile takes it
    // down with its call.
    template <class Query>
    Query *hold(QWidget *owner, int target)
    {
        auto query = std::make_unique<Query>(owner);
        Query *held = query.get();
        setQuery(std::move(query), target);
        return held;
    }
    // Shows the held query form modally. False when there is nothing left to look at: the
    // owner closed meanwhile and let go of the form.
    bool runHeld();
    // The query form held, null when none.
    frmFilter *query() const { return m_query.get(); }

    // Shows the panel for the held form's background run into the list target and counts.
    void start(int target);
    // Lets go of a held form whose run did not go to the background.
    void release();
    // Abandons the background call, if any, and lets go of the form: the panel's Cancel.
    void cancel();
    // The owner closes: a background call runs on without it and still announces its end; the
    // panel lets go of the form and stops.
    void letRunOn();

Q_SIGNALS:
    // The target list is due to be shown again: every Steps ticks, and when the run has ended.
    void targetDue(int target);
    // The run no longer goes on here: it ended, was cancelled, or was let run on.
    void ended();

private:
    void setQuery(std::unique_ptr<frmFilter> query, int target);
    void tick();
    void end();
    void letGo();

    QPushButton *m_queryButton = nullptr; // the owner's, not owned
    QLabel *m_label = nullptr;
    QProgressBar *m_progress = nullptr;
    QPushButton *m_cancel = nullptr;
    zv::ui::Timer *m_timer = nullptr;
    std::unique_ptr<frmFilter> m_query;
    int m_target = 0;
};

} // namespace modShared
