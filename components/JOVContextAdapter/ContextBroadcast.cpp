#include "components/JOVContextAdapter/ContextBroadcast.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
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
    // The main window is the first visible top-level window of the process, as the host
    // opens it; the active one when there is one.
    const QWidget *main = QApplication::activeWindow();
    if (!main) {
        for (const QWidget *w : QApplication::topLevelWidgets()) {
            if (w->isWindow() && w->isVisible() && !w->parentWidget()) {
                main = w;
                break;
            }
        }
    }
    const quint32 id = main ? quint32(main->winId()) : 0;
    return QStringLiteral("%1").arg(id, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace JOVContextAdapter
