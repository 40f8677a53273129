#include "platform/ui/QtPrompts.h"

#include "platform/ui/Prompts.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFont>
#include <QFontMetrics>
#include <QMessageBox>
#include <QTimer>

#include <gtest/gtest.h>

namespace {

// A title wider than its window is elided by the window manager ("Exam no...elected"): a
// message box is as wide as its title in the title bar's bold letters and the room of the
// title bar's icon and buttons, however short its message.
TEST(QtPrompts, AMessageBoxIsWideEnoughForItsTitle)
{
    const struct
    {
        const char *title;
        const char *text;
    } rows[] = {
        {"Exam Selection", "You must select an exam."},
        {"Visit Not Selected for the Historical Immunization", "No."},
        {"Items Not All Imported", "3 of the 4 items in file 'a.zge' were imported."},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.title);
        int width = 0;
        int titleWidth = 0;
        QTimer::singleShot(0, [&] {
            auto *box = qobject_cast<QMessageBox *>(QApplication::activeModalWidget());
            ASSERT_NE(box, nullptr);
            QFont bold = box->font();
            bold.setBold(true);
            titleWidth = QFontMetrics(bold).horizontalAdvance(box->windowTitle());
            width = box->width();
            box->buttons().constFirst()->click();
        });
        zv::ui::QtPrompts prompts;
        EXPECT_EQ(prompts.message({.text = QString::fromLatin1(row.text), .caption = QString::fromLatin1(row.title)}),
                  zv::ui::IDOK);
        EXPECT_GT(titleWidth, 0);
        EXPECT_GE(width, titleWidth + 100);
    }
}

} // namespace
