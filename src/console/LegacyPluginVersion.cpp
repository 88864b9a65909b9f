#include "console/LegacyPluginVersion.h"

#include <QFile>
#include <cstring>
#include <elf.h>

namespace console {

namespace {

constexpr const char* LegacyVersionSymbol = "VindraPluginApiVersion";

// A view of the mapped file in which every read is checked against its size:
// a damaged or hostile file yields nothing instead of a read past the end.
class FileView {
public:
    FileView(const uchar* data, qint64 size) : m_data(data), m_size(quint64(size)) {}

    template <class T>
    bool read(quint64 offset, T& out) const
    {
        if (offset > m_size || sizeof(T) > m_size - offset)
            return false;
        std::memcpy(&out, m_data + offset, sizeof(T));
        return true;
    }

    // The NUL-terminated text at offset equals name.
    bool textIs(quint64 offset, const char* name) const
    {
        const quint64 length = std::strlen(name);
        if (offset > m_size || length + 1 > m_size - offset)
            return false;
        return std::memcmp(m_data + offset, name, length + 1) == 0;
    }

private:
    const uchar* m_data;
    quint64 m_size;
};

bool section(const FileView& file, const Elf64_Ehdr& header, quint64 index, Elf64_Shdr& out)
{
    return index < header.e_shnum && header.e_shentsize == sizeof(Elf64_Shdr)
           && file.read(header.e_shoff + index * sizeof(Elf64_Shdr), out);
}

} // namespace

std::optional<int> legacyPluginApiVersion(const QString& path)
{
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return std::nullopt;
    const qint64 size = f.size();
    const uchar* data = f.map(0, size);
    if (!data)
        return std::nullopt;
    const FileView file(data, size);

    Elf64_Ehdr header;
    if (!file.read(0, header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0
        || header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return std::nullopt;

    for (quint64 i = 0; i < header.e_shnum; ++i) {
        Elf64_Shdr symbols;
        if (!section(file, header, i, symbols))
            return std::nullopt;
        if (symbols.sh_type != SHT_DYNSYM || symbols.sh_entsize != sizeof(Elf64_Sym))
            continue;
        Elf64_Shdr names;
        if (!section(file, header, symbols.sh_link, names))
            return std::nullopt;
        for (quint64 k = 0; k < symbols.sh_size / sizeof(Elf64_Sym); ++k) {
            Elf64_Sym symbol;
            if (!file.read(symbols.sh_offset + k * sizeof(Elf64_Sym), symbol))
                return std::nullopt;
            if (symbol.st_shndx == SHN_UNDEF || !file.textIs(names.sh_offset + symbol.st_name, LegacyVersionSymbol))
                continue;
            Elf64_Shdr home;
            if (!section(file, header, symbol.st_shndx, home) || home.sh_type == SHT_NOBITS
                || symbol.st_value < home.sh_addr || symbol.st_size != sizeof(qint32))
                return std::nullopt;
            qint32 version = 0;
            if (!file.read(home.sh_offset + (symbol.st_value - home.sh_addr), version))
                return std::nullopt;
            return version;
        }
    }
    return std::nullopt;
}

} // namespace console
