/*
 * Builds and inspects a throwaway installation directory for updater tests. The constructor
 * creates a unique directory with mkdtemp, writes the local version file and, when named, an
 * executable shell script standing in for the main program; the destructor deletes the whole tree.
 * The script writes its arguments to a temporary file and renames it, so main_program_arguments
 * polls until the record exists and then reads it whole, while snapshot and tree leave those
 * records out. versioned_elf assembles a minimal ELF file: the header, one version note, and a
 * two-entry section table pointing at it.
 */
#include "tests/updater/test_installation.h"

#include "common/version_note.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace velmora::updater::testing {

namespace fs = std::filesystem;

namespace {

// Matched with starts_with, so the script's temporary "main-program-started.txt.<pid>" files are
// skipped as well as the final record.
constexpr char const* started_record = "main-program-started.txt";

// Records its arguments one per line, then renames the record into place so that a reader
// never sees half of it.
constexpr char const* fake_main_program = R"(#!/bin/sh
record="$(dirname "$0")/main-program-started.txt"
printf '%s\n' "$@" > "$record.$$"
mv "$record.$$" "$record"
)";

} // namespace

TestInstallation::TestInstallation()
    : TestInstallation(Setup {})
{ }

TestInstallation::TestInstallation(Setup setup)
{
    // mkdtemp replaces the XXXXXX in pattern in place, which is why a mutable string is passed.
    std::string pattern = (fs::temp_directory_path() / "velmora-install-XXXXXX").string();
    m_directory = ::mkdtemp(pattern.data());
    write(setup.version_file_name,
        "[Version]\nLast=" + setup.version + "\n[EXCUTE]\nRun=" + setup.execute_file
            + "\n[LANG]\nLang=" + std::to_string(setup.language) + "\n");
    if (!setup.execute_file.empty()) {
        write(setup.execute_file, fake_main_program);
        // Adds owner read, write and execute so the script can be run directly through its /bin/sh
        // line.
        fs::permissions(path(setup.execute_file), fs::perms::owner_all, fs::perm_options::add);
    }
}

TestInstallation::~TestInstallation()
{
    std::error_code ignored;
    // The error_code overload keeps a failed removal from throwing out of the destructor.
    fs::remove_all(m_directory, ignored);
}

void TestInstallation::write(std::string const& relative, std::string const& content) const
{
    auto const file = path(relative);
    // Creates missing parent folders, so a relative path such as "Skins/b.so" works on an empty
    // installation.
    fs::create_directories(file.parent_path());
    // Binary mode keeps the bytes exact; the temporary stream flushes and closes at the end of the
    // statement.
    std::ofstream(file, std::ios::binary) << content;
}

std::optional<std::string> TestInstallation::read(std::string const& relative) const
{
    std::ifstream in(path(relative), std::ios::binary);
    // A file that cannot be opened, for example a missing one, gives nullopt rather than an empty
    // string.
    if (!in)
        return std::nullopt;
    std::stringstream content;
    content << in.rdbuf();
    return content.str();
}

std::map<std::string, std::string> TestInstallation::snapshot() const
{
    std::map<std::string, std::string> files;
    for (auto const& entry : fs::recursive_directory_iterator(m_directory)) {
        if (!entry.is_regular_file())
            continue;
        auto const relative = fs::relative(entry.path(), m_directory).string();
        if (!relative.starts_with(started_record))
            files[relative] = *read(relative);
    }
    return files;
}

std::map<std::string, std::string> TestInstallation::tree() const
{
    std::map<std::string, std::string> entries;
    auto const permissions = [](fs::path const& path) {
        char text[8];
        // Formats the permission bits as four octal digits, e.g. owner_all alone gives "0700".
        std::snprintf(text, sizeof text, "%04o", static_cast<unsigned>(fs::status(path).permissions()));
        return std::string(text);
    };
    for (auto const& entry : fs::recursive_directory_iterator(m_directory)) {
        auto const relative = fs::relative(entry.path(), m_directory).string();
        if (relative.starts_with(started_record))
            continue;
        // Tested before is_directory, which follows the link, so a link to a folder is recorded as
        // a link and its target is not described.
        if (entry.is_symlink())
            entries[relative] = "link -> " + fs::read_symlink(entry.path()).string();
        else if (entry.is_directory())
            entries[relative] = "folder " + permissions(entry.path());
        else if (entry.is_regular_file())
            entries[relative] = "file " + permissions(entry.path()) + " " + *read(relative);
        else
            entries[relative] = "other";
    }
    return entries;
}

void TestInstallation::link(std::string const& relative, std::string const& target) const
{
    auto const file = path(relative);
    fs::create_directories(file.parent_path());
    // The target is stored as given, relative or absolute, and need not exist.
    fs::create_symlink(target, file);
}

std::vector<std::string> TestInstallation::leftovers() const
{
    std::vector<std::string> found;
    for (auto const& entry : fs::recursive_directory_iterator(m_directory)) {
        auto const name = entry.path().filename().string();
        // Names are matched at every depth and for any kind of entry, folders included.
        if (name.ends_with(".upf") || name.ends_with(".lfbak") || name.ends_with(".lfnew")
            || name == "Uplift.lfjournal")
            found.push_back(fs::relative(entry.path(), m_directory).string());
    }
    return found;
}

bool TestInstallation::main_program_started() const
{
    return fs::exists(path(started_record));
}

std::optional<std::vector<std::string>> TestInstallation::main_program_arguments(
    std::chrono::milliseconds timeout) const
{
    // The main program is a separate process: wait for its record to appear.
    auto const deadline = std::chrono::steady_clock::now() + timeout;
    while (!main_program_started()) {
        if (std::chrono::steady_clock::now() >= deadline)
            return std::nullopt;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::vector<std::string> arguments;
    // Each line is one argument, so an argument containing a newline would come back as several.
    std::istringstream lines(*read(started_record));
    for (std::string line; std::getline(lines, line);)
        arguments.push_back(line);
    return arguments;
}

std::string versioned_elf(
    std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint32_t revision, bool wide)
{
    // Header, one note, then the section table: a null section and the note section.
    std::string file(wide ? 64 : 52, '\0');
    // Writes value as size little-endian bytes at offset at, growing the file with zeros when
    // needed.
    auto put = [&file](std::size_t at, std::uint64_t value, unsigned size) {
        if (file.size() < at + size)
            file.resize(at + size, '\0');
        for (unsigned index = 0; index < size; ++index)
            file[at + index] = static_cast<char>(value >> (8 * index) & 0xFF);
    };
    std::memcpy(file.data(),
        "\x7F"
        "ELF",
        4);
    file[4] = wide ? 2 : 1; // class
    file[5] = 1; // little-endian
    file[6] = 1; // version
    common::VersionNote const note { 8, 16, common::version_note_type, "Velmora", major, minor, build, revision };
    std::size_t const note_at = file.size();
    file.append(reinterpret_cast<char const*>(&note), sizeof note);
    std::size_t const table_at = file.size();
    unsigned const entry_size = wide ? 64 : 40;
    // Two zero-filled entries: the first stays the null section, the second describes the note.
    file.resize(table_at + 2 * entry_size, '\0');
    std::size_t const entry = table_at + entry_size;
    put(entry + 4, 7, 4); // SHT_NOTE
    if (wide) {
        // The header's section table offset, entry size and entry count (2), then the note entry's
        // file offset and size; 32-bit headers use the smaller offsets below. Fields not written
        // here stay zero.
        put(0x28, table_at, 8);
        put(0x3A, entry_size, 2);
        put(0x3C, 2, 2);
        put(entry + 0x18, note_at, 8);
        put(entry + 0x20, sizeof note, 8);
    } else {
        put(0x20, table_at, 4);
        put(0x2E, entry_size, 2);
        put(0x30, 2, 2);
        put(entry + 0x10, note_at, 4);
        put(entry + 0x14, sizeof note, 4);
    }
    return file;
}

} // namespace velmora::updater::testing
