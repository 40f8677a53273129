#pragma once

#include <QProcess>
#include <QProcessEnvironment>
#include <QString>
#include <QTemporaryDir>

#include <memory>

// The build installed once per run of the suite, as a package lays it out: cmake --install with
// the prefix /usr into a staging folder (DESTDIR).
struct InstallTree
{
    std::unique_ptr<QTemporaryDir> staging;
    QString root;  // <staging>/usr
    QString error; // what went wrong; empty when the tree stands

    QString path(const QString &relative) const { return root + QLatin1Char('/') + relative; }
    QString bin(const QString &program) const { return path(QStringLiteral(ZV_INSTALL_BINDIR "/") + program); }
    QString lib(const QString &file) const { return path(QStringLiteral(ZV_INSTALL_LIBDIR "/") + file); }
    QString data(const QString &file) const { return path(QStringLiteral(ZV_INSTALL_DATADIR "/") + file); }
};

inline const InstallTree &installedTree()
{
    static const InstallTree tree = [] {
        InstallTree t;
        t.staging = std::make_unique<QTemporaryDir>();
        QProcess install;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("DESTDIR"), t.staging->path());
        install.setProcessEnvironment(environment);
        install.setProcessChannelMode(QProcess::MergedChannels);
        install.start(QStringLiteral(ZV_CMAKE_COMMAND),
                      {QStringLiteral("--install"), QStringLiteral(ZV_BUILD_FOLDER), QStringLiteral("--prefix"), QStringLiteral("/usr")});
        if (!install.waitForFinished(120000) || install.exitStatus() != QProcess::NormalExit || install.exitCode() != 0)
            t.error = QStringLiteral("cmake --install failed: ") + QString::fromLocal8Bit(install.readAll());
        t.root = t.staging->path() + QStringLiteral("/usr");
        return t;
    }();
    return tree;
}
