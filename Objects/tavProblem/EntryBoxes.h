#pragma once

#include <QChar>

#include <functional>

class QWidget;

// What the problem forms' text boxes let through.
namespace KepTavProblem {

// Drops the typed characters Accepts refuses; Backspace and the keys that type nothing
// (arrows, Delete, Tab, Esc) pass. Enter never types into a multi-line box: it goes on to the
// form's default button. With EditKeys, Ctrl+A, C, V, X, Y and Z run the shared edit keys.
void installKeyFilter(QWidget *Box, std::function<bool(QChar)> Accepts, bool EditKeys);
// The printable characters from the blank to "~". A "^" passes to the box's argument guard,
// which takes it out without leaving two blanks where it stood between them.
bool isPrintableAscii(QChar C);

} // namespace KepTavProblem
