#pragma once
// Lyric files as lyricsd imports them: word-timed text (TQS 2.0), line-timed text (TQS 1.0)
// and LRC, which is converted (enhanced LRC with word times to word-timed text, plain LRC to
// line-timed text). Text may be UTF-8 (with or without a byte order mark) or CP949; the
// result is UTF-8 with "\r\n" line breaks. The parsing is the lyrics core's (player/lyrics);
// a file must hold at least one timed line.

#include "tools/lyricsd/catalogue.h"

#include <expected>
#include <filesystem>
#include <string>
#include <string_view>

namespace velmora::lyricsd {

struct LyricFile {
    Form form { Form::LineTimed };
    std::string text; // UTF-8, "\r\n" line breaks
    std::string artist; // as the file names them ("Singer=", "[ar:]"), else empty
    std::string title; // ("Title=", "[ti:]"), else empty
    int length_seconds { 0 }; // "[length:]" of LRC, else the last time of the lyric (rounded up)
};

std::expected<LyricFile, std::string> parse_lyric_text(std::string_view bytes);
std::expected<LyricFile, std::string> read_lyric_file(std::filesystem::path const&);

// Extensions of the files read as lyrics (".tqs", ".lrc", ".txt"; any case).
bool is_lyric_file_name(std::filesystem::path const&);

} // namespace velmora::lyricsd
