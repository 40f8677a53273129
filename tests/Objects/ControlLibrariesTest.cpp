/*
 * Loads two built control libraries into the test process and checks that they stay independent of
 * each other and of the test binary. The first test drives the services object of each library in
 * turn and compares reference counts, host sessions and permission results, with server replies
 * scripted through the fixture's session. The others inspect the built files themselves: the
 * dynamic symbols read straight from the ELF image, the file name and the version.
 */
#include "SharedFixture.h"
#include "TestControlInterfaces.h"

#include "common/update/FileVersion.h"
#include "platform/com/ComponentLibrary.h"

#include <QFile>
#include <QFileInfo>

#include <elf.h>

using namespace zv;
using testkit::FakeReply;

namespace {

// A test control library, loaded as the host loads one.
struct ControlLibrary
{
    explicit ControlLibrary(const char *path)
    {
        library = com::ComponentLibrary::load(QString::fromUtf8(path));
        services = com::requireInterface<ITestSharedServices>(
            library->factory(testcontrol::servicesClass())->createInstance());
    }

    // Declared before services so that it is destroyed after it: the library is still held while
    // the object it created is released.
    std::shared_ptr<com::ComponentLibrary> library;
    std::shared_ptr<ITestSharedServices> services;
};

// The defined symbols a shared object offers the dynamic linker (its .dynsym).
QStringList exportedSymbols(const QString &fileName)
{
    QFile file(fileName);
    // The placeholder names returned on failure can't match the expected symbol list, so the
    // comparison fails and shows why.
    if (!file.open(QIODevice::ReadOnly))
        return {QStringLiteral("<unreadable>")};
    const QByteArray image = file.readAll();
    const char *base = image.constData();
    const auto *header = reinterpret_cast<const Elf64_Ehdr *>(base);
    // The size is tested first, so the header fields are read only when a whole header is there.
    if (image.size() < qsizetype(sizeof(Elf64_Ehdr)) || memcmp(header->e_ident, ELFMAG, SELFMAG) != 0
        || header->e_ident[EI_CLASS] != ELFCLASS64)
        return {QStringLiteral("<not ELF64>")};
    const auto *sections = reinterpret_cast<const Elf64_Shdr *>(base + header->e_shoff);
    QStringList names;
    for (int i = 0; i < header->e_shnum; ++i) {
        if (sections[i].sh_type != SHT_DYNSYM)
            continue;
        // For a symbol table, sh_link is the index of the section holding its strings, and st_name
        // is an offset into that section.
        const char *strings = base + sections[sections[i].sh_link].sh_offset;
        const auto *symbols = reinterpret_cast<const Elf64_Sym *>(base + sections[i].sh_offset);
        const size_t count = sections[i].sh_size / sizeof(Elf64_Sym);
        for (size_t k = 0; k < count; ++k) {
            const int binding = ELF64_ST_BIND(symbols[k].st_info);
            // An undefined symbol is one the library imports, not one it offers; this also drops
            // the empty entry at index 0.
            if (symbols[k].st_shndx != SHN_UNDEF && binding != STB_LOCAL)
                names << QString::fromLatin1(strings + symbols[k].st_name);
        }
    }
    return names;
}

const QString chksecRpc = QStringLiteral("TAVUTL CHKSEC");

} // namespace

using ControlLibraries = SharedFixture;

TEST_F(ControlLibraries, EachLibraryKeepsItsOwnState)
{
    const ControlLibrary libraryA(ZV_TEST_CONTROL_A);
    const ControlLibrary libraryB(ZV_TEST_CONTROL_B);
    ITestSharedServices &a = *libraryA.services;
    ITestSharedServices &b = *libraryB.services;

    // Reference counts and host references apart, and apart from this binary's own copy.
    EXPECT_EQ(a.initObjects(), 1);
    EXPECT_EQ(a.initObjects(), 2);
    // A count shared with a would give 3 here.
    EXPECT_EQ(b.initObjects(), 1);
    EXPECT_EQ(modShared::ObjectRefCount, 1);
    // Dropping to 0 lets go of b's session only; a, still at 2, and this binary keep theirs.
    EXPECT_EQ(b.releaseObjects(), 0);
    EXPECT_FALSE(b.hasSession());
    EXPECT_TRUE(a.hasSession());
    EXPECT_TRUE(modShared::HostSession);

    // Permission results apart: a is refused, b may edit, this binary saw no check.
    EXPECT_EQ(b.initObjects(), 1);
    session().reply(chksecRpc, com::Variant(QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|KEY A^PARAM A")),
                    FakeReply::text(QStringLiteral("0|0|0|0^0~")));
    // The two replies differ only in the fourth flag, at the place where the request names KEY A
    // or KEY B.
    session().reply(chksecRpc, com::Variant(QStringLiteral("PROVIDER|TAVZ CAC|TAVZ VIEW ONLY|KEY B^PARAM B")),
                    FakeReply::text(QStringLiteral("0|0|0|1^0~")));
    a.checkSecurity(QStringLiteral("PARAM A"), QStringLiteral("KEY A"));
    // Both checks run before either result is read: with shared state, b's result would overwrite
    // a's and a.canEdit() would be true.
    b.checkSecurity(QStringLiteral("PARAM B"), QStringLiteral("KEY B"));
    EXPECT_FALSE(a.canEdit());
    EXPECT_TRUE(a.securityMessage().contains(QStringLiteral("'KEY A' security keys")));
    EXPECT_TRUE(b.canEdit());
    EXPECT_EQ(b.securityMessage(), QString());
    EXPECT_TRUE(modShared::CanEdit(true));

    // Undoes the two calls made on a at the start, then the one that b made after its release.
    EXPECT_EQ(a.releaseObjects(), 1);
    EXPECT_EQ(a.releaseObjects(), 0);
    EXPECT_EQ(b.releaseObjects(), 0);
}

TEST(ComponentLibraries, ShowTheirLoaderOnlyTheEntryPoint)
{
    // Each carries a copy of the shared services linked statically; none of it may show.
    for (const char *path : {ZV_TEST_CONTROL_A, ZV_TEST_CONTROL_B}) {
        SCOPED_TRACE(path);
        EXPECT_EQ(exportedSymbols(QString::fromUtf8(path)), QStringList{QString::fromLatin1(com::componentEntryPoint)});
    }
}

TEST(ComponentLibraries, AreNamedAfterTheirDeliverableAndCarryTheBuildsVersion)
{
    EXPECT_EQ(QFileInfo(QStringLiteral(ZV_TEST_CONTROL_A)).fileName(), QStringLiteral("zvTestControlA.so"));
    const TVersion version = GetFileVersion(QStringLiteral(ZV_TEST_CONTROL_B));
    // Checked on its own, so that two versions that both failed to parse can't pass as equal
    // below.
    EXPECT_FALSE(version.isNull());
    EXPECT_EQ(VersionToStr(version), VersionToStr(StrToVersion(QStringLiteral(ZV_TEST_VERSION))));
}
