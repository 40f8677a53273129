/*
 * Shows the progress of a query that runs in the background and holds the form that receives its
 * answer. The owner has the form held first, shows it with runHeld, and then calls start if the
 * run went to the background or release if it did not. From start on a timer drives tick, which
 * moves the bar, asks for refreshes and notices the end. Cancelling, letting the run go on and a
 * finished run all pass through end, which stops the timer, enables the query button and drops the
 * form through letGo.
 */
#include "Objects/shared/forms/picklists/AsyncQueryPanel.h"

#include "Objects/shared/forms/picklists/frmFilter.h"
#include "platform/ui/Guard.h"
#include "platform/ui/Prompts.h"
#include "platform/ui/Timer.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>

namespace modShared {

AsyncQueryPanel::AsyncQueryPanel(const Names &names, QPushButton *queryButton, QWidget *parent)
    : QFrame(parent)
    , m_queryButton(queryButton)
{
    setObjectName(QString::fromLatin1(names.frame));
    m_label = new QLabel(QString::fromLatin1(names.caption), this);
    m_label->setObjectName(QString::fromLatin1(names.label));
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QString::fromLatin1(names.progressBar));
    m_progress->setRange(0, Steps);
    m_progress->setTextVisible(false);
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QString::fromLatin1(names.cancelButton));
    m_cancel->setAutoDefault(false);
    m_timer = new zv::ui::Timer(this);
    m_timer->setObjectName(QStringLiteral("tmrQuery"));
    m_timer->setInterval(0);

    auto *row = new QHBoxLayout(this);
    row->addWidget(m_label);
    row->addWidget(m_progress, 1);
    row->addWidget(m_cancel);
    hide();

    using zv::ui::guarded;
    connect(m_cancel, &QPushButton::clicked, this, guarded([this](bool) { cancel(); }));
    connect(m_timer, &zv::ui::Timer::timeout, this, guarded([this] { tick(); }));
}

// Calls letGo directly, because end would touch the owner's button and emit ended while the panel
// is being destroyed.
AsyncQueryPanel::~AsyncQueryPanel()
{
    m_timer->stop();
    letGo();
}

void AsyncQueryPanel::setQuery(std::unique_ptr<frmFilter> query, int target)
{
    query->m_iTo = target;
    query->m_bUseAsync = true;
    m_query = std::move(query);
}

bool AsyncQueryPanel::runHeld()
{
    frmFilter *query = m_query.get();
    if (!query)
        return false;
    // The modal loop can outlive the panel or see the form let go, so self is tested before
    // m_query is read.
    QPointer<AsyncQueryPanel> self(this);
    zv::ui::runModal(*query);
    return self && m_query.get() == query;
}

void AsyncQueryPanel::start(int target)
{
    m_target = target;
    m_progress->setValue(0);
    show();
    m_timer->start(TickInterval);
    m_queryButton->setEnabled(false);
}

void AsyncQueryPanel::release()
{
    // A form whose run is in the background stays held, since tick reads the outcome from it.
    if (m_query && m_query->m_bAsync)
        return;
    letGo();
    m_queryButton->setEnabled(true);
}

void AsyncQueryPanel::cancel()
{
    if (m_query)
        m_query->AbortAsync();
    end();
}

void AsyncQueryPanel::letRunOn()
{
    if (m_query)
        m_query->detachAsync();
    end();
}

void AsyncQueryPanel::tick()
{
    // With Steps at 20 the bar climbs from 0 to 19 in 19 ticks; the 20th sets it back to 0 and
    // asks for the refresh.
    if (m_progress->value() + 1 < m_progress->maximum()) {
        m_progress->setValue(m_progress->value() + 1);
    } else {
        m_progress->setValue(0);
        Q_EMIT targetDue(m_target);
    }
    // The query form sets m_bCloned from its answer or its error; the panel only looks.
    if (!m_query || m_query->m_bCloned) {
        // The timer is stopped before the last refresh is asked for, so a slow refresh meets no
        // further tick.
        end();
        Q_EMIT targetDue(m_target);
    }
}

void AsyncQueryPanel::end()
{
    // Noted before the timer and the form go. A second call on an idle panel finds neither and
    // emits nothing.
    const bool running = m_timer->isActive() || m_query;
    hide();
    m_timer->stop();
    m_timer->setInterval(0);
    m_queryButton->setEnabled(true);
    letGo();
    if (running)
        Q_EMIT ended();
}

void AsyncQueryPanel::letGo()
{
    // Taking the form out first leaves m_query null before reject can call back into the panel. A
    // form that is not asking is deleted by this local pointer on return.
    std::unique_ptr<frmFilter> query = std::move(m_query);
    if (!query || !query->isAsking())
        return;
    // Its box is open and its call-back still runs: it goes once both are done, and nobody
    // takes it down before, the owner included.
    frmFilter *asking = query.release();
    if (asking->isVisible())
        asking->reject(); // its lookup is open: the form closes behind it
    asking->setParent(nullptr, asking->windowFlags());
    connect(asking, &frmFilter::doneAsking, asking, &QObject::deleteLater);
}

} // namespace modShared
