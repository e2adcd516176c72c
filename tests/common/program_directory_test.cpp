/*
 * Checks where the program and configuration folders are resolved. program_directory comes from
 * VELMORA_PROGRAM_DIR, or else from the folder of /proc/self/exe. config_directory uses
 * VELMORA_CONFIG_DIR, else the program folder when it can be written to, else "velmora" under
 * XDG_CONFIG_HOME, creating the chosen folder when needed. ScopedEnvironment objects restore
 * variables in reverse order of creation, so nested overrides unwind cleanly.
 */
#include "common/program_directory.h"
#include "tests/common/scratch_directory.h"

#include <cstdlib>
#include <gtest/gtest.h>
#include <optional>

namespace velmora::common {
namespace {

using test::ScratchDirectory;

// Sets an environment variable for one scope and restores it.
class ScopedEnvironment {
public:
    // The old value is saved before the change so the destructor can put it back; nullopt unsets
    // the variable.
    ScopedEnvironment(char const* name, std::optional<std::string> value)
        : m_name(name)
    {
        if (char const* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value->c_str(), 1) : ::unsetenv(name);
    }
    // m_name is stored as given, not copied, so the name must outlive the object; the tests pass
    // string literals.
    ~ScopedEnvironment() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    char const* m_name;
    std::optional<std::string> m_old;
};

TEST(ProgramDirectory, IsTheExecutablesFolderUnlessOverridden)
{
    ScopedEnvironment no_override("VELMORA_PROGRAM_DIR", std::nullopt);
    EXPECT_EQ(program_directory(), std::filesystem::canonical("/proc/self/exe").parent_path());
    // The variant with a separator is the same path with one "/" added.
    EXPECT_EQ(program_directory_with_separator(), program_directory().string() + "/");

    // The override path is used as given, even though it need not exist.
    ScopedEnvironment overridden("VELMORA_PROGRAM_DIR", "/opt/velmora");
    EXPECT_EQ(program_directory(), "/opt/velmora");
    EXPECT_EQ(program_directory_with_separator(), "/opt/velmora/");
}

TEST(ConfigDirectory, PortableWhenWritableElseUnderXdgConfigHome)
{
    ScratchDirectory directory;
    ScopedEnvironment no_config_override("VELMORA_CONFIG_DIR", std::nullopt);
    ScopedEnvironment config_home("XDG_CONFIG_HOME", (directory / "config").string());

    std::filesystem::create_directory(directory / "program");
    ScopedEnvironment program("VELMORA_PROGRAM_DIR", (directory / "program").string());
    // The program folder is writable here, so configuration lives beside the program.
    EXPECT_EQ(config_directory(), directory / "program");

    if (::geteuid() != 0) { // root can write anywhere
        // A non-root user cannot write to /proc, so configuration falls back to XDG_CONFIG_HOME.
        ScopedEnvironment read_only_program("VELMORA_PROGRAM_DIR", "/proc");
        EXPECT_EQ(config_directory(), directory / "config" / "velmora");
        EXPECT_TRUE(std::filesystem::is_directory(directory / "config" / "velmora")); // created on demand
    }
    // A program folder that does not exist also falls back.
    ScopedEnvironment missing_program("VELMORA_PROGRAM_DIR", (directory / "not there").string());
    EXPECT_EQ(config_directory(), directory / "config" / "velmora");

    // VELMORA_CONFIG_DIR takes precedence over both other choices, and its folder is created.
    ScopedEnvironment overridden("VELMORA_CONFIG_DIR", (directory / "chosen").string());
    EXPECT_EQ(config_directory(), directory / "chosen");
    EXPECT_TRUE(std::filesystem::is_directory(directory / "chosen"));
}

} // namespace
} // namespace velmora::common
