#pragma once

#include "ControlFixture.h"

#include "Objects/shared/SharedObjects.h"
#include "Objects/shared/forms/web/frmBrowser.h"
#include "Objects/shared/forms/web/frmWebSearch.h"
#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/host/VisitFixture.h"
#include "testkit/web/FakeWebView.h"

#include <QAction>
#include <QDialog>
#include <QLineEdit>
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
    using SharedFixture::prompts;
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

    // Without a current row the web references search with the text cleared; on the row of
    // RowKey the button and the menu's item Menu open the browser on Expected ("search text|
    // item IEN|link type|item name"). Each form is unloaded when it closes.
    void checkWebReferences(const char *RowKey, QAction *Menu, const QString &Expected)
    {
        zv::testkit::FakeWebViews views; // not the real engine
        prompts.answerAnyWith(zv::ui::IDOK); // the reference forms' own loading is theirs
        bool searched = false;
        prompts.onForm(QStringLiteral("frmWebSearch"), [&](QDialog &d) {
            searched = static_cast<modShared::frmWebSearch &>(d).txtSearch->text().isEmpty();
            d.reject();
        });
        control->cmdInfo->click();
        EXPECT_TRUE(searched);

        control->fgData->setRow(rowOf(RowKey));
        QStringList seen;
        for (int i = 0; i < 2; ++i) {
            prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &d) {
                auto &browser = static_cast<modShared::frmBrowser &>(d);
                seen << browser.SearchText + "|" + browser.ItemIEN + "|" + QString::number(browser.LinkType) + "|"
                            + browser.ItemName;
                d.reject();
            });
        }
        control->cmdInfo->click();
        Menu->trigger(); // the menu's item does the same
        EXPECT_EQ(seen, QStringList(2, Expected));
        EXPECT_EQ(views.count(), 2); // each browser showed its page in a fake
        EXPECT_TRUE(control->template findChildren<QDialog *>().isEmpty()); // each unloaded when it closed
    }

    zv::testkit::VisitFixture visit{session()};
};
