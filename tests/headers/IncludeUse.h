#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <set>
#include <string>
#include <string_view>

// What a source or header file names of Qt and of the standard library, read from its text
// alone (no preprocessing, no parsing), for the include check: each name it uses must be
// declared by a file its own includes reach.
namespace zv::includes {

// The text with comments, string and character literals (raw strings too) and #include lines
// blanked out; every other character, newlines included, stays where it was.
std::string codeOnly(std::string_view text);

// How a file uses a name: whether a declaration is enough (a pointer or reference, a forward
// declaration, a smart pointer's argument, in a header a function declared to return it), or
// whether it needs the type itself; the line of the first use that decides.
struct NameUse
{
    bool complete = false;
    int line = 0;
};

// The uses of each name that isName accepts, in code as codeOnly leaves it. A pointer or a
// reference through which a member is reached (p->x, r.x, a cast's ->) needs the type.
std::map<std::string, NameUse> typeUses(std::string_view code, bool isHeader,
                                        const std::function<bool(std::string_view)> &isName);

// The pointer members and variables a header declares, by name, with the type they point to:
// "QLabel *lblTitle;" gives lblTitle and QLabel, "QList<QPushButton *> cmd;" cmd and QPushButton.
std::map<std::string, std::string> pointerMembers(std::string_view code,
                                                  const std::function<bool(std::string_view)> &isName);

// The types of Members that code reaches through them (member->x, member[i]->x), each with
// the line of its first such use.
std::map<std::string, int> reachedMembers(std::string_view code, const std::map<std::string, std::string> &Members);

// The variables code declares through auto or a pointer or a reference to a type
// ("auto *cats = f();", "QLabel &label = g();"): such a name there is no header's member.
std::set<std::string> declaredVariables(std::string_view code);

// The names code declares ahead ("class QWidget;", "struct QMetaObject;").
std::set<std::string> forwardDeclared(std::string_view code);

// The names code reaches as std::NAME, each with the line of its first use.
std::map<std::string, int> standardUses(std::string_view code);

// The Qt class a forwarding header of Qt's include folders names ("QPushButton") and the real
// header it includes ("qpushbutton.h"); empty when text is no such header.
std::string forwardedHeader(std::string_view text);

} // namespace zv::includes
