/*
 * Exercises the entries that education event forms share: training type, level, length, comment,
 * provider and objective. EventForm builds them with the shared makers and makes public the
 * methods the tests call. Type, level and length act on each other, and fillSaveArgs gathers the
 * entries into one caret-separated text, which is why carets and line breaks are kept out of the
 * boxes. A failing check shows a message box unless it is asked to be quiet, so a test lines up
 * the answer before a loud call.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/entry/EducationChoices.h"
#include "Objects/shared/forms/entry/EducationEventFields.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/records/VPedSaveArgs.h"

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QVBoxLayout>

using namespace zv;
using modShared::EducationEventFields;

namespace {

// An education event form of the fewest parts: the entries, made in the usual order.
class EventForm : public QDialog, public EducationEventFields
{
public:
    // ListOnly gives a level that can just be picked, Typed one whose text can be edited too. A
    // test that needs the level's line edit has to pass Typed, as a combo box that is not editable
    // has none.
    explicit EventForm(LevelEntry Entry = LevelEntry::ListOnly)
    {
        // The makers create the widgets that the layout and fillComprehension use below, so they
        // have to run first.
        newTrainingTypes(this, QStringLiteral("&Individual"), QStringLiteral("G&roup"));
        newLevelAndLength(this, Entry);
        newComment(this, 2, CommentText::Argument);
        newProvider(this, QStringLiteral("EventForm"));
        status = newStatusFrame(this, QStringLiteral("fraStatus"), QStringLiteral("Status/Outcome"));
        other = new QLineEdit(this);
        auto *layout = new QVBoxLayout(this);
        // The casts give the braced list one element type; with mixed pointer types the loop would
        // not compile.
        for (QWidget *w : {static_cast<QWidget *>(optType[0]), static_cast<QWidget *>(optType[1]),
                           static_cast<QWidget *>(cboComp), static_cast<QWidget *>(txtComment), static_cast<QWidget *>(txtPrv),
                           static_cast<QWidget *>(cmdPrv), static_cast<QWidget *>(status), static_cast<QWidget *>(other)})
            layout->addWidget(w);
        layout->addLayout(lengthRow(this));
        modShared::fillComprehension(cboComp);
    }

    using EducationEventFields::checkEntries;
    using EducationEventFields::checkLeftBox;
    using EducationEventFields::comprehensionCode;
    using EducationEventFields::fillSaveArgs;
    using EducationEventFields::followLevel;
    using EducationEventFields::followType;
    using EducationEventFields::m_provider;
    using EducationEventFields::showObjective;

    QGroupBox *status = nullptr;
    // A box that the shared entries know nothing of, to show that leaving it passes.
    QLineEdit *other = nullptr;
};

using EducationFields = FormsFixture;

} // namespace

TEST_F(EducationFields, TheEntriesBearTheirNamesAndKeepCaretsAndLineBreaksOut)
{
    EventForm form;
    // child() records a failure itself for a name it does not find, so the loop needs no check of
    // its own.
    for (const char *name : {"optType(0)", "optType(1)", "cboComp", "txtTime", "txtComment", "txtPrv", "cmdPrv", "optGoal(0)",
                             "optGoal(1)", "optGoal(2)", "txtGoal"})
        child(form, name);
    EXPECT_TRUE(form.optType[0]->isChecked());
    EXPECT_EQ(form.optType[1]->text(), QStringLiteral("G&roup"));
    EXPECT_EQ(form.status->objectName(), QStringLiteral("fraStatus"));
    EXPECT_EQ(form.status->title(), QStringLiteral("Status/Outcome"));
    // Radio buttons of one parent exclude each other unless they are grouped otherwise. Under the
    // frame, apart from the training types, a checked goal does not uncheck a type.
    EXPECT_EQ(form.optGoal[2]->parentWidget(), form.status);
    EXPECT_EQ(form.txtGoal->parentWidget(), form.status);
    EXPECT_EQ(form.cmdPrv->toolTip(), QStringLiteral("Display Providers to Select"));
    EXPECT_EQ(form.m_provider->mode(), modShared::ProviderMode);
    EXPECT_FALSE(form.cboComp->isEditable());
    // The length's "(min)" stands beside it.
    QStringList labels;
    for (const QLabel *label : form.findChildren<QLabel *>())
        labels << label->text();
    EXPECT_TRUE(labels.contains(QStringLiteral("(min)"))) << labels.join(u'|').toStdString();

    EventForm typed(EducationEventFields::LevelEntry::Typed);
    ASSERT_TRUE(typed.cboComp->isEditable());
    for (QLineEdit *box : {typed.txtGoal, typed.txtPrv, typed.cboComp->lineEdit()}) {
        SCOPED_TRACE(box->objectName().toStdString());
        box->clear();
        // insert() puts text in at the cursor under the box's validator, which setText() passes
        // by. The checks ask just that caret and line break are gone, not how the rest is joined.
        box->insert(QStringLiteral("1^2\r\n3"));
        EXPECT_FALSE(box->text().contains(u'^'));
        EXPECT_FALSE(box->text().contains(u'\n'));
    }
}

TEST_F(EducationFields, LevelTypeAndStatusFollowEachOther)
{
    EventForm form;
    form.txtTime->setText(QStringLiteral("20"));
    // The argument is the index in optType: 1, the group button, brings in the group level, and 0
    // takes it away again and leaves no level chosen.
    form.followType(1);
    EXPECT_EQ(form.cboComp->currentText(), QStringLiteral("GROUP - NO ASSESSMENT"));
    form.followType(0);
    EXPECT_EQ(form.cboComp->currentIndex(), -1);
    // The other way round, from level to type: the group level checks the group button again.
    form.followLevel(QStringLiteral("GROUP - NO ASSESSMENT"));
    EXPECT_TRUE(form.optType[1]->isChecked());
    EXPECT_EQ(form.txtTime->text(), QStringLiteral("20"));
    // The length of 20 outlasted both type changes and the group level, so it is this level that
    // empties it.
    form.followLevel(QStringLiteral("REFUSED"));
    EXPECT_TRUE(form.txtTime->text().isEmpty());

    // The index counts pieces from 0: of Set|Met|Not met, 1 gives Met. Index 2 in the lone piece
    // Set finds nothing and empties the box, while an empty goals text leaves the box as it was.
    struct Row
    {
        const char *name;
        const char *goals;
        const char *separator;
        int index;
        const char *objective;
    } rows[] = {
        {"bar-separated, goal met", "Set|Met|Not met", "|", 1, "Met"},
        {"caret-separated, goal not met", "Set^Met^Not met", "^", 2, "Not met"},
        {"no goals keep the text", "", "^", 0, "typed"},
        {"too few goals empty it", "Set", "|", 2, ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // Put back before each call, so that a box left alone can be told from one that was
        // emptied.
        form.txtGoal->setText(QStringLiteral("typed"));
        form.showObjective(QString::fromLatin1(row.goals), QString::fromLatin1(row.separator), row.index);
        EXPECT_EQ(form.txtGoal->text(), QString::fromLatin1(row.objective));
    }
}

TEST_F(EducationFields, TheSavePiecesComeFromTheEntries)
{
    EventForm form;
    form.m_provider->set(QStringLiteral("SMITH,ANN"), QStringLiteral("42"));
    form.optType[1]->setChecked(true);
    form.txtTime->setText(QStringLiteral("15"));
    form.txtComment->setPlainText(QStringLiteral("Talked it over"));
    form.optGoal[1]->setChecked(true);
    form.txtGoal->setText(QStringLiteral("Eats less salt"));
    modShared::VPedSaveArgs args;
    // These two come from the caller, not from an entry; fillSaveArgs keeps them and adds the
    // rest.
    args.vpedIen = QStringLiteral("5");
    args.topicIen = QStringLiteral("11");
    form.fillSaveArgs(args);
    // In order: 5 and 11 from the caller, two empty pieces, provider 42, level code 3, G for
    // group, length 15, an empty piece, the comment, GM for the goal met and the objective. Empty
    // pieces hold their place, or the later ones would move. The test picks no level: 3 is the
    // code of the one that stands once the list is filled.
    EXPECT_EQ(args.text(modShared::VPedSaveArgs::Basic), QStringLiteral("5^11^^^42^3^G^15^^Talked it over^GM^Eats less salt"));

    // A level typed over the list names no level; none chosen sends none either.
    EventForm typed(EducationEventFields::LevelEntry::Typed);
    EXPECT_EQ(typed.comprehensionCode(), QStringLiteral("3"));
    // setEditText() changes the text and not the current index, so a code taken from the index
    // alone would still be 3.
    typed.cboComp->setEditText(QStringLiteral("EXCELLENT"));
    EXPECT_TRUE(typed.comprehensionCode().isEmpty());
    typed.cboComp->setCurrentIndex(-1);
    EXPECT_TRUE(typed.comprehensionCode().isEmpty());
}

TEST_F(EducationFields, OnlyTheCommentObjectiveAndLengthAreChecked)
{
    EventForm form;
    // A foreign box and null both pass, so a caller need not sort them out first.
    EXPECT_TRUE(form.checkLeftBox(form.other));
    EXPECT_TRUE(form.checkLeftBox(nullptr));
    EXPECT_TRUE(form.checkEntries());

    // Each entry is one past its limit: 1000 against 999, and 80 characters against 79.
    form.txtTime->setText(QStringLiteral("1000"));
    form.txtGoal->setText(QString(80, u'g'));
    // The other boxes pass whatever the failing ones hold; a quiet check shows no box.
    EXPECT_TRUE(form.checkLeftBox(form.txtComment));
    EXPECT_FALSE(form.checkLeftBox(form.txtTime, true));
    EXPECT_FALSE(form.checkEntries(true));
    // In turn: the objective's box comes first and the length is not checked after it.
    prompts.answer(ui::IDOK, QStringLiteral("Objective cannot be longer than 79 characters."));
    EXPECT_FALSE(form.checkEntries());
    EXPECT_EQ(form.txtTime->text(), QStringLiteral("1000"));
    prompts.answer(ui::IDOK, QStringLiteral("Value must be between 1 and 999."));
    EXPECT_FALSE(form.checkLeftBox(form.txtTime));
}

// The comment holds at most 100 characters and says so as they are typed or pasted, not first
// when the box is left; the length takes a number only, a letter refused with a beep as it comes.
TEST_F(EducationFields, TheCommentAndLengthRefuseWhatCannotStayAsItIsTyped)
{
    EventForm form;
    form.show();
    QTest::keyClicks(form.txtComment, QStringLiteral("Talked"));
    EXPECT_EQ(form.lblCommentCount->text(), QStringLiteral("6 of 100 characters"));
    // Six characters stand already, so 94 of these 100 fit. The paste is cut, not refused whole,
    // and the label tells of the 6 dropped.
    form.txtComment->insertPlainText(QString(100, u'x')); // a paste
    EXPECT_EQ(form.txtComment->toPlainText(), QStringLiteral("Talked") + QString(94, u'x'));
    EXPECT_EQ(form.lblCommentCount->text(), QStringLiteral("100 of 100 characters: no more fit, 6 left out"));
    QTest::keyClick(form.txtComment, Qt::Key_Y);
    EXPECT_EQ(form.txtComment->toPlainText().size(), 100);
    // The number left out is that of the last input: 1, not 7 with the paste before it.
    EXPECT_EQ(form.lblCommentCount->text(), QStringLiteral("100 of 100 characters: no more fit, 1 left out"));
    EXPECT_TRUE(form.checkLeftBox(form.txtComment, true));

    // Beeps go by input, not by character refused: the paste " 3^0" loses a blank and a caret but
    // beeps once. Typed keys are inputs of their own, so in 1a2 the a alone beeps. A point is
    // allowed once, which lets 1.5 stand and stops the point after it.
    const struct
    {
        const char *name;
        bool pasted;
        const char *input;
        const char *kept;
        int beeps;
    } rows[] = {
        {"digits", false, "15", "15", 0},
        {"a fraction", false, "1.5", "1.5", 0},
        {"a letter typed", false, "1a2", "12", 1},
        {"a second point", false, "1.5.", "1.5", 1},
        {"a paste with letters", true, "1a2", "12", 1},
        {"a paste with a blank and a caret", true, " 3^0", "30", 1},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        form.txtTime->clear();
        // The count runs on from row to row, so the difference is this row's share. It is read
        // after the clearing, which therefore cannot add to it.
        const int before = prompts.beeps();
        if (row.pasted)
            form.txtTime->insert(QString::fromLatin1(row.input));
        else
            QTest::keyClicks(form.txtTime, QString::fromLatin1(row.input));
        EXPECT_EQ(form.txtTime->text(), QString::fromLatin1(row.kept));
        EXPECT_EQ(prompts.beeps() - before, row.beeps);
    }
}
