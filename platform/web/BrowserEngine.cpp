#include "platform/web/BrowserEngine.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QLibrary>
#include <QLibraryInfo>
#include <QStringList>
#include <QtGlobal>

#include <dlfcn.h>
#include <unistd.h>

namespace zv::web {
namespace {

// The engine library's entry: makes one browser for parent.
constexpr char entryPoint[] = "zvCreateEngineView";
using EntryFunction = WebView *(*)(QWidget *parent);

bool sandboxTurnedOff(const QProcessEnvironment &environment)
{
    if (environment.contains(QStringLiteral("QTWEBENGINE_DISABLE_SANDBOX")))
        return true;
    const QStringList flags = environment.value(QStringLiteral("QTWEBENGINE_CHROMIUM_FLAGS")).split(u' ', Qt::SkipEmptyParts);
    return flags.contains(QStringLiteral("--no-sandbox"));
}

// Where Qt WebEngine looks for its helper program: the one the environment names, else the
// one installed with Qt or beside the program.
bool helperFound(const QProcessEnvironment &environment)
{
    const QString named = environment.value(QStringLiteral("QTWEBENGINEPROCESS_PATH"));
    QStringList candidates;
    if (!named.isEmpty()) {
        candidates << named;
    } else {
        candidates << QLibraryInfo::path(QLibraryInfo::LibraryExecutablesPath) + QStringLiteral("/QtWebEngineProcess");
        if (QCoreApplication::instance())
            candidates << QCoreApplication::applicationDirPath() + QStringLiteral("/QtWebEngineProcess");
    }
    for (const QString &candidate : candidates) {
        const QFileInfo info(candidate);
        if (info.isFile() && info.isExecutable())
            return true;
    }
    return false;
}

WebViewFactory loadEngine()
{
    const QString refusal = engineRefusal(QProcessEnvironment::systemEnvironment(), ::geteuid() == 0);
    if (!refusal.isEmpty()) {
        qWarning("The web browser engine is not used: %s Web pages are shown by the plain viewer.", qPrintable(refusal));
        return {};
    }
    QLibrary library(engineLibraryPath());
    const auto entry = reinterpret_cast<EntryFunction>(library.resolve(entryPoint));
    if (!entry) {
        // A build without the engine: the plain viewer is the browser, and nothing to report.
        if (QFileInfo::exists(library.fileName()))
            qWarning("The web browser engine cannot be loaded: %s", qPrintable(library.errorString()));
        return {};
    }
    // The library stays loaded for the life of the process, as the engine itself does.
    return [entry](QWidget *parent) { return entry(parent); };
}

} // namespace

QString engineRefusal(const QProcessEnvironment &environment, bool asRoot)
{
    if (asRoot && !sandboxTurnedOff(environment))
        return QStringLiteral("it does not start as root with its sandbox on (QTWEBENGINE_DISABLE_SANDBOX=1 turns the "
                              "sandbox off, which is for test machines only).");
    if (!helperFound(environment))
        return QStringLiteral("its helper program QtWebEngineProcess is not installed (package libqt6webenginecore6-bin).");
    return {};
}

QString engineLibraryPath()
{
    Dl_info info = {};
    QString folder;
    if (::dladdr(reinterpret_cast<const void *>(&engineLibraryPath), &info) && info.dli_fname)
        folder = QFileInfo(QFile::decodeName(info.dli_fname)).absolutePath();
    // By its SONAME: an installation has no unversioned link name.
    return folder + QStringLiteral("/libzvWebEngine.so." ZV_SO_VERSION);
}

WebViewFactory engineFactory()
{
    static const WebViewFactory factory = loadEngine();
    return factory;
}

} // namespace zv::web
