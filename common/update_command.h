#pragma once
// The update command string the player hands to the update libraries:
//
//   <manifest URL> "@@" <identifier> "##" <local version file name> ["$$" <tail>]
//
// e.g. "http://host/Velmora/Velmora.xml@@plovite Auto Updater##Verstamp.dll$$3". The
// identifier matches when, upper-cased, it is "PLOVITE AUTO UPDATER". The updater library cuts
// the version file name at "$$" (the tail belongs to the updater program); the update check
// takes the whole text after "##".

#include <optional>
#include <string>
#include <string_view>

namespace velmora::common {

inline constexpr std::string_view update_identifier = "PLOVITE AUTO UPDATER";
inline constexpr std::string_view default_version_file_name = "TQSVersion.dll";

struct UpdateCommand {
    std::string manifest_url;
    std::string identifier;
    std::string version_file_name;
};

// The updater library's reading: the version file name ends at the first "$$". Each reason
// for refusing the string is traced. nullopt: the string is not for us.
std::optional<UpdateCommand> parse_updater_command(std::string_view command);

// The update check's reading: the version file name is the whole text after "##". Silent.
std::optional<UpdateCommand> parse_check_command(std::string_view command);

} // namespace velmora::common
