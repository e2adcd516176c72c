// A lyric-tag library for the binding tests: it reads nothing, but notes the path it was
// initialised with and fills the player-information table. GetCurrPlayerIndex,
// TQSGetLyricsOneLineAnsi and TQSIsLyrics are left out on purpose.

#include <cstdint>
#include <cstring>

#define EXPORT extern "C" __attribute__((visibility("default")))

namespace {
char g_initialised_with[4096];
}

struct Table {
    std::int32_t count;
    struct {
        std::int32_t identifier;
        std::int32_t flags;
    } entries[50];
};

EXPORT char const* TestInitialisedWith()
{
    return g_initialised_with;
}

EXPORT std::int32_t TQSInitPlayerInfo(char const* path)
{
    std::strncpy(g_initialised_with, path, sizeof g_initialised_with - 1);
    return 1;
}

EXPORT std::int32_t GetPlayerInfos(Table* table)
{
    table->count = 2;
    table->entries[0] = { 1, 0 };
    table->entries[1] = { 7, 1 };
    return 1;
}

EXPORT std::int32_t TQSMarkingFromBuffer(char const*, char const*, std::int32_t length)
{
    return length == 5 ? 1 : 0;
}

EXPORT std::int32_t TQSDeleteLyricsAnsi(char const* path)
{
    return path[0] == '/' ? 1 : 0;
}
