#pragma once

#include "platform/settings/RegistryStore.h"

#include <QApplication>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace zvImaging70::testing {

// The share transfer's window while it shows; null when none does.
inline QWidget *transferWindow()
{
    for (QWidget *widget : QApplication::topLevelWidgets())
        if (widget->objectName() == QLatin1String("frmShareTransfer") && widget->isVisible())
            return widget;
    return nullptr;
}

// Runs Act once the transfer's window shows, from the event loop the transfer waits in (the
// test's call into the save has not returned yet). Looks again at each turn of that loop.
inline void whenTransferShows(std::function<void(QWidget &Window)> Act)
{
    auto *timer = new QTimer(qApp);
    timer->setInterval(5);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, Act = std::move(Act)] {
        QWidget *window = transferWindow();
        if (!window)
            return;
        timer->stop();
        timer->deleteLater();
        Act(*window);
    });
    timer->start();
}

// How long a transfer the user waits on waits for a share that stopped answering, for as long
// as it lives.
struct StallOf
{
    explicit StallOf(int Seconds)
    {
        zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvImaging"))
            .writeInteger(QString(), QStringLiteral("WriteStallSeconds"), Seconds);
    }
    ~StallOf()
    {
        zv::settings::RegistryStore(zv::settings::RegistryRoot::CurrentUser, QStringLiteral("Software\\Halvorn\\zvImaging"))
            .deleteValue(QString(), QStringLiteral("WriteStallSeconds"));
    }
    StallOf(const StallOf &) = delete;
    StallOf &operator=(const StallOf &) = delete;
};

// Presses the transfer window's Cancel once it shows.
inline void cancelWhenTransferShows()
{
    whenTransferShows([](QWidget &window) {
        QTest::mouseClick(window.findChild<QPushButton *>(QStringLiteral("btnCancel")), Qt::LeftButton);
    });
}

} // namespace zvImaging70::testing
