#pragma once

#include "common/zvCommonExport.h"

#include <QWidget>

class QTextBrowser;
class QUrl;

namespace zv {

// The help window: one per process, reused by every help request, showing pages of one help
// folder at a time. Links and images that lead outside that folder are not followed or loaded.
class ZV_COMMON_EXPORT HelpWindow : public QWidget
{
    Q_OBJECT

public:
    // The window, created on first use.
    static HelpWindow &instance();
    // The window when one exists, else nullptr.
    static HelpWindow *current();

    // Shows the page (a canonical path inside folder) and returns whether it loaded.
    bool showPage(const QString &folder, const QString &page);
    QString folder() const { return m_folder; }
    QString page() const; // canonical path of the page shown
    QTextBrowser *browser() const { return m_browser; }

private:
    explicit HelpWindow(QWidget *parent = nullptr);

    void followLink(const QUrl &url);

    QTextBrowser *m_browser = nullptr;
    QString m_folder;
};

// A path that is the folder itself or lies inside it, both canonical.
ZV_COMMON_EXPORT bool IsInsideFolder(const QString &canonicalPath, const QString &canonicalFolder);

} // namespace zv
