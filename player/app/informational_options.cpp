/*
 * Answers a lone "--version"/"-V" or "--help"/"-h" by writing text to `out` and returning exit
 * code 0; any other argument list gives nothing, so the player starts.
 */
#include "player/app/informational_options.h"

namespace velmora::app {

std::optional<int> answer_informational_option(std::vector<std::string> const& arguments, std::FILE* out)
{
    // With no arguments or more than one, even an option is not answered here: "--help song.mp3"
    // goes on to start the player.
    if (arguments.size() != 1)
        return std::nullopt;
    std::string const& option = arguments.front();
    if (option == "--version" || option == "-V") {
        std::fprintf(out, "velmora %s\n", VELMORA_VERSION);
        return 0;
    }
    if (option == "--help" || option == "-h") {
        // Unlike puts, fputs adds no newline, so the text ends its own last line.
        std::fputs("usage: velmora [FILE | ADDRESS]\n"
                   "\n"
                   "Plays FILE (MP3, MP2, MP1, OGG, Opus, FLAC, M4A, AAC, WAV, AIFF, WMA or a CD track\n"
                   "shortcut) or the internet radio stream at ADDRESS (http://, https://, mms://,\n"
                   "mmst://, rtsp://). When the player already runs, it opens the file there.\n"
                   "\n"
                   "  --associate      make Velmora the default player of MP3, OGG, WMA and WAV files\n"
                   "  --help, -h       show this text\n"
                   "  --version, -V    show the version\n"
                   "\n"
                   "See also velmora-tool --help.\n",
            out);
        return 0;
    }
    return std::nullopt;
}

} // namespace velmora::app
