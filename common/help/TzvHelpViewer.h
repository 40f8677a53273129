#pragma once

#include "common/zvCommonExport.h"

#include <QObject>
#include <QString>
#include <QStringList>

namespace zv {

class HelpManager;

// The process's help viewer. While registered, the help requests of the program reach the
// help routines: F1 on a widget shows the topic of the nearest "helpKeyword" property or
// non-zero "helpContext" property that has a page, else the contents, all from the program's
// help file (ApplicationHelpFile). Owned by the application object.
class ZV_COMMON_EXPORT TzvHelpViewer : public QObject
{
    Q_OBJECT

public:
    static TzvHelpViewer &instance();

    // Viewer operations.
    QString GetViewerName() const { return QStringLiteral("TzvHelpViewer"); }
    int UnderstandsKeyword(const QString &) const { return 1; }
    QStringList GetHelpStrings(const QString &keyword) const;
    bool CanShowTableOfContents() const { return true; }
    void ShowTableOfContents();
    void ShowHelp(const QString &keyword);
    bool UnderstandsTopic(const QString &) const { return true; }
    bool UnderstandsContext(int, const QString &) const { return true; }
    void DisplayTopic(const QString &topic);
    void DisplayHelpByContext(int context, const QString &helpFile);
    void NotifyID(int id) { m_viewerId = id; }
    void SoftShutDown() {}
    void ShutDown();
    // The old-format tester answers no, so every request comes to this viewer.
    bool CanShowALink(const QString &, const QString &) const { return false; }
    bool CanShowTopic(const QString &, const QString &) const { return false; }
    bool CanShowContext(int, const QString &) const { return false; }
    QString GetDefaultHelpFile() const;
    QString GetHelpPath() const { return {}; }
    QString GetHelpFile() const; // the manager's help file, empty when not registered

    void Register();
    void Unregister();

    bool isRegistered() const { return m_manager != nullptr; }
    int registrationCount() const { return m_count; }
    int viewerId() const { return m_viewerId; }

private:
    explicit TzvHelpViewer(QObject *parent);

    HelpManager *m_manager = nullptr; // not owned
    int m_viewerId = 0;
    int m_count = 0;
};

} // namespace zv
