#include "platform/ui/AltKeys.h"

#include "testkit/WaitFor.h"

#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>
#include <QTextEdit>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

// A window as the entry forms have: a type list, a search box, a comment box, a number box and
// an OK button whose access key is Alt+O.
class AltKeys : public ::testing::Test
{
protected:
    void SetUp() override
    {
        auto *layout = new QVBoxLayout(&window);
        type = new QComboBox(&window);
        type->addItems({QStringLiteral("Anesthesia"), QStringLiteral("Asthma Status"), QStringLiteral("Surgical")});
        type->setCurrentText(QStringLiteral("Surgical"));
        search = new QLineEdit(QStringLiteral("93000"), &window);
        comment = new QPlainTextEdit(QStringLiteral("pipe"), &window);
        note = new QTextEdit(&window);
        note->setPlainText(QStringLiteral("note"));
        minutes = new QSpinBox(&window);
        minutes->setValue(5);
        ok = new QPushButton(QStringLiteral("&OK"), &window);
        QObject::connect(ok, &QPushButton::clicked, ok, [this] { ++clicks; });
        for (QWidget *w : {static_cast<QWidget *>(type), static_cast<QWidget *>(search), static_cast<QWidget *>(comment),
                           static_cast<QWidget *>(note), static_cast<QWidget *>(minutes), static_cast<QWidget *>(ok)})
            layout->addWidget(w);
        window.show();
        QApplication::setActiveWindow(&window);
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    void TearDown() override { delete qApp->findChild<QObject *>(QStringLiteral("zvAltKeys")); }

    // What each box holds, in one line.
    QString texts() const
    {
        return QStringList{type->currentText(), search->text(), comment->toPlainText(), note->toPlainText(), minutes->text()}
            .join(u'|');
    }

    QWidget window;
    QComboBox *type = nullptr;
    QLineEdit *search = nullptr;
    QPlainTextEdit *comment = nullptr;
    QTextEdit *note = nullptr;
    QSpinBox *minutes = nullptr;
    QPushButton *ok = nullptr;
    int clicks = 0;
};

} // namespace

TEST_F(AltKeys, AnAltLetterNoAccessKeyTookTypesOrChoosesNothingWhereverTheFocusIs)
{
    const QString before = texts();
    QTest::keyClick(type, Qt::Key_A, Qt::AltModifier);
    search->setFocus();
    ok->setEnabled(false);
    QTest::keyClick(search, Qt::Key_O, Qt::AltModifier);
    ASSERT_EQ(type->currentText(), QStringLiteral("Anesthesia")) << "not installed: the list searches the letter";
    ASSERT_EQ(search->text(), QStringLiteral("93000o")) << "not installed: the box types the letter";
    type->setCurrentText(QStringLiteral("Surgical"));
    search->setText(QStringLiteral("93000"));
    ASSERT_EQ(texts(), before);

    zv::ui::installAltKeys(qApp);
    zv::ui::installAltKeys(qApp); // once is enough
    const struct
    {
        const char *name;
        QWidget *box;
        Qt::Key key;
    } boxes[] = {
        {"a drop-down list", type, Qt::Key_A},
        {"a search box", search, Qt::Key_O},
        {"a comment box", comment, Qt::Key_O},
        {"a rich text box", note, Qt::Key_O},
        {"a number box", minutes, Qt::Key_1},
    };
    for (const auto &b : boxes) {
        SCOPED_TRACE(b.name);
        b.box->setFocus();
        for (Qt::KeyboardModifiers held : {Qt::KeyboardModifiers(Qt::AltModifier), Qt::AltModifier | Qt::ShiftModifier})
            QTest::keyClick(QApplication::focusWidget(), b.key, held);
        EXPECT_EQ(texts(), before);
    }
    EXPECT_EQ(clicks, 0);

    // The access key itself still works once its button is enabled, from a text box too; keys
    // without Alt, and AltGr's Ctrl+Alt, type as ever.
    ok->setEnabled(true);
    search->setFocus();
    QTest::keyClick(search, Qt::Key_O, Qt::AltModifier);
    EXPECT_TRUE(zv::testkit::waitFor([&] { return clicks == 1; })); // a button's access key clicks it after a moment
    EXPECT_EQ(search->text(), QStringLiteral("93000"));
    QTest::keyClick(search, Qt::Key_1);
    QTest::keyClick(search, Qt::Key_2, Qt::ControlModifier | Qt::AltModifier);
    EXPECT_EQ(search->text(), QStringLiteral("9300012"));
    // An editable list takes its text as typed.
    type->setEditable(true);
    type->lineEdit()->clear();
    QTest::keyClicks(type->lineEdit(), QStringLiteral("x"));
    EXPECT_EQ(type->currentText(), QStringLiteral("x"));
}
