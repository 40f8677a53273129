/*
 * Puts the problem list control in a window on a fake host and a fake problem server, so that
 * tests can fill patient 7's list, select rows and count server calls. SetUp seeds the host and
 * three records, but the control exists only after create(), so a test can replace
 * server.problems(7) before that. TearDown ends the control, fails the test on scripted prompts
 * that were not used, and clears the shared module state that would otherwise pass to the next
 * test.
 */
#pragma once

#include "Objects/shared/modShared.h"
#include "Objects/tavProblem/ProblemRecord.h"
#include "Objects/tavProblem/tavProblem.h"
#include "Objects/tavProblem/tavProblemControl.h"
#include "platform/com/OleControl.h"
#include "platform/com/OleDate.h"
#include "platform/grid/Grid.h"
#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"
#include "testkit/controls/DateControlLibraries.h"
#include "testkit/host/FakeHost.h"
#include "testkit/host/FakeProblemServer.h"

#include <QComboBox>
#include <QDateTime>
#include <QLocale>
#include <QPushButton>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

using Problem = zv::testkit::FakeProblemServer::Problem;

// A problem of patient 7 as the server lists it.
inline Problem problem(const QString &ien, const QString &id, const QString &narrative, const QString &status = QStringLiteral("A"),
                       const QString &priority = {}, const QString &historyClass = {})
{
    Problem p;
    p.ien = ien;
    p.id = id;
    p.narrative = narrative;
    p.status = status;
    p.priority = priority;
    p.historyClass = historyClass;
    p.icd = QStringLiteral("401.9");
    // Built from the ien so that it differs from problem to problem: 101 gives 88101, 103 gives
    // 88103.
    p.icdIen = QStringLiteral("88") + ien;
    p.icdName = QStringLiteral("401.9 - HYPERTENSION NOS");
    p.modified = QStringLiteral("11/20/2026");
    p.entered = QStringLiteral("01/02/2025");
    p.onset = QStringLiteral("03/04/2024");
    p.provider = QStringLiteral("SMITH,JOHN");
    p.facilityIen = QStringLiteral("500");
    return p;
}

// The problem list control of this test binary's own copy, in a window, on a fake host whose
// problem server holds patient 7's list.
class ProblemFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        QLocale::setDefault(QLocale::c());
        // Clears what an earlier test in the same process may have left, also one that does not
        // use this fixture.
        resetShared();
        zv::testkit::registerDateControl();
        host.patient()->setDFN(7);
        host.site()->setFacilityIEN(500);
        host.user()->setHandle(33);
        // A fixed server time keeps the results independent of the day the tests run.
        host.session()->setServerNow(zv::com::toOleDate(QDateTime(QDate(2026, 12, 15), QTime(10, 30))));
        server.problems(7) = {problem(QStringLiteral("101"), QStringLiteral("B-10"), QStringLiteral("HYPERTENSION")),
                              problem(QStringLiteral("102"), QStringLiteral("B-9"), QStringLiteral("DIABETES"), QStringLiteral("I")),
                              problem(QStringLiteral("103"), QStringLiteral("B-4"), QStringLiteral("ASTHMA"))};
        window.resize(620, 300);
    }

    // Also runs when a test never created the control or has already terminated the site itself,
    // so terminate() has to accept both. The shared state is reset last, once the control is gone.
    void TearDown() override
    {
        site.terminate();
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QStringLiteral(" | ")).toStdString();
        resetShared();
    }

    static void resetShared()
    {
        // Relies on each release lowering the count; the loop ends only when no reference is left.
        while (modShared::ObjectRefCount > 0)
            modShared::ReleaseObjects();
        modShared::SecurityMessage.clear();
        modShared::IsViewOnly = modShared::SecurityChecked = false;
    }

    // Creates the control (its start-up runs) and, with show, shows it as the host does.
    void create(bool show = true)
    {
        auto object = std::make_shared<KepTavProblem::tavProblemControl>();
        control = object;
        site.attach(object, &window);
        // A plain pointer to the widget the site holds, valid only after attach(); a second
        // create() in the same test points it at the new control.
        ctl = static_cast<KepTavProblem::tavProblem *>(site.widget());
        ctl->resize(window.size());
        if (show) {
            window.show();
            site.show();
        }
    }

    zv::grid::Grid &grid() { return *ctl->fgData; }
    // A column's texts over the data rows, in row order.
    QStringList column(int col)
    {
        QStringList out;
        // Row 0 is the header, so data starts at 1. Rows hidden by a filter are included here,
        // unlike in visibleIds().
        for (int r = 1; r < grid().rows(); ++r)
            out << grid().textMatrix(r, col);
        return out;
    }
    QStringList visibleIds()
    {
        QStringList out;
        for (int r = 1; r < grid().rows(); ++r) {
            if (!grid().rowHidden(r))
                out << grid().textMatrix(r, KepTavProblem::colID);
        }
        return out;
    }
    int rowOf(const QString &ien) { return grid().findRow(ien, KepTavProblem::colIen); }
    void select(const QStringList &iens)
    {
        // Dropping the old selection first leaves exactly the given problems selected, and none
        // for an empty list.
        grid().selectNone();
        for (const QString &ien : iens)
            grid().setRowSelected(rowOf(ien), true);
    }
    zv::testkit::FakeSession &session() { return *host.session(); }
    int callCount(const QString &name) { return int(session().callsOf(name).size()); }

    // The order of these members matters: server is built from host, so host comes first, and
    // destruction runs in reverse, so the control and its site go before the window, the prompts
    // and the host.
    zv::testkit::FakeHost host;
    zv::testkit::FakeProblemServer server{host};
    zv::testkit::ScriptedPrompts prompts;
    QWidget window;
    zv::com::OleControlSite site;
    std::shared_ptr<KepTavProblem::tavProblemControl> control;
    KepTavProblem::tavProblem *ctl = nullptr;
};
