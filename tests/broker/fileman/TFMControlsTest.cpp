/*
 * Drives the FileMan controls without any broker. Values come from hand-made TFMFieldObj objects,
 * are edited in code or by key events, and are then checked in the filer's ChangedControls and in
 * the entries AddFilerEntry writes into a parameter. DoEnter and DoExit bracket the edits made in
 * code in place of real focus changes; one grid test moves the real focus instead.
 */
#include "broker/TParamItem.h"
#include "broker/fileman/TFMCheckBox.h"
#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFieldObj.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFMMemo.h"
#include "broker/fileman/TFMValueList.h"

#include "testkit/ScriptedPrompts.h"
#include "testkit/WaitFor.h"

#include <QApplication>
#include <QLineEdit>
#include <QTest>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace zv {
namespace {

TFMFieldObj wpValue(const QStringList &lines, const QString &iens = QStringLiteral("9,"))
{
    TFMFieldObj value;
    value.SetIENS(iens);
    value.WPText = lines;
    return value;
}

// Every entry of a parameter as subscript=value, in the order stored.
QStringList entries(const TParamItem &item)
{
    QStringList out;
    for (int j = 0; j < item.Count(); ++j)
        out << item.Subscript(j) + QLatin1Char('=') + item.Value(j);
    return out;
}

TEST(TFMMemo, JoinsWordProcessingLinesIntoRunningText)
{
    // Neighbouring lines join with one blank, unless the next line already starts with one. A run
    // of n empty lines becomes n + 1 line breaks: one gives "\n\n", two give "\n\n\n". The text
    // after a break still gets its joining blank, hence "\n\n three".
    struct Row
    {
        const char *name;
        QStringList lines;
        QString shown;
    } rows[] = {
        {"paragraph break", {"one", "two", "", "three"}, "one two\n\n three"},
        {"line starting with a blank", {"one", " two"}, "one two"},
        {"run of blank lines", {"a", "", "", "b"}, "a\n\n\n b"},
        {"single blank counts as empty", {"a", " ", "b"}, "a\n\n b"},
    };
    // One memo serves all rows, so a load also has to replace the text of the row before.
    TFMMemo memo;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        const TFMFieldObj value = wpValue(row.lines);
        memo.LoadValue(&value);
        EXPECT_EQ(memo.toPlainText(), row.shown);
        EXPECT_EQ(memo.RecordIENS, QStringLiteral("9,"));
        // Filling the control from a record must not count as an edit by the user.
        EXPECT_FALSE(memo.FMModified());
    }
}

TEST(TFMMemo, FilesItsLinesUnderTheEntryNumber)
{
    TFMMemo memo;
    memo.FMFile = QStringLiteral("19930.2");
    memo.FMField = QStringLiteral("99");
    memo.SetRecordIENS(QStringLiteral("5"));
    TParamItem item;
    memo.AddFilerEntry(item, 3);
    // The number 5 is filed as "5,", with the comma added. The entry under the sequence number
    // holds file, field and record and points to DDRROOT(3), where the lines follow as "3","1" and
    // so on. An empty memo still sends one empty line.
    EXPECT_EQ(entries(item), (QStringList{"\"3\"=19930.2^99^5,^DDRROOT(3)", "\"3\",\"1\"="}));

    memo.setPlainText(QStringLiteral("a\nb"));
    // Without this the entries of the first call would still be in the item and in the comparison.
    item.Clear();
    memo.AddFilerEntry(item, 1);
    EXPECT_EQ(entries(item), (QStringList{"\"1\"=19930.2^99^5,^DDRROOT(1)", "\"1\",\"1\"=a", "\"1\",\"2\"=b"}));
}

TEST(TFMMemo, ARequiredTextEmptiedByTheUserComesBack)
{
    QWidget form;
    auto *gets = new TFMGets(&form);
    auto *filer = new TFMFiler(&form);
    gets->Values.emplace_back(QStringLiteral("99"), std::make_shared<TFMFieldObj>(wpValue({"kept"})));
    // Declared after the form and so destroyed before it, which takes the memo out of the form's
    // children. In the other order the form would delete an object that lives on the stack.
    TFMMemo memo(&form);
    memo.FMField = QStringLiteral("99");
    memo.FMRequired = true;
    memo.FMCtrlOptions = coValOnExit;
    memo.SetFMGets(gets);
    memo.SetFMFiler(filer);
    // With no value passed in, the memo finds its own in the gets by its field number 99.
    memo.LoadValue(nullptr);
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("kept"));

    testkit::ScriptedPrompts prompts;
    // The answer has to be queued before DoExit, which is where the prompt appears; unused() being
    // empty afterwards proves that it was shown.
    prompts.answer(ui::IDOK, QStringLiteral("Text is Required"));
    memo.DoEnter();
    memo.clear();
    memo.DoExit();
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_EQ(memo.toPlainText(), QStringLiteral("kept"));
    // The old text is back, so there is nothing for the filer to send.
    EXPECT_TRUE(filer->ChangedControls.isEmpty());
}

TEST(TFMValueList, FilesItsNameValueLinesAsWordProcessingText)
{
    QWidget form;
    auto *filer = new TFMFiler(&form);
    TFMValueList list(&form);
    list.FMFile = QStringLiteral("19930.2");
    list.FMField = QStringLiteral("50");
    list.FMCtrlOptions = coValOnExit;
    list.SetFMFiler(filer);
    int changes = 0;
    list.OnStringsChange = [&] { ++changes; };
    // The second "=" in Host=a=b belongs to the value and has to survive both loading and filing.
    const TFMFieldObj value = wpValue({"Port=9000", "Host=a=b"});
    list.LoadValue(&value);
    EXPECT_EQ(list.Strings(), (QStringList{"Port=9000", "Host=a=b"}));
    // Loading neither raises the change event nor marks the list as modified.
    EXPECT_EQ(changes, 0);
    EXPECT_FALSE(list.FMModified());

    list.DoEnter();
    // Column 1 holds the value, so this edit turns the line Port=9000 into Port=9100.
    list.item(0, 1)->setText(QStringLiteral("9100"));
    list.DoExit();
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(filer->ChangedControls.size(), 1);

    TParamItem item;
    list.AddFilerEntry(item, 2);
    // The record number 9, comes from the loaded value, as the test never sets it on the list.
    // Both lines are sent, not just the edited one.
    EXPECT_EQ(entries(item),
              (QStringList{"\"2\"=19930.2^50^9,^DDRROOT(2)", "\"2\",\"1\"=Port=9100", "\"2\",\"2\"=Host=a=b"}));
}

TEST(TFMValueList, LeavingTheGridFromItsCellEditorRegistersTheChange)
{
    QWidget form;
    auto *filer = new TFMFiler(&form);
    auto *list = new TFMValueList(&form);
    auto *other = new QLineEdit(&form);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(list);
    layout->addWidget(other);
    list->FMCtrlOptions = coValOnExit;
    list->SetFMFiler(filer);
    list->SetStrings({QStringLiteral("Port=9000")});
    // Clears the flag after filling the grid, so that only the typing below can register a change.
    list->SetFMModified(false);
    form.show();
    form.activateWindow();
    // Keyboard focus needs an active window, and activation may arrive later through the event
    // loop, so it is waited for.
    ASSERT_TRUE(testkit::waitFor([&] { return form.isActiveWindow(); }));

    list->setFocus();
    ASSERT_TRUE(testkit::waitFor([&] { return list->hasFocus(); }));
    list->setCurrentCell(0, 1);
    // The cell editor is a child widget that takes the focus from the grid. That move stays inside
    // the grid and must not be treated as leaving it, which the empty ChangedControls confirms.
    list->editItem(list->item(0, 1));
    QWidget *editor = QApplication::focusWidget();
    ASSERT_NE(editor, list);
    ASSERT_TRUE(list->isAncestorOf(editor));
    EXPECT_TRUE(filer->ChangedControls.isEmpty());
    // Selects the old cell text so that typing replaces 9000 instead of adding to it.
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(editor, QStringLiteral("9100"));
    // The focus leaves from the editor, not from the grid itself. The typed text must be in the
    // cell and the change registered all the same.
    other->setFocus();
    ASSERT_TRUE(testkit::waitFor([&] { return other->hasFocus(); }));
    EXPECT_EQ(list->Strings(), QStringList{QStringLiteral("Port=9100")});
    EXPECT_EQ(filer->ChangedControls.size(), 1);
}

TEST(TFMCheckBox, LoadsAndFilesItsTwoCodedValues)
{
    QWidget form;
    auto *filer = new TFMFiler(&form);
    TFMCheckBox box(&form);
    box.setText(QStringLiteral("Active"));
    box.FMFile = QStringLiteral("19930.2");
    box.FMField = QStringLiteral("2");
    box.FMValueChecked = QStringLiteral("1");
    box.FMValueUnchecked = QStringLiteral("0");
    box.FMCtrlOptions = coValOnExit;
    // Gives the box its third, grayed state for a deleted value, and sets the order in which
    // clicks step through the states.
    box.setTristate(true);
    box.SetFMFiler(filer);

    struct Row
    {
        const char *name;
        QString internal;
        Qt::CheckState state;
    } rows[] = {
        {"checked value", "1", Qt::Checked},
        {"unchecked value", "0", Qt::Unchecked},
        {"deleted value grays it", "@", Qt::PartiallyChecked},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        TFMFieldObj value;
        value.SetIENS(QStringLiteral("4"));
        value.InternalValue = row.internal;
        box.LoadValue(&value);
        EXPECT_EQ(box.checkState(), row.state);
        EXPECT_EQ(box.InternalValue, row.internal);
    }

    // Relies on the last row having left the box grayed. A tristate box steps from unchecked to
    // grayed to checked, so one click reaches "1"; from unchecked it would stop at grayed.
    box.DoEnter();
    box.click(); // grayed -> checked
    box.DoExit();
    EXPECT_EQ(box.InternalValue, QStringLiteral("1"));
    // The external value is the caption of the box, while the entry filed below ends with the
    // internal value 1.
    EXPECT_EQ(box.ExternalValue, QStringLiteral("Active"));
    EXPECT_EQ(filer->ChangedControls.size(), 1);
    TParamItem item;
    box.AddFilerEntry(item, 1);
    EXPECT_EQ(entries(item), QStringList{"\"1\"=19930.2^2^4,^1"});
}

TEST(TFMEdit, LoadingARecordIsNoChange)
{
    QWidget form;
    auto *filer = new TFMFiler(&form);
    int modified = 0;
    filer->OnModified = [&](QWidget *) { ++modified; };
    TFMEdit edit(&form);
    edit.FMCtrlOptions = coValOnExit;
    edit.SetFMFiler(filer);
    TFMFieldObj value;
    value.SetIENS(QStringLiteral("2"));
    value.ExternalValue = QStringLiteral("BRAVO");
    value.InternalValue = QStringLiteral("B");
    edit.LoadValue(&value);
    // The external form is shown and the internal form is kept beside it.
    EXPECT_EQ(edit.text(), QStringLiteral("BRAVO"));
    EXPECT_EQ(edit.LoadedInternal, QStringLiteral("B"));
    EXPECT_FALSE(edit.FMModified());
    EXPECT_EQ(modified, 0);
    EXPECT_TRUE(filer->ChangedControls.isEmpty());

    edit.DoEnter();
    edit.setText(QStringLiteral("X"));
    // The filer hears of the edit as soon as the text changes, before DoExit.
    EXPECT_EQ(modified, 1);
    edit.setText(QStringLiteral("BRAVO"));
    // Modified means different from the loaded value: typing BRAVO again takes the change back.
    EXPECT_FALSE(edit.FMModified());
}

} // namespace
} // namespace zv
