#include "common/widgets/EntryTip.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <QVBoxLayout>
#include <QWidget>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zv;

namespace {

// QToolTip's label, a window of its own.
QWidget *shownTip()
{
    const QWidgetList windows = QApplication::topLevelWidgets();
    const auto tip = std::find_if(windows.cbegin(), windows.cend(),
                                  [](const QWidget *w) { return w->objectName() == QLatin1String("qtooltip_label") && w->isVisible(); });
    return tip == windows.cend() ? nullptr : *tip;
}

QRect onScreen(const QWidget *widget)
{
    return {widget->mapToGlobal(QPoint(0, 0)), widget->size()};
}

} // namespace

// A box that takes a character out says which, and that it went; the box that refuses what was
// typed (nothing taken out) says only that it cannot be used.
TEST(EntryTip, ARemovedCharacterIsSaidToBeRemoved)
{
    EXPECT_EQ(RemovedCharacterTip(u'^'), QStringLiteral("The character \"^\" cannot be used here and was removed."));
    EXPECT_EQ(RemovedCharacterTip(u'\n'), QStringLiteral("Line breaks cannot be used here and were removed."));
    EXPECT_EQ(RemovedCharacterTip(QChar::ParagraphSeparator), QStringLiteral("Line breaks cannot be used here and were removed."));
    EXPECT_EQ(RemovedCharacterTip(u'\t'), QStringLiteral("Tabs cannot be used here and were removed."));
    EXPECT_EQ(RemovedCharacterTip(QChar(0x7f)), QStringLiteral("Control characters cannot be used here and were removed."));
    EXPECT_EQ(RefusedCharacterTip(u'^'), QStringLiteral("The character \"^\" cannot be used here."));
}

// The tip stands right by its box and covers none of the form's buttons: under the box, or
// above it where the buttons stand right under the box.
TEST(EntryTip, TheTipCoversNoButtonOfTheForm)
{
    const struct
    {
        const char *name;
        bool buttonsUnder; // OK and Cancel right under the box, else beside it
    } rows[] = {{"buttons under the box", true}, {"buttons beside the box", false}};
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        QWidget form;
        auto *box = new QPlainTextEdit(&form);
        auto *ok = new QPushButton(QStringLiteral("OK"), &form);
        auto *cancel = new QPushButton(QStringLiteral("Cancel"), &form);
        auto *buttons = row.buttonsUnder ? static_cast<QBoxLayout *>(new QHBoxLayout) : new QVBoxLayout;
        buttons->setSpacing(0);
        buttons->addWidget(ok);
        buttons->addWidget(cancel);
        QBoxLayout *layout = row.buttonsUnder ? static_cast<QBoxLayout *>(new QVBoxLayout(&form)) : new QHBoxLayout(&form);
        layout->setSpacing(0);
        layout->addWidget(box);
        layout->addLayout(buttons);
        form.resize(300, 160);
        form.move(200, 200);
        form.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&form));
        ShowEntryTip(box, QStringLiteral("250 of 250 characters: no more fit, 12 left out"));
        QWidget *tip = shownTip();
        ASSERT_NE(tip, nullptr);
        const QRect place = tip->frameGeometry();
        EXPECT_FALSE(place.intersects(onScreen(ok))) << "OK";
        EXPECT_FALSE(place.intersects(onScreen(cancel))) << "Cancel";
        EXPECT_FALSE(place.intersects(onScreen(box))) << "the text typed";
        const QRect by = onScreen(box);
        EXPECT_EQ(place.left(), by.left());
        EXPECT_EQ(place.top(), row.buttonsUnder ? by.top() - place.height() : by.bottom() + 1);
        QToolTip::hideText();
    }
}
