/*
 * Checks the path from a registered class to a usable object: the registry finds a class by its
 * identifier or its ProgID, has the factory make an object and asks that object for an interface.
 * Small classes with two interfaces or none serve as the objects, and an in-memory store takes the
 * records, so each test starts with an empty registry. Failures are compared by the HRESULT that a
 * ComError carries.
 */
#include "platform/com/ClassRegistry.h"

#include <QHash>

#include <gtest/gtest.h>

using zv::com::ClassRecord;
using zv::com::ClassRegistry;
using zv::com::ComError;
using zv::com::FunctionClassFactory;
namespace hresult = zv::com::hresult;

namespace {

// The virtual base gives an object with several interfaces one shared IUnknown. Without it a
// Square would hold two, and converting it to IUnknown would be ambiguous.
class IShape : public virtual zv::com::IUnknown
{
public:
    virtual int corners() = 0;
};

class IColour : public virtual zv::com::IUnknown
{
public:
    virtual QString colour() = 0;
};

struct Square : IShape, IColour
{
    int corners() override { return 4; }
    QString colour() override { return QStringLiteral("red"); }
};

// Has no interface beyond IUnknown, for the tests in which a query must fail.
struct Plain : zv::com::IUnknown
{
};

// Records kept in memory, for tests of the registry alone.
class MemoryStore : public zv::com::RegistrationStore
{
public:
    // Inserting under a known identifier replaces its record, so there is one record for each
    // class.
    void write(const ClassRecord &record) override { records.insert(record.clsid, record); }
    void remove(const QUuid &clsid) override { records.remove(clsid); }
    std::optional<ClassRecord> find(const QUuid &clsid) const override
    {
        if (!records.contains(clsid))
            return std::nullopt;
        return records.value(clsid);
    }
    // Records are keyed by class identifier, so a ProgID is searched for one by one, ignoring
    // case.
    std::optional<QUuid> clsidFromProgId(const QString &progId) const override
    {
        for (const auto &record : records) {
            if (record.progId.compare(progId, Qt::CaseInsensitive) == 0)
                return record.clsid;
        }
        return std::nullopt;
    }
    QHash<QUuid, ClassRecord> records;
};

const QUuid squareClass(QStringLiteral("{0E0B53A1-6D33-4B44-9B0B-5B4C3D2E1F01}"));

// Returns 0 when nothing was thrown, so a missing error shows up as a wrong code. Exceptions other
// than ComError pass through.
int hresultOf(const std::function<void()> &f)
{
    try {
        f();
    } catch (const ComError &e) {
        return e.hresult();
    }
    return 0;
}

} // namespace

TEST(ClassRegistry, CreatesByProgIdAndClassIdentifier)
{
    ClassRegistry registry(std::make_shared<MemoryStore>());
    registry.registerClass(squareClass, QStringLiteral("Shapes.Square"), zv::com::makeClassFactory<Square>());
    EXPECT_EQ(registry.clsidFromProgId(QStringLiteral("shapes.SQUARE")), squareClass);
    EXPECT_EQ(registry.progIdFromClsid(squareClass), QStringLiteral("Shapes.Square"));

    auto byId = registry.create<IShape>(squareClass);
    auto byName = registry.create<IShape>(QStringLiteral("Shapes.Square"));
    ASSERT_TRUE(byId && byName);
    EXPECT_EQ(byId->corners(), 4);
    // Each creation is a new object; one object answers for all its interfaces.
    EXPECT_NE(byId, byName);
    // Goes sideways from one interface to another that IShape does not derive from; the way back
    // below must end at the same object.
    auto colour = byId->queryInterface<IColour>();
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->colour(), QStringLiteral("red"));
    EXPECT_EQ(colour->queryInterface<IShape>(), byId);
}

TEST(ClassRegistry, UnknownClassesFailAsThePlatformDoes)
{
    ClassRegistry registry(std::make_shared<MemoryStore>());
    // The two ways in fail differently: an unknown identifier is a class not registered, while an
    // unknown ProgID is already an invalid class string. The plain lookup below gives a null
    // identifier instead of throwing.
    EXPECT_EQ(hresultOf([&] { registry.createInstance(squareClass); }), hresult::ClassNotRegistered);
    EXPECT_EQ(hresultOf([&] { registry.createInstance(QStringLiteral("No.Such")); }), hresult::InvalidClassString);
    EXPECT_TRUE(registry.clsidFromProgId(QStringLiteral("No.Such")).isNull());

    registry.registerClass(squareClass, QStringLiteral("Shapes.Square"), zv::com::makeClassFactory<Square>());
    registry.revokeClass(squareClass);
    EXPECT_EQ(hresultOf([&] { registry.createInstance(squareClass); }), hresult::ClassNotRegistered);
}

TEST(ClassRegistry, AnObjectWithoutTheInterfaceIsRefused)
{
    ClassRegistry registry(std::make_shared<MemoryStore>());
    registry.registerClass(squareClass, QStringLiteral("Shapes.Plain"), zv::com::makeClassFactory<Plain>());
    // Registration succeeds, as the interface is only asked for when an object is created.
    // Creating without naming an interface works, and a direct query then gives null instead of
    // throwing.
    EXPECT_EQ(hresultOf([&] { registry.create<IShape>(squareClass); }), hresult::NoInterface);
    auto object = registry.createInstance(squareClass);
    EXPECT_FALSE(object->queryInterface<IShape>());
    EXPECT_FALSE(zv::com::queryInterface<IShape>(zv::com::UnknownPtr()));
    // A null object gives a null result here too, not an error.
    EXPECT_FALSE(zv::com::requireInterface<IShape>(zv::com::UnknownPtr()));
}

TEST(ClassRegistry, FactoryRunsItsFunctionEveryTime)
{
    int made = 0;
    FunctionClassFactory factory([&] {
        ++made;
        return zv::com::UnknownPtr(std::make_shared<Square>());
    });
    auto first = factory.createInstance();
    auto second = factory.createInstance();
    EXPECT_EQ(made, 2);
    EXPECT_NE(first, second);

    // A function that returns no object makes createInstance() throw, so the caller is not handed
    // a null pointer.
    FunctionClassFactory empty([] { return zv::com::UnknownPtr(); });
    EXPECT_THROW(empty.createInstance(), ComError);
}
