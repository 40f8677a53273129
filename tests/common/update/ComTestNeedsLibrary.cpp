// A new version of the test component (it serves the greeter class, and a class of its own in
// place of the counter) that needs a library beside it: without that library it cannot be
// loaded, so it cannot be registered.

#include "platform/com/ClassFactory.h"
#include "platform/com/ComponentLibrary.h"
#include "platform/com/Unknown.h"

#include <QString>
#include <QUuid>

extern "C" int zvComTestNeededValue();

namespace {

class NeedsLibrary : public zv::com::IUnknown
{
public:
    int value() const { return m_value; }

private:
    int m_value = zvComTestNeededValue();
};

} // namespace

ZV_COM_LIBRARY_ENTRY
{
    classes.addClass(QUuid(QStringLiteral("{6F1B2C1E-0E55-4E0B-9D7A-1A2B3C4D5E10}")), QStringLiteral("zvComTest.Greeter"),
                     QStringLiteral("Test Greeter, version 2"), zv::com::makeClassFactory<NeedsLibrary>());
    classes.addClass(QUuid(QStringLiteral("{6F1B2C1E-0E55-4E0B-9D7A-1A2B3C4D5E12}")), QStringLiteral("zvComTest.Needs"),
                     QStringLiteral("Test class of version 2"), zv::com::makeClassFactory<NeedsLibrary>());
}
