#include "Objects/shared/forms/lookups/LookupBox.h"

#include "testkit/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A shown dialog with one lookup box, its "..." button and Cancel; the lookup only counts.
class LookupBoxFixture : public ::testing::Test
{
protected:
    void SetUp() override
    {
        edit = new QLineEdit(&form);
        button = new QPushButton(QStringLiteral("..."), &form);
        cancel = new QPushButton(QStringLiteral("&Cancel"), &form);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addWidget(cancel);
        box = new modShared::LookupBox(edit, button, cancel, [this] { ++lookups; });
        form.show();
        QApplication::setActiveWindow(&form);
        ASSERT_TRUE(zv::testkit::waitFor([this] { return QApplication::activeWindow() == &form; }));
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("knee"));
    }

    QDialog form;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QPushButton *cancel = nullptr;
    modShared::LookupBox *box = nullptr;
    int lookups = 0;
};

} // namespace

TEST_F(LookupBoxFixture, AClickOnTheBoxesOwnButtonLooksUpOnceThoughItLeavesTheBox)
{
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(lookups, 1);
    // A second click is a second search the user asked for.
    QTest::mouseClick(button, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 2);
}

TEST_F(LookupBoxFixture, LeavingByTheKeyboardLooksUpOnceAndNotForCancel)
{
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(lookups, 0); // not inside the focus change
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);

    edit->setFocus(Qt::BacktabFocusReason);
    cancel->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(box->tag(), "");
}
