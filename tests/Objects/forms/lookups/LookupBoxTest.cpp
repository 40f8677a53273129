#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "platform/text/AsciiCase.h"
#include "platform/ui/Prompts.h"
#include "testkit/UserInput.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

#include <functional>

using namespace zv;
using modShared::LookupBox;

namespace {

// A shown form with one lookup box, its "..." button, another box, an option that makes the
// box free text (it hides "..."), Save, whose click settles the boxes as every save does and
// records what the box held then, and Cancel. The box's own lookup counts and chooses
// KNEE PAIN (719) unless told to choose nothing.
class BoxForm : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        edit = new QLineEdit(&form);
        button = new QPushButton(QStringLiteral("..."), &form);
        other = new QLineEdit(&form);
        freeText = new QRadioButton(QStringLiteral("&Other"), &form);
        save = new QPushButton(QStringLiteral("&Save"), &form);
        cancel = new QPushButton(QStringLiteral("&Cancel"), &form);
        cancel->setObjectName(QStringLiteral("cmdCancel"));
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : std::initializer_list<QWidget *>{edit, button, other, freeText, save, cancel})
            layout->addWidget(w);
        box = new LookupBox(edit, button, [this] {
            ++lookups;
            if (!finds)
                return false;
            box->set(QStringLiteral("KNEE PAIN"), QStringLiteral("719"));
            return true;
        });
        QObject::connect(freeText, &QRadioButton::clicked, button, &QWidget::hide);
        QObject::connect(save, &QPushButton::clicked, &form, [this] {
            ++saves;
            settled = modShared::settleLookupBoxes(&form);
            keyAtSave = box->key();
        });
        testkit::activate(&form);
    }

    QDialog form;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *other = nullptr;
    QRadioButton *freeText = nullptr;
    QPushButton *save = nullptr;
    QPushButton *cancel = nullptr;
    LookupBox *box = nullptr;
    bool finds = true;
    int lookups = 0;
    int saves = 0;
    bool settled = false;
    QString keyAtSave;
};

} // namespace

TEST_F(BoxForm, TheKeyBelongsToTheTextItWasAcceptedWith)
{
    struct Row
    {
        const char *name;
        std::function<void()> step;
        const char *text;
        const char *key;
        bool changed; // left or saved, it is looked up
    };
    const Row rows[] = {
        {"as accepted", [] {}, "SMITH,ANN", "1", false},
        {"typed over", [this] { testkit::typeInto(edit, QStringLiteral("jones")); }, "jones", "", true},
        {"emptied",
         [this] {
             testkit::typeInto(edit, QString());
             QTest::keyClick(edit, Qt::Key_Delete);
         },
         "", "", false},
        {"typed back as it was", [this] { testkit::typeInto(edit, QStringLiteral("SMITH,ANN")); }, "SMITH,ANN", "1", false},
        {"one letter added", [this] { QTest::keyClicks(edit, QStringLiteral("X")); }, "SMITH,ANNX", "", true},
        {"text the form put in", [this] { edit->setText(QStringLiteral("250.00 - DIABETES")); }, "250.00 - DIABETES", "", false},
        {"free text", [this] { freeText->click(); }, "SMITH,ANN", "", false},
    };
    const auto show = [this] { button->show(); };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        button->show();
        box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
        row.step();
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(box->key(), QString::fromLatin1(row.key));
        EXPECT_EQ(box->isChanged(), row.changed);
    }
    // What no "^" argument can carry is not taken, from the form either.
    show();
    box->set(QStringLiteral("A^B"), QStringLiteral("7"));
    EXPECT_EQ(edit->text(), QStringLiteral("A B"));
    EXPECT_EQ(box->key(), QStringLiteral("7"));
}

TEST_F(BoxForm, EnteringSelectsTheTextAndMakesAShownEnabledButtonTheDefault)
{
    box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
    save->setDefault(true);
    button->setEnabled(false);
    other->setFocus(Qt::TabFocusReason);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_EQ(edit->selectedText(), QStringLiteral("SMITH,ANN"));
    EXPECT_TRUE(save->isDefault());
    other->setFocus(Qt::TabFocusReason);
    button->setEnabled(true);
    edit->setFocus(Qt::TabFocusReason);
    EXPECT_TRUE(button->isDefault());
}

TEST_F(BoxForm, AClickOnTheBoxesOwnButtonLooksUpOnceThoughItLeavesTheBox)
{
    testkit::typeInto(edit, QStringLiteral("knee"));
    finds = false;
    testkit::clickWithMouse(button);
    QCoreApplication::processEvents();
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(lookups, 1);
    // A second click is a second search the user asked for.
    testkit::clickSlowly(button);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 2);
}

TEST_F(BoxForm, LeavingByTheKeyboardLooksUpOnceAndNotForCancel)
{
    finds = false;
    testkit::typeInto(edit, QStringLiteral("knee"));
    QTest::keyClick(edit, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), button);
    EXPECT_EQ(lookups, 0); // not inside the focus change: the lookup is a modal form
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);

    edit->setFocus(Qt::BacktabFocusReason);
    cancel->setFocus(Qt::TabFocusReason);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);
    testkit::clickWithMouse(cancel);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);
    EXPECT_EQ(box->key(), "");
}

// A mouse click on Save while the box holds typed text: the save looks it up once, whether the
// events between press and release are delivered or not, and a lookup that chose nothing stops
// the save in the box, whatever the box shows then.
TEST_F(BoxForm, ASaveLooksTypedTextUpOnceAndStopsWhenNothingIsChosenWhateverTheClicksPace)
{
    struct Row
    {
        const char *name;
        void (*click)(QAbstractButton *);
        bool finds;
        LookupBox::NoChoice noChoice;
        const char *textAfter;
    };
    const Row rows[] = {
        {"quick, chosen", testkit::clickWithMouse, true, LookupBox::NoChoice::KeepsText, "KNEE PAIN"},
        {"slow, chosen", testkit::clickSlowly, true, LookupBox::NoChoice::KeepsText, "KNEE PAIN"},
        {"quick, cancelled", testkit::clickWithMouse, false, LookupBox::NoChoice::KeepsText, "knee"},
        {"slow, cancelled", testkit::clickSlowly, false, LookupBox::NoChoice::KeepsText, "knee"},
        {"quick, cancelled, the choice back", testkit::clickWithMouse, false, LookupBox::NoChoice::RestoresChoice, "SMITH,ANN"},
        {"slow, cancelled, the choice back", testkit::clickSlowly, false, LookupBox::NoChoice::RestoresChoice, "SMITH,ANN"},
        {"slow, cancelled, emptied", testkit::clickSlowly, false, LookupBox::NoChoice::Empties, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        box->setNoChoice(row.noChoice);
        box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
        finds = row.finds;
        testkit::typeInto(edit, QStringLiteral("knee"));
        lookups = saves = 0;
        row.click(save);
        EXPECT_EQ(saves, 1);
        EXPECT_EQ(lookups, 1);
        EXPECT_EQ(settled, row.finds);
        if (row.finds)
            EXPECT_EQ(keyAtSave, QStringLiteral("719"));
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.textAfter));
        EXPECT_EQ(QApplication::focusWidget(), row.finds ? static_cast<QWidget *>(save) : edit);
        // No leave rule was left waiting to look up again.
        QCoreApplication::processEvents();
        EXPECT_EQ(lookups, 1);
    }
}

// A lookup that answers "chosen" but put no record in the box chose nothing: the box still
// names no record, so the save stops in it.
TEST_F(BoxForm, ALookupAnsweringChosenWithoutARecordStopsTheSave)
{
    box = new LookupBox(other, nullptr, [this] {
        ++lookups;
        return true;
    });
    testkit::typeInto(other, QStringLiteral("knee"));
    save->click();
    EXPECT_EQ(lookups, 1);
    EXPECT_FALSE(settled);
    EXPECT_EQ(box->key(), QString());
    EXPECT_EQ(QApplication::focusWidget(), other);
    EXPECT_FALSE(box->lookUp());
}

// A lookup form open over the form has lookup boxes of its own: the form's save settles its
// own boxes only.
TEST_F(BoxForm, ASaveSettlesItsOwnBoxesNotThoseOfALookupFormOpenOverIt)
{
    QDialog over(&form);
    over.setObjectName(QStringLiteral("frmOver"));
    auto *overEdit = new QLineEdit(&over);
    auto *overButton = new QPushButton(QStringLiteral("..."), &over);
    auto *overLayout = new QVBoxLayout(&over);
    overLayout->addWidget(overEdit);
    overLayout->addWidget(overButton);
    int overLookups = 0;
    new LookupBox(overEdit, overButton, [&] {
        ++overLookups;
        return false;
    });
    testkit::typeInto(edit, QStringLiteral("knee"));
    prompts.onForm(QStringLiteral("frmOver"), [&](QDialog &d) {
        testkit::typeInto(overEdit, QStringLiteral("smith"));
        // The form's save comes while the lookup form is up (from its own event).
        save->click();
        d.reject();
    });
    ui::runModal(over);
    QCoreApplication::processEvents();
    EXPECT_EQ(saves, 1);
    EXPECT_EQ(overLookups, 0);
    EXPECT_EQ(lookups, 1);
    EXPECT_TRUE(settled);
    EXPECT_EQ(keyAtSave, QStringLiteral("719"));
}

TEST_F(BoxForm, TextTheFormPutInEmptiedOrFreeTextAndBoxesOutOfReachAreNotLookedUp)
{
    struct Row
    {
        const char *name;
        std::function<void()> setUp;
        const char *key;
    };
    const Row rows[] = {
        {"text set by the form, without a record", [this] { edit->setText(QStringLiteral("250.00 - DIABETES")); }, ""},
        {"a chosen record", [this] { box->set(QStringLiteral("KNEE PAIN"), QStringLiteral("719")); }, "719"},
        {"an emptied box", [this] { edit->clear(); }, ""},
        {"free text", [this] { freeText->click(); }, ""},
        {"a disabled box", [this] { edit->setEnabled(false); }, ""},
        {"a hidden box", [this] { edit->hide(); }, ""},
    };
    finds = false;
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        edit->setEnabled(true);
        edit->show();
        button->show();
        box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
        testkit::typeInto(edit, QStringLiteral("x"));
        row.setUp();
        lookups = 0;
        EXPECT_TRUE(modShared::settleLookupBoxes(&form));
        EXPECT_EQ(box->key(), QString::fromLatin1(row.key));
        save->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
        EXPECT_EQ(lookups, 0);
    }
}

// The focus went to a button with the mouse: the leave rule waits for that button's click,
// which may make the text free, and runs as usual when the press ends elsewhere.
TEST_F(BoxForm, APressOnAButtonOfTheFormLetsItsClickGoFirst)
{
    finds = false;
    testkit::typeInto(edit, QStringLiteral("mercy hospital"));
    // On the option's round button, held while what waits is delivered.
    const QPoint round(8, freeText->height() / 2);
    QTest::mousePress(freeText, Qt::LeftButton, {}, round);
    QCoreApplication::processEvents();
    QTest::mouseRelease(freeText, Qt::LeftButton, {}, round);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 0);
    EXPECT_TRUE(box->isFreeText());
    EXPECT_EQ(edit->text(), QStringLiteral("mercy hospital"));

    button->show();
    testkit::typeInto(edit, QStringLiteral("knee"));
    QTest::mousePress(save, Qt::LeftButton);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 0);
    QTest::mouseRelease(save, Qt::LeftButton, {}, QPoint(-5, -5)); // let go beside it
    EXPECT_EQ(saves, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);

    // A button whose click opens a form of its own: the lookup waits until that form is over.
    auto *more = new QPushButton(QStringLiteral("&More"), &form);
    form.layout()->addWidget(more);
    more->show();
    QDialog other;
    other.setObjectName(QStringLiteral("frmOther"));
    QObject::connect(more, &QPushButton::clicked, &form, [&] { ui::runModal(other); });
    int lookupsInOther = -1;
    prompts.onForm(QStringLiteral("frmOther"), [&](QDialog &d) {
        QCoreApplication::processEvents();
        lookupsInOther = lookups;
        d.reject();
    });
    testkit::typeInto(edit, QStringLiteral("knee"));
    lookups = 0;
    testkit::clickSlowly(more);
    EXPECT_EQ(lookupsInOther, 0);
    QCoreApplication::processEvents();
    EXPECT_EQ(lookups, 1);
}

namespace {

// A provider box looked up in the general lookup, on a shown form.
class GeneralBox : public FormsFixture
{
protected:
    void SetUp() override
    {
        FormsFixture::SetUp();
        edit = new QLineEdit(&form);
        button = new QPushButton(QStringLiteral("..."), &form);
        other = new QLineEdit(&form);
        auto *layout = new QVBoxLayout(&form);
        for (QWidget *w : std::initializer_list<QWidget *>{edit, button, other})
            layout->addWidget(w);
        box = new LookupBox(edit, button, modShared::ProviderMode);
        testkit::activate(&form);
    }
    // The provider lookup of Search answers with Records; the lookup form then does Step.
    void answer(const QString &Search, const QStringList &Records, const char *Step, QString *Searched = nullptr)
    {
        reply("TAVUTL DICLKUP", QStringLiteral("200^") + Search + QStringLiteral("^^^250^^I $$ACTPRV(Y)^^.01"), Records);
        prompts.onForm(QStringLiteral("frmLookup"), [Step, Searched](QDialog &dialog) {
            if (Searched)
                *Searched = dialog.findChild<QLineEdit *>(QStringLiteral("txtSearch"))->text();
            click(dialog, Step);
        });
    }

    QDialog form;
    QLineEdit *edit = nullptr;
    QPushButton *button = nullptr;
    QLineEdit *other = nullptr;
    LookupBox *box = nullptr;
};

} // namespace

TEST_F(GeneralBox, AChosenRecordFillsTheTextItsKeyAndTheAcceptedText)
{
    testkit::typeInto(edit, QStringLiteral("smith"));
    answer(QStringLiteral("SMITH"), {QStringLiteral("1^^SMITH,ANN"), QStringLiteral("2^^SMITH,BOB")}, "cmdSelect");
    EXPECT_TRUE(box->lookUp());
    EXPECT_EQ(edit->text(), QStringLiteral("SMITH,ANN"));
    EXPECT_EQ(box->key(), QStringLiteral("1"));
    EXPECT_EQ(box->acceptedText(), QStringLiteral("SMITH,ANN"));
    EXPECT_FALSE(box->isChanged());
}

TEST_F(GeneralBox, WhatTheButtonSearchesWhileTheBoxShowsItsChoice)
{
    struct Row
    {
        const char *name;
        LookupBox::ChosenSearch search;
        const char *typed;    // the text when "..." is pressed
        const char *searched; // what the lookup is asked
        const char *step;     // the lookup form's button
        const char *text;     // afterwards
        const char *key;
    } rows[] = {
        {"searched as it stands, cancelled", LookupBox::ChosenSearch::SearchesText, "SMITH,ANN", "SMITH,ANN", "cmdCancel",
         "SMITH,ANN", "1"},
        {"afresh, cancelled", LookupBox::ChosenSearch::Afresh, "SMITH,ANN", "", "cmdCancel", "SMITH,ANN", "1"},
        {"emptied first, cancelled", LookupBox::ChosenSearch::ClearsFirst, "SMITH,ANN", "", "cmdCancel", "", ""},
        {"a changed text is the search", LookupBox::ChosenSearch::ClearsFirst, "jones", "jones", "cmdCancel", "jones", ""},
        {"a new choice replaces the old", LookupBox::ChosenSearch::ClearsFirst, "jones", "jones", "cmdSelect", "JONES,CAL",
         "3"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        box->setChosenSearch(row.search);
        box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
        if (QString::fromLatin1(row.typed) != edit->text())
            testkit::typeInto(edit, QString::fromLatin1(row.typed));
        const QString search = zv::text::asciiUpper(QString::fromLatin1(row.searched));
        const QStringList records = QByteArray(row.step) == "cmdSelect" ? QStringList{QStringLiteral("3^^JONES,CAL")} : QStringList{};
        QString searched;
        answer(search, records, row.step, &searched);
        button->click();
        EXPECT_EQ(searched, QString::fromLatin1(row.searched));
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(box->key(), QString::fromLatin1(row.key));
    }
}

TEST_F(GeneralBox, ALookupThatLeavingStartedAndEndedWithoutAChoiceLeavesWhatNoChoiceSays)
{
    struct Row
    {
        const char *name;
        LookupBox::NoChoice rule;
        const char *text;
        const char *key;
    } rows[] = {
        {"the typed text", LookupBox::NoChoice::KeepsText, "jones", ""},
        {"nothing", LookupBox::NoChoice::Empties, "", ""},
        {"the last choice", LookupBox::NoChoice::RestoresChoice, "SMITH,ANN", "1"},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        box->setNoChoice(row.rule);
        box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
        testkit::typeInto(edit, QStringLiteral("jones"));
        answer(QStringLiteral("JONES"), {}, "cmdCancel");
        QTest::keyClick(edit, Qt::Key_Tab);
        QCoreApplication::processEvents();
        EXPECT_EQ(edit->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(box->key(), QString::fromLatin1(row.key));
        // Left alone, the box looks nothing up again.
        edit->setFocus(Qt::BacktabFocusReason);
        other->setFocus(Qt::TabFocusReason);
        QCoreApplication::processEvents();
    }
}

// The general lookup closed as chosen without a record: the box names none, and the lookup
// chose nothing, so a save stops in the box.
TEST_F(GeneralBox, ALookupClosedAsChosenWithoutARecordChoseNothing)
{
    box->set(QStringLiteral("SMITH,ANN"), QStringLiteral("1"));
    testkit::typeInto(edit, QStringLiteral("jones"));
    reply("TAVUTL DICLKUP", QStringLiteral("200^JONES^^^250^^I $$ACTPRV(Y)^^.01"), {QStringLiteral("3^^JONES,CAL")});
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &dialog) { dialog.accept(); });
    EXPECT_FALSE(modShared::settleLookupBoxes(&form));
    EXPECT_EQ(box->key(), QString());
}

TEST_F(GeneralBox, AScreenOfItsOwnReplacesTheModesScreen)
{
    box->setScreen(QStringLiteral("I $D(~QOMGR(Y)),$$ACTPRV(Y)"));
    testkit::typeInto(edit, QStringLiteral("smith"));
    reply("TAVUTL DICLKUP", QStringLiteral("200^SMITH^^^250^^I $D(~QOMGR(Y)),$$ACTPRV(Y)^^.01"), {QStringLiteral("4^^SMITH,CASE")});
    prompts.onForm(QStringLiteral("frmLookup"), [](QDialog &dialog) { click(dialog, "cmdSelect"); });
    EXPECT_TRUE(box->lookUp());
    EXPECT_EQ(box->key(), QStringLiteral("4"));
}
