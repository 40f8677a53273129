/*
 * Checks that SavePosition and RestorePosition keep a window's bounds under its class and caption.
 * An entry outlives the form it came from and serves the next form with the same key, so each test
 * uses captions of its own. Restoring a form that has no entry leaves it in place and records its
 * bounds as the first entry.
 */
#include "common/dialogs/FormTracker.h"

#include <QDialog>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zv;

namespace {

// Q_OBJECT gives each of the two dialogs its own class name at run time; without it both would
// report QDialog and could not be told apart by class.
class TrackedDialogA : public QDialog
{
    Q_OBJECT
};

class TrackedDialogB : public QDialog
{
    Q_OBJECT
};

} // namespace

TEST(FormTracker, RestoreBeforeAnySaveLeavesTheFormWhereItIs)
{
    TrackedDialogA form;
    form.setWindowTitle(QStringLiteral("Never saved"));
    form.setGeometry(40, 50, 200, 120);
    RestorePosition(&form);
    EXPECT_EQ(form.geometry(), QRect(40, 50, 200, 120));

    // The first sight recorded where it was; moving it and restoring brings it back there.
    form.setGeometry(300, 310, 220, 130);
    RestorePosition(&form);
    EXPECT_EQ(form.geometry(), QRect(40, 50, 200, 120));
}

TEST(FormTracker, SavedBoundsComeBackForTheNextCopy)
{
    {
        TrackedDialogA first;
        first.setWindowTitle(QStringLiteral("Orders"));
        first.setGeometry(10, 20, 300, 200);
        // The form is destroyed right after this, so the entry must hold by key and not by the
        // form's address.
        SavePosition(&first);
    }
    TrackedDialogA next;
    next.setWindowTitle(QStringLiteral("Orders"));
    next.setGeometry(500, 500, 100, 100);
    RestorePosition(&next);
    EXPECT_EQ(next.geometry(), QRect(10, 20, 300, 200));
    // With this attribute set, Qt keeps the position when the dialog is shown instead of placing
    // it itself.
    EXPECT_TRUE(next.testAttribute(Qt::WA_Moved));
}

TEST(FormTracker, KeyIsClassAndCaptionWithCaseIgnored)
{
    TrackedDialogA saved;
    saved.setWindowTitle(QStringLiteral("Lab Results"));
    saved.setGeometry(11, 12, 210, 110);
    SavePosition(&saved);

    struct Case
    {
        const char *name;
        bool otherClass;
        QString caption;
        bool shares;
    } cases[] = {
        {"same caption other case", false, QStringLiteral("LAB results"), true},
        {"other caption", false, QStringLiteral("Lab Results 2"), false},
        {"same caption other class", true, QStringLiteral("Lab Results"), false},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.name);
        std::unique_ptr<QDialog> form;
        if (c.otherClass)
            form = std::make_unique<TrackedDialogB>();
        else
            form = std::make_unique<TrackedDialogA>();
        // The caption is part of the key, so it has to be set before RestorePosition looks the
        // form up.
        form->setWindowTitle(c.caption);
        form->setGeometry(400, 410, 150, 90);
        RestorePosition(form.get());
        // A form that shares the key takes the saved bounds; one that does not keeps those set
        // just above.
        EXPECT_EQ(form->geometry() == QRect(11, 12, 210, 110), c.shares);
    }
}

TEST(FormTracker, NullFormIsIgnored)
{
    TrackedDialogA saved;
    saved.setWindowTitle(QStringLiteral("Beside a null form"));
    saved.setGeometry(21, 22, 230, 140);
    SavePosition(&saved);

    SavePosition(nullptr);
    RestorePosition(nullptr);

    // Nothing was recorded or changed for the null form: the saved entry still holds.
    TrackedDialogA next;
    next.setWindowTitle(QStringLiteral("Beside a null form"));
    next.setGeometry(600, 610, 120, 80);
    RestorePosition(&next);
    EXPECT_EQ(next.geometry(), QRect(21, 22, 230, 140));
}

#include "FormTrackerTest.moc"
