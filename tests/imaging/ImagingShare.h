#pragma once

#include "imaging/forms/TfrmImageViewer.h"
#include "imaging/forms/TfrmImaging.h"
#include "imaging/frames/ShellOpener.h"
#include "imaging/webdav/TWebDavThread.h"
#include "platform/settings/RegistryStore.h"
#include "testkit/WaitFor.h"
#include "testkit/webdav/LoopbackShare.h"
#include "tests/imaging/ImagingHost.h"
#include "tests/imaging/ImagingSamples.h"

#include <QCoreApplication>
#include <QUrl>

// The fake host's imaging server with a real image share behind it: location 1 is the share's
// digest folder with its credentials. Every window and download is gone after each test, and
// what the desktop was asked to open is in opened.
class ImagingShare : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        ASSERT_TRUE(share.isRunning()) << qPrintable(share.errorString());
        imaging.shares = {QStringLiteral("1^share^^^") + zv::testkit::LoopbackShare::user() + QLatin1Char('^')
                          + zv::testkit::LoopbackShare::password()};
        m_previousOpener = zvImaging70::SetShellOpener([this](const QUrl &url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        zvImaging70::TfrmImageViewer::CloseAll();
        zvImaging70::TfrmImaging::CloseAllGroups();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        EXPECT_TRUE(zvImaging70::TfrmImageViewer::OpenViewers().isEmpty());
        EXPECT_TRUE(zv::testkit::waitFor([] { return zvImaging70::TWebDavThread::RunningDownloads() == 0; }, 20000));
        zvImaging70::samples::expectNoWorkers();
        zvImaging70::SetShellOpener(m_previousOpener);
        ImagingHost::TearDown();
    }

    // A record of the image at /share/<name> (its abstract at /share/<name>.abs).
    QString record(const QString &number, const QString &name, QHash<int, QString> more = {}) const
    {
        QHash<int, QString> pieces{{2, number},
                                   {3, share.url(QStringLiteral("/share/") + name)},
                                   {4, share.url(QStringLiteral("/share/") + name + QStringLiteral(".abs"))},
                                   {5, QStringLiteral("Image ") + number},
                                   {6, QStringLiteral("3240115.1030")},
                                   {7, QStringLiteral("1")},
                                   {8, QStringLiteral("ADMIN")},
                                   {24, QStringLiteral("3240116.0915")},
                                   {26, QStringLiteral("1")},
                                   {27, QStringLiteral("1")}};
        for (auto it = more.cbegin(); it != more.cend(); ++it)
            pieces[it.key()] = it.value();
        return zv::testkit::ImagingAnswers::record(pieces);
    }
    // Puts the picture and its abstract on the share.
    void put(const QString &name, const QByteArray &full, const QByteArray &abstract = {})
    {
        share.putFile(QStringLiteral("/share/") + name, full);
        share.putFile(QStringLiteral("/share/") + name + QStringLiteral(".abs"),
                      abstract.isEmpty() ? zvImaging70::samples::jpeg(96, 72) : abstract);
    }

    zv::testkit::LoopbackShare share;
    QList<QUrl> opened;

private:
    zvImaging70::TShellOpener m_previousOpener;
};
