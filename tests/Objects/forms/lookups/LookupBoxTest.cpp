#include "Objects/shared/forms/lookups/LookupBox.h"

#include "Objects/shared/forms/lookups/PendingLookup.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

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
        box = new modShared::LookupBox(edit, button, cancel, [this] {
            ++lookups;
            if (onLookup)
                onLookup();
        });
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
    std::function<void()> onLookup;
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

namespace {

// The fixture's form with a Save button whose click settles the boxes first, as every save
// does, and records what the box held then.
class SettledSave : public LookupBoxFixture
{
protected:
    void SetUp() override
    {
        LookupBoxFixture::SetUp();
        save = new QPushButton(QStringLiteral("&Save"), &form);
        form.layout()->addWidget(save);
        save->show();
        QObject::connect(save, &QPushButton::clicked, &form, [this] {
            settled = modShared::settleLookupBoxes(&form);
            tagAtSave = box->tag();
        });
        // The lookup finds "KNEE PAIN" unless told to find nothing.
        onLookup = [this] {
            if (finds)
                box->set(QStringLiteral("KNEE PAIN"), QStringLiteral("719"));
        };
    }

    QPushButton *save = nullptr;
    bool finds = true;
    bool settled = false;
    QString tagAtSave;
};

} // namespace

TEST_F(SettledSave, AMouseClickOnSaveLooksUpTheTypedTextOnceBeforeTheSaveReadsIt)
{
    lookups = 0;
    QTest::mouseClick(save, Qt::LeftButton);
    ASSERT_EQ(QApplication::focusWidget(), save);
    EXPECT_TRUE(settled);
    EXPECT_EQ(tagAtSave, "719");
    EXPECT_EQ(edit->text(), "KNEE PAIN");
    // The lookup the leave rule had queued does not run a second time.
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);
}

TEST_F(SettledSave, ALookupThatFindsNothingStopsTheSaveWithTheFocusInTheBox)
{
    lookups = 0;
    finds = false;
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(settled);
    EXPECT_EQ(QApplication::focusWidget(), edit);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);
    // Still unresolved: the next save asks again.
    QTest::mouseClick(save, Qt::LeftButton);
    EXPECT_FALSE(settled);
    EXPECT_EQ(lookups, 2);
}

TEST_F(SettledSave, TextTheFormPutInAndBoxesOutOfReachAreNotLookedUp)
{
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
    };
    const Row rows[] = {
        {"text set by the form, without a record", [this] { edit->setText(QStringLiteral("250.00 - DIABETES")); }},
        {"a chosen record", [this] { box->set(QStringLiteral("KNEE PAIN"), QStringLiteral("719")); }},
        {"a disabled box", [this] { edit->setEnabled(false); }},
        {"a hidden box", [this] { edit->hide(); }},
    };
    finds = false;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        edit->setEnabled(true);
        edit->show();
        edit->setFocus(Qt::TabFocusReason);
        QTest::keyClicks(edit, QStringLiteral("x"));
        row.setUp();
        lookups = 0;
        EXPECT_TRUE(modShared::settleLookupBoxes(&form));
        EXPECT_EQ(lookups, 0);
        save->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
}
