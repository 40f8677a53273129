// The ICD pick list in zvDemoHost on the demo server, its check and clear losing their replies
// with the connection: each is read back from the visit after the reconnection and said so,
// the items show what the visit holds, and the demo server holds the diagnosis once, or not.

#include "LostReplyDemo.h"

#include "Objects/tavIcdPickList/IcdPickListClassIds.h"

#include <QListWidget>
#include <QTest>

namespace {

class IcdPickListLostReplyScenario : public LostReplyDemo
{
protected:
    static QListWidgetItem *entry(QListWidget *list, const QString &text)
    {
        const QList<QListWidgetItem *> found = list->findItems(text, Qt::MatchExactly);
        return found.isEmpty() ? nullptr : found.first();
    }
    int onVisit(int icdIen)
    {
        int n = 0;
        for (const auto &d : demo.diagnoses().diagnoses(456))
            n += d.icdIen == icdIen;
        return n;
    }
};

} // namespace

TEST_F(IcdPickListLostReplyScenario, ACheckAndAClearWhoseRepliesAreLostAreEachDoneOnce)
{
    QWidget *control = open(KepTavIcdPickList::ids::IcdPickListProgId());
    ASSERT_TRUE(control);
    auto *items = child<QListWidget>(control, "lstItems");
    ASSERT_TRUE(items && entry(items, QStringLiteral("High cholesterol")));

    items->setFocus();
    items->setCurrentItem(entry(items, QStringLiteral("High cholesterol")));
    loseNextReply(QStringLiteral("TAVVPOV SET"), QStringLiteral("The server did not answer, but the diagnosis"));
    QTest::keyClick(items, Qt::Key_Space);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_TRUE(host->broker().Connected());
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV SET")), 1);
    EXPECT_EQ(onVisit(3), 1);
    EXPECT_EQ(entry(items, QStringLiteral("High cholesterol"))->checkState(), Qt::Checked);

    prompts.answer(zv::ui::IDYES, QStringLiteral("Are you sure you want to delete the purpose of visit?"), QStringLiteral("Remove POV?"));
    loseNextReply(QStringLiteral("TAVVPOV DEL"), QStringLiteral("The server did not answer, but the diagnosis was deleted."));
    entry(items, QStringLiteral("High cholesterol"))->setCheckState(Qt::Unchecked);
    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u'|').toStdString();
    EXPECT_EQ(calls(QStringLiteral("TAVVPOV DEL")), 1);
    EXPECT_EQ(onVisit(3), 0);
    EXPECT_EQ(entry(items, QStringLiteral("High cholesterol"))->checkState(), Qt::Unchecked);
}
