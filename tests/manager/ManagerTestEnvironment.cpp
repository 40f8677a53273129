#include "broker/BrokerSettings.h"

#include <QDir>

#include <gtest/gtest.h>

namespace {

// The broker's settings file lives in the test's private configuration folder.
class ManagerTestEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        zv::SetBrokerSettingsFile(QDir(QString::fromLocal8Bit(qgetenv("XDG_CONFIG_HOME"))).filePath(QStringLiteral("zvBroker.ini")));
    }
};

[[maybe_unused]] ::testing::Environment *const g_environment = ::testing::AddGlobalTestEnvironment(new ManagerTestEnvironment);

} // namespace
