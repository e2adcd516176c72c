#pragma once
// A temporary installation for update tests: a program directory with its local version file
// (Verstamp.dll), a tiny main program that records the arguments it was started with, and
// helpers to write files, take snapshots and build ELF files that carry a version note.

#include <chrono>
#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace velmora::updater::testing {

class TestInstallation {
public:
    struct Setup {
        std::string version { "1.0.0.5" };
        std::string execute_file { "velmora" };
        int language { 18 };
        std::string version_file_name { "Verstamp.dll" };
    };

    TestInstallation();
    explicit TestInstallation(Setup);
    ~TestInstallation();

    std::filesystem::path const& directory() const { return m_directory; }
    std::filesystem::path path(std::string const& relative) const { return m_directory / relative; }

    void write(std::string const& relative, std::string const& content) const;
    void link(std::string const& relative, std::string const& target) const;
    std::optional<std::string> read(std::string const& relative) const;

    // Every file below the directory (relative path -> content), but the main program's
    // records of its starts.
    std::map<std::string, std::string> snapshot() const;
    // Every entry below the directory, of any kind, but the main program's records of its
    // starts: relative path -> "file <permissions> <content>", "link -> <target>" or
    // "folder <permissions>". Two equal trees are the same installation byte for byte.
    std::map<std::string, std::string> tree() const;
    // The updater's working files: names ending in ".upf", ".lfbak" or ".lfnew", and its journal.
    std::vector<std::string> leftovers() const;

    // The arguments the main program was last started with, waiting for it up to the timeout;
    // nullopt when it did not start.
    std::optional<std::vector<std::string>> main_program_arguments(
        std::chrono::milliseconds timeout = std::chrono::seconds(10)) const;
    // Whether the main program has been started, without waiting.
    bool main_program_started() const;

private:
    std::filesystem::path m_directory;
};

// A minimal ELF file (64-bit, little-endian) with a version note, and optional padding.
std::string versioned_elf(
    std::uint32_t major, std::uint32_t minor, std::uint32_t build, std::uint32_t revision, bool wide = true);

} // namespace velmora::updater::testing
