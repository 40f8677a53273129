#pragma once

#include <QIcon>
#include <QString>

#include <memory>

namespace zvManager {
class TdmodShared;
class TfrmDefaultSourcePath;
class TfrmMain;
} // namespace zvManager

namespace zvManagerApplet {

// The management utility as a control panel applet: opening it builds the utility's data
// module and forms in the panel's process and runs them until the main form closes; opening
// it again while it runs brings it to the front.
class TApplet
{
public:
    TApplet();
    ~TApplet();

    static QString Caption() { return QStringLiteral("Zovanti System Management"); }
    static QString Help() { return QStringLiteral("Modify system settings for the Zovanti Framework."); }
    static QIcon AppletIcon();

    void AppletModuleActivate() { RunUtility(); }
    // The parameter text is not used.
    void AppletModuleStartWParms(const QString &Params);

    bool isRunning() const { return bool(m_main); }

private:
    void RunUtility();

    std::unique_ptr<zvManager::TdmodShared> m_shared;
    std::unique_ptr<zvManager::TfrmMain> m_main;
    std::unique_ptr<zvManager::TfrmDefaultSourcePath> m_sourcePath;
};

} // namespace zvManagerApplet
