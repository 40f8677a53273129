/*
 * Drives the lookup dialog as a user would and checks what it shows, what it sends to the server
 * and what it gives back. A test registers replies in imaging.lookups under the argument string
 * the dialog should send; run() then queues a script for the form and opens it. The script acts on
 * the open dialog, while the assertions after run() look at the return value, the result string
 * and the logged calls.
 */
#include "imaging/forms/TfrmLookup.h"

#include "controls/lists/TzvListBox.h"
#include "testkit/UserInput.h"
#include "tests/imaging/ImagingHost.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>

using namespace zvImaging70;
using zv::testkit::clickWithMouse;
using zv::testkit::typeInto;

namespace {

class Lookup : public ImagingHost
{
protected:
    void SetUp() override
    {
        ImagingHost::SetUp();
        // The key is the full argument of MAG3 LOOKUP ANY, with the search text in capitals. The
        // first line of the reply is a header that never reaches the list; the others are
        // name^number.
        imaging.lookups.insert(QStringLiteral("200^50^SMI"),
                               {QStringLiteral("2^matches"), QStringLiteral("SMITH,JOHN^77"), QStringLiteral("SMITHERS,ANN^78")});
        imaging.lookups.insert(QStringLiteral("200^50^JONES"), {QStringLiteral("1^match"), QStringLiteral("JONES,MARY^91")});
    }

    bool run(const QString &initial, std::function<void(TfrmLookup &)> script, QString &result)
    {
        // The script must be queued before Execute, which comes back once the dialog has closed.
        // The static_cast relies on the form name alone, so name and type have to change together.
        prompts.onForm(QStringLiteral("frmLookup"), [script](QDialog &dialog) { script(static_cast<TfrmLookup &>(dialog)); });
        return TfrmLookup::Execute(QStringLiteral("200"), QStringLiteral("Author:"), QStringLiteral("Search for Author"),
                                   initial, result);
    }

    static QStringList shown(const TfrmLookup &form)
    {
        // These are the texts the user reads, not the raw reply lines: "SMITH,JOHN^77" is listed
        // as "SMITH,JOHN".
        QStringList lines;
        for (int i = 0; i < form.lbResults->Count(); ++i)
            lines << form.lbResults->GetDisplayText(i);
        return lines;
    }
};

} // namespace

TEST_F(Lookup, AnInitialTextIsSearchedAndItsFirstMatchChosen)
{
    QString result;
    const bool ok = run(QStringLiteral("smi"), [](TfrmLookup &form) {
        EXPECT_EQ(form.windowTitle(), QStringLiteral("Search for Author"));
        EXPECT_EQ(form.lblPrompt->text(), QStringLiteral("Author:"));
        EXPECT_EQ(form.lblInstructions->text(), QStringLiteral("Enter at least 3 characters"));
        EXPECT_EQ(shown(form), QStringList({QStringLiteral("SMITH,JOHN"), QStringLiteral("SMITHERS,ANN")}));
        EXPECT_EQ(form.lbResults->ItemIndex(), 0);
        EXPECT_TRUE(form.btnOK->isEnabled());
        // Keyboard only: the arrow goes on from the match chosen, Enter takes it.
        zv::testkit::activate(form.lbResults);
        form.lbResults->setFocus();
        QTest::keyClick(form.lbResults, Qt::Key_Down);
        QTest::keyClick(form.lbResults, Qt::Key_Return);
    }, result);
    EXPECT_TRUE(ok);
    // The arrow moved from index 0 to 1, so the second match comes back, turned round from
    // name^number to number;name.
    EXPECT_EQ(result, QStringLiteral("78;SMITHERS,ANN"));
    // "smi" was sent in capitals, and a single search was enough for the opening text.
    EXPECT_EQ(visit.argumentsOf(QStringLiteral("MAG3 LOOKUP ANY")), QStringList{QStringLiteral("200^50^SMI")});
}

TEST_F(Lookup, RepliesWithoutMatchesCannotBeChosen)
{
    const struct
    {
        const char *name;
        QStringList reply;
        QStringList shown;
        // OK needs a line with a number above 0; a message, a 0 or "abc" is listed but cannot be
        // taken.
        bool choosable;
    } rows[] = {
        {"nothing at all", {}, {"ERROR: searching for : xyz"}, false},
        {"the server's message", {"0^No matching entries"}, {"No matching entries"}, false},
        {"a header and one match", {"1^match", "XYZ,PAT^12"}, {"XYZ,PAT"}, true},
        {"a match numbered 0", {"1^match", "XYZ,PAT^0"}, {"XYZ,PAT"}, false},
        {"a match without a number", {"1^match", "XYZ,PAT^abc"}, {"XYZ,PAT"}, false},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        imaging.lookups.insert(QStringLiteral("200^50^XYZ"), row.reply);
        QString result;
        run(QString(), [&](TfrmLookup &form) {
            typeInto(form.edtLookup, QStringLiteral("xyz"));
            QTest::keyClick(form.edtLookup, Qt::Key_Return);
            EXPECT_EQ(shown(form), row.shown);
            EXPECT_EQ(form.btnOK->isEnabled(), row.choosable);
            // Selecting the line by hand must not enable OK either, or a message line could be
            // returned as a match.
            form.lbResults->SetItemIndex(0);
            EXPECT_EQ(form.btnOK->isEnabled(), row.choosable);
            form.reject();
        }, result);
    }
}

TEST_F(Lookup, EnterInTheBoxSearchesInsteadOfClosing)
{
    QString result;
    const bool ok = run(QString(), [](TfrmLookup &form) {
        EXPECT_FALSE(form.btnOK->isEnabled());
        typeInto(form.edtLookup, QStringLiteral("jones"));
        // While the box has the focus OK must not be the default button, otherwise Enter would
        // press it instead of starting the search.
        EXPECT_FALSE(form.btnOK->isDefault());
        QTest::keyClick(form.edtLookup, Qt::Key_Return);
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(shown(form), QStringList{QStringLiteral("JONES,MARY")});
        // The results took the focus, so OK is the default again and Enter chooses.
        EXPECT_EQ(QApplication::focusWidget(), form.lbResults);
        EXPECT_TRUE(form.btnOK->isDefault());
        QTest::keyClick(form.lbResults, Qt::Key_Return);
    }, result);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, QStringLiteral("91;JONES,MARY"));
}

TEST_F(Lookup, OKOnNewlyTypedTextShowsItsMatchesFirst)
{
    QString result;
    const bool ok = run(QStringLiteral("SMI"), [](TfrmLookup &form) {
        typeInto(form.edtLookup, QStringLiteral("JONES"));
        clickWithMouse(form.btnOK); // the old match is not what was typed
        EXPECT_TRUE(form.isVisible());
        EXPECT_EQ(shown(form), QStringList{QStringLiteral("JONES,MARY")});
        // The first click only replaced the SMITH matches and chose JONES,MARY; this second one
        // accepts her.
        clickWithMouse(form.btnOK);
    }, result);
    EXPECT_TRUE(ok);
    EXPECT_EQ(result, QStringLiteral("91;JONES,MARY"));
}

TEST_F(Lookup, CancelGivesNothing)
{
    // Starts out filled, so the empty result at the end proves that cancelling clears it.
    QString result = QStringLiteral("old");
    const bool ok = run(QStringLiteral("SMI"), [](TfrmLookup &form) {
        typeInto(form.edtLookup, QStringLiteral("a^b"));
        EXPECT_EQ(form.edtLookup->text(), QStringLiteral("ab")); // "^" never reaches the search
        form.btnCancel->click();
    }, result);
    EXPECT_FALSE(ok);
    EXPECT_TRUE(result.isEmpty());
}
