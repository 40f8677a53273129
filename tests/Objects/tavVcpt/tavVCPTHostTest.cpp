/*
 * Creates the control from its class name through an OLE site, as a host would, and reaches it
 * only through its widget tree and its property interface. Creation alone registers no events and
 * loads nothing; showing the site starts both. A committed patient then moves the event
 * registrations, a committed visit reloads the list, and terminating the site removes the
 * registrations.
 */
#include "VCptFixture.h"
#include "VisitServicesLibrary.h"

#include "Objects/tavVcpt/VCptClassIds.h"
#include "Objects/tavVcpt/_tavVCPT.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/OleControl.h"

#include <QLabel>
#include <QPushButton>

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(VCptFixture, TheHostCreatesTheControlByItsClassNameAndItFollowsTheContext)
{
    registerVisitServicesControl();
    server.services = {service("7001", "99213", "OFFICE VISIT", "", "", {}),
                       service("7002", "90700", "DTAP VACCINE", "", "Y", {})};
    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavVCPT::ids::tavVCPTProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "tavVCPT");
    auto properties = site.as<_tavVCPT>();
    ASSERT_TRUE(properties);
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_EQ(loads(), 0);
    EXPECT_TRUE(widget->findChild<QLabel *>(QStringLiteral("AppIcon"))->toolTip().endsWith("  tav Visit CPTs"));

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"TKC.7.CPT", "TKC.7.PRC", "TKC.7.TC", "REFRESH"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 3);
    // 7002 is second on the server but first in the list, because it is the principal service.
    EXPECT_EQ(grid->textMatrix(1, KepTavVCPT::tavVCPT::ColVCptIen), "7002");

    host.patient()->setDFN(8);
    host.patient()->fireCommitted();
    // REFRESH does not depend on the patient and stays registered, so it now comes first; the
    // three patient events are replaced by those of patient 8.
    EXPECT_EQ(session().registeredEvents(), (QStringList{"REFRESH", "TKC.8.CPT", "TKC.8.PRC", "TKC.8.TC"}));
    host.encounter()->fireCommitted();
    EXPECT_EQ(visit.lastArgument(QStringLiteral("TAVVCPT GET")), "8^100^123");

    EXPECT_TRUE(properties->AllowAddProcedure());
    properties->SetAllowAddProcedure(false);
    EXPECT_FALSE(properties->AllowAddProcedure());
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmd(0)"))->isVisibleTo(widget));

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}
