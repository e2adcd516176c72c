// Commands that start other programs or pages: the skin maker, the home program, web pages and
// the about box. Programs of the installation that are absent make their command do nothing.

#include "player/controller/outside_programs.h"

#include "common/messages.h"
#include "common/profile.h"
#include "common/program_directory.h"
#include "common/registry.h"
#include "platform/core/module.h"
#include "player/controller/player_controller.h"

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>

extern char** environ;

#ifndef VELMORA_PORTAL_HOST
#define VELMORA_PORTAL_HOST "https://velmora.example.org"
#endif
#ifndef VELMORA_GUIDE_HOST
#define VELMORA_GUIDE_HOST "https://velmora.example.org"
#endif

namespace velmora::controller {

using namespace messages;

namespace {

std::string host(char const* variable, char const* fallback)
{
    char const* value = std::getenv(variable);
    return value && *value ? value : fallback;
}

} // namespace

std::string portal_host()
{
    return host("VELMORA_PORTAL_HOST", VELMORA_PORTAL_HOST);
}

std::string guide_host()
{
    return host("VELMORA_GUIDE_HOST", VELMORA_GUIDE_HOST);
}

std::optional<std::string> skin_maker_path()
{
    auto const registry = common::ProfileFile::load(common::RegistryStore().file());
    auto path = registry.find(skin_maker_section, skin_maker_value);
    if (!path || path->empty())
        return std::nullopt;
    return path;
}

// The program is started through a shell that leaves it running on its own and ends at once,
// so the player has no child to wait for.
bool DesktopLauncher::run(std::string const& program, std::vector<std::string> const& arguments)
{
    std::vector<std::string> words { "/bin/sh", "-c", "\"$0\" \"$@\" >/dev/null 2>&1 </dev/null &", program };
    words.insert(words.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t shell = 0;
    if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    return waitpid(shell, &status, 0) == shell && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

bool DesktopLauncher::open_page(std::string const& url)
{
    return run("xdg-open", { url });
}

bool PlayerController::start_outside_program(unsigned command)
{
    auto& launcher = *m_parts.launcher;
    switch (command) {
    case CommandSkinMaker:
        if (auto path = skin_maker_path())
            launcher.run(*path, {});
        return true;
    case CommandMoreSkins:
    case CommandMiniHome: {
        auto const program = common::program_directory() / platform::module_file_name(home_program);
        std::string const page
            = portal_host() + std::string(command == CommandMoreSkins ? home_skins_page : home_start_page);
        if (std::filesystem::exists(program))
            launcher.run(program.string(), { "-Vevodi", page });
        else if (command == CommandMoreSkins)
            launcher.open_page(page); // without the home program, the skins page in the browser
        return true;
    }
    case CommandUserGuide:
        launcher.open_page(guide_host() + std::string(user_guide_page));
        return true;
    case CommandBugBoard:
        launcher.open_page(portal_host() + std::string(bug_board_page));
        return true;
    case CommandCompanyPage:
        launcher.open_page(portal_host() + std::string(company_page));
        return true;
    case CommandAbout:
        m_about_box.ensure().hcredits(m_parts.window);
        return true;
    default:
        return false;
    }
}

} // namespace velmora::controller
