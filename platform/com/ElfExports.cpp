/*
 * Decides from an ELF image's bytes whether it exports a function of a given name. The file
 * variant maps a regular file and passes the bytes to elfExportedFunction, which checks the ELF
 * header, then walks the section headers to a dynamic symbol table and its linked string table.
 * Section offsets and sizes come from the image itself, so they are range-checked before use, and
 * a table that falls outside gives NoSharedObject.
 */
#include "platform/com/ElfExports.h"

#include <QFile>

#include <cstring>
#include <optional>

#include <elf.h>
#include <sys/stat.h>

namespace zv::com {
namespace {

#if defined(__LP64__)
using Ehdr = Elf64_Ehdr;
using Shdr = Elf64_Shdr;
using Sym = Elf64_Sym;
constexpr unsigned char nativeClass = ELFCLASS64;
inline unsigned char symbolType(const Sym &s) { return ELF64_ST_TYPE(s.st_info); }
inline unsigned char symbolBinding(const Sym &s) { return ELF64_ST_BIND(s.st_info); }
#else
using Ehdr = Elf32_Ehdr;
using Shdr = Elf32_Shdr;
using Sym = Elf32_Sym;
constexpr unsigned char nativeClass = ELFCLASS32;
inline unsigned char symbolType(const Sym &s) { return ELF32_ST_TYPE(s.st_info); }
inline unsigned char symbolBinding(const Sym &s) { return ELF32_ST_BIND(s.st_info); }
#endif
#if Q_BYTE_ORDER == Q_LITTLE_ENDIAN
constexpr unsigned char nativeData = ELFDATA2LSB;
#else
constexpr unsigned char nativeData = ELFDATA2MSB;
#endif

// The bytes [offset, offset + size) of the image, checked without overflow.
bool inside(QByteArrayView image, quint64 offset, quint64 size)
{
    // Comparing with total - offset avoids offset + size, which could wrap round. With 100 bytes,
    // offset 90 and size 20 fail because 20 exceeds the remaining 10.
    const auto total = quint64(image.size());
    return offset <= total && size <= total - offset;
}

template <class T>
std::optional<T> readAt(QByteArrayView image, quint64 offset)
{
    if (!inside(image, offset, sizeof(T)))
        return std::nullopt;
    T value;
    // Copied rather than cast, because an offset from the image need not be aligned for T.
    std::memcpy(&value, image.data() + offset, sizeof(T));
    return value;
}

bool nameAt(QByteArrayView strings, quint64 offset, QByteArrayView name)
{
    if (offset >= quint64(strings.size()))
        return false;
    const QByteArrayView rest = strings.sliced(qsizetype(offset));
    // The name must end inside the table and match whole; a missing terminator counts as no match.
    const qsizetype end = rest.indexOf('\0');
    return end >= 0 && rest.first(end) == name;
}

// Empty means a malformed table, which the caller treats differently from false, a well-formed
// table without the function.
std::optional<bool> tableExports(QByteArrayView image, const Shdr &symbols, const Shdr &strings, QByteArrayView name)
{
    if (symbols.sh_entsize != sizeof(Sym) || strings.sh_type != SHT_STRTAB
        || !inside(image, symbols.sh_offset, symbols.sh_size) || !inside(image, strings.sh_offset, strings.sh_size))
        return std::nullopt;
    const QByteArrayView names = image.sliced(qsizetype(strings.sh_offset), qsizetype(strings.sh_size));
    const quint64 count = symbols.sh_size / sizeof(Sym);
    for (quint64 i = 0; i < count; ++i) {
        const std::optional<Sym> s = readAt<Sym>(image, symbols.sh_offset + i * sizeof(Sym));
        if (!s)
            return std::nullopt;
        // An undefined entry is one the library imports, so it cannot count as an export.
        if (s->st_shndx == SHN_UNDEF || symbolType(*s) != STT_FUNC)
            continue;
        if (symbolBinding(*s) != STB_GLOBAL && symbolBinding(*s) != STB_WEAK)
            continue;
        // Hidden and internal symbols cannot be looked up from outside; protected ones are passed
        // over too.
        if (ELF64_ST_VISIBILITY(s->st_other) != STV_DEFAULT)
            continue;
        if (nameAt(names, s->st_name, name))
            return true;
    }
    return false;
}

} // namespace

ElfExport elfExportedFunction(QByteArrayView image, QByteArrayView name)
{
    const std::optional<Ehdr> header = readAt<Ehdr>(image, 0);
    if (!header || std::memcmp(header->e_ident, ELFMAG, SELFMAG) != 0 || header->e_ident[EI_CLASS] != nativeClass
        || header->e_ident[EI_DATA] != nativeData || header->e_type != ET_DYN || header->e_shoff == 0
        || header->e_shentsize != sizeof(Shdr))
        return ElfExport::NoSharedObject;
    quint64 count = header->e_shnum;
    if (count == 0) {
        // Past SHN_LORESERVE sections the count sits in the first section header.
        const std::optional<Shdr> first = readAt<Shdr>(image, header->e_shoff);
        if (!first)
            return ElfExport::NoSharedObject;
        count = first->sh_size;
    }
    // The division bounds count first, so count * sizeof(Shdr) cannot overflow: with 64-byte
    // headers a 6400-byte image allows at most 100. After this check the header reads in the loop
    // cannot come back empty, which is why they are dereferenced directly.
    if (count > quint64(image.size()) / sizeof(Shdr) || !inside(image, header->e_shoff, count * sizeof(Shdr)))
        return ElfExport::NoSharedObject;
    bool symbolTable = false;
    for (quint64 i = 0; i < count; ++i) {
        const Shdr section = *readAt<Shdr>(image, header->e_shoff + i * sizeof(Shdr));
        if (section.sh_type != SHT_DYNSYM)
            continue;
        // The link indexes the same header table, so it must stay below count for the read that
        // follows.
        if (section.sh_link >= count)
            return ElfExport::NoSharedObject;
        const Shdr strings = *readAt<Shdr>(image, header->e_shoff + quint64(section.sh_link) * sizeof(Shdr));
        const std::optional<bool> found = tableExports(image, section, strings, name);
        if (!found)
            return ElfExport::NoSharedObject;
        if (*found)
            return ElfExport::Present;
        symbolTable = true;
    }
    // Every shared object that can be loaded has its dynamic symbols.
    return symbolTable ? ElfExport::Absent : ElfExport::NoSharedObject;
}

ElfExport fileExportedFunction(const QString &fileName, QByteArrayView name)
{
    // Only a regular file: opening a pipe that has the name of a library would wait for ever.
    struct stat info {};
    if (::stat(QFile::encodeName(fileName).constData(), &info) != 0 || !S_ISREG(info.st_mode))
        return ElfExport::NoSharedObject;
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return ElfExport::NoSharedObject;
    uchar *mapped = file.map(0, file.size());
    if (!mapped)
        return ElfExport::NoSharedObject;
    const ElfExport found = elfExportedFunction(QByteArrayView(mapped, file.size()), name);
    // The result is a plain enum value, so nothing points into the mapping once it is gone.
    file.unmap(mapped);
    return found;
}

} // namespace zv::com
