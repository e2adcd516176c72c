// velmora-tool lyrics: the lyrics core from the command line.
//
//   lyrics show FILE                 kind, then "index<TAB>time<TAB>text" per line (hundredths)
//   lyrics text [--offset MS] FILE   the document's text in its source form
//   lyrics trailer AUDIO             word-timed text built from the file's binary lyrics
//   lyrics follow FILE MS...         feeds play times to the synchroniser, printing each line
//                                    change as "index<TAB>time<TAB>text<TAB>next time"
//   lyrics read AUDIO                the file's lyrics through QXD.so: the mode, then the text
//   lyrics write AUDIO LYRICFILE     marks a lyric file (ours, or ".lrc") through TQSGenDll.so
//   lyrics delete AUDIO [line|word]  deletes one form through TQSGenDll.so, both by default
//   lyrics to-lrc FILE               our text as LRC (enhanced LRC for word-timed text)
//   lyrics from-lrc FILE             LRC as our text (word-timed when it has word tags)

#include "common/codepage.h"
#include "common/messages.h"
#include "common/program_directory.h"
#include "platform/core/module.h"
#include "platform/core/window.h"
#include "player/lyrics/binary_lyrics.h"
#include "player/lyrics/lrc.h"
#include "player/lyrics/lyric_document.h"
#include "player/lyrics/lyric_tag_records.h"
#include "tools/velmora-tool/command.h"

#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <string_view>

namespace velmora::tool {
namespace {

using namespace velmora::lyrics;

// usage_error shows this when no subcommand matches the arguments it was given.
constexpr std::string_view usage = "lyrics show|text|trailer|follow|read|write|delete|to-lrc|from-lrc ...";

// The modules take paths as texts of the active code page, as the player hands them over.
std::string module_path(char const* file_name)
{
    // common::from_fs_path gives the path as text of the active code page, the form the module
    // exports below take as char const*.
    return common::from_fs_path(file_name);
}

// Reads the whole file in binary mode, so line endings reach the parsers untouched. On failure it
// prints the reason itself, and callers just return 1.
std::optional<std::string> read_text(char const* path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "velmora-tool: cannot read %s\n", path);
        return std::nullopt;
    }
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Accepts only text that from_chars consumes entirely: "250" gives 250, while "250ms", "" or, for
// an unsigned type, "-5" give nothing.
template<typename Number> std::optional<Number> number(std::string_view text)
{
    Number value {};
    auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size())
        return std::nullopt;
    return value;
}

// fwrite writes text.size() bytes as they are, without stopping at a NUL as %s would.
void print(std::string_view text)
{
    std::fwrite(text.data(), 1, text.size(), stdout);
}

// The module is looked for in the program directory, under the file name
// platform::module_file_name gives for system_name; a load error is printed here.
std::optional<platform::Module> load_module(char const* system_name)
{
    auto path = common::program_directory() / platform::module_file_name(system_name);
    auto module = platform::Module::load(path);
    if (!module) {
        std::fprintf(stderr, "velmora-tool: %s\n", module.error().c_str());
        return std::nullopt;
    }
    return std::move(*module);
}

// Loads the document without a window, prints its kind as a number and then every line. It exits 1
// when the kind is Empty, even after printing.
int show(char const* file)
{
    auto text = read_text(file);
    if (!text)
        return 1;
    LyricDocument document;
    document.load(0, *text, file);
    std::printf("kind\t%d\n", static_cast<int>(document.kind()));
    int index = 0;
    for (auto const& line : document.lines())
        std::printf("%d\t%d\t%s\n", index++, line.time, line.text.value_or("").c_str());
    return document.kind() == LyricKind::Empty ? 1 : 0;
}

int text(std::span<char const* const> arguments)
{
    std::optional<std::int32_t> offset;
    // --offset is only taken when exactly one file follows it: ["--offset","-200","song.txt"]
    // gives offset -200 and leaves ["song.txt"]. Any other use falls through to the count check
    // and its usage error.
    if (arguments.size() == 3 && std::string_view(arguments[0]) == "--offset") {
        offset = number<std::int32_t>(arguments[1]);
        if (!offset)
            return usage_error("lyrics text [--offset MS] FILE");
        arguments = arguments.subspan(2);
    }
    if (arguments.size() != 1)
        return usage_error("lyrics text [--offset MS] FILE");
    auto source = read_text(arguments[0]);
    if (!source)
        return 1;
    LyricDocument document;
    document.load(0, *source, arguments[0]);
    // Without --offset the text is written as loaded; when either call yields no text, nothing is
    // printed and the exit code is 1.
    auto written = offset ? document.text_with_offset(*offset) : document.text();
    if (!written)
        return 1;
    print(*written);
    return 0;
}

int follow(std::span<char const* const> arguments)
{
    auto source = read_text(arguments[0]);
    if (!source)
        return 1;
    // The handler prints each LyricLineChanged message, with the line's index in wparam and a
    // pointer to the LyricLine in lparam. Every message is answered with 0.
    auto window = platform::create_window({
        .class_name = "LyricFollower",
        .caption = "",
        .handler =
            [](platform::WindowHandle, unsigned message, platform::WParam index, platform::LParam lparam) {
                if (message == messages::LyricLineChanged) {
                    auto const& line = *reinterpret_cast<LyricLine const*>(lparam);
                    std::printf("%d\t%d\t%s\t%d\n", static_cast<int>(index), line.time, line.text.value_or("").c_str(),
                        line.next_time);
                }
                return platform::LResult { 0 };
            },
    });
    LyricDocument document;
    // A failed load sets the exit code to 1, but the times are still fed.
    int result = document.load(window, *source, arguments[0]) ? 0 : 1;
    for (auto const* argument : arguments.subspan(1)) {
        auto time = number<std::uint32_t>(argument);
        // A time that is not a whole unsigned number stops the feeding and makes the exit code 2.
        if (!time) {
            result = usage_error("lyrics follow FILE MS...");
            break;
        }
        document.advance(*time);
    }
    // The window is destroyed on every way out of the loop, after the last advance.
    platform::destroy_window(window);
    return result;
}

int read(char const* audio)
{
    auto reader = load_module("QXD.dll");
    if (!reader)
        return 1;
    auto mode = reader->function<std::int32_t(char const*)>("GetTQSLyricsMode");
    auto data = reader->function<TQSDataCls*(char const*, std::int32_t)>("GetTQSDataCls");
    // Both exports must be found before anything is printed.
    if (!mode || !data)
        return 1;
    std::string const path = module_path(audio);
    std::printf("mode\t%d\n", mode(path.c_str()));
    // The second argument is passed as 0. A null record exits 1 after the mode line has already
    // been printed.
    auto* record = data(path.c_str(), 0);
    if (!record)
        return 1;
    print(record->text);
    return 0;
}

int write(char const* audio, char const* lyric_file)
{
    auto source = read_text(lyric_file);
    if (!source)
        return 1;
    // Only a lower-case ".lrc" suffix is converted; any other file is marked as it stands.
    std::string text = std::string_view(lyric_file).ends_with(".lrc") ? lrc_to_lyric_text(*source) : *source;
    auto writer = load_module("TQSGenDll.dll");
    if (!writer)
        return 1;
    auto mark = writer->function<std::int32_t(char const*, char const*, std::int32_t)>(
        is_word_timed_text(text) ? "TQSMarkingFromBuffer2" : "TQSMarkingFromBuffer");
    // A missing export and a zero return are both reported as the same failure.
    if (!mark || mark(module_path(audio).c_str(), text.c_str(), static_cast<std::int32_t>(text.size())) == 0) {
        std::fprintf(
            stderr, "velmora-tool: the lyrics were not written into %s (VELMORA_TRACE=stderr says why)\n", audio);
        return 1;
    }
    return 0;
}

int erase(char const* audio, std::string_view form)
{
    auto writer = load_module("TQSGenDll.dll");
    if (!writer)
        return 1;
    std::string const path = module_path(audio);
    bool ok = true;
    // With form empty both forms are deleted, line first; "word" skips the line entry.
    for (auto [name, export_name] : { std::pair { "line", "TQSDeleteLyricsAnsi" }, { "word", "DeleteLyricsTQS20" } }) {
        if (!form.empty() && form != name)
            continue;
        auto remove = writer->function<std::int32_t(char const*)>(export_name);
        // Once ok is false, later exports are still looked up but no longer called.
        ok = ok && remove && remove(path.c_str()) != 0;
    }
    return ok ? 0 : 1;
}

int convert(char const* file, bool to_lrc)
{
    auto source = read_text(file);
    if (!source)
        return 1;
    std::string converted = to_lrc ? lyric_text_to_lrc(*source) : lrc_to_lyric_text(*source);
    print(converted);
    // Only LRC output gets a trailing line break. An empty conversion prints nothing and exits 1.
    if (to_lrc && !converted.empty())
        print("\n");
    return converted.empty() ? 1 : 0;
}

int run_lyrics(std::span<char const* const> arguments)
{
    // Each subcommand is taken only with its exact argument count; text and follow check their own
    // arguments, and anything else gets the usage line.
    if (arguments.empty())
        return usage_error(usage);
    std::string_view command = arguments[0];
    auto rest = arguments.subspan(1);
    if (command == "show" && rest.size() == 1)
        return show(rest[0]);
    if (command == "text")
        return text(rest);
    if (command == "trailer" && rest.size() == 1) {
        // The trailer's text is printed as returned; an empty result exits 1.
        auto text = read_binary_lyrics_text(rest[0]);
        print(text);
        return text.empty() ? 1 : 0;
    }
    if (command == "follow" && !rest.empty())
        return follow(rest);
    if (command == "read" && rest.size() == 1)
        return read(rest[0]);
    if (command == "write" && rest.size() == 2)
        return write(rest[0], rest[1]);
    // delete takes AUDIO alone, which deletes both forms, or AUDIO followed by exactly "line" or
    // "word".
    if (command == "delete"
        && (rest.size() == 1
            || (rest.size() == 2 && (std::string_view(rest[1]) == "line" || std::string_view(rest[1]) == "word"))))
        return erase(rest[0], rest.size() == 2 ? rest[1] : "");
    if ((command == "to-lrc" || command == "from-lrc") && rest.size() == 1)
        return convert(rest[0], command == "to-lrc");
    return usage_error(usage);
}

} // namespace
} // namespace velmora::tool

// Registers run_lyrics as the command lyrics. velmora-tool-index copies the usage and summary
// given here into the command index for help.
VELMORA_TOOL_COMMAND(lyrics, "lyrics show|text|trailer|follow|read|write|delete|to-lrc|from-lrc ...",
    "lyric texts, binary lyrics, synchronisation, and lyrics in audio files", velmora::tool::run_lyrics);
