/*
 * Follows a typed value from an edit through the validator to the filer. An accepted value is
 * stored in its internal form and the control is registered with the filer, while a refused one
 * brings up a message and puts the earlier text back. SetUp binds one edit to the three objects
 * and loads record 3, so that there is an earlier text to return to. Some tests call DoEnter and
 * DoExit themselves, one moves the real focus, and others use the validator without a control.
 */
#include "broker/fileman/TFMValidator.h"

#include "broker/fileman/TFMEdit.h"
#include "broker/fileman/TFMFiler.h"
#include "broker/fileman/TFMGets.h"
#include "broker/fileman/TFrmDisplayError.h"
#include "tests/broker/fileman/FileManFixture.h"
#include "testkit/WaitFor.h"

#include <QTest>
#include <QVBoxLayout>

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>

namespace zv::fmtest {
namespace {

class TFMValidatorTest : public FileManTest
{
protected:
    void SetUp() override
    {
        FileManTest::SetUp();
        for (TFMAccess *c : std::initializer_list<TFMAccess *>{gets, validator, filer})
            c->RPCBroker = broker.get();
        gets->FileNumber = kFile;
        count->FMField = QStringLiteral("1");
        count->FMDisplayName = QStringLiteral("Count");
        count->FMCtrlOptions = coValOnExit;
        count->SetFMGets(gets);
        count->SetFMFiler(filer);
        count->SetFMValidator(validator);
        gets->SetIENS(QStringLiteral("3,"));
        gets->FetchData();
    }

    // Declared first, because the initialisers below take its address as parent and members are
    // built in this order. The form also deletes them.
    QWidget form;
    TFMGets *gets = new TFMGets(&form);
    TFMValidator *validator = new TFMValidator(&form);
    TFMFiler *filer = new TFMFiler(&form);
    TFMEdit *count = new TFMEdit(&form);
};

TEST_F(TFMValidatorTest, ReturnsTheInternalAndExternalFormOfAGoodValue)
{
    // A partial answer is enough: ye comes back as 1 and YES, the internal form first. The 3 gains
    // its comma before it is sent.
    validator->SetupValidator(kFile, QStringLiteral("3"), QStringLiteral("ye"), QStringLiteral("2"));
    EXPECT_TRUE(validator->Validate());
    EXPECT_EQ(validator->ValidatorValues.value(0), QStringLiteral("1"));
    EXPECT_EQ(validator->ValidatorValues.value(1), QStringLiteral("YES"));
    const auto request = lastRequest(QStringLiteral("DDR VALIDATOR"));
    EXPECT_EQ(request.param(1)->literal(), QStringLiteral(".DDR"));
    EXPECT_EQ(named(request, QStringLiteral("IENS")), QStringLiteral("3,"));
    EXPECT_EQ(named(request, QStringLiteral("FIELD")), QStringLiteral("2"));
    EXPECT_EQ(named(request, QStringLiteral("VALUE")), QStringLiteral("ye"));
}

TEST_F(TFMValidatorTest, ABadValueShowsTheErrorFormAndRestoresTheText)
{
    testkit::ScriptedPrompts prompts;
    QString caption, message, field;
    bool helpShown = false;
    // The error form opens inside DoExit, so its handler has to be registered beforehand and has
    // to press OK itself. The visibility of the help button is read in there too, since a child of
    // a closed window does not count as visible.
    prompts.onForm(QStringLiteral("TFrmDisplayError"), [&](QDialog &dialog) {
        auto &form = static_cast<TFrmDisplayError &>(dialog);
        caption = form.windowTitle();
        message = form.memMessage->toPlainText();
        field = form.lblField->text();
        helpShown = form.btnHelp->isVisible();
        form.btnOK->click();
    });

    count->DoEnter();
    // Field 1 takes 0 to 99, so the server refuses this, and the loaded 3 must return with no
    // change left for the filer.
    count->setText(QStringLiteral("250"));
    EXPECT_TRUE(count->FMModified());
    count->DoExit();

    EXPECT_TRUE(prompts.unused().isEmpty()) << prompts.unused().join(u',').toStdString();
    EXPECT_EQ(caption, QStringLiteral("Error # 701 Report"));
    EXPECT_TRUE(message.contains(QLatin1String("250"))) << message.toStdString();
    EXPECT_EQ(field, QStringLiteral("1"));
    EXPECT_TRUE(helpShown);
    EXPECT_EQ(count->text(), QStringLiteral("3"));
    EXPECT_FALSE(count->FMModified());
    EXPECT_TRUE(filer->ChangedControls.isEmpty());

    // A good value is taken in the server's form and registered as a change.
    count->DoEnter();
    count->setText(QStringLiteral("42"));
    count->DoExit();
    EXPECT_EQ(count->InternalValue, QStringLiteral("42"));
    EXPECT_EQ(filer->ChangedControls.size(), 1);
}

TEST_F(TFMValidatorTest, MovingTheFocusAwayChecksTheTypedValue)
{
    auto *other = new QLineEdit(&form);
    auto *layout = new QVBoxLayout(&form);
    layout->addWidget(count);
    layout->addWidget(other);
    form.show();
    form.activateWindow();
    // Keyboard focus needs an active window, hence the wait.
    ASSERT_TRUE(testkit::waitFor([&] { return form.isActiveWindow(); }));
    count->setFocus();
    ASSERT_TRUE(testkit::waitFor([&] { return count->hasFocus(); }));
    // Selected text is replaced by the typing; otherwise 12 would be added to the loaded 3.
    count->selectAll();
    QTest::keyClicks(count, QStringLiteral("12"));
    other->setFocus();
    ASSERT_TRUE(testkit::waitFor([&] { return other->hasFocus(); }));
    EXPECT_EQ(count->InternalValue, QStringLiteral("12"));
    EXPECT_EQ(filer->ChangedControls.size(), 1);
    EXPECT_EQ(named(lastRequest(QStringLiteral("DDR VALIDATOR")), QStringLiteral("VALUE")), QStringLiteral("12"));
}

TEST_F(TFMValidatorTest, AValueWithErrorsIsNeverAccepted)
{
    server->setHandler(QStringLiteral("DDR VALIDATOR"), [](const testkit::RpcContext &) {
        // The reply holds a value pair and an error together. The pair alone would look like
        // success, so the error has to decide.
        return testkit::RpcReply::lines({QStringLiteral("[Data]"), QStringLiteral("5"), QStringLiteral("FIVE"),
                                         QStringLiteral("[BEGIN_diERRORS]"), QStringLiteral("120^1^^^^0"),
                                         QStringLiteral("The check failed."), QStringLiteral("[END_diERRORS]")});
    });
    validator->SetupValidator(kFile, QStringLiteral("3,"), QStringLiteral("5"), QStringLiteral("1"));
    EXPECT_FALSE(validator->Validate());
    EXPECT_EQ(validator->Errors.size(), 1u);

    server->setHandler(QStringLiteral("DDR VALIDATOR"), [](const testkit::RpcContext &) {
        // A lone ^ is a refusal without an error entry. Validate runs again with the same values,
        // and the error of the first run must be gone.
        return testkit::RpcReply::lines({QStringLiteral("[Data]"), QStringLiteral("^")});
    });
    EXPECT_FALSE(validator->Validate());
    EXPECT_TRUE(validator->Errors.empty());
}

TEST_F(TFMValidatorTest, ARequiredValueEmptiedByTheUserIsRefused)
{
    auto *name = new TFMEdit(&form);
    name->FMField = QStringLiteral(".01");
    name->FMRequired = true;
    name->FMDisplayName = QStringLiteral("Name");
    name->FMCtrlOptions = coValOnExit;
    name->SetFMGets(gets);
    name->SetFMFiler(filer);
    name->SetFMValidator(validator);
    // The fetch in SetUp ran before this control was bound, so a second one is needed to fill it.
    gets->FetchData();
    ASSERT_EQ(name->text(), QStringLiteral("CHARLIE"));

    testkit::ScriptedPrompts prompts;
    prompts.answer(ui::IDOK, QStringLiteral("A value for Name is required"));
    name->DoEnter();
    name->setText(QString());
    name->DoExit();
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_EQ(name->text(), QStringLiteral("CHARLIE"));
    EXPECT_TRUE(filer->ChangedControls.isEmpty());
}

} // namespace
} // namespace zv::fmtest
