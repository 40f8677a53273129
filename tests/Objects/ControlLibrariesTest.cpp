#include "SharedFixture.h"

#include <QLibrary>

using namespace zv;
using testkit::FakeReply;

namespace {

// The C entry points of the test control library.
struct ControlLibrary
{
    explicit ControlLibrary(const char *path)
        : library(QString::fromUtf8(path))
    {
        EXPECT_TRUE(library.load()) << library.errorString().toStdString();
        init = reinterpret_cast<int (*)()>(library.resolve("tcl_init"));
        release = reinterpret_cast<int (*)()>(library.resolve("tcl_release"));
        hasSession = reinterpret_cast<bool (*)()>(library.resolve("tcl_hasSession"));
        checkSecurity = reinterpret_cast<void (*)(const char16_t *, const char16_t *)>(library.resolve("tcl_checkSecurity"));
        canEdit = reinterpret_cast<bool (*)()>(library.resolve("tcl_canEdit"));
        securityMessage = reinterpret_cast<const char16_t *(*)()>(library.resolve("tcl_securityMessage"));
        EXPECT_TRUE(init && release && hasSession && checkSecurity && canEdit && securityMessage);
    }
    ~ControlLibrary() { library.unload(); }

    QString message() const { return QString::fromUtf16(securityMessage()); }

    QLibrary library;
    int (*init)() = nullptr;
    int (*release)() = nullptr;
    bool (*hasSession)() = nullptr;
    void (*checkSecurity)(const char16_t *, const char16_t *) = nullptr;
    bool (*canEdit)() = nullptr;
    const char16_t *(*securityMessage)() = nullptr;
};

const QString chksec = QStringLiteral("TAVUTL CHKSEC");

} // namespace

using ControlLibraries = SharedFixture;

TEST_F(ControlLibraries, EachLibraryKeepsItsOwnState)
{
    ControlLibrary a(ZV_TEST_CONTROL_A);
    ControlLibrary b(ZV_TEST_CONTROL_B);
    ASSERT_NE(a.init, b.init); // two copies, not one library loaded twice

    // Reference counts and host references apart, and apart from this binary's own copy.
    EXPECT_EQ(a.init(), 1);
    EXPECT_EQ(a.init(), 2);
    EXPECT_EQ(b.init(), 1);
    EXPECT_EQ(modShared::ObjectRefCount, 1);
    EXPECT_EQ(b.release(), 0);
    EXPECT_FALSE(b.hasSession());
    EXPECT_TRUE(a.hasSession());
    EXPECT_TRUE(modShared::HostSession);

    // Permission results apart: a is refused, b may edit, this binary saw no check.
    EXPECT_EQ(b.init(), 1);
    session().reply(chksec, com::Variant(QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|KEY A^PARAM A")),
                    FakeReply::text(QStringLiteral("0|0|0|0^0~")));
    session().reply(chksec, com::Variant(QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|KEY B^PARAM B")),
                    FakeReply::text(QStringLiteral("0|0|0|1^0~")));
    a.checkSecurity(u"PARAM A", u"KEY A");
    b.checkSecurity(u"PARAM B", u"KEY B");
    EXPECT_FALSE(a.canEdit());
    EXPECT_TRUE(a.message().contains(QStringLiteral("'KEY A' security keys")));
    EXPECT_TRUE(b.canEdit());
    EXPECT_EQ(b.message(), QString());
    EXPECT_TRUE(modShared::CanEdit(true));

    EXPECT_EQ(a.release(), 1);
    EXPECT_EQ(a.release(), 0);
    EXPECT_EQ(b.release(), 0);
}
