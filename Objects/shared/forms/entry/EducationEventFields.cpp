/*
 * Builds the input widgets of an education entry, keeps level and training type in step, checks
 * what was entered and copies it into the save arguments. The form calls the creating methods
 * first and lays the widgets out; the later methods use the member pointers without testing them,
 * so the parts they touch must exist by then. Button order carries meaning throughout: optType
 * holds individual at 0 and group at 1, and optGoal follows the order in which outcomeCode lists
 * its codes.
 */
#include "Objects/shared/forms/entry/EducationEventFields.h"

#include "Objects/shared/ArgumentText.h"
#include "Objects/shared/SharedText.h"
#include "Objects/shared/forms/entry/EducationChoices.h"
#include "Objects/shared/forms/entry/EntryChecks.h"
#include "Objects/shared/forms/entry/EntryWidgets.h"
#include "Objects/shared/forms/entry/PrintableText.h"
#include "Objects/shared/forms/entry/TextLimit.h"
#include "Objects/shared/forms/lookups/LookupBox.h"
#include "Objects/shared/forms/lookups/frmLookup.h"
#include "Objects/shared/records/VPedSaveArgs.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QVBoxLayout>

namespace modShared {
// Meant to run once per form, since the buttons are appended to optType. The name takes the list's
// size before the append, which gives optType(0) and optType(1). Sharing one parent makes the two
// radio buttons exclude each other.
void EducationEventFields::newTrainingTypes(QWidget *Parent, const QString &Individual, const QString &Group)
{
    for (const QString &caption : {Individual, Group}) {
        auto *o = new QRadioButton(caption, Parent);
        o->setObjectName(QStringLiteral("optType(%1)").arg(optType.size()));
        optType << o;
    }
    optType[0]->setChecked(true);
}

void EducationEventFields::newLevelAndLength(QWidget *Parent, LevelEntry Entry)
{
    cboComp = new QComboBox(Parent);
    cboComp->setObjectName(QStringLiteral("cboComp"));
    // The line edit exists only once the box is editable, so the guard has to come after
    // setEditable. NoInsert keeps typed text from becoming a list item, which would have no code
    // as its data.
    if (Entry == LevelEntry::Typed) {
        cboComp->setEditable(true);
        cboComp->setInsertPolicy(QComboBox::NoInsert);
        guardArgumentText(cboComp->lineEdit());
    }
    txtTime = new QLineEdit(Parent);
    txtTime->setObjectName(QStringLiteral("txtTime"));
    keepMinutes(txtTime);
}

void EducationEventFields::newComment(QWidget *Parent, int Lines, CommentText Text)
{
    txtComment = new QPlainTextEdit(Parent);
    txtComment->setObjectName(QStringLiteral("txtComment"));
    txtComment->setTabChangesFocus(true);
    showWholeLines(txtComment, Lines);
    if (Text == CommentText::Printable)
        keepPrintable(txtComment);
    else
        guardArgumentText(txtComment);
    // The count label has to exist before limitPlainText, which is given both the box and the
    // label.
    lblCommentCount = new QLabel(Parent);
    lblCommentCount->setObjectName(QStringLiteral("lblCommentCount"));
    limitPlainText(txtComment, EducationCommentLimit, lblCommentCount);
}

// The layout comes back without a parent, so the caller has to add it to a layout or widget that
// takes it over. newComment must have run before.
QVBoxLayout *EducationEventFields::commentWithCount() const
{
    auto *box = new QVBoxLayout;
    box->setSpacing(0);
    box->addWidget(txtComment);
    box->addWidget(lblCommentCount);
    return box;
}

void EducationEventFields::newProvider(QWidget *Parent, const QString &Module)
{
    txtPrv = new QLineEdit(Parent);
    txtPrv->setObjectName(QStringLiteral("txtPrv"));
    cmdPrv = ellipsisButton(QStringLiteral("cmdPrv"), QStringLiteral("Display Providers to Select"), Parent);
    // LookupBox works on the edit and the button together, so both are created first. fillSaveArgs
    // later takes the provider's key from it, not the name shown in the edit.
    m_provider = new LookupBox(txtPrv, cmdPrv, ProviderMode);
    m_provider->setReportAs(Module, QStringLiteral("cmdPrv_Click"));
    m_provider->setChosenSearch(LookupBox::ChosenSearch::ClearsFirst);
    // A name that then names nobody goes.
    m_provider->setNoChoice(LookupBox::NoChoice::Empties);
}

// The frame is the parent of the goal buttons, so choosing a goal does not clear the training
// type, whose buttons have another parent. No goal is checked at the start, and the outcome then
// stays empty.
QGroupBox *EducationEventFields::newStatusFrame(QWidget *Parent, const QString &Name, const QString &Caption)
{
    auto *frame = new QGroupBox(Caption, Parent);
    frame->setObjectName(Name);
    auto *layout = new QGridLayout(frame);
    const char *const goals[] = {"&Goal Set", "Goal &Met", "Goal &Not Met"};
    for (int i = 0; i < 3; ++i) {
        auto *o = new QRadioButton(QString::fromLatin1(goals[i]), frame);
        o->setObjectName(QStringLiteral("optGoal(%1)").arg(i));
        layout->addWidget(o, 0, i);
        optGoal << o;
    }
    txtGoal = new QLineEdit(frame);
    txtGoal->setObjectName(QStringLiteral("txtGoal"));
    guardArgumentText(txtGoal);
    layout->addWidget(txtGoal, 1, 0, 1, 3);
    return frame;
}

QHBoxLayout *EducationEventFields::lengthRow(QWidget *Parent) const
{
    auto *row = new QHBoxLayout;
    row->addWidget(txtTime);
    row->addWidget(new QLabel(QStringLiteral("(min)"), Parent));
    return row;
}

void EducationEventFields::followLevel(const QString &Level)
{
    followComprehension(Level, optType[1], txtTime);
}

void EducationEventFields::followType(int Index)
{
    followTrainingType(Index == 1, cboComp);
}

void EducationEventFields::showObjective(const QString &Goals, const QString &Separator, int Index)
{
    // Index counts from 0 and the pieces from 1, so the goal button at 1 shows piece 2. With no
    // Goals text, whatever the user typed as objective is kept.
    if (!Goals.isEmpty())
        txtGoal->setText(GetPiece(Goals, Separator, Index + 1));
}

bool EducationEventFields::checkLeftBox(const QObject *Box, bool Quiet)
{
    if (Box == txtComment)
        return checkEducationComment(txtComment, Quiet);
    if (Box == txtGoal)
        return checkEducationObjective(txtGoal, Quiet);
    if (Box == txtTime)
        return checkEducationLength(txtTime, Quiet);
    // Leaving a widget that has no check here counts as passed, so a form can send its focus
    // changes through this method without sorting them first.
    return true;
}

bool EducationEventFields::checkEntries(bool Quiet)
{
    // The checks stop at the first failure, so the order of comment, objective and length decides
    // which problem the user meets first.
    return checkEducationComment(txtComment, Quiet) && checkEducationObjective(txtGoal, Quiet)
        && checkEducationLength(txtTime, Quiet);
}

QString EducationEventFields::comprehensionCode() const
{
    const int index = cboComp->currentIndex();
    // In an editable box the index can stay on the last chosen item while the text is changed, so
    // both must agree. With "GOOD" chosen the index is 2 and the code "3"; if the text is then cut
    // to "GOO", the result is empty.
    if (index < 0 || cboComp->currentText() != cboComp->itemText(index))
        return {};
    return QString::number(cboComp->itemData(index).toInt());
}

// Copies the entries as they stand and runs no checks, so checkEntries belongs before it.
void EducationEventFields::fillSaveArgs(VPedSaveArgs &Args) const
{
    Args.provider = m_provider->key();
    Args.comprehension = comprehensionCode();
    // Anything but a checked individual button is sent as group training, "G".
    Args.trainingType = optType[0]->isChecked() ? QStringLiteral("I") : QStringLiteral("G");
    Args.minutes = txtTime->text();
    Args.comment = txtComment->toPlainText();
    Args.outcome = outcomeCode(optGoal);
    Args.objective = txtGoal->text();
}

} // namespace modShared
