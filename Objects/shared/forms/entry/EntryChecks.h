#pragma once

#include <QString>

class QLineEdit;
class QPlainTextEdit;
class QWidget;

// The checks an entry form makes as the user leaves a comment, objective or length box.
// Each shows its error box and gives false when the text may not stay; Quiet only tells.
namespace modShared {

// A plain decimal: an optional sign, digits with at most one ".", blanks around it; no
// exponent, currency sign or digit grouping ("1e2", "$5" and "1,000" are no numbers).
bool IsPlainNumber(const QString &Text, double *Value = nullptr);

// A comment of more than Limit characters, or of exactly one, may not stay.
bool checkCommentLength(const QString &Text, int Limit, bool Quiet = false);

// The most an education event's comment holds.
constexpr int EducationCommentLimit = 100;

// The education event's boxes. The comment (at most 100) and the objective (at most 79) lose
// their line breaks afterwards, passed or not; a length is empty or a number from 1 to 999,
// and a text that is no number is emptied.
bool checkEducationComment(QPlainTextEdit *Box, bool Quiet = false);
bool checkEducationObjective(QLineEdit *Box, bool Quiet = false);
bool checkEducationLength(QLineEdit *Box, bool Quiet = false);

// An education length box: digits and one decimal point, typed or pasted; anything else is
// refused with a beep as it comes (the check on leaving still says what range may stay).
void keepMinutes(QLineEdit *Box);

// A check that failed as the focus left Box: the focus goes back to it, and the mouse click
// that moved the focus away (on OK, Cancel or any other control) does not take effect.
void refuseLeaving(QWidget *Box);

} // namespace modShared
