// "velmora --help" and "velmora --version" answer on standard output and end at once, without
// a display, a running player or a window.

#include "player/app/informational_options.h"
#include "tests/support/command_output.h"

#include <gtest/gtest.h>
#include <string>

namespace velmora::app {
namespace {

std::string answer(std::vector<std::string> const& arguments, std::optional<int>& code)
{
    char* text = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&text, &size);
    code = answer_informational_option(arguments, out);
    std::fclose(out);
    std::string answered(text, size);
    std::free(text);
    return answered;
}

TEST(InformationalOptions, HelpAndVersionAnswerAndEverythingElseStartsThePlayer)
{
    struct Case {
        std::vector<std::string> arguments;
        bool answered;
        char const* contains;
    };
    Case const cases[] = {
        { { "--version" }, true, "velmora " VELMORA_VERSION "\n" }, { { "-V" }, true, "velmora " VELMORA_VERSION "\n" },
        { { "--help" }, true, "usage: velmora [FILE | ADDRESS]" }, { { "-h" }, true, "--version" }, { {}, false, "" },
        { { "/music/song.mp3" }, false, "" }, { { "Update", "Complete" }, false, "" },
        { { "--version", "/music/song.mp3" }, false, "" }, // a file that happens to follow is a file to play
    };
    for (auto const& c : cases) {
        std::optional<int> code;
        std::string const text = answer(c.arguments, code);
        EXPECT_EQ(code.has_value(), c.answered) << c.contains;
        if (c.answered) {
            EXPECT_EQ(*code, 0);
            EXPECT_NE(text.find(c.contains), std::string::npos) << text;
        } else {
            EXPECT_TRUE(text.empty());
        }
    }
}

// The program itself, without a display: it prints and ends instead of starting a player.
TEST(InformationalOptions, TheProgramPrintsItsVersionAndUsage)
{
    std::string const program = std::string(VELMORA_DIST_DIR) + "/velmora";
    auto const version = test::run_command("env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 " + program + " --version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_EQ(version.output, "velmora " VELMORA_VERSION "\n");
    auto const help = test::run_command("env -u DISPLAY -u WAYLAND_DISPLAY timeout 20 " + program + " --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.output.find("usage: velmora"), std::string::npos) << help.output;
}

} // namespace
} // namespace velmora::app
