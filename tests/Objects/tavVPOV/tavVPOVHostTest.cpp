#include "VPovFixture.h"

#include "../ControlLibrary.h"

#include "Objects/tavVPOV/VPovClassIds.h"
#include "Objects/tavVPOV/_tavVPOV.h"
#include "platform/com/OleControl.h"
#include "testkit/WaitFor.h"

#include <QPushButton>

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(VPovFixture, TheHostCreatesTheControlByItsClassNameAndItFollowsTheEncounter)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVVPOV_FILE));
    server.diagnoses = {diagnosis("8", "401.9", "HYPERTENSION NOS", "High blood pressure", "SECONDARY", "88"),
                        diagnosis("7", "250.00", "DIABETES MELLITUS", "Diabetes", "PRIMARY", "77")};
    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavVPOV::ids::tavVPOVProgId(), &window);
    ASSERT_NE(widget, nullptr);
    auto properties = site.as<_tavVPOV>();
    ASSERT_TRUE(properties);
    EXPECT_EQ(properties->SecurityText(), "");
    EXPECT_EQ(session().registeredEvents(), QStringList{"NOTIFY.VPOV"});

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"NOTIFY.VPOV", "REFRESH"}));
    host.encounter()->fireCommitted();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"NOTIFY.VPOV", "REFRESH", "VISIT.123.POV", "TKC.7.VST"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(1, 14), "7");

    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmd(0)"))->isVisibleTo(widget));
    EXPECT_TRUE(properties->UseLexicon());
    properties->SetUseLexicon(false);
    EXPECT_EQ(visit.savedParams, QStringList{"PovLookup-Opt^1"});

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}

TEST_F(VPovFixture, SecurityTextIsTheRefusalOfThePermissionCheck)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVVPOV_FILE));
    visit.securityReply = QStringLiteral("0|0|0|0^0~");
    QWidget window;
    zv::com::OleControlSite site;
    site.create(KepTavVPOV::ids::tavVPOVProgId(), &window);
    EXPECT_EQ(site.as<_tavVPOV>()->SecurityText(),
              "You do not have either the 'PROVIDER' or the 'TAVZ VPOV EDIT' security keys, thus you cannot make modifications.");
    site.terminate();
}
