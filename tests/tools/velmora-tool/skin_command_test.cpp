// velmora-tool skin, run as a user runs it: the image written whole or the failure reported,
// and names from a package shown with their control characters escaped.

#include "tests/modules/VlmrSkin/zip_writer.h"
#include "tests/support/command_output.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>
#include <sys/stat.h>

namespace velmora::tool {
namespace {

namespace fs = std::filesystem;

// Both the tool and the skin package come from the built distribution folder, and the first test
// asserts that the package exists before using it.
fs::path const dist = VELMORA_DIST_DIR;
fs::path const package
    = dist / "Skins" / "\xEB\xB2\xA8\xEB\xAA\xA8\xEB\x9D\xBC_\xEA\xB8\xB0\xEB\xB3\xB8\xEC\x8A\xA4\xED\x82\xA8.velmora";

// Each test gets a folder named after itself and emptied first, so an old cut.png or FIFO from an
// earlier run cannot make a check pass or make mkfifo fail.
fs::path scratch_directory()
{
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto directory = fs::path(VELMORA_TEST_BINARY_DIR) / "skin-command-scratch" / info->name();
    fs::remove_all(directory);
    fs::create_directories(directory);
    return directory;
}

// The shell runs the tool with the limit and SIGXFSZ ignored, so that a write past the limit
// fails with EFBIG as on a full disk.
test::CommandOutcome render(std::string const& output, std::string const& shell_setup = {})
{
    // The two paths reach the tool as $0 and $1 of sh -c rather than inside the script text.
    // timeout stops a hung run after 60 seconds, and 2>&1 puts the tool's error messages into
    // output so the checks can see them.
    return test::run_command("sh -c '" + shell_setup + " exec timeout 60 " + (dist / "velmora-tool").string()
        + " skin render \"$0\" MAIN \"$1\"' '" + package.string() + "' '" + output + "' 2>&1");
}

TEST(SkinCommand, RenderReportsAnImageThatCannotBeWritten)
{
    ASSERT_TRUE(fs::exists(package)) << package;
    auto directory = scratch_directory();

    // A normal render comes first. Its file is the size reference for the piped render at the end,
    // and a size over 1024 bytes shows it is more than an empty or header-only image.
    auto written = render((directory / "whole.png").string());
    EXPECT_EQ(written.exit_code, 0) << written.output;
    EXPECT_GT(fs::file_size(directory / "whole.png"), 1024u);

    struct Case {
        char const* name;
        std::string output;
        std::string shell_setup;
        char const* message;
    };
    // Each target must exit with 1 and give its own message. With a one-block size limit the write
    // itself fails ("cannot write"), while /dev/full, a FIFO and a folder are each refused as no
    // regular file.
    Case const cases[] = {
        { "a full disk", (directory / "cut.png").string(), "trap \"\" XFSZ; ulimit -f 1;", "cannot write" },
        { "/dev/full", "/dev/full", "", "is no regular file" },
        { "a FIFO", (directory / "out.fifo").string(), "", "is no regular file" },
        { "a folder", directory.string(), "", "is no regular file" },
    };
    // The FIFO has to exist before the loop, or the FIFO case would test a missing path instead.
    ASSERT_EQ(::mkfifo((directory / "out.fifo").c_str(), 0600), 0);
    for (auto const& c : cases) {
        auto const refused = render(c.output, c.shell_setup);
        EXPECT_EQ(refused.exit_code, 1) << c.name << ": " << refused.output;
        EXPECT_NE(refused.output.find(c.message), std::string::npos) << c.name << ": " << refused.output;
    }
    // A failed write must not leave a partial image behind; reporting the error is not enough.
    EXPECT_FALSE(fs::exists(directory / "cut.png")) << "a cut image is left behind";

    // Output "-" sends the image to standard output. There is no 2>&1 here, so output holds only
    // the image bytes, which must start with the eight-byte PNG signature and be as long as the
    // file written earlier.
    auto piped = test::run_command((dist / "velmora-tool").string() + " skin render '" + package.string() + "' MAIN -");
    EXPECT_EQ(piped.exit_code, 0);
    EXPECT_EQ(piped.output.substr(0, 8), "\x89PNG\r\n\x1A\n");
    EXPECT_EQ(piped.output.size(), fs::file_size(directory / "whole.png"));
}

TEST(SkinCommand, ControlCharactersOfEntryNamesAreShownEscaped)
{
    auto directory = scratch_directory();
    auto const hostile = directory / "hostile.velmora";
    // The single entry's name has ESC and BEL bytes before "main.xml", and both check and render
    // must reject the package with exit code 1.
    modules::fixture::write_zip(hostile, { { "\x1B]0;owned\x07\x1B[2Jmain.xml", "<x/>", std::nullopt } });
    for (char const* command : { "check", "render" }) {
        auto const run = test::run_command((dist / "velmora-tool").string() + " skin " + command + " '"
            + hostile.string() + "'"
            + (std::string(command) == "render" ? " MAIN '" + (directory / "out.png").string() + "'" : "") + " 2>&1");
        EXPECT_EQ(run.exit_code, 1) << command << ": " << run.output;
        // The name must appear with each control byte written as a literal backslash-x escape, and
        // no raw ESC or BEL byte may reach the output.
        EXPECT_NE(run.output.find("\\x1B]0;owned\\x07\\x1B[2Jmain.xml"), std::string::npos)
            << command << ": " << run.output;
        EXPECT_EQ(run.output.find_first_of("\x1B\x07"), std::string::npos) << command << ": " << run.output;
    }
}

} // namespace
} // namespace velmora::tool
