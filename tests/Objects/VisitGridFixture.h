#pragma once

#include "ControlFixture.h"

#include "Objects/shared/SharedObjects.h"
#include "platform/grid/Grid.h"
#include "testkit/host/VisitFixture.h"

#include <QAction>
#include <QLocale>
#include <QMenu>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <memory>
#include <span>

// Patient 7 at visit 123 with user 9 (provider and edit key held), the visit's server
// answering by name, and a visit grid Control made on demand whose rows are known by the
// entry IEN in column KeyCol.
template <class Control, int KeyCol>
class VisitGridFixture : public ControlFixture<Control>
{
protected:
    using ControlFixture<Control>::control;
    using SharedFixture::host;
    using SharedFixture::session;

    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        host.patient()->setDFN(7);
        host.encounter()->setVisitIEN(123);
        host.user()->setHandle(9);
        SharedFixture::SetUp();
    }

    // The entry IENs of the rows, top to bottom.
    QStringList keys() const
    {
        QStringList out;
        for (int row = 1; row < control->fgData->rows(); ++row)
            out << control->fgData->textMatrix(row, KeyCol);
        return out;
    }
    int rowOf(const char *key) const { return control->fgData->findRow(QString::fromLatin1(key), KeyCol); }
    // The commands enabled, as the fixture lists them.
    virtual QString enabling() const = 0;

    // One case of the commands at a row: from a patient, a visit ready for lists and the
    // right to edit, changed by setUp.
    struct CommandCase
    {
        const char *name;
        const char *row; // the key of the current row, "" for none
        std::function<void()> setUp;
        const char *expected; // enabling()
    };
    // Runs each case with the rights checked again under Param and Key; Bind makes the control
    // at the first. The buttons follow their menu items, and the web references stay offered.
    void checkCommands(std::span<const CommandCase> Cases, const QString &Param, const QString &Key,
                       const std::function<void()> &Bind)
    {
        for (const CommandCase &c : Cases) {
            SCOPED_TRACE(c.name);
            host.patient()->setDFN(7);
            host.encounter()->setPrepareResult(12, true);
            visit.securityReply = QStringLiteral("1|0|0|1^0~");
            c.setUp();
            modShared::CheckSecurity(Param, Key);
            if (!control)
                Bind();
            control->fgData->setRow(*c.row ? rowOf(c.row) : -1);
            control->UpdateControls();
            EXPECT_EQ(enabling(), QString::fromLatin1(c.expected));
            for (int i = 0; i < 3; ++i)
                EXPECT_EQ(control->cmd[i]->isEnabled(), control->mnuCmd[i]->isEnabled());
            EXPECT_TRUE(control->cmdInfo->isEnabled());
        }
    }

    // The right button on the first row (in column Col) makes it current and opens the menu
    // with AtRow enabled; below the rows it leaves no row current and BelowRows enabled.
    void checkRightButton(int Col, const char *AtRow, const char *BelowRows)
    {
        control->resize(900, 400);
        control->show();
        zv::grid::Grid &grid = *control->fgData;
        const QRect first = grid.visualRect(grid.model()->index(0, Col));
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, first.center());
        EXPECT_EQ(grid.row(), 1);
        EXPECT_TRUE(control->mnuContextPopup->isVisible());
        EXPECT_EQ(enabling(), QString::fromLatin1(AtRow));
        control->mnuContextPopup->hide();
        QTest::mouseClick(grid.viewport(), Qt::RightButton, {}, QPoint(first.center().x(), grid.viewport()->height() - 3));
        EXPECT_EQ(grid.row(), -1);
        EXPECT_EQ(enabling(), QString::fromLatin1(BelowRows));
        control->mnuContextPopup->hide();
    }

    zv::testkit::VisitFixture visit{session()};
};
