/*
 * Reads the four-part version from the version note of an ELF binary, for the update policies to
 * compare. read_file_version checks the path and opens the file, then ElfReader learns the file's
 * class and byte order. find_version then searches note sections first and note segments after
 * them. Each note area is loaded by find_in_area and scanned by find_in_notes. Every offset taken
 * from the file passes through ElfReader::bytes, which refuses reads past the file's size, so a
 * truncated header yields no version.
 */
#include "updater/file_version.h"

#include "common/version_note.h"

#include <cerrno>
#include <cstring>
#include <fstream>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

namespace velmora::updater {

std::string FileVersion::text() const
{
    return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(build) + "."
        + std::to_string(revision);
}

namespace {

// ELF type codes for a note section header and a note program header.
constexpr std::uint32_t section_type_note = 7;
constexpr std::uint32_t segment_type_note = 4;
// Note areas larger than 1 MiB are skipped rather than loaded into memory.
constexpr std::uint64_t largest_note_area = 1 << 20;

// Reads the fields of an ELF file of either class and byte order, refusing every read that
// would leave the file.
class ElfReader {
public:
    explicit ElfReader(std::ifstream& file, std::uint64_t size)
        : m_file(file)
        , m_size(size)
    { }

    // Must run before any other read, because every later word and address depends on m_wide and
    // m_little_endian. Byte 4 equal to 2 means 64-bit, and byte 5 equal to 1 means little-endian;
    // any other values fail.
    bool identify()
    {
        unsigned char identity[16];
        if (!bytes(0, identity))
            return false;
        if (std::memcmp(identity,
                "\x7F"
                "ELF",
                4)
                != 0
            || (identity[4] != 1 && identity[4] != 2) || (identity[5] != 1 && identity[5] != 2))
            return false;
        m_wide = identity[4] == 2;
        m_little_endian = identity[5] == 1;
        return true;
    }

    bool wide() const { return m_wide; }

    std::optional<std::uint64_t> word(std::uint64_t offset, unsigned size)
    {
        unsigned char buffer[8];
        if (!bytes(offset, std::span(buffer, size)))
            return std::nullopt;
        return decode(std::span<unsigned char const>(buffer, size));
    }
    // An address-sized field: 8 bytes in 64-bit files, 4 in 32-bit ones.
    std::optional<std::uint64_t> address(std::uint64_t offset) { return word(offset, m_wide ? 8 : 4); }

    // Works from the most significant byte down. In little-endian order the bytes {0x01, 0x02} are
    // taken last first and give 0x0201 = 513; in big-endian order they give 0x0102 = 258.
    std::uint64_t decode(std::span<unsigned char const> data) const
    {
        std::uint64_t value = 0;
        for (std::size_t index = 0; index < data.size(); ++index) {
            std::size_t const from = m_little_endian ? data.size() - 1 - index : index;
            value = value << 8 | data[from];
        }
        return value;
    }

    bool bytes(std::uint64_t offset, std::span<unsigned char> into)
    {
        // Comparing against m_size - offset, after offset > m_size is ruled out, keeps offset +
        // size from overflowing.
        if (offset > m_size || into.size() > m_size - offset)
            return false;
        m_file.seekg(static_cast<std::streamoff>(offset));
        m_file.read(reinterpret_cast<char*>(into.data()), static_cast<std::streamsize>(into.size()));
        return static_cast<std::size_t>(m_file.gcount()) == into.size();
    }

private:
    std::ifstream& m_file;
    std::uint64_t m_size;
    bool m_wide { true };
    bool m_little_endian { true };
};

// Each record is a 12-byte header (name size, descriptor size, type), then the name, then the
// descriptor, each padded to 4 bytes. align(5) is 8, so a 5-byte name puts the descriptor 20 bytes
// into the record. A record whose padded parts run past the area ends the search with no version.
// The version descriptor holds four 4-byte fields in the file's byte order.
std::optional<FileVersion> find_in_notes(ElfReader& reader, std::span<unsigned char const> area)
{
    auto const align = [](std::uint64_t value) { return (value + 3) & ~std::uint64_t { 3 }; };
    std::uint64_t at = 0;
    while (area.size() >= 12 && at <= area.size() - 12) {
        auto const name_size = reader.decode(area.subspan(at, 4));
        auto const descriptor_size = reader.decode(area.subspan(at + 4, 4));
        auto const type = reader.decode(area.subspan(at + 8, 4));
        std::uint64_t const name_at = at + 12;
        std::uint64_t const descriptor_at = name_at + align(name_size);
        if (descriptor_at > area.size() || align(descriptor_size) > area.size() - descriptor_at)
            return std::nullopt;
        std::string_view const name(reinterpret_cast<char const*>(area.data() + name_at), name_size);
        if (type == common::version_note_type && descriptor_size >= 16
            && name == std::string_view(common::version_note_name, sizeof common::version_note_name)) {
            auto const field = [&](unsigned index) {
                return static_cast<std::uint32_t>(reader.decode(area.subspan(descriptor_at + index * 4, 4)));
            };
            return FileVersion { field(0), field(1), field(2), field(3) };
        }
        at = descriptor_at + align(descriptor_size);
    }
    return std::nullopt;
}

std::optional<FileVersion> find_in_area(ElfReader& reader, std::uint64_t offset, std::uint64_t size)
{
    // The size is checked before allocating, so a corrupt header cannot request a huge buffer.
    if (size == 0 || size > largest_note_area)
        return std::nullopt;
    std::vector<unsigned char> area(size);
    if (!reader.bytes(offset, area))
        return std::nullopt;
    return find_in_notes(reader, area);
}

// Note sections first; files whose section table was removed still have their note segments.
std::optional<FileVersion> find_version(ElfReader& reader)
{
    bool const wide = reader.wide();
    auto const section_table = reader.address(wide ? 0x28 : 0x20);
    auto const section_entry_size = reader.word(wide ? 0x3A : 0x2E, 2);
    auto const section_count = reader.word(wide ? 0x3C : 0x30, 2);
    // A section table offset of 0 means the file has none, and the search goes straight to
    // segments.
    if (section_table && section_entry_size && section_count && *section_table != 0) {
        for (std::uint64_t index = 0; index < *section_count; ++index) {
            std::uint64_t const entry = *section_table + index * *section_entry_size;
            if (reader.word(entry + 4, 4) != section_type_note)
                continue;
            auto const offset = reader.address(entry + (wide ? 0x18 : 0x10));
            auto const size = reader.address(entry + (wide ? 0x20 : 0x14));
            if (offset && size)
                if (auto version = find_in_area(reader, *offset, *size))
                    return version;
        }
    }
    auto const segment_table = reader.address(wide ? 0x20 : 0x1C);
    auto const segment_entry_size = reader.word(wide ? 0x36 : 0x2A, 2);
    auto const segment_count = reader.word(wide ? 0x38 : 0x2C, 2);
    if (!segment_table || !segment_entry_size || !segment_count)
        return std::nullopt;
    for (std::uint64_t index = 0; index < *segment_count; ++index) {
        std::uint64_t const entry = *segment_table + index * *segment_entry_size;
        if (reader.word(entry, 4) != segment_type_note)
            continue;
        auto const offset = reader.address(entry + (wide ? 0x08 : 0x04));
        auto const size = reader.address(entry + (wide ? 0x20 : 0x10));
        if (offset && size)
            if (auto version = find_in_area(reader, *offset, *size))
                return version;
    }
    return std::nullopt;
}

} // namespace

std::expected<FileVersion, int> read_file_version(std::filesystem::path const& path)
{
    std::error_code error;
    auto const status = std::filesystem::status(path, error);
    // Status comes first, so a missing path gives ENOENT and a folder gives EISDIR before any
    // open. A failed open reports errno, or EACCES when errno is 0.
    if (!std::filesystem::exists(status))
        return std::unexpected(ENOENT);
    if (std::filesystem::is_directory(status))
        return std::unexpected(EISDIR);
    auto const size = std::filesystem::file_size(path, error);
    if (error)
        return std::unexpected(error.value());
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return std::unexpected(errno != 0 ? errno : EACCES);
    ElfReader reader(file, size);
    if (!reader.identify())
        return std::unexpected(ENOEXEC);
    if (auto version = find_version(reader))
        return *version;
    return std::unexpected(ENODATA);
}

std::string local_version_text(std::filesystem::path const& path)
{
    auto const version = read_file_version(path);
    if (version)
        return version->text();
    // Any other error, such as ENOEXEC or ENODATA, becomes "ERROR(" followed by the errno number
    // and ")".
    if (version.error() == ENOENT)
        return "NoFile";
    return "ERROR(" + std::to_string(version.error()) + ")";
}

} // namespace velmora::updater
