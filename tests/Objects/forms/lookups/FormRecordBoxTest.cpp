/*
 * Drives a FormRecordBox inside a small dialog that owns the key and the remembered text. Focus
 * events on the line edit pass through the dialog's event filter to enter() and leave(); leaving
 * typed text queues a lookup, while a save calls settleLookupBoxes to settle the text at once. The
 * lookup callback writes the chosen text and key back into the form, and two counters tell lookups
 * from button clicks. A queued lookup shows up only after the event loop has turned.
 */
#include "../FormsFixture.h"

#include "Objects/shared/forms/lookups/FormRecordBox.h"
#include "Objects/shared/forms/lookups/LookupBoxFocus.h"
#include "testkit/UserInput.h"

#include <QCoreApplication>
#include <QDialog>
#include <QEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace zv;
using modShared::FormRecordBox;

namespace {

// A form keeping its topic's IEN and entry text itself, as the education forms do; its focus
// handling calls the box as theirs does. The lookup chooses what choice holds.
class TopicForm : public QDialog
{
public:
    TopicForm()
    {
        txtEd = new QLineEdit(this);
        cmdEd = new QPushButton(QStringLiteral("..."), this);
        other = new QLineEdit(this);
        cmdOK = new QPushButton(QStringLiteral("&Add"), this);
        auto *layout = new QVBoxLayout(this);
        for (QWidget *w : {static_cast<QWidget *>(txtEd), static_cast<QWidget *>(cmdEd), static_cast<QWidget *>(other),
                           static_cast<QWidget *>(cmdOK)})
            layout->addWidget(w);
        // m_ien and m_name belong to the form and the box works on them directly, so what it
        // remembers or clears shows in the form's own fields. An empty choice plays a cancelled
        // lookup: it is counted, but text and key stay untouched.
        box = new FormRecordBox(txtEd, cmdEd, m_ien, m_name, [this] {
            ++lookups;
            if (!choice.isEmpty()) {
                txtEd->setText(QStringLiteral("DM-DIET"));
                m_ien = choice;
            }
        });
        // The click does no lookup of its own, so a lookup counted after a click can only come
        // from the box's leave rule.
        connect(cmdEd, &QPushButton::clicked, this, [this] { ++clicks; });
        txtEd->installEventFilter(this);
    }

    // The event still goes on to QDialog, so the box hears of focus changes without the line edit
    // losing them.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (watched == txtEd && modShared::movesFocusWithinForm(event)) {
            if (event->type() == QEvent::FocusIn)
                box->enter();
            else
                box->leave(event);
        }
        return QDialog::eventFilter(watched, event);
    }

    QLineEdit *txtEd = nullptr;
    QPushButton *cmdEd = nullptr;
    QLineEdit *other = nullptr;
    QPushButton *cmdOK = nullptr;
    FormRecordBox *box = nullptr;
    QString m_ien;
    QString m_name;
    QString choice;
    int lookups = 0;
    int clicks = 0;
};

using TopicBox = FormsFixture;

} // namespace

TEST_F(TopicBox, EnteringSelectsAndRemembersTheTextAndMakesTheButtonTheDefault)
{
    TopicForm form;
    form.txtEd->setText(QStringLiteral("Dm-Diet"));
    form.cmdOK->setDefault(true);
    form.box->enter();
    EXPECT_EQ(form.m_name, QStringLiteral("Dm-Diet"));
    EXPECT_EQ(form.txtEd->selectedText(), QStringLiteral("Dm-Diet"));
    EXPECT_TRUE(form.cmdEd->isDefault());
}

TEST_F(TopicBox, LeavingTypedTextLooksItUpOnceTheFocusHasMovedAndDropsWhatNamesNothing)
{
    struct Row
    {
        const char *name;
        const char *typed; // null: the caller's topic left as it was
        const char *choice;
        int lookups;
        const char *text;
        const char *ien;
    } rows[] = {
        {"the caller's topic", nullptr, "", 0, "Dm-Diet", "11"},
        {"typed, then chosen", "diet", "12", 1, "DM-DIET", "12"},
        {"typed, nothing chosen", "diet", "", 1, "", ""},
    };
    for (const Row &row : rows) {
        SCOPED_TRACE(row.name);
        // As the caller opens the form on its topic.
        TopicForm form;
        form.txtEd->setText(QStringLiteral("Dm-Diet"));
        form.m_ien = QStringLiteral("11");
        form.m_name = QStringLiteral("Dm-Diet");
        form.choice = QString::fromLatin1(row.choice);
        testkit::activate(&form);
        form.txtEd->setFocus(Qt::TabFocusReason);
        // Without typing, the text still equals m_name, and the untouched topic keeps its key 11.
        if (row.typed)
            testkit::typeInto(form.txtEd, QString::fromLatin1(row.typed));
        form.other->setFocus(Qt::TabFocusReason);
        // Not inside the focus change: the lookup is a modal form.
        EXPECT_EQ(form.lookups, 0);
        QCoreApplication::processEvents();
        EXPECT_EQ(form.lookups, row.lookups);
        EXPECT_EQ(form.txtEd->text(), QString::fromLatin1(row.text));
        EXPECT_EQ(form.m_ien, QString::fromLatin1(row.ien));
    }
}

TEST_F(TopicBox, LeavingForItsOwnButtonLooksUpOnlyThroughTheClick)
{
    TopicForm form;
    testkit::typeInto(form.txtEd, QStringLiteral("diet"));
    testkit::clickWithMouse(form.cmdEd);
    QCoreApplication::processEvents();
    EXPECT_EQ(form.clicks, 1);
    EXPECT_EQ(form.lookups, 0);
}

TEST_F(TopicBox, ASaveSettlesTypedTextAndStopsInTheBoxWhenNothingIsChosen)
{
    TopicForm form;
    testkit::typeInto(form.txtEd, QStringLiteral("diet"));
    // cmdOK has no save handler here: the click just moves the focus out of the box, and the test
    // then calls settleLookupBoxes itself, as a form's save would.
    testkit::clickWithMouse(form.cmdOK);
    EXPECT_FALSE(modShared::settleLookupBoxes(&form));
    EXPECT_EQ(form.lookups, 1);
    EXPECT_EQ(form.focusWidget(), form.txtEd);

    form.choice = QStringLiteral("12");
    testkit::typeInto(form.txtEd, QStringLiteral("diet"));
    EXPECT_TRUE(modShared::settleLookupBoxes(&form));
    EXPECT_EQ(form.m_ien, QStringLiteral("12"));
    // The leave rule waiting from the focus change does not look up again.
    QCoreApplication::processEvents();
    // One lookup for each settle: the one that chose nothing, then the one that chose 12.
    EXPECT_EQ(form.lookups, 2);
}
