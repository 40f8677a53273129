#include "common/utility/SingleInst.h"

#include <QApplication>
#include <QCryptographicHash>
#include <QDir>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QMainWindow>
#include <QPointer>
#include <QStandardPaths>
#include <QWidget>

#include <memory>
#include <vector>

namespace zv {

namespace {

const QByteArray activateRequest = QByteArrayLiteral("activate\n");
constexpr int socketWaitMs = 1000;

// The program chooses Name; it must never steer a path out of the runtime folder, so only a
// short safe prefix of it is kept, and a hash tells names apart.
QString instanceBase(const QString &name)
{
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    if (runtime.isEmpty())
        return {};
    QString safe;
    for (const QChar c : name) {
        if (safe.size() >= 24)
            break;
        const char16_t u = c.unicode();
        const bool plain = (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z')
                           || (u >= '0' && u <= '9') || u == '-' || u == '_';
        safe += plain ? c : QLatin1Char('_');
    }
    const QByteArray hash =
        QCryptographicHash::hash(name.toUtf8(), QCryptographicHash::Sha256).toHex().left(16);
    return QDir(runtime).filePath(QStringLiteral("zv-") + safe + QLatin1Char('-')
                                  + QString::fromLatin1(hash));
}

QWidget *mainForm()
{
    QWidget *fallback = nullptr;
    const QWidgetList tops = QApplication::topLevelWidgets();
    for (QWidget *w : tops) {
        if (!w->isWindow() || w->isHidden() || !(w->windowType() == Qt::Window
                                                 || w->windowType() == Qt::Dialog))
            continue;
        if (qobject_cast<QMainWindow *>(w))
            return w;
        if (!fallback)
            fallback = w;
    }
    return fallback;
}

void ActivateMainForm()
{
    QWidget *form = mainForm();
    if (!form)
        return;
    if (form->isMinimized())
        form->setWindowState((form->windowState() & ~Qt::WindowMinimized) | Qt::WindowMaximized);
    form->show();
    form->raise();
    form->activateWindow();
}

// What the first instance holds until the process ends.
struct Held
{
    std::unique_ptr<QLockFile> lock;
    QPointer<QLocalServer> server;
};

std::vector<Held> &held()
{
    static std::vector<Held> list;
    return list;
}

void listenForActivation(QLocalServer *server)
{
    QObject::connect(server, &QLocalServer::newConnection, server, [server] {
        while (QLocalSocket *socket = server->nextPendingConnection()) {
            QObject::connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
            QObject::connect(socket, &QLocalSocket::readyRead, socket, [socket] {
                // A request is one short line; wait for all of it, read no more.
                if (socket->bytesAvailable() < activateRequest.size())
                    return;
                const QByteArray request = socket->read(activateRequest.size());
                socket->abort();
                if (request == activateRequest)
                    ActivateMainForm();
            });
        }
    });
}

} // namespace

bool PreviousInstance(const QString &Name, bool Activate)
{
    const QString base = instanceBase(Name);
    if (base.isEmpty())
        return false;   // no private runtime folder: nothing can be told apart safely

    auto lock = std::make_unique<QLockFile>(base + QStringLiteral(".lock"));
    // A live owner keeps its lock however old it is; a dead one's lock is taken over.
    lock->setStaleLockTime(0);
    if (lock->tryLock(0)) {
        // First instance: the lock proves no one else serves this name, so a socket left by
        // a crashed copy can go.
        const QString socketPath = base + QStringLiteral(".sock");
        QLocalServer::removeServer(socketPath);
        auto *server = new QLocalServer(qApp);
        server->setSocketOptions(QLocalServer::UserAccessOption);
        if (server->listen(socketPath))
            listenForActivation(server);
        else
            delete server;
        held().push_back({std::move(lock), server});
        return false;
    }
    if (lock->error() != QLockFile::LockFailedError)
        return false;   // the folder cannot hold the lock: behave as the only copy

    if (Activate) {
        QLocalSocket socket;
        socket.connectToServer(base + QStringLiteral(".sock"));
        if (socket.waitForConnected(socketWaitMs)) {
            socket.write(activateRequest);
            socket.waitForBytesWritten(socketWaitMs);
            socket.disconnectFromServer();
        }
    }
    return true;
}

} // namespace zv
