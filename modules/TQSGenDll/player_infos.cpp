// The player-information exports of TQSGenDll.so: TQSInitPlayerInfo, GetPlayerInfos,
// TQSSetPlayerInfo and GetCurrPlayerIndex. Called from the player's user-interface thread.

#include "modules/TQSGenDll/player_infos.h"

#include "common/profile.h"
#include "modules/lyrictag/module_export.h"

#include <algorithm>
#include <charconv>
#include <string>

namespace velmora::lyrictag {
namespace {

constexpr std::string_view section = "PlayerInfos";
constexpr int max_entries = 50;

std::optional<TQSPlayerInfo> parse_entry(std::string_view text)
{
    TQSPlayerInfo entry {};
    auto comma = text.find(',');
    if (comma == std::string_view::npos)
        return std::nullopt;
    auto number = [](std::string_view digits, std::int32_t& out) {
        while (!digits.empty() && digits.front() == ' ')
            digits.remove_prefix(1);
        while (!digits.empty() && digits.back() == ' ')
            digits.remove_suffix(1);
        auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), out);
        return error == std::errc() && end == digits.data() + digits.size();
    };
    if (!number(text.substr(0, comma), entry.identifier) || !number(text.substr(comma + 1), entry.flags))
        return std::nullopt;
    return entry;
}

struct PlayerInfoState {
    std::optional<TQSPlayerInfoTable> table;
    std::int32_t current { -1 };
};

PlayerInfoState& state()
{
    static PlayerInfoState instance;
    return instance;
}

} // namespace

std::optional<TQSPlayerInfoTable> read_player_infos(std::filesystem::path const& path)
{
    std::error_code error;
    if (!std::filesystem::is_regular_file(path, error))
        return std::nullopt;
    auto profile = common::ProfileFile::load(path);
    int count = std::clamp(profile.read_int(section, "Count", 0), 0, max_entries);
    TQSPlayerInfoTable table {};
    for (int i = 0; i < count; ++i) {
        auto value = profile.find(section, "Player" + std::to_string(i));
        if (auto entry = value ? parse_entry(*value) : std::nullopt)
            table.entries[table.count++] = *entry;
    }
    return table;
}

} // namespace velmora::lyrictag

using velmora::lyrictag::state;

// Nonzero when the file was read; the table can then be fetched with GetPlayerInfos.
VELMORA_MODULE_EXPORT std::int32_t TQSInitPlayerInfo(char const* path)
{
    state() = {};
    if (!path)
        return 0;
    state().table = velmora::lyrictag::read_player_infos(path);
    return state().table ? 1 : 0;
}

// Fills the caller's table; answers the number of entries.
VELMORA_MODULE_EXPORT std::int32_t GetPlayerInfos(TQSPlayerInfoTable* table)
{
    if (!table || !state().table)
        return 0;
    *table = *state().table;
    return table->count;
}

// Makes the entry with this identifier the current one (none when no entry has it).
VELMORA_MODULE_EXPORT void TQSSetPlayerInfo(std::int32_t identifier)
{
    state().current = -1;
    if (!state().table)
        return;
    for (std::int32_t i = 0; i < state().table->count; ++i) {
        if (state().table->entries[i].identifier == identifier) {
            state().current = i;
            return;
        }
    }
}

VELMORA_MODULE_EXPORT std::int32_t GetCurrPlayerIndex()
{
    return state().current;
}
