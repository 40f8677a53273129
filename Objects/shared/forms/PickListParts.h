#pragma once

#include <QString>

// What the pick-list forms share: the user's number and the argument that asks for the pick
// lists the user may edit.
namespace modShared::pickLists {

// The signed-on user's number in decimal ("0" without a user object).
QString UserNumber();
// "^^^" + user number + "^" + "-1" for a holder of the pick-list manager key, else "0".
QString EditableArgument();
// A whole number written in decimal (blanks around it allowed); false for anything else.
bool ReadIen(const QString &Text, int &Ien);

} // namespace modShared::pickLists
