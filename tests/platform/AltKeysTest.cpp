#include "platform/ui/AltKeys.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A type list as the entry forms have, its choice made, the focus in it.
class AltKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        type = new QComboBox(&window);
        type->addItems({QStringLiteral("Anesthesia"), QStringLiteral("Asthma Status"), QStringLiteral("Surgical")});
        type->setCurrentText(QStringLiteral("Surgical"));
        layout->addWidget(type);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        type->setFocus();
    }
    void TearDown() override { delete qApp->findChild<QObject *>(QStringLiteral("zvAltKeys")); }

    QWidget window;
    QComboBox *type = nullptr;
};

} // namespace

TEST_F(AltKeys, AnAltLetterNoAccessKeyTookChoosesNothingInADropDownList)
{
    QTest::keyClick(type, Qt::Key_A, Qt::AltModifier);
    ASSERT_EQ(type->currentText(), QStringLiteral("Anesthesia")) << "not installed: the list searches the letter";
    type->setCurrentText(QStringLiteral("Surgical"));

    zv::ui::installAltKeys(qApp);
    zv::ui::installAltKeys(qApp); // once is enough
    for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ShiftModifier}) {
        QTest::keyClick(type, Qt::Key_A, held);
        EXPECT_EQ(type->currentText(), QStringLiteral("Surgical"));
    }
    // An editable list takes its text as typed.
    type->setEditable(true);
    type->lineEdit()->clear();
    QTest::keyClicks(type->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(type->currentText(), QStringLiteral("x"));
}
