// A tiny component library: two classes, made through the library's entry point.

#include "ComTestInterfaces.h"

#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"

namespace {

int g_instances = 0;

class Greeter : public ITestGreeter
{
public:
    QString greet(const QString &name) override { return QStringLiteral("Hello, ") + name; }
    int instanceNumber() override { return m_number; }

private:
    // The increment runs in each object's initialiser, so the first Greeter made in a loaded copy
    // of the library gets 1 and the second gets 2.
    int m_number = ++g_instances;
};

class Counter : public ITestCounter
{
public:
    int next() override { return ++m_value; }

private:
    int m_value = 0;
};

} // namespace

// The Greeter is added before the Counter because ComponentLibraryTest expects two classes, with
// the Greeter's ProgID at index 0.
ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(comtest::greeterClass(), comtest::greeterProgId(), QStringLiteral("Test Greeter"),
                     zv::com::makeClassFactory<Greeter>());
    classes.addClass(comtest::counterClass(), comtest::counterProgId(), QStringLiteral("Test Counter"),
                     zv::com::makeClassFactory<Counter>());
}
