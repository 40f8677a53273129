// The web-reference browser's Remove as its user meets it in zvDemoHost, from the education
// control on the demo server: the server deleted the link and the reply was lost (the
// connection closed after the call, the user reconnecting).

#include "LostReplyDemo.h"

#include "platform/grid/Grid.h"
#include "platform/ui/MessageFlags.h"
#include "testkit/web/FakeWebView.h"

#include <QDialog>
#include <QListWidget>
#include <QToolButton>

namespace {

QStringList texts(const QListWidget &list)
{
    QStringList out;
    for (int i = 0; i < list.count(); ++i)
        out << list.item(i)->text();
    return out;
}

} // namespace

// The list drops the link the server deleted, the user is told so, and a second Remove is
// offered only what the server still holds.
TEST_F(LostReplyDemo, ALinkWhoseRemoveReplyIsLostLeavesTheListAndIsNotOfferedAgain)
{
    zv::testkit::FakeWebViews views; // no page leaves the machine
    QWidget *control = open(QStringLiteral("KepTavPatientEd.tavPatEd"));
    ASSERT_TRUE(control);
    auto *grid = child<zv::grid::Grid>(control, "fgData");
    ASSERT_GT(grid->rows(), 1);
    grid->setFocus();
    grid->setRow(1);
    const QString address = QStringLiteral("https://health.example.org/gone");
    const int linksBefore = demo.education().links().size();
    QStringList before;
    QStringList after;
    prompts.onForm(QStringLiteral("frmBrowser"), [&](QDialog &browser) {
        ASSERT_TRUE(activate(&browser));
        ASSERT_TRUE(views.last());
        // A link to remove: the page saved as it was shown.
        views.last()->complete(QStringLiteral("Soon gone"), address);
        prompts.onForm(QStringLiteral("frmSaveLink"), [&](QDialog &save) {
            ASSERT_TRUE(activate(&save));
            EXPECT_TRUE(pressButton(&save, Qt::Key_S));
        });
        ASSERT_TRUE(pressButton(&browser, Qt::Key_D)); // Add Link
        auto *links = child<QListWidget>(&browser, "lstLinks");
        before = texts(*links);
        const int row = int(before.indexOf(address));
        ASSERT_GE(row, 0) << before.join(QLatin1Char('|')).toStdString();
        links->setFocus();
        links->setCurrentRow(row);

        prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the link: ") + address + QLatin1Char('?'),
                       QStringLiteral("Confirm Delete"));
        loseNextReply(QStringLiteral("TAVWEB DEL"), QStringLiteral("The server did not answer, but the link ") + address
                                                        + QStringLiteral(" was deleted."));
        ASSERT_TRUE(pressButton(&browser, Qt::Key_R)); // Remove
        after = texts(*links);
        // A second Remove names what is listed now, or says there is nothing left.
        if (after.isEmpty())
            prompts.answer(zv::ui::IDOK, QStringLiteral("There are no items to delete."), QStringLiteral("No Items"));
        else
            prompts.answer(zv::ui::IDNO, QStringLiteral("Are you sure you want to delete the link: ") + after.first() + QLatin1Char('?'),
                           QStringLiteral("Confirm Delete"));
        EXPECT_TRUE(pressButton(&browser, Qt::Key_R));
        browser.reject();
    });
    auto *webReferences = child<QToolButton>(control, "cmdWebRef");
    ASSERT_TRUE(webReferences);
    webReferences->click();
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVWEB DEL")), 1);
    EXPECT_EQ(demo.education().links().size(), linksBefore);
    EXPECT_FALSE(after.contains(address)) << after.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(after.size(), before.size() - 1);
}
