#pragma once
// Other programs and pages the player starts: the home program and the skin maker of the
// installation when they are there, and the maker's web pages in the user's browser. The
// portal and guide hosts are deployment settings (VELMORA_PORTAL_HOST and VELMORA_GUIDE_HOST,
// else the hosts the build was configured with).

#include "player/controller/player_ports.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora::controller {

inline constexpr std::string_view home_program = "MiniHome\\TavioMiniHome.exe";
inline constexpr std::string_view home_skins_page = "/tavio_mini_home_bbs/home/main_skin.asp";
inline constexpr std::string_view home_start_page = "/tavio_mini_home_bbs/mini_default.asp";
inline constexpr std::string_view user_guide_page = "/p/user-guide.html";
inline constexpr std::string_view bug_board_page = "/bbs/list.asp?BBSName=M_BBS_BUG";
inline constexpr std::string_view company_page = "/tavio_help/dm_company_info.htm";

// The skin maker's key keeps its program's path; in our registry store it is a section of its
// own beside the player's.
inline constexpr std::string_view skin_maker_section = "TavioSkinMaker";
inline constexpr std::string_view skin_maker_value = "SkinMakerExePath";

std::string portal_host();
std::string guide_host();
// The skin maker's program, when it is installed.
std::optional<std::string> skin_maker_path();

// Starts programs detached from the player and pages with xdg-open.
class DesktopLauncher final : public ProgramLauncher {
public:
    bool open_page(std::string const& url) override;
    bool run(std::string const& program, std::vector<std::string> const& arguments) override;
};

} // namespace velmora::controller
