/*
 * Prints lists and rich edits through the shared module into a PDF file set as the current
 * printer, so no real printer or dialog is needed. Each test queues the print dialog's answer in
 * the scripted prompts, prints, and then checks which dialogs were shown and how many pages the
 * file holds. Counting the pages closes the PDF, so it comes last in a test. The tear-down also
 * fails a test that queued an answer nobody asked for.
 */
#include "ManagerFixture.h"

#include "common/session/zvPrinter.h"

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QTextCursor>
#include <QTextEdit>
#include <QTreeWidget>

#include <memory>

namespace zvManager::test {
namespace {

using zv::ui::PrintRange;

// The printing of the shared module, onto a PDF file as the current printer.
class SharedPrintingTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        ASSERT_TRUE(folder.isValid());
        pdf = folder.filePath(QStringLiteral("out.pdf"));
        // The output lives in the temporary folder, and the fixture keeps the writer because the
        // printer setting is given a bare pointer to it.
        writer = std::make_unique<QPdfWriter>(pdf);
        zv::zvPrinter::setCurrentPrinter(writer.get());
        list.setColumnCount(3);
        list.setHeaderLabels({QStringLiteral("User"), QStringLiteral("Station"), QStringLiteral("Session")});
        list.setSelectionMode(QAbstractItemView::MultiSelection);
    }

    void TearDown() override
    {
        // The current printer is set outside the fixture, so it is cleared here before the next
        // test makes its own writer.
        zv::zvPrinter::setCurrentPrinter(nullptr);
        EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'\n').toStdString();
    }

    void addRows(int count)
    {
        for (int i = 0; i < count; ++i)
            new QTreeWidgetItem(&list, {QStringLiteral("USER %1").arg(i), QStringLiteral("WS%1").arg(i), QString::number(i)});
    }

    // Pages of the finished file.
    int pages()
    {
        // Destroying the writer finishes the PDF, so nothing may be printed after this in the same
        // test. A file that cannot be opened counts as 0 pages.
        writer.reset();
        QFile file(pdf);
        if (!file.open(QIODevice::ReadOnly))
            return 0;
        const QString text = QString::fromLatin1(file.readAll());
        // The character after Page must not be an s: "/Type /Page" followed by a line break
        // counts, the page tree's "/Type /Pages" does not.
        return int(text.count(QRegularExpression(QStringLiteral("/Type\\s*/Page[^s]"))));
    }

    zv::testkit::ScriptedPrompts prompts;
    TdmodShared shared;
    QTemporaryDir folder;
    QString pdf;
    std::unique_ptr<QPdfWriter> writer;
    QTreeWidget list;
};

TEST_F(SharedPrintingTest, AnEmptyListPrintsNothingAndAsksNothing)
{
    shared.PrintListView(&list, QStringLiteral("Sessions"));
    EXPECT_TRUE(prompts.shown().isEmpty());
}

TEST_F(SharedPrintingTest, AListRunsOverPagesAndTheSelectionIsOfferedWhenThereIsOne)
{
    addRows(300);
    prompts.onPrint(PrintRange::All);
    shared.PrintListView(&list, QStringLiteral("Sessions"));
    ASSERT_EQ(prompts.shown().size(), 1);
    EXPECT_EQ(prompts.shown().first().caption, QStringLiteral("Sessions"));
    EXPECT_EQ(prompts.shown().first().flags, 0u); // nothing selected: no selection offered
    EXPECT_GT(pages(), 2);
}

TEST_F(SharedPrintingTest, TheSelectionPrintsOnlyTheSelectedRows)
{
    addRows(300);
    list.topLevelItem(3)->setSelected(true);
    list.topLevelItem(7)->setSelected(true);
    prompts.onPrint(PrintRange::Selection);
    shared.PrintListView(&list, QStringLiteral("Sessions"));
    EXPECT_EQ(prompts.shown().first().flags, 1u);
    EXPECT_EQ(pages(), 1);
}

TEST_F(SharedPrintingTest, ACancelledDialogPrintsNothing)
{
    addRows(3);
    prompts.onPrint(PrintRange::Cancelled);
    shared.PrintListView(&list, QStringLiteral("Sessions"));
    EXPECT_EQ(pages(), 0);
}

TEST_F(SharedPrintingTest, ARichEditPrintsItselfOrItsSelection)
{
    QTextEdit edit;
    shared.PrintRichEdit(&edit, QStringLiteral("Trace"));
    EXPECT_TRUE(prompts.shown().isEmpty());

    edit.setPlainText(QStringLiteral("first line\nsecond line"));
    QTextCursor cursor = edit.textCursor();
    cursor.setPosition(0);
    // The anchor stays at 0 and the cursor goes to 5, which selects the word "first".
    cursor.setPosition(5, QTextCursor::KeepAnchor);
    edit.setTextCursor(cursor);
    prompts.onPrint(PrintRange::Selection);
    shared.PrintRichEdit(&edit, QStringLiteral("Trace"));
    EXPECT_EQ(prompts.shown().last().flags, 1u);
    EXPECT_EQ(pages(), 1);
}

} // namespace
} // namespace zvManager::test
