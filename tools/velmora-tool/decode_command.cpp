// velmora-tool decode SRC OUT.wav|-: the engine's batch service, the first 30 seconds of a song
// as a WAV file, called through TQSPlayer.so's GetRaw as any client would. "-" writes the WAV
// on standard output (made in a temporary file first: the engine writes files only).

#include "common/codepage.h"
#include "common/file_io.h"
#include "common/printable_text.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/engine_library.h"
#include "tools/velmora-tool/output_file.h"

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <unistd.h>

namespace velmora::tool {
namespace {

constexpr char const* usage = "decode SRC OUT.wav|-";
// Larger than any WAV GetRaw writes (about 5.3 MB).
constexpr std::size_t largest_wav = 64u << 20;

// A file for the WAV on its way to standard output, removed with the object; its path is
// empty when it could not be made.
class TemporaryWav {
public:
    TemporaryWav()
    {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-decode-XXXXXX").string();
        int const descriptor = ::mkstemp(pattern.data());
        if (descriptor < 0)
            return;
        ::close(descriptor);
        m_path = std::move(pattern);
    }
    TemporaryWav(TemporaryWav const&) = delete;
    TemporaryWav& operator=(TemporaryWav const&) = delete;
    ~TemporaryWav()
    {
        if (!m_path.empty())
            ::unlink(m_path.c_str());
    }
    std::string const& path() const { return m_path; }

private:
    std::string m_path;
};

int run_decode(std::span<char const* const> arguments)
{
    if (arguments.size() != 2)
        return usage_error(usage);
    if (auto output = check_output(arguments[1]); !output) {
        std::fprintf(stderr, "velmora-tool: %s\n", output.error().c_str());
        return 1;
    }
    auto engine = EngineLibrary::load();
    if (!engine) {
        std::fprintf(stderr, "velmora-tool: %s\n", engine.error().c_str());
        return 1;
    }
    bool const to_standard_output = arguments[1] == standard_output_name;
    std::optional<TemporaryWav> temporary;
    if (to_standard_output && temporary.emplace().path().empty()) {
        std::fprintf(stderr, "velmora-tool: cannot create a temporary file\n");
        return 1;
    }
    // The engine takes paths as the player names them, in the active code page.
    auto const source = common::from_fs_path(arguments[0]);
    auto const output
        = to_standard_output ? common::from_fs_path(temporary->path()) : common::from_fs_path(arguments[1]);
    if (engine->function<engine::exports::GetRawFunction>("GetRaw")(source.c_str(), output.c_str()) != 1) {
        std::fprintf(stderr,
            "velmora-tool: %s was not decoded (it cannot be opened or decoded, lasts 27 seconds or less, or %s cannot "
            "be written)\n",
            common::printable(arguments[0]).c_str(), common::printable(arguments[1]).c_str());
        return 1;
    }
    if (!to_standard_output)
        return 0;
    auto const wav = common::read_whole_file(temporary->path(), largest_wav);
    auto written = wav ? write_output(arguments[1], *wav) : std::unexpected(std::string("cannot read the decoded WAV"));
    if (!written) {
        std::fprintf(stderr, "velmora-tool: %s\n", written.error().c_str());
        return 1;
    }
    return 0;
}

} // namespace
} // namespace velmora::tool

VELMORA_TOOL_COMMAND(decode, "decode SRC OUT.wav|-",
    "writes the first 30 seconds of a song as WAV (the engine's GetRaw); - for standard output",
    velmora::tool::run_decode);
