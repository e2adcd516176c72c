// The real disk's file operations where they can go wrong: a copy cut short by a full disk,
// symbolic links, folders that must only go when empty.

#include "updater/file_system.h"
#include "updater/update_paths.h"

#include <csignal>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

namespace velmora::updater::testing {
namespace {

namespace fs = std::filesystem;

// Each test gets its own new directory under the system temp folder, and removes it with
// everything in it afterwards, so no test sees another test's files.
class DiskFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // mkdtemp replaces the trailing XXXXXX in place, so the pattern has to live in a writable
        // string whose buffer is passed.
        std::string pattern = (fs::temp_directory_path() / "velmora-disk-XXXXXX").string();
        directory = ::mkdtemp(pattern.data());
    }
    void TearDown() override
    {
        std::error_code ignored;
        // Errors are ignored so that a failed cleanup cannot fail a test or hide the failure it
        // already reported.
        fs::remove_all(directory, ignored);
    }
    void write(fs::path const& path, std::string const& content) { std::ofstream(path, std::ios::binary) << content; }
    std::string read(fs::path const& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

    fs::path directory;
    DiskFileSystem disk;
};

// Files larger than the limit cannot be written (EFBIG, as a full disk refuses them) while
// this lives.
class FileSizeLimit {
public:
    // Only the soft limit (rlim_cur) is lowered and the old limits are saved, so the destructor
    // can put back exactly what was there.
    explicit FileSizeLimit(rlim_t bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &m_previous);
        // With SIGXFSZ ignored, a write past the limit fails with EFBIG instead of the signal
        // ending the whole test process.
        m_previous_handler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit limited = m_previous;
        limited.rlim_cur = bytes;
        ::setrlimit(RLIMIT_FSIZE, &limited);
    }
    // Copying is refused so that only one object restores the saved limit and handler.
    FileSizeLimit(FileSizeLimit const&) = delete;
    FileSizeLimit& operator=(FileSizeLimit const&) = delete;
    // Tests after this scope write files at full size again.
    ~FileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &m_previous);
        std::signal(SIGXFSZ, m_previous_handler);
    }

private:
    rlimit m_previous {};
    void (*m_previous_handler)(int) { nullptr };
};

TEST_F(DiskFiles, ACopyCutShortLeavesNothingBehind)
{
    // 256 KiB against the 16 KiB limit set below: any copy of this file must stop part way
    // through, as on a full disk.
    write(directory / "big.so", std::string(256 * 1024, 'x'));
    write(directory / "installed.so", "installed");
    {
        FileSizeLimit const limit(16 * 1024);
        // Both copies fail. The checks after the scope show that copy_new leaves no partial
        // backup, and copy_over leaves the target's old content with no restore copy (name plus
        // restore_copy_suffix) behind.
        EXPECT_FALSE(disk.copy_new(directory / "big.so", directory / "big.so.lfbak"));
        EXPECT_FALSE(disk.copy_over(directory / "big.so", directory / "installed.so"));
    }
    EXPECT_FALSE(fs::exists(directory / "big.so.lfbak")) << "a partial backup is left";
    EXPECT_EQ(read(directory / "installed.so"), "installed");
    EXPECT_FALSE(fs::exists(directory / ("installed.so" + std::string(restore_copy_suffix))));
    // Without the limit both go through.
    EXPECT_TRUE(disk.copy_new(directory / "big.so", directory / "big.so.lfbak"));
    EXPECT_EQ(fs::file_size(directory / "big.so.lfbak"), 256u * 1024);
    // copy_new refuses an existing destination, and the next check shows the existing file still
    // holds its 262144 bytes.
    EXPECT_FALSE(disk.copy_new(directory / "installed.so", directory / "big.so.lfbak")) << "it exists";
    EXPECT_EQ(fs::file_size(directory / "big.so.lfbak"), 256u * 1024);
}

TEST_F(DiskFiles, SymbolicLinksAreCopiedAsLinks)
{
    write(directory / "libv.so.1", "library");
    struct Case {
        char const* name;
        fs::path link_target;
    };
    // Relative, absolute and dangling targets. The dangling one has nothing to follow, so copying
    // it only works if the link itself is copied.
    Case const cases[] = {
        { "relative", "libv.so.1" },
        { "absolute", directory / "libv.so.1" },
        { "dangling", "missing.so" },
    };
    for (auto const& c : cases) {
        SCOPED_TRACE(c.name);
        auto const link = directory / (std::string(c.name) + ".so");
        fs::create_symlink(c.link_target, link);
        auto const backup = backup_path(link);
        ASSERT_TRUE(disk.copy_new(link, backup));
        ASSERT_TRUE(fs::is_symlink(backup));
        // The backup holds the link's stored target text unchanged, not a resolved path.
        EXPECT_EQ(fs::read_symlink(backup), c.link_target);

        // The link replaced by a file, then put back from its backup.
        fs::remove(link);
        write(link, "updated");
        // copy_over from a link backup turns the regular file at the target back into a link.
        ASSERT_TRUE(disk.copy_over(backup, link));
        ASSERT_TRUE(fs::is_symlink(link));
        EXPECT_EQ(fs::read_symlink(link), c.link_target);
        // The library behind the links still holds its content, so no copy wrote through a link.
        EXPECT_EQ(read(directory / "libv.so.1"), "library");
    }
}

TEST_F(DiskFiles, OnlyEmptyFoldersAreRemoved)
{
    fs::create_directories(directory / "empty");
    fs::create_directories(directory / "full");
    write(directory / "full" / "file", "x");
    write(directory / "file", "x");
    EXPECT_TRUE(disk.remove_empty_folder(directory / "empty"));
    EXPECT_FALSE(fs::exists(directory / "empty"));
    // A folder that does not exist counts as removed, so the result is true.
    EXPECT_TRUE(disk.remove_empty_folder(directory / "missing"));
    EXPECT_FALSE(disk.remove_empty_folder(directory / "full"));
    EXPECT_TRUE(fs::exists(directory / "full" / "file"));
    // A plain file is not a folder, so it is refused and left in place.
    EXPECT_FALSE(disk.remove_empty_folder(directory / "file"));
    EXPECT_TRUE(fs::exists(directory / "file"));
}

} // namespace
} // namespace velmora::updater::testing
