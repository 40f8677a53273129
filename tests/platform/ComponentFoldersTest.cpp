/*
 * Checks how component libraries are found on disk: whether an ELF image exports a given function,
 * which files a folder scan picks, which folders are looked in, and that a ClassRegistry creates
 * objects from such a folder. The inputs are copies of built libraries, put into temporary folders
 * or altered in memory. Whether something was loaded is read from the process's own memory map,
 * which is why the scan and registry tests work on copies in fresh folders.
 */
#include "ComTestInterfaces.h"

#include "platform/InstallPaths.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComponentFolders.h"
#include "platform/com/ElfExports.h"
#include "platform/settings/RegistryStore.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <cstring>

#include <elf.h>
#include <sys/stat.h>

using zv::com::ElfExport;

namespace {

const QString componentLibrary = QStringLiteral(ZV_COM_TEST_LIBRARY);
const QByteArray entryPoint = QByteArrayLiteral("zvComRegisterClasses");

QByteArray contents(const QString &fileName)
{
    QFile file(fileName);
    // A file that cannot be opened gives an empty array, just as an empty file does, so a test
    // that needs real bytes has to check the size first.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void writeFile(const QString &fileName, const QByteArray &data)
{
    QFile file(fileName);
    // ASSERT_TRUE returns only from this helper, which must therefore return void. The failure is
    // recorded, but the calling test goes on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly)) << fileName.toStdString();
    file.write(data);
}

// Whether the process has mapped any file below the folder (a library loaded from it).
bool anyFileMappedBelow(const QString &folder)
{
    // The kernel lists the path of each mapped file here, so a plain substring search for the
    // folder is enough. An unreadable map would also give false.
    return QString::fromLocal8Bit(contents(QStringLiteral("/proc/self/maps"))).contains(folder);
}

// The section header of the image's dynamic symbol table, to spoil it.
Elf64_Shdr *dynamicSymbols(QByteArray &image)
{
    Elf64_Ehdr header;
    std::memcpy(&header, image.constData(), sizeof header);
    // The non-const data() detaches the array from other copies sharing its bytes, so writing
    // through the returned pointer changes this image alone. The pointer holds only while the
    // image is neither resized nor destroyed.
    auto *sections = reinterpret_cast<Elf64_Shdr *>(image.data() + header.e_shoff);
    for (int i = 0; i < header.e_shnum; ++i) {
        if (sections[i].sh_type == SHT_DYNSYM)
            return &sections[i];
    }
    // The rows below dereference the result at once, so they depend on an image that has such a
    // section.
    return nullptr;
}

} // namespace

TEST(ElfExports, FindsOnlyDefinedFunctionsOfTheDynamicSymbolTable)
{
    // A name in the symbol table is not enough for Present: _Znwm, the mangled operator new, is
    // listed in the component as an undefined symbol that another library supplies. Files that are
    // no shared object must be told apart from sound ones that merely lack the function.
    const struct
    {
        const char *name;
        QString file;
        const char *function;
        ElfExport expected;
    } rows[] = {
        {"the component entry point", componentLibrary, "zvComRegisterClasses", ElfExport::Present},
        {"a function the component does not have", componentLibrary, "zvComNoSuchEntry", ElfExport::Absent},
        {"a function the component only imports", componentLibrary, "_Znwm", ElfExport::Absent},
        {"another program's module", QStringLiteral(ZV_PLAIN_MODULE), "zvComRegisterClasses", ElfExport::Absent},
        {"that module's own function", QStringLiteral(ZV_PLAIN_MODULE), "zvPlainModuleAnswer", ElfExport::Present},
        {"a runtime library", QStringLiteral(ZV_COM_NOT_A_COMPONENT), "zvComRegisterClasses", ElfExport::Absent},
        {"a missing file", QStringLiteral("/nonexistent/zvMissing.so"), "zvComRegisterClasses", ElfExport::NoSharedObject},
        {"a folder", QDir::tempPath(), "zvComRegisterClasses", ElfExport::NoSharedObject},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zv::com::fileExportedFunction(row.file, row.function), row.expected);
    }
}

TEST(ElfExports, ABrokenImageIsNoSharedObject)
{
    const QByteArray good = contents(componentLibrary);
    ASSERT_GT(good.size(), 4096);
    // The untouched image has to pass first. Otherwise the rows below could give NoSharedObject
    // for a reason other than the damage each one describes.
    ASSERT_EQ(zv::com::elfExportedFunction(good, entryPoint), ElfExport::Present);

    // The parameter is a plain function pointer, so the lambdas passed in cannot capture. Each
    // call starts from a copy of the good image, and the damage of one row does not reach the
    // next.
    const auto spoiled = [&good](void (*spoil)(QByteArray &)) {
        QByteArray image = good;
        spoil(image);
        return image;
    };
    // Several rows aim at the bounds arithmetic. An e_shoff of size - 8 leaves 8 bytes where one
    // section header needs 64. An offset of 2^64 - 1 wraps to a small number as soon as a length
    // is added, and so does a table size of 2^64 - 17 once the section's offset is 17 or more. A
    // check written as offset + size <= file size would let those through. Section 0 is the
    // reserved null entry, so an sh_link of 0 names no string table.
    const struct
    {
        const char *name;
        QByteArray image;
    } rows[] = {
        {"empty", QByteArray()},
        {"text", QByteArrayLiteral("not a shared library")},
        {"the header alone", good.left(sizeof(Elf64_Ehdr))},
        {"cut in half", good.left(good.size() / 2)},
        {"cut before the last byte", good.left(good.size() - 1)},
        {"another class", spoiled([](QByteArray &i) { i[EI_CLASS] = ELFCLASS32; })},
        {"another byte order", spoiled([](QByteArray &i) { i[EI_DATA] = ELFDATA2MSB; })},
        {"a program", spoiled([](QByteArray &i) { reinterpret_cast<Elf64_Ehdr *>(i.data())->e_type = ET_EXEC; })},
        {"section headers past the end",
         spoiled([](QByteArray &i) { reinterpret_cast<Elf64_Ehdr *>(i.data())->e_shoff = Elf64_Off(i.size()) - 8; })},
        {"section headers at the largest offset",
         spoiled([](QByteArray &i) { reinterpret_cast<Elf64_Ehdr *>(i.data())->e_shoff = ~Elf64_Off(0); })},
        {"symbols past the end", spoiled([](QByteArray &i) { dynamicSymbols(i)->sh_offset = Elf64_Off(i.size()); })},
        {"a symbol table larger than the file",
         spoiled([](QByteArray &i) { dynamicSymbols(i)->sh_size = ~Elf64_Xword(0) - 16; })},
        {"names in no string table", spoiled([](QByteArray &i) { dynamicSymbols(i)->sh_link = 0; })},
        {"names past the sections", spoiled([](QByteArray &i) { dynamicSymbols(i)->sh_link = 0xffff; })},
    };
    for (const auto &row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(zv::com::elfExportedFunction(row.image, entryPoint), ElfExport::NoSharedObject);
    }
}

TEST(ElfExports, APipeNamedLikeALibraryIsNotOpened)
{
    QTemporaryDir dir;
    const QString pipe = dir.filePath(QStringLiteral("KepTavPipe.so"));
    ASSERT_EQ(::mkfifo(QFile::encodeName(pipe).constData(), 0600), 0);
    // Opening it would wait for a writer for ever.
    EXPECT_EQ(zv::com::fileExportedFunction(pipe, entryPoint), ElfExport::NoSharedObject);
}

TEST(ComponentFolders, ScanTellsComponentLibrariesWithoutLoadingAnything)
{
    QTemporaryDir first;
    QTemporaryDir second;
    const QString component = first.filePath(QStringLiteral("zvComTest.so"));
    ASSERT_TRUE(QFile::copy(componentLibrary, component));
    // Another program's library, a runtime library's name, a broken file, a second name of the
    // same file, a file without the library suffix.
    ASSERT_TRUE(QFile::copy(QStringLiteral(ZV_PLAIN_MODULE), first.filePath(QStringLiteral("zvManagerApplet.so"))));
    // This copy has the same bytes as the component that is found, so only its lib prefix can keep
    // it out of the result.
    ASSERT_TRUE(QFile::copy(componentLibrary, first.filePath(QStringLiteral("libzvComTest.so"))));
    writeFile(first.filePath(QStringLiteral("KepTavBroken.so")), "not a shared library");
    ASSERT_TRUE(QFile::link(component, first.filePath(QStringLiteral("AliasOfComTest.so"))));
    ASSERT_TRUE(QFile::copy(componentLibrary, first.filePath(QStringLiteral("zvComTest.so.2"))));
    const QString later = second.filePath(QStringLiteral("Another.so"));
    ASSERT_TRUE(QFile::copy(componentLibrary, later));

    // The first folder is passed twice, and its repeat must add neither a library nor a second
    // problem. Canonical paths resolve the link AliasOfComTest.so to zvComTest.so, so the file
    // appears once, and the first folder's library comes before the second's.
    const zv::com::ComponentScan scan = zv::com::scanComponentFolders({first.path(), second.path(), first.path()});
    EXPECT_EQ(scan.libraries, (QStringList{QFileInfo(component).canonicalFilePath(), QFileInfo(later).canonicalFilePath()}));
    // Only the broken file is reported. The plain module, the lib-prefixed copy and the file
    // ending in .so.2 are passed over without a message.
    ASSERT_EQ(scan.problems.size(), 1) << scan.problems.join(u'\n').toStdString();
    EXPECT_TRUE(scan.problems[0].startsWith(QStringLiteral("KepTavBroken.so: "))) << scan.problems[0].toStdString();
    EXPECT_FALSE(anyFileMappedBelow(first.path()));
    EXPECT_FALSE(anyFileMappedBelow(second.path()));
}

TEST(ComponentFolders, EnvironmentAndSettingComeFirstThenTheProgramAndTheInstallation)
{
    QTemporaryDir system;
    const QByteArray oldDirs = qgetenv("XDG_CONFIG_DIRS");
    qputenv("XDG_CONFIG_DIRS", QFile::encodeName(system.path()));
    // Five entries give two folders: /site/env stays, the relative and the empty entry are
    // dropped, /site/env/../other is cleaned to /site/other, and the repeated /site/env is
    // skipped.
    qputenv(zv::com::componentPathVariable, "/site/env:relative/folder:/site/env/../other::/site/env");
    const QString key = system.filePath(QStringLiteral("zvRegistry/HKEY_LOCAL_MACHINE/Software/Halvorn"));
    ASSERT_TRUE(QDir().mkpath(key));
    // The setting repeats /site/env, which the environment already gave, so it adds only
    // /site/setting to the list.
    writeFile(key + QStringLiteral("/zvComponents.ini"), "[]\nPath=/site/setting:/site/env\n");

    const QStringList folders = zv::com::componentFolders();
    // The list is already computed, so the environment is put back before the expectations and
    // later tests do not see these paths.
    qunsetenv(zv::com::componentPathVariable);
    qputenv("XDG_CONFIG_DIRS", oldDirs);
    const QString program = QCoreApplication::applicationDirPath();
    EXPECT_EQ(folders, (QStringList{QStringLiteral("/site/env"), QStringLiteral("/site/other"),
                                    QStringLiteral("/site/setting"), program, QDir::cleanPath(program + QStringLiteral("/../lib")),
                                    zv::install::componentFolder()}));
    EXPECT_TRUE(zv::install::componentFolder().endsWith(QStringLiteral("/zv")));
}

TEST(ComponentFolders, TheRegistryCreatesAClassOfAComponentFolderWithoutARecord)
{
    QTemporaryDir folder;
    ASSERT_TRUE(QFile::copy(componentLibrary, folder.filePath(QStringLiteral("zvComTest.so"))));
    // The baseline: with no folders set the ProgID is unknown, so the success below can come only
    // from setComponentFolders().
    zv::com::ClassRegistry withoutFolders;
    EXPECT_THROW(withoutFolders.createInstance(comtest::greeterProgId()), zv::com::ComError);

    zv::com::ClassRegistry registry;
    registry.setComponentFolders({folder.path()});
    // Setting the folders must not load the library. The map is checked before the first create(),
    // which has to load it.
    EXPECT_FALSE(anyFileMappedBelow(folder.path()));
    auto greeter = registry.create<ITestGreeter>(comtest::greeterProgId());
    EXPECT_EQ(greeter->greet(QStringLiteral("Ada")), QStringLiteral("Hello, Ada"));
    // The Counter has not been created yet, so its ProgID is found from the folder's library and
    // not from an earlier request for that class.
    EXPECT_EQ(registry.progIdFromClsid(comtest::counterClass()), comtest::counterProgId());
    EXPECT_TRUE(registry.createInstance(comtest::counterClass()));
    // Nothing was registered: the records know nothing of it.
    EXPECT_FALSE(registry.store()->clsidFromProgId(comtest::greeterProgId()));
    // A try block is used because the message is checked as well as the type. FAIL() only records
    // and returns, so the catch cannot swallow it.
    try {
        registry.createInstance(QStringLiteral("zvComTest.Nobody"));
        FAIL() << "an unknown ProgID was created";
    } catch (const zv::com::ComError &e) {
        EXPECT_EQ(e.message(), QStringLiteral("Invalid class string"));
    }
}
