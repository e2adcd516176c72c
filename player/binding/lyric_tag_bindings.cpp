/*
 * Binds the lyric tag library and the lyric reader by export name. On load, LyricTagLibraryBinding
 * clears its player information table, loads the module, initialises it from PlayerInfos.ini in
 * the program directory and fills the table only when that initialisation succeeds. Most wrappers
 * answer 0 when the export is absent; those returning an index answer -1, and void exports report
 * only whether the call was made.
 */
#include "player/binding/lyric_tag_bindings.h"

#include "common/program_directory.h"

namespace velmora::binding {

namespace {

using PathFunction = int(char const*);
using RequestFunction = int(void*);
using NoArgumentFunction = int();
using MarkingFunction = int(char const*, char const*, int);
using SetLyricsFunction = int(char const*, char const*);
using SetPlayerInfoFunction = void(std::int32_t);
using GetPlayerInfosFunction = int(PlayerInformationTable*);
using GetTQSDataClsFunction = void*(char const*, int);

// Fallback for exports whose answer is a count or flag.
constexpr int missing = 0;
// Fallback for exports answering an index, so that absence is not confused with index 0.
constexpr int missing_index = -1;

} // namespace

bool LyricTagLibraryBinding::load(std::filesystem::path const& path)
{
    // The table is reset before loading, so after a failed load or failed initialisation it never
    // holds a previous module's data.
    m_player_information = {};
    if (!ModuleBinding::load(path))
        return false;
    // The path is kept in a local string so that its c_str() stays valid through the call.
    auto const player_infos = (common::program_directory() / "PlayerInfos.ini").string();
    // A nonzero answer counts as success; a missing export yields 0, so the table then stays
    // empty. The GetPlayerInfos result is not checked.
    if (call<PathFunction>("TQSInitPlayerInfo", missing, player_infos.c_str()) != 0)
        call<GetPlayerInfosFunction>("GetPlayerInfos", missing, &m_player_information);
    // Load answers true as soon as the module is loaded, even if initialisation failed.
    return true;
}

int LyricTagLibraryBinding::get_curr_player_index()
{
    return call<NoArgumentFunction>("GetCurrPlayerIndex", missing_index);
}

bool LyricTagLibraryBinding::set_player_info(std::int32_t value)
{
    // The export answers nothing; the bool only tells whether it could be called.
    return call_void<SetPlayerInfoFunction>("TQSSetPlayerInfo", value);
}

int LyricTagLibraryBinding::is_lyrics(char const* path)
{
    return call<PathFunction>("TQSIsLyrics", missing, path);
}

int LyricTagLibraryBinding::search_lyrics(void* request)
{
    return call<RequestFunction>("TQSSearchLyricsAnsi", missing, request);
}

int LyricTagLibraryBinding::search_lyrics_view(void* request)
{
    return call<RequestFunction>("TQSSearchLyricsViewAnsi", missing, request);
}

int LyricTagLibraryBinding::mark_lyrics2(void* request)
{
    return call<RequestFunction>("TQSMarkLyrics2Ansi", missing, request);
}

int LyricTagLibraryBinding::get_full_lyrics(void* request)
{
    return call<RequestFunction>("TQSGetFullLyricsAnsi", missing, request);
}

int LyricTagLibraryBinding::auto_get_lyrics(void* request)
{
    return call<RequestFunction>("TQSAutoGetLyricsAnsi", missing, request);
}

int LyricTagLibraryBinding::get_lyrics_one_line(void* request)
{
    // Unlike the other request calls, this one answers an index, so its fallback is -1.
    return call<RequestFunction>("TQSGetLyricsOneLineAnsi", missing_index, request);
}

int LyricTagLibraryBinding::set_lyrics(char const* path, char const* text)
{
    return call<SetLyricsFunction>("TQSSetLyricsAnsi", missing, path, text);
}

int LyricTagLibraryBinding::marking_from_buffer(char const* path, char const* text, int length)
{
    return call<MarkingFunction>("TQSMarkingFromBuffer", missing, path, text, length);
}

int LyricTagLibraryBinding::marking_from_buffer2(char const* path, char const* text, int length)
{
    return call<MarkingFunction>("TQSMarkingFromBuffer2", missing, path, text, length);
}

int LyricTagLibraryBinding::delete_lyrics(char const* path)
{
    return call<PathFunction>("TQSDeleteLyricsAnsi", missing, path);
}

int LyricTagLibraryBinding::delete_lyrics_tqs20(char const* path)
{
    return call<PathFunction>("DeleteLyricsTQS20", missing, path);
}

int LyricReaderBinding::get_tqs_lyrics_mode(char const* path)
{
    return call<PathFunction>("GetTQSLyricsMode", missing, path);
}

void* LyricReaderBinding::get_tqs_data_cls(char const* path, int reserved)
{
    // The null fallback is cast so that it has the export's return type, void*.
    return call<GetTQSDataClsFunction>("GetTQSDataCls", static_cast<void*>(nullptr), path, reserved);
}

} // namespace velmora::binding
