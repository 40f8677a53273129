#include "broker/BrokerSettings.h"

#include <QDir>
#include <QWidget>

#include <gtest/gtest.h>

namespace {

// The settings file lives in the test's private configuration folder, never beside the
// test program.
class SignonTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        zv::SetBrokerSettingsFile(QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).filePath(QStringLiteral("zvBroker.ini")));
        // The Prompts section is read once per process: give it the entry the division test
        // checks and have it read now, before any test empties the settings file.
        zv::WriteSetting(zv::ssPrompts, QStringLiteral("frmSelectDivision.lblDivision"), QStringLiteral("Choose a division:"));
        QWidget probe;
        probe.setObjectName(QStringLiteral("frmPromptsProbe"));
        zv::ApplyPrompts(probe);
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new SignonTestEnvironment);

} // namespace
