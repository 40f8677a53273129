#pragma once

#include <QList>
#include <QString>

#include <functional>

class QComboBox;
class QGroupBox;
class QHBoxLayout;
class QLabel;
class QLineEdit;
class QObject;
class QPlainTextEdit;
class QPushButton;
class QRadioButton;
class QVBoxLayout;
class QWidget;

namespace modShared {

class LookupBox;
struct VPedSaveArgs;

// The entries every education event form has beside its topic: type of training,
// comprehension level, length, comment, provider, and the status/outcome with its objective.
// A form derives from it beside QDialog (as from a designer form class), makes the entries
// with the steps below in its own order and captions, and lays them out its own way.
class EducationEventFields
{
public:
    // Whether the comprehension level may be typed besides chosen from the list.
    enum class LevelEntry { ListOnly, Typed };

    QList<QRadioButton *> optType; // "optType(0)" Individual, "optType(1)" Group
    QComboBox *cboComp = nullptr;
    QLineEdit *txtTime = nullptr;
    QPlainTextEdit *txtComment = nullptr;
    QLabel *lblCommentCount = nullptr; // how much of the comment's room it takes
    QLineEdit *txtPrv = nullptr;
    QPushButton *cmdPrv = nullptr;
    QList<QRadioButton *> optGoal; // "optGoal(0)".."optGoal(2)"
    QLineEdit *txtGoal = nullptr;

protected:
    EducationEventFields() = default;
    ~EducationEventFields() = default;

    // "optType(0)", chosen, and "optType(1)".
    void newTrainingTypes(QWidget *Parent, const QString &Individual, const QString &Group);
    // "cboComp", then "txtTime", whose minutes (digits and one decimal point) go into the
    // save's "^" argument as typed. A level box that takes typed text keeps it to what an
    // argument may carry.
    void newLevelAndLength(QWidget *Parent, LevelEntry Entry = LevelEntry::ListOnly);
    // What a comment box lets through besides its length: the characters from the blank to
    // "~" (line breaks dropped), or any text bound for a "^" argument (pasted lines joined
    // with a blank).
    enum class CommentText { Printable, Argument };
    // "txtComment", Lines whole lines high, taking Text, and its count "lblCommentCount": the
    // box holds at most the 100 characters a comment may have, counted once cleaned, and says
    // so as the user types or pastes. Tab leaves the box.
    void newComment(QWidget *Parent, int Lines, CommentText Text);
    // The comment box with its count right under it.
    QVBoxLayout *commentWithCount() const;
    // "txtPrv" with its "..." button "cmdPrv", a provider box; its lookup's failures are reported
    // under the form's Module.
    void newProvider(QWidget *Parent, const QString &Module);
    // The status/outcome frame: "optGoal(0)".."optGoal(2)" in a row, the objective "txtGoal"
    // below them.
    QGroupBox *newStatusFrame(QWidget *Parent, const QString &Name, const QString &Caption);
    // The length box and its "(min)".
    QHBoxLayout *lengthRow(QWidget *Parent) const;

    // A level chosen: "GROUP..." chooses group training, "REFUSED" empties the length.
    void followLevel(const QString &Level);
    // A type of training chosen: group training takes the group level, individual leaves it.
    void followType(int Index);
    // Status Index chosen: the objective becomes its piece of Goals, when there are any.
    void showObjective(const QString &Goals, const QString &Separator, int Index);

    // The check of Box when it is the comment, objective or length box; true for any other.
    bool checkLeftBox(const QObject *Box, bool Quiet = false);
    // The comment's, objective's and length's checks in turn, up to the first that fails.
    bool checkEntries(bool Quiet = false);

    // The chosen level's code; typed text that is no entry of the list has none.
    QString comprehensionCode() const;
    // Provider, comprehension, type of training, length, comment, status and objective.
    void fillSaveArgs(VPedSaveArgs &Args) const;

    LookupBox *m_provider = nullptr;
};

} // namespace modShared
