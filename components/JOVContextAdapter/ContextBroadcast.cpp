#include "components/JOVContextAdapter/ContextBroadcast.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDialog>
#include <QMainWindow>
#include <QWidget>

namespace JOVContextAdapter {

bool Broadcast(const QString &Message, const QString &Sender, const QString &Text)
{
    if (Text.size() > kMaxText)
        return false;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return false;
    QDBusMessage signal = QDBusMessage::createSignal(QString::fromLatin1(kBroadcastPath),
                                                     QString::fromLatin1(kBroadcastInterface),
                                                     QString::fromLatin1(kBroadcastSignal));
    signal << Message << Sender << Text;
    return bus.send(signal);
}

QString MainWindowHandle()
{
    // The host's main window: a visible top-level window of its own, never a dialog, tool
    // window or popup the host has open (a sender that closes soon after). A main window
    // comes before a plain one, and the active one of a kind before the others.
    const QWidget *active = QApplication::activeWindow();
    const QWidget *main = nullptr;
    int mainRank = 0;
    for (const QWidget *w : QApplication::topLevelWidgets()) {
        if (!w->isVisible() || w->parentWidget() || w->windowType() != Qt::Window || qobject_cast<const QDialog *>(w))
            continue;
        const int rank = (qobject_cast<const QMainWindow *>(w) ? 2 : 0) + (w == active ? 1 : 0);
        if (!main || rank > mainRank) {
            main = w;
            mainRank = rank;
        }
    }
    const quint32 id = main ? quint32(main->winId()) : 0;
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace JOVContextAdapter
