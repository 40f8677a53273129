/*
 * Works out which names a C++ text uses, and how, by matching short token patterns instead of
 * parsing. codeOnly comes first: it blanks characters in place, so offsets and line numbers still
 * fit the original file. The functions that take code cut its result into a Token list with
 * bracket depths and look at each name's neighbours. typeUses puts every accepted name to
 * needsType, which asks reachedThrough to follow a declared pointer or reference through its
 * scope. reachedMembers takes a map of the shape pointerMembers returns. forwardedHeader needs the
 * raw text, as codeOnly would blank the #include it looks for.
 */
#include "IncludeUse.h"

#include <cctype>
#include <vector>

namespace zv::includes {

namespace {

// The cast matters: the <cctype> functions are undefined for negative values, which a plain char
// may hold for bytes above 127.
bool isIdentifierStart(char c)
{
    return std::isalpha(static_cast<unsigned char>(c)) || c == '_';
}

bool isIdentifierChar(char c)
{
    return std::isalnum(static_cast<unsigned char>(c)) || c == '_';
}

// Blanks text[from, to) but for its newlines.
void blank(std::string &text, std::size_t from, std::size_t to)
{
    for (std::size_t i = from; i < to && i < text.size(); ++i) {
        if (text[i] != '\n')
            text[i] = ' ';
    }
}

// One lexical piece of the code. The depths let the scans tell a parameter from a local and find
// the end of a scope without a syntax tree.
struct Token
{
    // A view into the code given to tokens, never empty; that code must outlive the token list.
    std::string_view text;
    std::size_t at = 0;
    int braceDepth = 0; // of the blocks open before it
    int parenDepth = 0;
};

// Splits code into identifiers, numbers, the three joined operators and single characters. ">>"
// stays two tokens, so each ">" can close its own template list, while "->" is joined so that its
// ">" is not taken for a closing one. An unmatched closing bracket leaves its depth at 0 rather
// than turning it negative.
std::vector<Token> tokens(std::string_view code)
{
    std::vector<Token> out;
    int braces = 0;
    int parens = 0;
    for (std::size_t i = 0; i < code.size();) {
        const char c = code[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
            continue;
        }
        std::size_t end = i + 1;
        if (isIdentifierStart(c)) {
            while (end < code.size() && isIdentifierChar(code[end]))
                ++end;
        } else if (std::isdigit(static_cast<unsigned char>(c))) {
            // Letters belong to the number, so the "xFF" of 0xFF or the "f" of 1.5f does not
            // become an identifier.
            while (end < code.size() && (isIdentifierChar(code[end]) || code[end] == '.'))
                ++end;
        } else if ((c == ':' || c == '-' || c == '&') && end < code.size()
                   && code[end] == (c == '-' ? '>' : c)) {
            ++end; // "::", "->", "&&"
        }
        // A bracket and the one that closes it stand at the same depth, outside what they hold.
        if (c == '}' && braces > 0)
            --braces;
        else if (c == ')' && parens > 0)
            --parens;
        // Closers lower the depth before this line and openers raise it after, so the tokens of
        // "f(a)" get parenDepth 0, 0, 1, 0.
        out.push_back({code.substr(i, end - i), i, braces, parens});
        if (c == '{')
            ++braces;
        else if (c == '(')
            ++parens;
        i = end;
    }
    return out;
}

// Counts from 1: the line is one more than the newlines before at. Each call scans from the start
// of code.
int lineAt(std::string_view code, std::size_t at)
{
    int line = 1;
    for (std::size_t i = 0; i < at && i < code.size(); ++i)
        line += code[i] == '\n';
    return line;
}

// The index of the token that closes the bracket opened at open, or the end.
std::size_t closing(const std::vector<Token> &t, std::size_t open)
{
    // open must be a valid index. Only brackets of the opener's own kind are counted, and any
    // opener other than "(", "[" and "<" is treated as "{".
    const std::string_view opener = t[open].text;
    const std::string_view closer = opener == "(" ? ")" : opener == "[" ? "]" : opener == "<" ? ">" : "}";
    int depth = 0;
    for (std::size_t i = open; i < t.size(); ++i) {
        if (t[i].text == opener)
            ++depth;
        else if (t[i].text == closer && --depth == 0)
            return i;
    }
    // Callers add 1 to the result, which after an unclosed bracket lies past the end; is() answers
    // false there.
    return t.size();
}

// Any index is allowed. Callers rely on it for i - 1 at i == 0, which wraps round to the largest
// size_t and so gives false.
bool is(const std::vector<Token> &t, std::size_t i, std::string_view text)
{
    return i < t.size() && t[i].text == text;
}

bool isIdentifier(const std::vector<Token> &t, std::size_t i)
{
    return i < t.size() && isIdentifierStart(t[i].text.front());
}

// Whether variable Name, declared at token at, is reached through before its scope ends (the
// function body after a parameter, the block of a local or a member): Name->x, Name.x and
// Name[i]->x; for a container of pointers (Elements), only an element reached counts:
// Name[i]->x, Name.at(i)->x, Name.first()->x.
bool reachedThrough(const std::vector<Token> &t, std::size_t at, std::string_view name, bool Elements)
{
    // The calls that hand out an element. Others, such as Name.size(), do not count for a
    // container, and the search goes on past them.
    static const std::set<std::string_view> accessors{"at", "value", "first", "last", "front", "back", "constFirst", "constLast"};
    const Token &declared = t[at];
    // Inside parentheses the declaration is a parameter. In "void f(QWidget *w) { w->show(); }" w
    // has braceDepth 0, the same as both braces of the body, so the depth alone would not end its
    // scope; enteredBody marks that the body has begun and its "}" ends the search.
    const bool parameter = declared.parenDepth > 0;
    bool enteredBody = false;
    for (std::size_t i = at + 1; i < t.size(); ++i) {
        // A closing brace carries the depth outside its block, so the "}" that ends a local's
        // block is already lower than the local and stops the search.
        if (t[i].braceDepth < declared.braceDepth)
            return false;
        if (parameter) {
            if (t[i].text == "{" && t[i].braceDepth == declared.braceDepth)
                enteredBody = true;
            else if (t[i].text == "}" && t[i].braceDepth == declared.braceDepth && enteredBody)
                return false;
            else if (t[i].text == ";" && t[i].braceDepth == declared.braceDepth && t[i].parenDepth == 0 && !enteredBody)
                return false; // a declaration only
        }
        // In "other.w->x" the w is reached through something else and does not stand for the
        // declared variable.
        if (t[i].text != name || is(t, i - 1, ".") || is(t, i - 1, "->") || is(t, i - 1, "::"))
            continue;
        std::size_t next = i + 1;
        bool element = false;
        if (is(t, next, "[")) {
            next = closing(t, next) + 1;
            element = true;
        } else if (Elements && is(t, next, ".") && next + 2 < t.size() && accessors.count(t[next + 1].text)
                   && is(t, next + 2, "(")) {
            // For "buttons.at(0)->click()" next moves from "." past the ")" to "->", which the
            // test below then finds.
            next = closing(t, next + 2) + 1;
            element = true;
        }
        if (is(t, next, "->") || (!Elements && is(t, next, ".")))
            return !Elements || element;
    }
    return false;
}

// Names without their namespace: needsType looks at the one token before "<", which in
// std::unique_ptr<X> is unique_ptr.
const std::set<std::string_view> smartPointers{"QPointer",   "QSharedPointer", "QWeakPointer", "QScopedPointer",
                                               "unique_ptr", "shared_ptr",     "weak_ptr"};

// Whether the use of a type at token i needs the type itself.
bool needsType(const std::vector<Token> &t, std::size_t i, bool isHeader)
{
    // class QWidget;   struct Q_CORE_EXPORT QMetaObject;   friend class QDialog;
    if (is(t, i + 1, ";")) {
        // Steps back over one identifier between the keyword and the name, such as an export
        // macro: from QMetaObject over Q_CORE_EXPORT to struct. At i == 0 this wraps, so the test
        // below checks i >= 1 first.
        std::size_t before = i - 1;
        if (i >= 2 && isIdentifier(t, before) && t[before].text != "class" && t[before].text != "struct")
            --before;
        if (i >= 1 && (is(t, before, "class") || is(t, before, "struct")))
            return false;
    }
    // QPointer<QDialog>, std::unique_ptr<QTemporaryDir>
    if (i >= 2 && is(t, i - 1, "<") && smartPointers.count(t[i - 2].text) && is(t, i + 1, ">"))
        return false;
    // From here on next walks over what follows the name, which decides the case. The "const"
    // skipped is the one in "QWidget const *".
    std::size_t next = i + 1;
    if (is(t, next, "const"))
        ++next;
    if (is(t, next, "*") || is(t, next, "&") || is(t, next, "&&")) {
        while (is(t, next, "*") || is(t, next, "&") || is(t, next, "&&") || is(t, next, "const"))
            ++next;
        // static_cast<QMouseEvent *>(event)->position()
        if (is(t, next, ">") && is(t, next + 1, "(")) {
            const std::size_t end = closing(t, next + 1);
            // The cast alone needs no more than a declaration; only a member taken from its result
            // needs the type.
            return is(t, end + 1, "->") || is(t, end + 1, ".");
        }
        // const QList<QPushButton *> &buttons
        if (is(t, next, ">")) {
            ++next;
            while (is(t, next, "*") || is(t, next, "&") || is(t, next, "&&") || is(t, next, "const"))
                ++next;
            // The variable holds pointers, so using the container itself does not need the type;
            // reaching through an element does.
            return isIdentifier(t, next) && reachedThrough(t, next, t[next].text, true);
        }
        if (isIdentifier(t, next))
            return reachedThrough(t, next, t[next].text, false);
        // A pointer or reference with no name after it, as in "void f(QWidget *);", gives nothing
        // to reach through.
        return false;
    }
    // In a header, a function declared (not defined) to return the type by value.
    if (isHeader && isIdentifier(t, next) && is(t, next + 1, "(")) {
        // Skips the parameter list and the trailing specifiers. "QString name() const;" ends at
        // ";" and "= 0" at "=", so a declaration is enough; a "{" there means a body, which needs
        // the type.
        std::size_t after = closing(t, next + 1) + 1;
        while (is(t, after, "const") || is(t, after, "override") || is(t, after, "final") || is(t, after, "noexcept"))
            ++after;
        return !(is(t, after, ";") || is(t, after, "="));
    }
    // Everything else counts as needing the type: a base class, a member held by value, "new
    // QLabel(this)", "QLabel::tr".
    return true;
}

} // namespace

// One pass over a copy of the same length. The order of the branches matters: comments are taken
// before quotes, so a quote in a comment opens no string, and raw strings before ordinary ones,
// since a raw string ends at its own delimiter and not at the next quote.
std::string codeOnly(std::string_view text)
{
    std::string out(text);
    const std::size_t n = out.size();
    // True while only whitespace has come since the last newline, so a "#" inside a macro's body
    // is not taken for a directive.
    bool lineStart = true;
    for (std::size_t i = 0; i < n;) {
        const char c = out[i];
        if (c == '/' && i + 1 < n && out[i + 1] == '/') {
            std::size_t end = out.find('\n', i);
            end = end == std::string::npos ? n : end;
            blank(out, i, end);
            i = end;
        } else if (c == '/' && i + 1 < n && out[i + 1] == '*') {
            std::size_t end = out.find("*/", i + 2);
            end = end == std::string::npos ? n : end + 2;
            blank(out, i, end);
            i = end;
        } else if (c == 'R' && i + 1 < n && out[i + 1] == '"' && (i == 0 || !isIdentifierChar(out[i - 1]) || out[i - 1] == '8'
                                                                 || out[i - 1] == 'u' || out[i - 1] == 'U' || out[i - 1] == 'L')) {
            const std::size_t open = out.find('(', i + 2);
            if (open == std::string::npos) {
                ++i;
                continue;
            }
            // For R"x(a)x" the closing sequence is )x" and everything between the outer quotes is
            // blanked, delimiter and parentheses too.
            const std::string close = ")" + out.substr(i + 2, open - i - 2) + "\"";
            std::size_t end = out.find(close, open + 1);
            end = end == std::string::npos ? n : end + close.size();
            blank(out, i + 2, end - 1);
            // A quote between a hexadecimal digit and a decimal one, as in 1'000, is a digit
            // separator; taken for a literal, it would blank the code after it.
            i = end;
        } else if (c == '"' || (c == '\'' && (i == 0 || !std::isxdigit(static_cast<unsigned char>(out[i - 1]))
                                              || !std::isdigit(static_cast<unsigned char>(out[i + 1 < n ? i + 1 : i]))))) {
            std::size_t end = i + 1;
            // A backslash skips the character after it, so \" does not end the string. That step
            // can pass the end of the text, hence the std::min below. A newline also stops the
            // scan, which keeps a stray quote from blanking further lines.
            while (end < n && out[end] != c && out[end] != '\n')
                end += out[end] == '\\' ? 2 : 1;
            blank(out, i + 1, std::min(end, n));
            i = end + 1;
        } else if (c == '#' && lineStart) {
            std::size_t word = i + 1;
            while (word < n && (out[word] == ' ' || out[word] == '\t'))
                ++word;
            if (out.compare(word, 7, "include") == 0 || out.compare(word, 6, "pragma") == 0) {
                std::size_t end = out.find('\n', i);
                end = end == std::string::npos ? n : end;
                blank(out, i, end);
                i = end;
            } else {
                ++i;
            }
        } else {
            if (c == '\n')
                lineStart = true;
            else if (!std::isspace(static_cast<unsigned char>(c)))
                lineStart = false;
            ++i;
        }
    }
    return out;
}

// code has to come from codeOnly, or names in comments and strings would count as uses.
std::map<std::string, NameUse> typeUses(std::string_view code, bool isHeader,
                                        const std::function<bool(std::string_view)> &isName)
{
    const std::vector<Token> t = tokens(code);
    std::map<std::string, NameUse> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!isIdentifier(t, i) || !isName(t[i].text))
            continue;
        // A member, or a name of another namespace than the global one.
        if (i > 0 && (is(t, i - 1, ".") || is(t, i - 1, "->") || (is(t, i - 1, "::") && i > 1 && isIdentifier(t, i - 2))))
            continue;
        const bool complete = needsType(t, i, isHeader);
        auto [use, added] = out.try_emplace(std::string(t[i].text));
        if (added || (complete && !use->second.complete))
            use->second = {complete, lineAt(code, t[i].at)};
    }
    return out;
}

std::map<std::string, std::string> pointerMembers(std::string_view code,
                                                  const std::function<bool(std::string_view)> &isName)
{
    const std::vector<Token> t = tokens(code);
    std::map<std::string, std::string> out;
    for (std::size_t i = 0; i + 3 < t.size(); ++i) {
        // Depth in parentheses rules out parameters, and a braceDepth of 0 rules out what stands
        // outside every block. The latter also means i is at least 1 when i - 1 is read below.
        if (!isIdentifier(t, i) || t[i].parenDepth > 0 || t[i].braceDepth == 0 || !isName(t[i].text) || !is(t, i + 1, "*"))
            continue;
        // QLabel *name;   QList<QPushButton *> name;
        std::size_t name = i + 2;
        if (is(t, i - 1, "<") && is(t, name, ">"))
            ++name;
        // The token after the name tells a variable from a function returning a pointer, where "("
        // follows. If a name is declared twice, the first type stays.
        if (isIdentifier(t, name) && (is(t, name + 1, ";") || is(t, name + 1, "=") || is(t, name + 1, "{")))
            out.emplace(std::string(t[name].text), std::string(t[i].text));
    }
    return out;
}

// Works by name alone, without scopes. A name after "->" is accepted, so "this->label->hide()"
// counts for label.
std::map<std::string, int> reachedMembers(std::string_view code, const std::map<std::string, std::string> &Members)
{
    const std::vector<Token> t = tokens(code);
    std::map<std::string, int> out;
    for (std::size_t i = 0; i < t.size(); ++i) {
        if (!isIdentifier(t, i) || is(t, i - 1, "::"))
            continue;
        const auto member = Members.find(std::string(t[i].text));
        if (member == Members.end())
            continue;
        std::size_t next = i + 1;
        if (is(t, next, "["))
            next = closing(t, next) + 1;
        // The result is keyed by type, so several members of one type share an entry, which keeps
        // the line of the first use.
        if (is(t, next, "->"))
            out.try_emplace(member->second, lineAt(code, t[i].at));
    }
    return out;
}

// Looks at each identifier's neighbours: in "for (auto *c : cats)" c is followed by ":" and
// preceded by "*" and auto, so c is recorded.
std::set<std::string> declaredVariables(std::string_view code)
{
    const std::vector<Token> t = tokens(code);
    std::set<std::string> out;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (!isIdentifier(t, i) || t[i].text == "auto")
            continue;
        // What may follow a declared name: an initialiser, the end of the declaration, the next
        // parameter or the ":" of a range-based for.
        const std::string_view after = t[i + 1].text;
        if (after != "=" && after != "{" && after != ";" && after != "," && after != ")" && after != ":")
            continue;
        std::size_t before = i - 1;
        const bool indirect = is(t, before, "*") || is(t, before, "&") || is(t, before, "&&");
        if (indirect && before > 0)
            --before;
        // Passes the const of "QLabel const &x", so that before lands on the type.
        if (is(t, before, "const") && before > 0)
            --before;
        // auto name, auto *name, const auto &name; Type *name, Type<...> *name. A type's name is
        // capitalised here, which tells "QLabel *label" from "a * b" and "g(c & d)".
        const bool typeName = isIdentifier(t, before) && std::isupper(static_cast<unsigned char>(t[before].text.front()));
        // auto is enough by itself; any other type needs the "*" or "&", so "QLabel label;" is not
        // recorded.
        if (is(t, before, "auto") || (indirect && (typeName || is(t, before, ">"))))
            out.insert(std::string(t[i].text));
    }
    return out;
}

std::set<std::string> forwardDeclared(std::string_view code)
{
    const std::vector<Token> t = tokens(code);
    std::set<std::string> out;
    for (std::size_t i = 1; i + 1 < t.size(); ++i) {
        if (!isIdentifier(t, i) || !is(t, i + 1, ";"))
            continue;
        std::size_t before = i - 1;
        // The same step over an export macro as in needsType; the two should agree on what a
        // forward declaration is.
        if (before > 0 && isIdentifier(t, before) && t[before].text != "class" && t[before].text != "struct")
            --before;
        if (is(t, before, "class") || is(t, before, "struct"))
            out.insert(std::string(t[i].text));
    }
    return out;
}

// Only the name straight after std is taken: std::chrono::seconds gives chrono.
std::map<std::string, int> standardUses(std::string_view code)
{
    const std::vector<Token> t = tokens(code);
    std::map<std::string, int> out;
    for (std::size_t i = 2; i < t.size(); ++i) {
        if (is(t, i - 1, "::") && is(t, i - 2, "std") && isIdentifier(t, i)
            && (i < 3 || !(is(t, i - 3, "::") || is(t, i - 3, ".") || is(t, i - 3, "->"))))
            out.try_emplace(std::string(t[i].text), lineAt(code, t[i].at));
    }
    return out;
}

// Reads the first #include in double quotes; one in angle brackets does not match. A missing
// closing quote gives an empty result as well.
std::string forwardedHeader(std::string_view text)
{
    const std::size_t at = text.find("#include \"");
    if (at == std::string_view::npos)
        return {};
    // 10 is the length of the text searched for, its opening quote included, so from is the first
    // character of the path.
    const std::size_t from = at + 10;
    const std::size_t end = text.find('"', from);
    return end == std::string_view::npos ? std::string() : std::string(text.substr(from, end - from));
}

} // namespace zv::includes
