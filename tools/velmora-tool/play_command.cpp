// velmora-tool play FILE|URL: headless playback through TQSPlayer.so on a window of the system
// layer, as the player does it: stream texts and the end of the song arrive as messages.
//   --lyrics FILE      prints each line of a lyric file (line-timed or word-timed) as it becomes
//                      current; without it, the lyrics the song file itself carries (read
//                      through QXD.so, as the player reads them), if any
//   --equalizer LIST   ten band sliders and the pre-amplifier, 0..24 with 12 flat ("12,...,12,12")
//   --spectrum         reads the spectrum ten times a second, as the player's display does, and
//                      draws it on the terminal

#include "common/codepage.h"
#include "common/engine_codes.h"
#include "common/messages.h"
#include "platform/core/message_loop.h"
#include "platform/core/window.h"
#include "player/binding/lyric_tag_bindings.h"
#include "player/binding/module_binding.h"
#include "player/lyrics/lyric_document.h"
#include "player/lyrics/lyric_tag_records.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/engine_library.h"

#include <array>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <optional>
#include <sstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace velmora::tool {
namespace {

constexpr char const* usage = "play [--lyrics FILE] [--equalizer S0,...,S9,PRE] [--spectrum] FILE|URL";
constexpr std::uintptr_t display_timer = 1;

struct PlayOptions {
    std::string source;
    std::optional<std::string> lyrics;
    std::optional<std::vector<int>> equalizer; // ten bands and the pre-amplifier
    bool spectrum { false };
};

std::optional<std::vector<int>> parse_sliders(std::string const& text)
{
    std::vector<int> values;
    std::istringstream stream(text);
    std::string item;
    while (std::getline(stream, item, ',')) {
        char* end = nullptr;
        long value = std::strtol(item.c_str(), &end, 10);
        if (item.empty() || *end != '\0' || value < 0 || value > 24)
            return std::nullopt;
        values.push_back(static_cast<int>(value));
    }
    if (values.size() != 11)
        return std::nullopt;
    return values;
}

std::optional<PlayOptions> parse(std::span<char const* const> arguments)
{
    PlayOptions options;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string argument = arguments[i];
        bool has_value = i + 1 < arguments.size();
        if (argument == "--lyrics" && has_value) {
            options.lyrics = arguments[++i];
        } else if (argument == "--equalizer" && has_value) {
            options.equalizer = parse_sliders(arguments[++i]);
            if (!options.equalizer)
                return std::nullopt;
        } else if (argument == "--spectrum") {
            options.spectrum = true;
        } else if (argument.starts_with("--") || !options.source.empty()) {
            return std::nullopt;
        } else {
            options.source = argument;
        }
    }
    if (options.source.empty())
        return std::nullopt;
    return options;
}

// The lyric text to follow: the given file's, else the song file's own; nothing for a stream
// or a song without lyrics.
std::optional<std::string> lyric_text(PlayOptions const& options)
{
    if (options.lyrics) {
        std::ifstream file(*options.lyrics, std::ios::binary);
        std::string text { std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>() };
        if (!file)
            return std::nullopt;
        return text;
    }
    binding::LyricReaderBinding reader;
    if (!reader.load(binding::ModuleBinding::module_path(binding::LyricReaderBinding::system_name)))
        return std::nullopt;
    // The reader takes a text of the active code page, as the player hands it over.
    std::string const path = common::from_fs_path(options.source);
    auto const* record = static_cast<TQSDataCls const*>(reader.get_tqs_data_cls(path.c_str()));
    if (record == nullptr || record->text == nullptr || *record->text == '\0')
        return std::nullopt;
    return std::string(record->text);
}

// One terminal line of 32 bars, logarithmically spaced as the player's display spaces them.
void draw_spectrum(std::array<float, 1024> const& bins)
{
    static constexpr char const* levels[] = { " ", "▁", "▂", "▃", "▄", "▅", "▆", "▇", "█" };
    std::string line = "\r";
    int first = 0;
    for (int bar = 0; bar < 32; ++bar) {
        int last = std::min(1023, std::max(first + 1, static_cast<int>(std::pow(2.0, 10.0 * bar / 31.0))));
        float sum = 0;
        for (int bin = first; bin < last; ++bin)
            sum += bins[static_cast<std::size_t>(bin)];
        first = last;
        int height = std::clamp(static_cast<int>(std::sqrt(sum) * 8.0f), 0, 8);
        line += levels[height];
    }
    std::fputs(line.c_str(), stdout);
    std::fflush(stdout);
}

int run_play(std::span<char const* const> arguments)
{
    auto options = parse(arguments);
    if (!options)
        return usage_error(usage);
    auto engine = EngineLibrary::load();
    if (!engine) {
        std::fprintf(stderr, "velmora-tool: %s\n", engine.error().c_str());
        return 1;
    }
    bool terminal = isatty(STDOUT_FILENO) != 0;

    auto window = platform::create_window({ .class_name = "VelmoraPlay",
        .caption = "velmora-tool play",
        .handler = [&](platform::WindowHandle, unsigned message, platform::WParam wparam,
                       platform::LParam lparam) -> platform::LResult {
            if (message == messages::EngineStreamText && lparam != 0) {
                // The engine's buffer is valid until its next post: print it now.
                std::printf("%s%s\n", terminal && options->spectrum ? "\r" : "", reinterpret_cast<char const*>(lparam));
            } else if (message == messages::EngineEndOfPlay && wparam == 1) {
                std::printf("%send of play\n", terminal && options->spectrum ? "\n" : "");
                platform::post_quit_message(0);
            } else if (message == messages::LyricLineChanged && lparam != 0) {
                auto const* line = reinterpret_cast<lyrics::LyricLine const*>(lparam);
                if (line->text)
                    std::printf("[%02d:%02d] %s\n", line->time / 6000, line->time / 100 % 60, line->text->c_str());
            }
            std::fflush(stdout);
            return 0;
        } });

    lyrics::LyricDocument document;
    auto text = lyric_text(*options);
    bool const follow_lyrics = text && document.load(window, *text, options->source);
    if (options->lyrics && !follow_lyrics) {
        std::fprintf(stderr, "velmora-tool: %s holds no time-tagged lyrics\n", options->lyrics->c_str());
        engine->function<engine::exports::ReleaseFunction>("Release")();
        platform::destroy_window(window);
        return 1;
    }
    if (options->equalizer) {
        engine->function<engine::exports::SetEQualizerValueFunction>("SetEQualizerValue")(
            options->equalizer->data(), options->equalizer->back());
        engine->call("EnableEQualizer", 1);
    }
    int started = start_playback(*engine, window, options->source, 200);
    if (started != engine_codes::Success) {
        std::fprintf(
            stderr, "velmora-tool: cannot play %s: %s\n", options->source.c_str(), describe_result(started).c_str());
        engine->function<engine::exports::ReleaseFunction>("Release")();
        platform::destroy_window(window);
        return 1;
    }
    // The equalizer values may have come before the engine was initialised; apply them to the song.
    if (options->equalizer)
        engine->call("EnableEQualizer", 1);

    bool timed = follow_lyrics || options->spectrum;
    if (timed)
        platform::set_timer(window, display_timer, 100);
    std::array<float, 1024> bins {};
    int exit_code = platform::run_message_loop([&](platform::Message const& message) {
        if (message.window != window || message.message != messages::Timer || message.wparam != display_timer)
            return false;
        if (follow_lyrics && engine->call("GetCurrentPlayState") == engine_codes::StatePlaying)
            document.advance(static_cast<std::uint32_t>(std::max(engine->call("GetCurrentPlayTime"), 0)));
        if (options->spectrum
            && engine->function<engine::exports::GetSpectrumData1024Function>("GetSpectrumData1024")(bins.data())
                == engine_codes::Success
            && terminal)
            draw_spectrum(bins);
        return true;
    });
    engine->function<engine::exports::ReleaseFunction>("Release")();
    platform::destroy_window(window);
    return exit_code;
}

} // namespace
} // namespace velmora::tool

VELMORA_TOOL_COMMAND(play, "play [--lyrics FILE] [--equalizer S0,...,S9,PRE] [--spectrum] FILE|URL",
    "plays a song or stream headless, printing stream texts, lyric lines and the end of play", velmora::tool::run_play);
