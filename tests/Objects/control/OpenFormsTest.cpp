/*
 * Tests OpenForms, the list of dialogs a control has open. Forms enter it through add or for the
 * length of a run, and leave by remove, by closing or by being destroyed; closeAll cancels those
 * still open in the order chosen at construction. The later tests end or destroy the list while it
 * is showing a form, since a control can go away during a modal dialog. Its caller then learns
 * from the return value that the answer is void.
 */
#include "Objects/shared/control/OpenForms.h"

#include "testkit/ScriptedPrompts.h"

#include <QDialog>

#include <gtest/gtest.h>

#include <memory>

using modShared::OpenForms;

namespace {

// Three shown forms that note the order they are cancelled in.
struct ThreeForms
{
    ThreeForms()
    {
        for (int i = 0; i < 3; ++i) {
            forms[i].setObjectName(QStringLiteral("form%1").arg(i));
            // QDialog emits rejected when it is cancelled but not on a plain hide(), so closed
            // lists just the forms that were really cancelled.
            QObject::connect(&forms[i], &QDialog::rejected, [this, i] { closed << i; });
            forms[i].show();
        }
    }
    QDialog forms[3];
    QList<int> closed;
};

} // namespace

TEST(OpenForms, ClosesTheFormsStillOpenInTheOrderItWasGiven)
{
    const struct
    {
        const char *name;
        OpenForms::CloseOrder order;
        QList<int> closed;
    } rows[] = {
        {"first opened first", OpenForms::FirstOpenedFirst, {0, 2}},
        {"last opened first", OpenForms::LastOpenedFirst, {2, 0}},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        ThreeForms three;
        QDialog other;
        other.show();
        // Forms 0, 1 and 2 are added and 1 is hidden, which leaves 0 and 2: cancelled as 0, 2 in
        // one order and as 2, 0 in the other.
        OpenForms open(row.order);
        for (QDialog &form : three.forms)
            open.add(&form);
        open.add(&three.forms[0]); // listed once
        three.forms[1].hide();     // closed already: not cancelled again
        EXPECT_EQ(open.count(), 2);
        open.closeAll();
        EXPECT_EQ(three.closed, row.closed);
        EXPECT_TRUE(other.isVisible()); // not one of this control's
        EXPECT_EQ(open.count(), 0);
        EXPECT_TRUE(open.isClosed());
    }
}

TEST(OpenForms, AFormGoneOrRemovedIsNotClosed)
{
    ThreeForms three;
    OpenForms open;
    auto gone = std::make_unique<QDialog>();
    gone->show();
    open.add(gone.get());
    open.add(&three.forms[0]);
    open.add(&three.forms[1]);
    // Destroyed while still listed, so the list must drop it without a call to remove.
    gone.reset();
    open.remove(&three.forms[1]);
    EXPECT_EQ(open.count(), 1);
    open.closeAll();
    EXPECT_EQ(three.closed, QList<int>{0});
}

TEST(OpenForms, RunGivesTheFormsResultAndListsItOnlyWhileItShows)
{
    zv::testkit::ScriptedPrompts prompts;
    OpenForms open;
    QDialog form;
    form.setObjectName(QStringLiteral("frmTest"));
    qsizetype listed = -1;
    // Runs in place of the user while the form is showing, the one moment at which the form should
    // be counted.
    prompts.onForm(QStringLiteral("frmTest"), [&](QDialog &d) {
        listed = open.count();
        d.accept();
    });
    EXPECT_EQ(open.run(form), QDialog::Accepted);
    EXPECT_EQ(listed, 1);
    EXPECT_EQ(open.count(), 0);
}

TEST(OpenForms, RunGivesMinusOneWhenTheControlEndedOrWentMeanwhile)
{
    zv::testkit::ScriptedPrompts prompts;
    {
        // The control ends while its form shows: the form is cancelled, and its answer void.
        OpenForms open;
        QDialog form;
        form.setObjectName(QStringLiteral("frmTest"));
        // Cancelling alone would give QDialog::Rejected, which is 0; the -1 lets a caller tell an
        // ended control from a user who pressed Cancel.
        prompts.onForm(QStringLiteral("frmTest"), [&](QDialog &) { open.closeAll(); });
        EXPECT_EQ(open.run(form), -1);
        EXPECT_FALSE(form.isVisible());
    }
    {
        // The control goes, and its form with it.
        auto open = std::make_unique<OpenForms>();
        auto *form = new QDialog;
        form->setObjectName(QStringLiteral("frmTest"));
        prompts.onForm(QStringLiteral("frmTest"), [&](QDialog &) {
            open.reset();
            delete form;
        });
        // Both the list and the form are destroyed inside this call, so run must touch neither of
        // them after the form returns.
        EXPECT_EQ(open->run(*form), -1);
    }
}

TEST(OpenForms, WhileOpenTellsWhetherTheHolderOutlivedTheForm)
{
    QDialog form;
    OpenForms kept;
    EXPECT_TRUE(kept.whileOpen(form, [] {}));
    auto open = std::make_unique<OpenForms>();
    // The holder is destroyed by the function it is running; false tells the caller not to use its
    // members any more.
    EXPECT_FALSE(open->whileOpen(form, [&] { open.reset(); }));
}
