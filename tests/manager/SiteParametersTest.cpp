#include "ManagerFixture.h"

#include "common/mstrings/MFunctions.h"
#include "platform/ui/MessageFlags.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

namespace zvManager::test {
namespace {

using zv::ui::IDOK;

class SiteParametersTest : public ManagerTest
{
protected:
    void startOnSitePage()
    {
        start(hostArguments() << QStringLiteral("-tab=3"));
        ASSERT_TRUE(signedOn());
        frame = siteFrame();
        ASSERT_TRUE(frame && frame->isBuilt());
        text = frame->findChild<QLineEdit *>(kSiteName);
        number = frame->findChild<QLineEdit *>(kTimeout);
        check = frame->findChild<QCheckBox *>(kBroadcast);
        ASSERT_TRUE(text && number && check);
    }

    QString stored(const QString &name) const { return site.value(name, QStringLiteral("SYS")); }

    TfrSiteParameters *frame = nullptr;
    QLineEdit *text = nullptr;
    QLineEdit *number = nullptr;
    QCheckBox *check = nullptr;
};

TEST_F(SiteParametersTest, BuildsOneControlPerShownTypeAndReadsTheValues)
{
    startOnSitePage();
    EXPECT_EQ(frame->TemplateEntity(), QStringLiteral("SYS"));
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic"));
    EXPECT_EQ(number->text(), QStringLiteral("600"));
    EXPECT_TRUE(check->isChecked());

    EXPECT_EQ(text->property("tag").toInt(), 2);
    EXPECT_EQ(number->property("tag").toInt(), 3);
    EXPECT_EQ(check->property("tag").toInt(), 5);
    EXPECT_EQ(text->property("helpKeyword").toString(), kSiteName);
    EXPECT_EQ(text->toolTip(), QStringLiteral("The site's name"));
    EXPECT_EQ(text->maxLength(), 20);
    EXPECT_EQ(check->text(), QStringLiteral("Allow broadcasts"));
    EXPECT_EQ(check->width(), 255);
    EXPECT_EQ(number->width(), 50);

    // Date and word-processing lines take no control and no space.
    EXPECT_EQ(frame->findChild<QWidget *>(QStringLiteral("XANQM START DATE")), nullptr);
    EXPECT_EQ(frame->findChild<QWidget *>(QStringLiteral("XANQM NOTES")), nullptr);
    auto *label = frame->findChild<QLabel *>(QStringLiteral("lbl") + kSiteName);
    ASSERT_TRUE(label);
    EXPECT_EQ(label->property("tag").toInt(), 0);
    EXPECT_EQ(text->y(), label->y() + label->height() + 2);
    EXPECT_EQ(number->y(), text->y() + text->height() + 5);
    EXPECT_EQ(check->y(), number->y() + number->height() + 5);

    EXPECT_TRUE(frame->pnlButtons->isVisible());
    EXPECT_FALSE(frame->cmdApply->isEnabled());
    EXPECT_FALSE(frame->cmdCancel->isEnabled());
}

TEST_F(SiteParametersTest, ChangedValuesAreWrittenBackAndReadAgain)
{
    startOnSitePage();
    text->setText(QStringLiteral("South Clinic"));
    EXPECT_TRUE(frame->cmdApply->isEnabled());
    EXPECT_TRUE(frame->cmdCancel->isEnabled());
    number->setText(QStringLiteral("1200"));
    check->click();

    frame->cmdApply->click();
    EXPECT_EQ(stored(kSiteName), QStringLiteral("South Clinic"));
    EXPECT_EQ(stored(kTimeout), QStringLiteral("1200"));
    EXPECT_EQ(stored(kBroadcast), QStringLiteral("0"));
    EXPECT_FALSE(check->isChecked());
    EXPECT_FALSE(frame->cmdApply->isEnabled());
    EXPECT_FALSE(frame->cmdCancel->isEnabled());
}

TEST_F(SiteParametersTest, CancelShowsTheServersValuesAgain)
{
    startOnSitePage();
    text->setText(QStringLiteral("Typed"));
    check->click();
    site.setValue(kTimeout, QStringLiteral("SYS"), QStringLiteral("900"));
    frame->cmdCancel->click();
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic"));
    EXPECT_EQ(number->text(), QStringLiteral("900"));
    EXPECT_TRUE(check->isChecked());
    EXPECT_FALSE(frame->cmdApply->isEnabled());
    EXPECT_FALSE(frame->cmdCancel->isEnabled());
}

TEST_F(SiteParametersTest, EachRefusedValueIsReportedAndTheServersValuesAreShown)
{
    startOnSitePage();
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [](const zv::testkit::RpcContext &call) {
        return zv::testkit::RpcReply::text(QStringLiteral("1^Refused ") + call.request.paramText(1));
    });
    text->setText(QStringLiteral("Typed"));
    prompts.answer(IDOK, QStringLiteral("Refused ") + kSiteName);
    prompts.answer(IDOK, QStringLiteral("Refused ") + kTimeout);
    prompts.answer(IDOK, QStringLiteral("Refused ") + kBroadcast);
    frame->cmdApply->click();
    EXPECT_EQ(prompts.messages().size(), 3);
    EXPECT_EQ(text->text(), QStringLiteral("North Clinic"));
}

TEST_F(SiteParametersTest, KeyFiltersKeepOutCaretsSignsAndPoints)
{
    startOnSitePage();
    text->clear();
    QTest::keyClicks(text, QStringLiteral("a^b"));
    EXPECT_EQ(text->text(), QStringLiteral("ab"));
    number->clear();
    QTest::keyClicks(number, QStringLiteral("-4.5"));
    EXPECT_EQ(number->text(), QStringLiteral("45"));

    // Leaving a number field that holds no non-zero number puts "0" in it; a number below
    // the minimum is raised to it.
    const struct
    {
        const char *typed;
        const char *left;
    } cases[] = {{"", "0"}, {"0", "0"}, {"000", "0"}, {"45", "45"}, {"7", "30"}, {"99999", "3600"}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.typed);
        number->setText(QString::fromLatin1(c.typed));
        Q_EMIT number->editingFinished();
        EXPECT_EQ(number->text(), QString::fromLatin1(c.left));
    }
}

TEST_F(SiteParametersTest, ANumberWithDecimalsSurvivesAnApply)
{
    const QString rate = QStringLiteral("XANQM RATE");
    site.defineParameter({rate, QLatin1Char('N'), QStringLiteral("0:100:2"), QStringLiteral("Rate"), {}});
    site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QStringLiteral("SYS"), {kSiteName, rate}});
    site.setValue(rate, QStringLiteral("SYS"), QStringLiteral("12.5"));
    start(hostArguments() << QStringLiteral("-tab=3"));
    auto *edit = siteFrame()->findChild<QLineEdit *>(rate);
    ASSERT_TRUE(edit);
    EXPECT_EQ(edit->text(), QStringLiteral("12.5"));
    siteFrame()->findChild<QLineEdit *>(kSiteName)->setText(QStringLiteral("Changed"));
    siteFrame()->cmdApply->click();
    EXPECT_EQ(site.value(rate, QStringLiteral("SYS")), QStringLiteral("12.5"));
}

TEST_F(SiteParametersTest, ATemplateWithoutEntityGivesAnEmptyPage)
{
    site.defineTemplate({QStringLiteral("XANQM SITE PARAMETERS"), QString(), {kSiteName}});
    start(hostArguments() << QStringLiteral("-tab=3"));
    ASSERT_TRUE(siteFrame()->isBuilt());
    EXPECT_EQ(siteFrame()->findChild<QLineEdit *>(kSiteName), nullptr);
    EXPECT_FALSE(siteFrame()->pnlButtons->isVisible());
}

TEST_F(SiteParametersTest, AFailedTemplateCallStillMarksThePageBuilt)
{
    server.removeHandler(QStringLiteral("XANQUTPR GETTPL"));
    prompts.answer(IDOK);
    start(hostArguments() << QStringLiteral("-tab=3"));
    EXPECT_TRUE(signedOn());
    EXPECT_TRUE(siteFrame()->isBuilt());
    EXPECT_TRUE(siteFrame()->pnlMain->isVisible());
    EXPECT_EQ(prompts.messages().size(), 1);
}

TEST_F(SiteParametersTest, DefaultSourcePathIsSavedAndReadBack)
{
    startOnSitePage();
    QString shownFirst = QStringLiteral("not shown");
    QString afterUpdate;
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        shownFirst = dialog.edtDefaultSource->text();
        dialog.edtDefaultSource->setText(QStringLiteral("/srv/objects"));
        dialog.cmdUpdate->click();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_TRUE(shownFirst.isEmpty());
    EXPECT_EQ(stored(kDefaultSource), QStringLiteral("/srv/objects"));
    EXPECT_EQ(sourcePath->result(), QDialog::Accepted);

    // The server may keep the path in its own form: the edit shows what was read back.
    server.setHandler(QStringLiteral("XANQMRPC GETPAR"), [](const zv::testkit::RpcContext &) {
        return zv::testkit::RpcReply::text(QStringLiteral("/SRV/OBJECTS/"));
    });
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        shownFirst = dialog.edtDefaultSource->text();
        dialog.cmdUpdate->click();
        afterUpdate = dialog.edtDefaultSource->text();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_EQ(shownFirst, QStringLiteral("/srv/objects"));
    EXPECT_EQ(afterUpdate, QStringLiteral("/SRV/OBJECTS/"));
}

TEST_F(SiteParametersTest, ARefusedSourcePathKeepsTheDialogOpen)
{
    startOnSitePage();
    server.setHandler(QStringLiteral("XANQMRPC SETPAR"), [](const zv::testkit::RpcContext &call) {
        // The path goes without an entity.
        return zv::testkit::RpcReply::text(call.request.param(3) ? QStringLiteral("0")
                                                                 : QStringLiteral("1^No such folder"));
    });
    bool stayedOpen = false;
    prompts.answer(IDOK, QStringLiteral("No such folder"));
    prompts.onForm(QStringLiteral("TfrmDefaultSourcePath"), [&](QDialog &form) {
        auto &dialog = static_cast<TfrmDefaultSourcePath &>(form);
        dialog.edtDefaultSource->setText(QStringLiteral("/nowhere"));
        dialog.cmdUpdate->click();
        stayedOpen = dialog.isVisible() && dialog.edtDefaultSource->text() == QLatin1String("/nowhere");
        dialog.reject();
    });
    main->mnuFileDefaultSource->trigger();
    EXPECT_TRUE(stayedOpen);
}

} // namespace
} // namespace zvManager::test
