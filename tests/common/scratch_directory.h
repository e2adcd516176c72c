/*
 * Each ScratchDirectory is named after the running test's suite and test name, so tests never
 * share files and a rerun starts from an empty folder. The helpers write and read files in binary
 * mode, so line endings and byte order marks reach the code under test unchanged.
 */
#pragma once
// A fresh directory per test under the test binary folder, removed afterwards, and helpers to
// put exact bytes into files and read them back.

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <iterator>
#include <string>
#include <string_view>

namespace velmora::test {

class ScratchDirectory {
public:
    ScratchDirectory()
    {
        auto const* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // Outside a running test there is no test info, and the fixed name "scratch" is used.
        std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "scratch";
        // Parameterized test names contain '/', which would otherwise add directory levels to the
        // path.
        for (char& c : name)
            if (c == '/')
                c = '_';
        m_path = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "scratch" / name;
        // Clears whatever an earlier, interrupted run left under the same name.
        std::filesystem::remove_all(m_path);
        std::filesystem::create_directories(m_path);
    }
    // Copies are refused because each copy's destructor would delete the same directory.
    ScratchDirectory(ScratchDirectory const&) = delete;
    ScratchDirectory& operator=(ScratchDirectory const&) = delete;
    ~ScratchDirectory()
    {
        std::error_code error;
        // Owner permissions are added back first so a test that made the folder unwritable can
        // still have it removed; the error_code overloads keep the destructor from throwing.
        std::filesystem::permissions(
            m_path, std::filesystem::perms::owner_all, std::filesystem::perm_options::add, error);
        std::filesystem::remove_all(m_path, error);
    }

    std::filesystem::path const& path() const { return m_path; }
    std::filesystem::path operator/(std::string_view name) const { return m_path / name; }

private:
    std::filesystem::path m_path;
};

inline void write_bytes(std::filesystem::path const& file, std::string_view bytes)
{
    // Truncates any existing file; an open or write failure is not reported.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

inline std::string read_bytes(std::filesystem::path const& file)
{
    std::ifstream in(file, std::ios::binary);
    // A file that cannot be opened reads as an empty string.
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

} // namespace velmora::test
