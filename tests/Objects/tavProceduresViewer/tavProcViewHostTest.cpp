#include "ProcViewFixture.h"

#include "Objects/tavProceduresViewer/ProcViewClassIds.h"
#include "Objects/tavProceduresViewer/_tavProcView.h"
#include "platform/com/OleControl.h"

#include <QLabel>

// The library has its own copy of the shared services: everything is seen through the host.
TEST_F(ProcViewFixture, TheHostCreatesTheControlByItsClassNameAndItFollowsThePatient)
{
    RegisterControlLibrary(QStringLiteral(ZV_KEPTAVPROCEDURESVIEWER_FILE));
    server.services = {service("7001", "05/02/2023", "99213", "OFFICE VISIT EST", "", "301"),
                       service("7002", "11/20/2023", "71020", "CHEST X-RAY", "", "456")};
    QWidget window;
    zv::com::OleControlSite site;
    QWidget *widget = site.create(KepTavProceduresViewer::ids::tavProcViewProgId(), &window);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), "tavProcView");
    auto properties = site.as<KepTavProceduresViewer::_tavProcView>();
    ASSERT_TRUE(properties);
    EXPECT_TRUE(session().registeredEvents().isEmpty());
    EXPECT_EQ(loads(), 0);
    EXPECT_TRUE(widget->findChild<QLabel *>(QStringLiteral("AppIcon"))->toolTip().endsWith("  tav Historical Procedures"));

    site.show();
    EXPECT_EQ(session().registeredEvents(), (QStringList{"REFRESH", "TKC.42.CPT", "TKC.42.TC", "TKC.42.PRC", "TKC.42.DEN"}));
    auto *grid = widget->findChild<zv::grid::Grid *>(QStringLiteral("fgData"));
    ASSERT_NE(grid, nullptr);
    ASSERT_EQ(grid->rows(), 3);
    EXPECT_EQ(grid->textMatrix(1, tavProcView::ColVCptIen), "7002");

    // Its own command reloads nothing; the server's event does.
    grid->setRow(2);
    EXPECT_EQ(loads(), 1);
    session().fireServerEvent(QStringLiteral("TKC.42.CPT"));
    QCoreApplication::processEvents();
    EXPECT_EQ(loads(), 2);
    EXPECT_EQ(grid->rowData(grid->row()).toString(), "7001");

    EXPECT_TRUE(properties->AllowAddProcedure());
    properties->SetAllowAddProcedure(false);
    EXPECT_FALSE(properties->AllowAddProcedure());
    properties->SetHideButtons(true);
    EXPECT_TRUE(properties->HideButtons());
    EXPECT_FALSE(widget->findChild<QPushButton *>(QStringLiteral("cmd(0)"))->isVisibleTo(widget));

    site.terminate();
    EXPECT_TRUE(session().registeredEvents().isEmpty());
}
