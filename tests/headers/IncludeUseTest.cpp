/*
 * Checks a text-based reading of C++ snippets: which Qt names a text uses and whether a use needs
 * the whole type, what it declares ahead, which standard names it uses, and which types it reaches
 * through a header's members. The snippets go through codeOnly first, so that the scanners see no
 * comments or literals; only forwardedHeader takes raw text. isQt is the filter handed to the
 * scanners that look for Qt types, and uses folds a result into one string to compare.
 */
#include "IncludeUse.h"

#include <gtest/gtest.h>

#include <map>
#include <string>

using namespace zv::includes;

namespace {

// Wants a Q followed by a capital letter, so QLabel passes while Q alone, Qt and Q_CORE_EXPORT do
// not. The size test comes first and keeps name[1] in range.
bool isQt(std::string_view name)
{
    return name.size() > 1 && name[0] == 'Q' && name[1] >= 'A' && name[1] <= 'Z';
}

// The Qt names of a snippet: "name" for a use a declaration serves, "name!" for one that
// needs the type, in name order.
std::string uses(const std::string &text, bool header = false)
{
    std::string out;
    // The blank is added only once out holds something, so a snippet without Qt names gives an
    // empty string.
    for (const auto &[name, use] : typeUses(codeOnly(text), header, isQt))
        out += (out.empty() ? "" : " ") + name + (use.complete ? "!" : "");
    return out;
}

} // namespace

TEST(IncludeUse, TellsPointersThatOnlyPassFromUsesThatNeedTheType)
{
    // The rows pin where a light use turns into a complete one: passing a pointer on stays light,
    // while reaching through it with ->, through a cast or through a list element needs the type.
    // A function returning a value is light when declared and complete when it has a body.
    const struct
    {
        const char *name;
        const char *code;
        bool header;
        const char *expected;
    } cases[] = {
        {"a handler passing its event on", "void W::resizeEvent(QResizeEvent *event) { QWidget::resizeEvent(event); }", false,
         "QResizeEvent QWidget!"},
        {"a handler reading its event", "void W::mousePressEvent(QMouseEvent *e) { m_at = e->position(); }", false,
         "QMouseEvent!"},
        {"a reference whose member is read", "void f(const QColor &c) { int r = c.red(); }", false, "QColor!"},
        {"the same name read in the next function only",
         "void W::showEvent(QShowEvent *event) { g(event); }\nvoid W::other(Foo *event) { event->x(); }", false, "QShowEvent"},
        {"a local pointer read in a nested block", "void f() { QWidget *w = g(); if (w) { w->show(); } }", false, "QWidget!"},
        {"a cast reached through", "bool F::eventFilter(QObject *o, QEvent *e) { h(static_cast<QMouseEvent *>(e)->pos()); }",
         false, "QEvent QMouseEvent! QObject"},
        {"a cast passed on", "void f(QEvent *e) { g(static_cast<QKeyEvent *>(e)); }", false, "QEvent QKeyEvent"},
        {"an element of a list of pointers reached", "void f(const QList<QPushButton *> &b) { b[0]->click(); }", false,
         "QList! QPushButton!"},
        {"forward declarations", "class QDialog;\nstruct Q_CORE_EXPORT QMetaObject;\nclass X { friend class QLabel; };", true,
         "QDialog QLabel QMetaObject"},
        {"smart pointers' arguments", "QPointer<QDialog> m_form; std::unique_ptr<QPrinter> m_printer;", true,
         "QDialog QPointer! QPrinter"},
        {"a header declaring a function that returns a value", "class A { QModelIndex firstSelected() const; };", true,
         "QModelIndex"},
        {"a header defining one", "class A { QModelIndex firstSelected() const { return {}; } };", true, "QModelIndex!"},
        {"a source defining one", "QModelIndex A::firstSelected() const { return {}; }", false, "QModelIndex!"},
        {"a value, a scope and a base", "class B : public QWidget { QColor c{QColor(1, 2, 3)}; int t = QEvent::Show; };", true,
         "QColor! QEvent! QWidget!"},
        {"names in comments, strings and includes",
         "#include <QPushButton>\n// QLabel\n/* QLineEdit */ auto s = \"QComboBox\"; auto r = R\"x(QSpinBox)x\"; char c = 'Q';",
         false, ""},
        {"after digit separators", "int n = 1'000'000; QLabel label;", false, "QLabel!"},
        {"another namespace's name, and the global one", "zv::QThing a; ::QWidget *w = nullptr; w->show();", false,
         "QWidget!"},
        {"a member of an object", "void f(X &x) { x.QLabel(); p->QWidget(); }", false, ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(uses(c.code, c.header), c.expected);
    }
}

TEST(IncludeUse, GivesTheLineOfTheUseThatNeedsTheType)
{
    const std::map<std::string, NameUse> found =
        typeUses(codeOnly("void f(QWidget *w);\n\n// w->x\nvoid g() { QWidget v; }\n"), false, isQt);
    // Stops the test when the name is missing, since at() would throw.
    ASSERT_EQ(found.count("QWidget"), 1u);
    EXPECT_TRUE(found.at("QWidget").complete);
    EXPECT_EQ(found.at("QWidget").line, 4);
}

TEST(IncludeUse, ReadsForwardDeclarationsStandardNamesAndForwardingHeaders)
{
    // A has a body and so is no forward declaration; the export macro before QColor is passed
    // over.
    EXPECT_EQ(forwardDeclared(codeOnly("class QWidget;\nclass Q_GUI_EXPORT QColor;\nclass A { };\nclass B;\n// class QLabel;")),
              (std::set<std::string>{"B", "QColor", "QWidget"}));

    const std::map<std::string, int> standard =
        standardUses(codeOnly("std::function<void()> f;\n// std::map\nstd::chrono::seconds s;\nzv::std::vector v;"));
    EXPECT_EQ(standard, (std::map<std::string, int>{{"chrono", 3}, {"function", 1}}));

    EXPECT_EQ(forwardedHeader("#include \"qpushbutton.h\"\n"), "qpushbutton.h");
    EXPECT_EQ(forwardedHeader("#ifndef X\n#define X\n#endif\n"), "");
}

// A source reaching through a header's pointer member needs the member's type, whichever
// object holds it.
TEST(IncludeUse, FindsTheTypesASourceReachesThroughAHeadersPointerMembers)
{
    // A list of pointers counts under its element's type. Left out are the parameter e, the
    // variable global outside the class, and fgData, whose type fails isQt.
    const std::map<std::string, std::string> members = pointerMembers(
        codeOnly("class F {\npublic:\n  QLabel *lblTitle = nullptr;\n  QList<QPushButton *> cmd;\n  void set(QLineEdit *e);\n"
                 "private:\n  Grid *fgData;\n};\nQWidget *global;"),
        isQt);
    EXPECT_EQ(members, (std::map<std::string, std::string>{{"cmd", "QPushButton"}, {"lblTitle", "QLabel"}}));

    const std::map<std::string, int> reached =
        reachedMembers(codeOnly("void g(F *form)\n{\n  form->lblTitle->setText(t);\n  cmd[0]->click();\n  h(cmd);\n}"), members);
    EXPECT_EQ(reached, (std::map<std::string, int>{{"QLabel", 3}, {"QPushButton", 4}}));
    EXPECT_TRUE(reachedMembers(codeOnly("void g() { h(lblTitle); x::cmd->y(); }"), members).empty());
}

// A source's own variable of a member's name is not the member: its type is the source's.
TEST(IncludeUse, ReadsTheVariablesASourceDeclaresItself)
{
    // The names expected are those declared as pointers or references, the loop variable w among
    // them. In a * b and c & d the signs are operators, so b and d are no variables, and the plain
    // int n is left out.
    EXPECT_EQ(declaredVariables(codeOnly("void f(QLabel *label, const QString &text)\n{\n  auto *cats = child(\"x\");\n"
                                         "  const auto &items = list();\n  QList<QWidget *> *all = nullptr;\n"
                                         "  for (auto *w : *all) {}\n  int n = a * b;\n  g(c & d);\n}")),
              (std::set<std::string>{"all", "cats", "items", "label", "text", "w"}));
}
