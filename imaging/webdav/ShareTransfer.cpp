#include "imaging/webdav/ShareTransfer.h"

#include "platform/ui/Doors.h"
#include "platform/ui/Prompts.h"

#include <QApplication>
#include <QCloseEvent>
#include <QDialog>
#include <QEventLoop>
#include <QLabel>
#include <QList>
#include <QPointer>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QThread>
#include <QTimer>
#include <QVBoxLayout>

namespace zvImaging70 {

namespace {

// The transfer's window: what is sent or fetched, a busy bar, and Cancel. Its title-bar close
// is Cancel too.
class TfrmShareTransfer : public QDialog
{
public:
    TfrmShareTransfer(const QString &What, std::function<void()> OnCancel)
        : m_onCancel(std::move(OnCancel))
    {
        setObjectName(QStringLiteral("frmShareTransfer"));
        setWindowTitle(QStringLiteral("Image Share"));
        lblTransfer = new QLabel(What, this);
        lblTransfer->setObjectName(QStringLiteral("lblTransfer"));
        lblTransfer->setTextFormat(Qt::PlainText);
        lblTransfer->setWordWrap(true);
        auto *bar = new QProgressBar(this);
        bar->setObjectName(QStringLiteral("pbTransfer"));
        bar->setRange(0, 0);
        // A busy bar has no value to read: its name says what it waits on.
        bar->setAccessibleName(What);
        btnCancel = new QPushButton(QStringLiteral("Cancel"), this);
        btnCancel->setObjectName(QStringLiteral("btnCancel"));
        auto *layout = new QVBoxLayout(this);
        layout->addWidget(lblTransfer);
        layout->addWidget(bar);
        layout->addWidget(btnCancel, 0, Qt::AlignRight);
        connect(btnCancel, &QPushButton::clicked, this, [this] { cancel(); });
    }

    void cancel()
    {
        if (!btnCancel->isEnabled())
            return;
        btnCancel->setEnabled(false);
        lblTransfer->setText(lblTransfer->text() + QStringLiteral("\nStopping..."));
        m_onCancel();
    }

protected:
    void closeEvent(QCloseEvent *event) override
    {
        // The window goes when the transfer has ended, not before.
        event->ignore();
        cancel();
    }
    void reject() override { cancel(); }

private:
    QLabel *lblTransfer = nullptr;
    QPushButton *btnCancel = nullptr;
    std::function<void()> m_onCancel;
};

// While a transfer runs the user's input goes only to its window: the window waiting on it
// repaints, but takes no click or key that would change what is being sent. A close of that
// window still arrives (it asks whether to stop the transfer).
class InputGate : public QObject
{
public:
    explicit InputGate(QWidget *Open)
        : m_open(Open)
    {
    }
    QPointer<QWidget> m_open;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::Wheel:
        case QEvent::Shortcut:
        case QEvent::ShortcutOverride:
            break;
        default:
            return false;
        }
        auto *widget = qobject_cast<QWidget *>(watched);
        if (!widget)
            return false;
        // A question put meanwhile (the close's "stop the transfer?") is answered as usual.
        const auto inside = [widget](const QWidget *window) {
            return window && (widget == window || window->isAncestorOf(widget));
        };
        return !inside(m_open) && !inside(QApplication::activeModalWidget());
    }
};

struct Under
{
    std::atomic<bool> stop{false};
    std::function<void()> cancel;
};

QList<Under *> g_running; // main thread only

} // namespace

bool ShareTransfer::Run(const QString &What, const std::function<void(const std::atomic<bool> &Stop)> &Work,
                        std::function<void()> *Stopper)
{
    // The wait runs the event loop under its caller, as a question does: what is let go
    // meanwhile (a control, a form) is freed only once the caller is off the stack.
    const zv::ui::DoorScope door;
    Under under;
    g_running << &under;
    const auto leave = qScopeGuard([&under] { g_running.removeOne(&under); });
    QEventLoop loop;
    TfrmShareTransfer window(What, [&under] { under.stop.store(true); });
    under.cancel = [&window] { window.cancel(); };
    if (Stopper)
        *Stopper = under.cancel;
    const auto unstop = qScopeGuard([Stopper] {
        if (Stopper)
            *Stopper = nullptr;
    });
    InputGate gate(&window);
    qApp->installEventFilter(&gate);
    const auto ungate = qScopeGuard([&gate] { qApp->removeEventFilter(&gate); });
    QThread *thread = QThread::create([&Work, &under] { Work(under.stop); });
    QObject::connect(thread, &QThread::finished, &loop, &QEventLoop::quit, Qt::QueuedConnection);
    QTimer reveal;
    reveal.setSingleShot(true);
    QObject::connect(&reveal, &QTimer::timeout, &window, [&window] { zv::ui::showModeless(window); });
    thread->start();
    reveal.start(WindowDelayMs);
    // Everything else waits its turn here as behind a question; the window's own events run.
    loop.exec();
    thread->wait();
    delete thread;
    reveal.stop();
    window.hide();
    return !under.stop.load();
}

bool ShareTransfer::Running()
{
    return !g_running.isEmpty();
}

void ShareTransfer::StopAll()
{
    for (Under *under : std::as_const(g_running))
        under->cancel();
}

} // namespace zvImaging70
