/*
 * Exercises GeneralLookupBox on a provider box: a line edit, its "..." button and the hidden tag
 * that holds the chosen record's key. lookup() sends the text to the server and shows the lookup
 * dialog, whose scripted button either selects a record or cancels; resolve() calls a lookup only
 * when the text no longer matches a settled choice. The remembered text is what both compare
 * against, so the cases set text, tag and remembered text first and then check all that the action
 * changed.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/GeneralLookupBox.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zv;
using modShared::GeneralLookupBox;

namespace {

// A dialog holding one provider box and its "..." button.
class ProviderBox : public FormsFixture
{
protected:
    // The box comes last because it is built on the finished edit and button; ProviderMode settles
    // the file and the screen in the request that answer() expects.
    void SetUp() override
    {
        FormsFixture::SetUp();
        edit = new QLineEdit(&form);
        button = new QPushButton(QStringLiteral("..."), &form);
        other = new QPushButton(QStringLiteral("&Add"), &form);
        auto *layout = new QVBoxLayout(&form);
        layout->addWidget(edit);
        layout->addWidget(button);
        layout->addWidget(other);
        box = new GeneralLookupBox(edit, button, GeneralLookupBox::ProviderMode);
    }
    // The provider lookup of Search answers with Records; the dialog then does Step.
    void answer(const QString &Search, const QStringList &Records, const char *Step)
    {
        // The reply belongs to one exact request text, so the search and the screen are checked
        // along with the result. For SMITH the request is 200^SMITH^^^250^^I $$ACTPRV(Y)^^.01.
        reply("TAVUTL DICLKUP", QStringLiteral("200^") + Search + QStringLiteral("^^^250^^I $$ACTPRV(Y)^^.01"), Records);
        prompts.onForm(QStringLiteral("frmLookup"), [Step](QDialog &dialog) { click(dialog, Step); });
    }

    QDialog form;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QPushButton *other = nullptr;
    GeneralLookupBox *box = nullptr;
};

} // namespace

TEST_F(ProviderBox, AChosenRecordFillsTextTagAndRememberedText)
{
    edit->setText(QStringLiteral("smith"));
    answer(QStringLiteral("SMITH"), {QStringLiteral("1^^SMITH,ANN"), QStringLiteral("2^^SMITH,BOB")}, "cmdSelect");
    EXPECT_TRUE(box->lookup(&form));
    EXPECT_EQ(edit->text(), QStringLiteral("SMITH,ANN"));
    EXPECT_EQ(box->tag(), QStringLiteral("1"));
    EXPECT_EQ(box->rememberedText(), QStringLiteral("SMITH,ANN"));
}

TEST_F(ProviderBox, AChosenProviderSearchedAgainStartsFromTheTextShown)
{
    struct Row
    {
        const char *name;
        const char *typed;  // the text when "..." is pressed
        const char *search; // what the lookup is asked
        const char *step;   // the lookup dialog's button
        bool result;
        const char *text; // afterwards
        const char *tag;
    } rows[] = {
        {"unchanged text goes with its tag", "SMITH,ANN", "", "cmdCancel", false, "", ""},
        {"a changed text stays as the search", "jones", "JONES", "cmdCancel", false, "jones", ""},
        {"a new choice replaces the old", "jones", "JONES", "cmdSelect", true, "JONES,CAL", "3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Text and remembered text agree, so each row starts from a settled choice, and whether
        // the typed text differs from it decides what is searched.
        box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
        box->setRememberedText(QStringLiteral("SMITH,ANN"));
        edit->setText(QString::fromLatin1(row.typed));
        // The row that expects a tag is given a record to choose; the cancelled rows get an empty
        // list.
        const QStringList records = QByteArray(row.tag).isEmpty() ? QStringList() : QStringList{QStringLiteral("3^^JONES,CAL")};
        answer(QString::fromLatin1(row.search), records, row.step);
        EXPECT_EQ(box->lookup(&form), row.result);
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(box->tag(), QString::fromLatin1(row.tag));
    }
}

TEST_F(ProviderBox, LeavingLooksUpOnlyAnUnresolvedTextAndEmptiesItWhenNothingIsChosen)
{
    struct Row
    {
        const char *name;
        const char *text;
        const char *tag;
        const char *chosen; // the tag the lookup leaves; null: no lookup expected
        const char *after;
    } rows[] = {
        {"an unchanged choice", "SMITH,ANN", "1", nullptr, "SMITH,ANN"},
        {"an empty box", "", "", nullptr, ""},
        {"a changed text, then a choice", "jones", "1", "3", "jones"},
        {"a changed text, nothing chosen", "jones", "1", "", ""},
        {"text without a tag, nothing chosen", "smith", "", "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        box->set(QString::fromLatin1(row.text), QString::fromLatin1(row.tag));
        box->setRememberedText(QStringLiteral("SMITH,ANN"));
        bool looked = false;
        box->resolve([&] {
            looked = true;
            // This sets the tag alone, so a resolved row keeps the typed jones; an empty tag means
            // nothing was chosen, and resolve() then empties the text.
            box->setTag(QString::fromLatin1(row.chosen));
        });
        EXPECT_EQ(looked, row.chosen != nullptr);
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.after));
    }
}

TEST_F(ProviderBox, EnteringRemembersTheTextAndMakesAShownEnabledButtonTheDefault)
{
    form.show();
    box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
    other->setDefault(true);
    // A disabled button must not take the default away from the Add button, though entering still
    // remembers and selects the text.
    button->setEnabled(false);
    box->enter();
    EXPECT_EQ(box->rememberedText(), QStringLiteral("SMITH,ANN"));
    EXPECT_EQ(edit->selectedText(), QStringLiteral("SMITH,ANN"));
    EXPECT_TRUE(other->isDefault());
    button->setEnabled(true);
    box->enter();
    EXPECT_TRUE(button->isDefault());
}

TEST_F(ProviderBox, TheTextTakesNoCaretAndOnlyAFollowingTagIsDroppedByAnEdit)
{
    box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
    edit->setText(QStringLiteral("A^B"));
    EXPECT_EQ(edit->text(), QStringLiteral("AB"));
    // Before setTagFollowsText an edit leaves the tag alone, so 1 survives here and goes only with
    // the edit after the switch.
    EXPECT_EQ(box->tag(), QStringLiteral("1"));
    box->setTagFollowsText(true);
    edit->setText(QStringLiteral("JONES"));
    EXPECT_TRUE(box->tag().isEmpty());
}

TEST_F(ProviderBox, AScreenOfItsOwnReplacesTheModesScreen)
{
    // The request expected below carries this screen where the mode's own would stand; the other
    // pieces are the same.
    box->setScreen(QStringLiteral("I $D(~QOMGR(Y)),$$ACTPRV(Y)"));
    edit->setText(QStringLiteral("smith"));
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMITH^^^250^^I $D(~QOMGR(Y)),$$ACTPRV(Y)^^.01"), {QStringLiteral("4^^SMITH,CASE")});
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &dialog) { click(dialog, "cmdSelect"); });
    EXPECT_TRUE(box->lookup(&form));
    EXPECT_EQ(box->tag(), QStringLiteral("4"));
}

TEST_F(ProviderBox, ABoxThatDoesNotClearFirstSearchesItsTextAndACancelKeepsItsTag)
{
    box->setClearsFirst(false);
    // Setting the mode again must not bring the clearing back: the cancelled lookup below still
    // leaves both text and tag.
    box->setMode(GeneralLookupBox::ProviderMode);
    box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
    answer(QStringLiteral("SMITH,ANN"), {}, "cmdCancel");
    EXPECT_FALSE(box->lookup(&form));
    EXPECT_EQ(edit->text(), QStringLiteral("SMITH,ANN"));
    EXPECT_EQ(box->tag(), QStringLiteral("1"));
    answer(QStringLiteral("SMITH,ANN"), {QStringLiteral("3^^SMITH,ANNA")}, "cmdSelect");
    EXPECT_TRUE(box->lookup(&form));
    EXPECT_EQ(box->tag(), QStringLiteral("3"));
}
