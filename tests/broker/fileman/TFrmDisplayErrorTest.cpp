/*
 * Checks the window that shows a server error, first by itself and then as
 * TFMAccess::DisplayErrors opens it. Alone, the form is filled with SetError and its texts, titles
 * and rendering are examined. Through DisplayErrors, each stored error gets its own form, and the
 * help button leads to one help form per stored help entry. Scripted prompts stand in for the
 * user: their handlers run while a dialog is open, and an expected form that stays away is
 * reported as unused.
 */
#include "broker/fileman/TFrmDisplayError.h"

#include "broker/fileman/TFMAccess.h"
#include "broker/fileman/TFrmDisplayHelp.h"
#include "testkit/ScriptedPrompts.h"

#include <QGroupBox>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace zv {
namespace {

// The message quotes a value with markup in it, so a widget reading it as rich text would lose the
// tags and fail the plain text check.
TFMErrorObj sampleError()
{
    TFMErrorObj error;
    error.ErrorNumber = QStringLiteral("701");
    error.FileNumber = QStringLiteral("19930.2");
    error.FieldNumber = QStringLiteral(".01");
    error.IENS = QStringLiteral("5,");
    error.ErrorLines = {QStringLiteral("The value '<b>x</b>' for field NAME in file OBJECT REGISTRY is not valid."),
                        QStringLiteral("Answer with 3-30 characters.")};
    return error;
}

TEST(TFrmDisplayError, ShowsOneErrorAsPlainText)
{
    TFrmDisplayError form;
    std::vector<TFMHelpObj> help;
    // Help is passed as unavailable here, which is what keeps the button hidden below.
    form.SetError(sampleError(), false, &help);
    EXPECT_EQ(form.windowTitle(), QStringLiteral("Error # 701 Report"));
    EXPECT_TRUE(form.memMessage->isReadOnly());
    EXPECT_TRUE(form.memMessage->toPlainText().contains(QLatin1String("'<b>x</b>'")));
    EXPECT_EQ(form.grpFile->title(), QStringLiteral("File"));
    EXPECT_EQ(form.grpField->title(), QStringLiteral("Field"));
    EXPECT_EQ(form.grpIENS->title(), QStringLiteral("IENS"));
    EXPECT_EQ(form.lblFile->textFormat(), Qt::PlainText);
    EXPECT_EQ(form.lblIENS->text(), QStringLiteral("5,"));
    EXPECT_EQ(form.btnOK->text(), QStringLiteral("&OK"));
    EXPECT_TRUE(form.font().bold());

    // Shown before the button is tested, because in an unshown window it would report itself
    // invisible whatever SetError did.
    form.show();
    EXPECT_FALSE(form.btnHelp->isVisible());
    // The window renders; the picture goes to this test's own folder, never a shared name.
    QTemporaryDir dir;
    ASSERT_TRUE(dir.isValid());
    const QString picture = dir.filePath(QStringLiteral("fmerror.png"));
    ASSERT_TRUE(form.grab().save(picture));
    EXPECT_FALSE(QImage(picture).isNull());
}

TEST(TFrmDisplayError, HelpButtonShowsEachHelpEntryInTurn)
{
    testkit::ScriptedPrompts prompts;
    TFMAccess access;
    access.AddError(sampleError());
    access.HelpAvailable = true;
    access.AddHelp({{QStringLiteral("first help")}, QStringLiteral("19930.2"), QStringLiteral(".01")});
    access.AddHelp({{QStringLiteral("second"), QStringLiteral("help")}, QStringLiteral("19930.2"), QStringLiteral("1")});
    QStringList texts;
    const auto readHelp = [&](QDialog &dialog) {
        auto &help = static_cast<TFrmDisplayHelp &>(dialog);
        EXPECT_EQ(help.windowTitle(), QStringLiteral("Help Display"));
        EXPECT_FALSE(help.btnPrint->isVisible());
        texts << help.memHelp->toPlainText();
        help.btnOK->click();
    };
    prompts.onForm(QStringLiteral("TFrmDisplayError"), [&](QDialog &dialog) {
        auto &form = static_cast<TFrmDisplayError &>(dialog);
        EXPECT_TRUE(form.btnHelp->isVisible());
        // One click has to open both help forms: each of the two registrations below serves one of
        // them, and the texts arrive in the order of the AddHelp calls.
        form.btnHelp->click();
        form.btnOK->click();
    });
    prompts.onForm(QStringLiteral("TFrmDisplayHelp"), readHelp);
    prompts.onForm(QStringLiteral("TFrmDisplayHelp"), readHelp);
    access.DisplayErrors();
    EXPECT_TRUE(prompts.unused().isEmpty());
    EXPECT_EQ(texts, (QStringList{QStringLiteral("first help"), QStringLiteral("second\nhelp")}));
}

TEST(TFrmDisplayError, HelpAvailableWithoutEntriesOpensNothing)
{
    testkit::ScriptedPrompts prompts;
    TFMAccess access;
    access.AddError(sampleError());
    access.AddError(sampleError());
    access.HelpAvailable = true;
    int shown = 0;
    const auto pressHelp = [&](QDialog &dialog) {
        auto &form = static_cast<TFrmDisplayError &>(dialog);
        // Counts the forms, since two errors must give two of them.
        ++shown;
        EXPECT_TRUE(form.btnHelp->isVisible());
        form.btnHelp->click(); // no help form: an unexpected one would fail the test
        form.btnOK->click();
    };
    prompts.onForm(QStringLiteral("TFrmDisplayError"), pressHelp);
    prompts.onForm(QStringLiteral("TFrmDisplayError"), pressHelp);
    access.DisplayErrors();
    EXPECT_EQ(shown, 2);
    access.ClearErrors();
    EXPECT_TRUE(access.Errors.empty());
    // Clearing drops the error entries but leaves the help flag as it was.
    EXPECT_TRUE(access.HelpAvailable);
}

} // namespace
} // namespace zv
