/*
 * Checks that the results grid of four lookup forms fills its width, both as the form opens and
 * after it is widened. The replies are set up first; each row then builds its form, registers a
 * handler under the form's name and starts the search. The handler passes the dialog and its grid
 * to one shared check, which measures, widens, measures again and closes the form.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/DiagnosisLookup.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/forms/lookups/frmLookupImm.h"
#include "Objects/shared/forms/lookups/frmLookupPov.h"
#include "Objects/shared/forms/lookups/frmLookupProcedure.h"
#include "platform/com/OleDate.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QPointer>

#include <functional>

using namespace zv;

using LookupResults = FormsFixture;

// Every lookup form's results end at the grid's right edge, at the form's size and wider: their
// columns, sized to short texts, left a blank strip there.
TEST_F(LookupResults, TheLastColumnShownReachesTheRightEdgeInEveryLookupForm)
{
    // The F and the 03/05/2026 in the argument strings below match this sex and visit date, so
    // changing one side means changing the other.
    host.patient()->setSex(QStringLiteral("F"));
    host.encounter()->setVisitDate(com::toOleDate(QDateTime(QDate(2026, 3, 5), QTime(10, 30))));
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMITH^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("11^22^SMITH,AL^44")});
    reply("TAVICDLK ICDLKUP", QStringLiteral("FLU^1^12/15/2026^F^1^0"), {QStringLiteral("FLU^^FLU^487.1")});
    reply("TAVVCPT CPTLKUP", QStringLiteral("KNEE^1^03/05/2026^0^0^0^1^1^1^1^1"), {QStringLiteral("KNEE^5^73560^KNEE XRAY")});
    reply("TAVUTL DICLKUP", QStringLiteral("9999999.14^V^^^^^.07'=1^^.01;1.14"),
          {QStringLiteral("1^x^FLU^Flu"), QStringLiteral("2^x^MMR^Mmr")});

    // Each form's own way to show its results; the check runs while the form is shown.
    using Shown = std::function<void(QDialog &, grid::Grid &)>;
    const struct
    {
        const char *form;
        std::function<void(const Shown &)> open;
    } rows[] = {
        {"frmLookup",
         [&](const Shown &check) {
             // The handler is registered before the query runs, because the check has to happen
             // while the form is up. It holds the form by reference, so the form must outlive the
             // query.
             modShared::frmLookup form;
             prompts.onForm(QStringLiteral("frmLookup"), [&](QDialog &dialog) { check(dialog, *form.fgLookup); });
             form.RunQuery(modShared::ProviderMode, QStringLiteral("smith"), false, QStringLiteral("*"));
         }},
        {"frmLookupPov",
         [&](const Shown &check) {
             modShared::frmLookupPov form;
             // A QPointer turns null if its form is destroyed; here the form is a local that
             // outlasts the call.
             QPointer<modShared::frmLookupPov> lookup(&form);
             prompts.onForm(QStringLiteral("frmLookupPov"), [&](QDialog &dialog) { check(dialog, *form.fgLookup); });
             modShared::prepareDiagnosisLookup(form, QStringLiteral("flu"), QStringLiteral("12/15/2026"),
                                               modShared::DiagnosisSearch::Lexicon, modShared::InjuryCodes::Offered);
             modShared::runDiagnosisLookup(lookup);
         }},
        {"frmLookupProcedure",
         [&](const Shown &check) {
             modShared::frmLookupProcedure form;
             prompts.onForm(QStringLiteral("frmLookupProcedure"), [&](QDialog &dialog) { check(dialog, *form.fgLookup); });
             form.RunQuery(QStringLiteral("knee"), true);
         }},
        {"frmLookupImm",
         [&](const Shown &check) {
             modShared::frmLookupImm form;
             prompts.onForm(QStringLiteral("frmLookupImm"), [&](QDialog &dialog) { check(dialog, *form.fgLookup); });
             form.RunQuery(QStringLiteral("v"), false);
         }},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.form);
        // Set only inside the check, so a form that never opened fails the test instead of passing
        // with nothing measured.
        bool shown = false;
        row.open([&](QDialog &dialog, grid::Grid &grid) {
            shown = true;
            // EXPECT rather than ASSERT, which would return on failure before the form is
            // rejected.
            EXPECT_GE(grid.rows(), 2);
            QCoreApplication::processEvents(); // laid out at its size
            EXPECT_EQ(shownColumnsRight(grid), grid.viewport()->width());
            // The viewport width is read afresh after this, so columns still fitted to the first
            // size would end 150 pixels short.
            dialog.resize(dialog.width() + 150, dialog.height());
            QCoreApplication::processEvents();
            EXPECT_EQ(shownColumnsRight(grid), grid.viewport()->width());
            dialog.reject();
        });
        EXPECT_TRUE(shown);
    }
}
