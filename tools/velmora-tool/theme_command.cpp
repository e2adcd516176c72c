// velmora-tool theme: what a colour theme makes of one colour.

#include "player/skin/hls.h"
#include "tools/velmora-tool/command.h"

#include <cstdio>
#include <cstdlib>
#include <optional>

namespace velmora::tool {
namespace {

constexpr std::string_view usage = "theme COLOR THEME VALUE1 VALUE2";

std::optional<long> number(char const* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 0);
    if (!*text || *end)
        return std::nullopt;
    return value;
}

// COLOR is 0x00BBGGRR in decimal (or 0x hex); the result is printed the same way.
int run_theme(std::span<char const* const> arguments)
{
    if (arguments.size() != 4)
        return usage_error(usage);
    auto color = number(arguments[0]);
    auto theme = number(arguments[1]);
    auto value1 = number(arguments[2]);
    auto value2 = number(arguments[3]);
    if (!color || !theme || !value1 || !value2 || *color < 0 || *color > 0xFFFFFF)
        return usage_error(usage);
    auto result = skin::apply_theme(static_cast<skin::ColorRef>(*color), static_cast<int>(*theme),
        static_cast<int>(*value1), static_cast<int>(*value2));
    std::printf("%u\n", result);
    return 0;
}

} // namespace

VELMORA_TOOL_COMMAND(theme, usage, "prints the colour a theme makes of COLOR (decimal 0x00BBGGRR)", run_theme);

} // namespace velmora::tool
