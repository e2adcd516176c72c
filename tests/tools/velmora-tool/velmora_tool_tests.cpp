// velmora-tool's launcher: the index the build writes, and the executable that reads it and
// loads only the module of the command it runs.

#include "tests/support/command_output.h"
#include "tools/velmora-tool/loader/command_index.h"
#include "tools/velmora-tool/loader/command_module.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <sys/wait.h>

namespace velmora::tool {
namespace {

// Both the launcher and its command modules are run from the build's distribution folder.
std::filesystem::path const dist = VELMORA_DIST_DIR;

// The per-test folder is emptied first and gets an empty commands subfolder, so a test can drop an
// index and modules into it beside a copied executable.
std::filesystem::path scratch_directory()
{
    auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    auto directory = std::filesystem::path(VELMORA_TEST_BINARY_DIR) / "tool-scratch" / info->name();
    std::filesystem::remove_all(directory);
    std::filesystem::create_directories(directory / command_directory_name);
    return directory;
}

void write_file(std::filesystem::path const& path, std::string const& text)
{
    // Binary mode keeps the line ends exactly as written. The temporary stream is closed at the
    // end of the statement, before anything reads the file.
    std::ofstream(path, std::ios::binary) << text;
}

using Outcome = test::CommandOutcome;

Outcome run(std::filesystem::path const& tool, std::string const& arguments)
{
    // stderr is merged so that the launcher's messages land in output together with stdout.
    return test::run_command(tool.string() + " " + arguments + " 2>&1");
}

TEST(CommandIndex, LinesRoundTripAndBadLinesAreNamed)
{
    auto directory = scratch_directory();
    // value() assumes index_line succeeds for both entries. The extra newline appended to the file
    // shows that the reader accepts a trailing blank line.
    IndexEntry entries[] = {
        { "decode", "decode.so", "decode SRC OUT.wav", "writes the first 30 seconds" },
        { "song-signature", "song_signature.so", "", "" }, // empty usage and summary survive
    };
    std::string text;
    for (auto const& entry : entries)
        text += index_line(entry).value();
    write_file(directory / "index", text + "\n");
    auto read = read_command_index(directory / "index");
    ASSERT_TRUE(read) << read.error();
    ASSERT_EQ(read->size(), 2U);
    EXPECT_EQ((*read)[0].summary, "writes the first 30 seconds");
    EXPECT_EQ((*read)[1].module, "song_signature.so");
    EXPECT_EQ((*read)[1].usage, "");

    // A tab inside a field or a line break in the summary would split the line, so index_line
    // refuses the entry instead of writing a line that reads back differently.
    EXPECT_FALSE(index_line({ "theme", "theme.so", "theme\tCOLOR", "" }));
    EXPECT_FALSE(index_line({ "theme", "theme.so", "", "two\nlines" }));

    for (auto const* bad :
        { "decode\tdecode.so\tusage only", "\tdecode.so\tu\ts", "decode\t\tu\ts", "decode\t../x.so\tu\ts" }) {
        write_file(directory / "index", text + bad + "\n");
        auto refused = read_command_index(directory / "index");
        ASSERT_FALSE(refused) << bad;
        EXPECT_NE(refused.error().find("line 3"), std::string::npos) << refused.error();
    }
    // A missing index file is an error, not an empty list.
    EXPECT_FALSE(read_command_index(directory / "missing"));
}

// What the build made: each command of the index is in the module the index names, and in
// --help.
TEST(CommandIndex, TheBuildIndexesEveryCommandOfItsModules)
{
    // Every indexed command must be found in its module with the same usage and summary. Every
    // command a module registers must be indexed, and each usage must appear in --help indented by
    // two spaces.
    auto commands = dist / command_directory_name;
    auto index = read_command_index(commands / command_index_name);
    ASSERT_TRUE(index) << index.error();
    // Requiring at least ten commands shows the build indexed its modules and not just a stray
    // one.
    EXPECT_GE(index->size(), 10U);
    auto help = run(dist / "velmora-tool", "--help");
    EXPECT_EQ(help.exit_code, 0);
    for (auto const& entry : *index) {
        auto listed = load_command_module(commands / entry.module);
        ASSERT_TRUE(listed) << listed.error();
        auto command = std::ranges::find(*listed, entry.name, &Command::name);
        ASSERT_NE(command, listed->end()) << entry.name << " in " << entry.module;
        EXPECT_EQ(command->usage, entry.usage);
        EXPECT_EQ(command->summary, entry.summary);
        // Every command the module registered is indexed too.
        for (auto const& sibling : *listed)
            EXPECT_NE(std::ranges::find(*index, sibling.name, &IndexEntry::name), index->end()) << sibling.name;
        EXPECT_NE(help.output.find("  " + entry.usage), std::string::npos) << entry.usage;
    }
}

TEST(Launcher, UnknownCommandsAndBrokenInstallationsAreReported)
{
    auto tool = dist / "velmora-tool";
    auto unknown = run(tool, "no-such-command");
    // An unknown command and an empty command line both exit with 2, and --version prints exactly
    // one line.
    EXPECT_EQ(unknown.exit_code, 2);
    EXPECT_NE(unknown.output.find("unknown command \"no-such-command\""), std::string::npos) << unknown.output;
    EXPECT_EQ(run(tool, "").exit_code, 2);
    EXPECT_EQ(run(tool, "--version").output, "velmora-tool " VELMORA_VERSION_TEXT "\n");

    // A copy of the executable without its commands.
    auto directory = scratch_directory();
    // The copied executable sits beside an empty commands folder with no index, so a command and
    // --help both fail with 1, naming the index.
    auto copy = directory / "velmora-tool";
    std::filesystem::copy_file(tool, copy);
    auto without_index = run(copy, "theme 255 5703 80 300");
    EXPECT_EQ(without_index.exit_code, 1);
    EXPECT_NE(without_index.output.find("the command index"), std::string::npos) << without_index.output;
    EXPECT_EQ(run(copy, "--help").exit_code, 1);

    // An index that points a command at a module that lacks it, or at none.
    auto commands = directory / command_directory_name;
    std::filesystem::copy_file(dist / command_directory_name / "theme.so", commands / "theme.so");
    // The index maps lyrics to theme.so, which does not register it, and skin to a skin.so that is
    // absent. The first must be reported as out of date, the second by the module's file name.
    write_file(commands / command_index_name, "lyrics\ttheme.so\tlyrics ...\tx\nskin\tskin.so\tskin ...\tx\n");
    auto stale = run(copy, "lyrics show x");
    EXPECT_EQ(stale.exit_code, 1);
    EXPECT_NE(stale.output.find("out of date"), std::string::npos) << stale.output;
    auto missing = run(copy, "skin check x");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.output.find("skin.so"), std::string::npos) << missing.output;
}

} // namespace
} // namespace velmora::tool
