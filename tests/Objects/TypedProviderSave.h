#pragma once

#include "testkit/ScriptedPrompts.h"
#include "testkit/UserInput.h"

#include <QAbstractButton>
#include <QDialog>
#include <QLineEdit>
#include <QPushButton>
#include <QString>
#include <QStringList>

#include <gtest/gtest.h>

// A save clicked with the mouse while the provider box still holds a typed name: the name is
// looked up first (the box never lost the focus), and the lookup either chooses JONES,CAL (3)
// and the save goes on, or is cancelled and the form stays with the focus in the box.
namespace typedProvider {

// The provider lookup of "jones" and its one match, as the lookup's server answers it.
inline QString lookupArgument()
{
    return QStringLiteral("200^JONES^^^250^^I $$ACTPRV(Y)^^.01");
}
inline QStringList lookupRecords()
{
    return {QStringLiteral("3^^JONES,CAL")};
}

struct Row
{
    const char *name;
    const char *button; // of the lookup form
    bool saves;
};
inline constexpr Row rows[] = {
    {"chosen", "cmdSelect", true},
    {"cancelled", "cmdCancel", false},
};

// The lookup form opened for Row is closed with Row's button.
inline void answerLookup(zv::testkit::ScriptedPrompts &Prompts, const Row &Row)
{
    Prompts.onForm(QStringLiteral("frmLookup"), [button = Row.button](QDialog &d) {
        d.findChild<QPushButton *>(QString::fromLatin1(button))->click();
    });
}

// Types "jones" into Provider and clicks Save with the mouse. True when the form stayed open;
// its focus is then in the box, and Cancel (when given) closes it.
inline bool saveOverTypedName(QWidget &Form, QLineEdit *Provider, QAbstractButton *Save, QAbstractButton *Cancel = nullptr)
{
    zv::testkit::typeInto(Provider, QStringLiteral("jones"));
    zv::testkit::clickWithMouse(Save);
    if (!Form.isVisible())
        return false;
    EXPECT_EQ(Form.focusWidget(), Provider);
    if (Cancel)
        Cancel->click();
    return true;
}

} // namespace typedProvider
