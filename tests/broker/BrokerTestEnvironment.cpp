#include "broker/BrokerSettings.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The settings file lives in the test's private configuration folder, never beside the
// test program.
class BrokerTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        zv::SetBrokerSettingsFile(QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).filePath(QStringLiteral("zvBroker.ini")));
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new BrokerTestEnvironment);

} // namespace
