/*
 * Checks that a TzvPasswordEdit shows a mask for what is typed and gives its text to neither the
 * clipboard nor a copy command of the surrounding window. The second test puts a known word on the
 * clipboard, tries the usual keys and the direct calls with the whole text selected, and expects
 * the clipboard to keep that word.
 */
#include "common/widgets/TzvPasswordEdit.h"

#include "testkit/WaitFor.h"

#include <QApplication>
#include <QClipboard>
#include <QShortcut>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

using namespace zv;

TEST(TzvPasswordEdit, MasksWhatIsTyped)
{
    TzvPasswordEdit edit;
    EXPECT_EQ(edit.echoMode(), QLineEdit::Password);
    EXPECT_EQ(edit.font().family(), QStringLiteral("Tahoma"));
    QTest::keyClicks(&edit, QStringLiteral("secret1"));
    EXPECT_EQ(edit.text(), QStringLiteral("secret1"));
    EXPECT_NE(edit.displayText(), edit.text());
    EXPECT_FALSE(edit.displayText().contains(QStringLiteral("secret")));
}

TEST(TzvPasswordEdit, NothingCopiesTheCodeOut)
{
    QWidget form;
    auto *layout = new QVBoxLayout(&form);
    auto *edit = new TzvPasswordEdit(&form);
    layout->addWidget(edit);
    // A window-wide copy command must not get the keys either.
    int windowCopies = 0;
    // With the focus in the field, a Ctrl+C that the field ignored would go on to this shortcut; a
    // count of zero shows that the field takes the key itself.
    auto *copy = new QShortcut(QKeySequence::Copy, &form);
    QObject::connect(copy, &QShortcut::activated, [&] { ++windowCopies; });
    form.show();
    QApplication::setActiveWindow(&form);
    ASSERT_TRUE(testkit::waitFor([&] { return QApplication::activeWindow() == &form; }));
    edit->setFocus();

    QClipboard *clipboard = QGuiApplication::clipboard();
    clipboard->setText(QStringLiteral("before"));
    edit->setText(QStringLiteral("VERIFY99"));

    struct Keys
    {
        const char *name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } keys[] = {
        {"Ctrl+C", Qt::Key_C, Qt::ControlModifier},
        {"Ctrl+Insert", Qt::Key_Insert, Qt::ControlModifier},
        {"Ctrl+X", Qt::Key_X, Qt::ControlModifier},
        {"Shift+Delete", Qt::Key_Delete, Qt::ShiftModifier},
    };
    for (const Keys &k : keys) {
        SCOPED_TRACE(k.name);
        // Copy and cut act on a selection, so each key starts with the full text marked; without
        // it the checks would pass for nothing.
        edit->selectAll();
        QTest::keyClick(edit, k.key, k.modifiers);
        EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
        EXPECT_EQ(edit->text(), QStringLiteral("VERIFY99"));
    }
    EXPECT_EQ(windowCopies, 0);

    edit->selectAll();
    edit->copy();
    edit->cut();
    EXPECT_EQ(clipboard->text(), QStringLiteral("before"));
    // A separate mouse selection clipboard exists on some platforms only, X11 among them.
    if (clipboard->supportsSelection())
        EXPECT_NE(clipboard->text(QClipboard::Selection), QStringLiteral("VERIFY99"));

    EXPECT_EQ(edit->contextMenuPolicy(), Qt::NoContextMenu);
    EXPECT_FALSE(edit->dragEnabled());
    EXPECT_TRUE(edit->inputMethodQuery(Qt::ImSurroundingText).toString().isEmpty());
}
