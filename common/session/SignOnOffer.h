#pragma once

#include "common/zvCommonExport.h"

#include <QString>

#include <functional>

class QWidget;

// While the connection is gone every box that says so offers the sign-on there and then, with
// what is open kept as it is: the program (zvDemoHost, zvManager) lends its own sign-on, and a
// box of any form or control runs it from its "Sign On Again" button.
namespace zv {

// Signs on again (the program's sign-on form, its retries); true when connected afterwards.
using SignOnAgainHandler = std::function<bool(QWidget *Parent)>;

// The program's way; an empty handler takes it back (the program's window is going).
ZV_COMMON_EXPORT void SetSignOnAgainHandler(SignOnAgainHandler Handler);
ZV_COMMON_EXPORT bool CanSignOnAgain();
// Runs the program's sign-on; false without one, or when it did not connect.
ZV_COMMON_EXPORT bool SignOnAgainNow(QWidget *Parent = nullptr);

// The button's caption, and the line the box adds for it.
ZV_COMMON_EXPORT QString SignOnAgainButton();
ZV_COMMON_EXPORT QString SignOnNowLine();

// Shows Text, which says the connection is gone, under Caption (LostReplyTitle when empty):
// with "Sign On Again" beside OK, and SignOnNowLine after Text, when the program lends its
// sign-on (a menu Text names may not be open while a form is). True when the user chose it and
// is connected afterwards; the caller then goes on (reads again what it could not).
ZV_COMMON_EXPORT bool TellGone(const QString &Text, const QString &Caption = QString(), bool Warning = true,
                               QWidget *Parent = nullptr);

} // namespace zv
