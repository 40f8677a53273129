#pragma once

#include <functional>

class QWidget;

namespace modShared {

// Runs Step from the event loop once Form's show is over, if Form is still there and shown;
// what Step throws is shown by the guard. A form's opening step that asks the user something
// (a lookup, the host's Prepare) or may close the form runs so, never inside the show event:
// the window is mapped only after that event, so a form closed there leaves its empty frame
// on screen, and one that asks there asks over a window not yet drawn.
void runAfterShow(QWidget *Form, std::function<void()> Step);

// The same for the first show only: a form's opening step (its first activation), set up
// once from its constructor. Later shows run nothing; a form hidden before its turn came
// runs nothing either.
void runAfterFirstShow(QWidget *Form, std::function<void()> Step);

} // namespace modShared
