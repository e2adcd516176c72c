#pragma once
// Where lyrics are kept in each kind of tag. The lyric-tag module reads and writes them there;
// the play list's tag reader looks there to say whether a file carries lyrics of its own.

namespace velmora::lyrictag {

inline constexpr char const* ours_field_name = "TQS_LYRICS"; // Vorbis comment, ASF attribute
inline constexpr char const* vorbis_lyrics_field = "LYRICS";
inline constexpr char const* vorbis_synced_lyrics_field = "SYNCEDLYRICS";
inline constexpr char const* mp4_lyrics_atom = "\xC2\xA9lyr"; // "©lyr" as TagLib names it (UTF-8)
inline constexpr char const* mp4_ours_atom = "----:com.apple.iTunes:TQS_LYRICS";
inline constexpr char const* asf_lyrics_attribute = "WM/Lyrics";

} // namespace velmora::lyrictag
