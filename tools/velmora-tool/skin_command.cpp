// velmora-tool skin render | check: a skin package's windows drawn off screen, and the
// package checked the way the player reads it.

#include "common/printable_text.h"
#include "common/profile.h"
#include "common/program_directory.h"
#include "common/registry.h"
#include "player/skin/skin_check.h"
#include "player/skin/skin_description.h"
#include "player/skin/skin_paths.h"
#include "player/skin/skin_renderer.h"
#include "player/skin/xml_document.h"
#include "tools/velmora-tool/command.h"
#include "tools/velmora-tool/output_file.h"
#include "tools/velmora-tool/unpacked_skin.h"

#include <QBuffer>
#include <QGuiApplication>
#include <QImage>
#include <cstdio>
#include <cstdlib>
#include <optional>
#include <string>

namespace velmora::tool {
namespace {

// One usage text covers both subcommands and is shown on any usage error, whichever subcommand was
// meant.
constexpr std::string_view usage = "skin render PACKAGE SECTION OUT.png|- [--theme N [--value1 V --value2 V]] "
                                   "[--scale 2] [--width W] [--playing SECONDS [--text TEXT]] | skin check PACKAGE";

// Names and messages come from the package: printed with their control characters escaped.
void report_error(std::string_view text)
{
    std::fprintf(stderr, "velmora-tool: %s\n", common::printable(text).c_str());
}

// Base 0 accepts decimal, "0x" hex and leading-zero octal; for example, "0x10" gives 16. Empty
// text or trailing characters such as "12px" are refused.
std::optional<int> number(char const* text)
{
    char* end = nullptr;
    long value = std::strtol(text, &end, 0);
    if (!*text || *end)
        return std::nullopt;
    return static_cast<int>(value);
}

// The first three arguments are PACKAGE, SECTION and OUT; options are read from index 3 on.
int run_render(std::span<char const* const> arguments)
{
    if (arguments.size() < 3)
        return usage_error(usage);
    skin::RenderOptions options;
    std::optional<int> value1;
    std::optional<int> value2;
    for (std::size_t i = 3; i < arguments.size(); ++i) {
        std::string_view option = arguments[i];
        // Every option takes a value, so an option at the very end is a usage error before its
        // name is even checked.
        if (i + 1 >= arguments.size())
            return usage_error(usage);
        // --text takes its value verbatim, not as a number. It and --playing both create the
        // playing state, so they work in either order.
        if (option == "--text") {
            if (!options.playing)
                options.playing.emplace();
            options.playing->text = arguments[++i];
            continue;
        }
        auto value = number(arguments[++i]);
        if (!value)
            return usage_error(usage);
        if (option == "--theme")
            options.theme = *value;
        else if (option == "--value1")
            value1 = *value;
        else if (option == "--value2")
            value2 = *value;
        else if (option == "--scale")
            options.pixel_ratio = *value;
        else if (option == "--width")
            options.width = *value;
        else if (option == "--playing") {
            if (!options.playing)
                options.playing.emplace();
            options.playing->position_seconds = *value;
        } else
            return usage_error(usage);
    }
    // The scale must be between 1 and 4.
    if (options.pixel_ratio < 1 || options.pixel_ratio > 4)
        return usage_error(usage);
    // The output is checked before the package is unpacked or anything is drawn, so a FIFO or
    // folder is refused before the work begins.
    if (auto output = check_output(arguments[2]); !output) {
        report_error(output.error());
        return 1;
    }
    // Theme values are read from the theme file and the registry store. --value1 and --value2
    // override them afterwards, so they only take effect together with --theme.
    if (options.theme >= 0) {
        auto directory = common::program_directory();
        options.values = skin::theme_values(
            options.theme, common::ProfileFile::load(directory / skin::theme_file_name), common::RegistryStore());
        if (value1)
            options.values.value1 = *value1;
        if (value2)
            options.values.value2 = *value2;
    }

    // Text is drawn with fonts, which need a Qt application.
    std::optional<QGuiApplication> application;
    int argc = 1;
    char name[] = "velmora-tool";
    char* argv[] = { name, nullptr };
    // Qt is started only when a playing state exists, since only then is text drawn. The offscreen
    // platform is set only when the user has not named a platform.
    if (options.playing) {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        application.emplace(argc, argv);
    }
    auto skin = UnpackedSkin::open(arguments[0]);
    if (!skin)
        return 1;
    skin::SkinDescription description;
    // The description is loaded from the unpacked folder, not from the package path.
    if (auto loaded = description.load(skin->folder()); !loaded) {
        report_error(loaded.error());
        return 1;
    }
    auto rendering = skin::render_at_rest(description, arguments[1], options);
    if (!rendering) {
        report_error(rendering.error());
        return 1;
    }
    // Problems found while drawing are printed but do not fail the command; the image is still
    // written.
    for (auto const& problem : rendering->problems)
        report_error(problem);
    // Encoded in memory and written with every write checked: QImage::save reports success
    // even when the disk refuses the data.
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !rendering->image.save(&buffer, "PNG")) {
        report_error("the image cannot be encoded as PNG");
        return 1;
    }
    if (auto written
        = write_output(arguments[2], std::string_view(png.constData(), static_cast<std::size_t>(png.size())));
        !written) {
        report_error(written.error());
        return 1;
    }
    // The image on standard output is not followed by its size.
    if (arguments[2] != standard_output_name)
        std::printf("%s: %d x %d\n", common::printable(arguments[2]).c_str(), rendering->image.width(),
            rendering->image.height());
    return 0;
}

// Exits with 1 when any problem is found, so scripts can use the result as a pass or fail.
int run_check(std::span<char const* const> arguments)
{
    if (arguments.size() != 1)
        return usage_error(usage);
    auto skin = UnpackedSkin::open(arguments[0]);
    if (!skin)
        return 1;
    auto report = skin::check_skin(skin->folder());
    if (!report.skin_name.empty())
        std::printf("skin: %s\n", common::printable(report.skin_name).c_str());
    for (auto const& window : report.windows) {
        // The unpacked folder's prefix is cut off to show a path inside the package. min keeps
        // substr in range when a file path is shorter than the folder.
        std::string file = window.file.substr(std::min(window.file.size(), skin->folder().size()));
        std::printf("  %-12s %-24s %3zu controls", common::printable(window.name).c_str(),
            common::printable(file).c_str(), window.controls);
        // The size is shown only when a positive width was read.
        if (window.width > 0)
            std::printf("  %d x %d", window.width, window.height);
        std::printf("\n");
    }
    for (auto const& problem : report.problems)
        std::printf("problem: %s\n", common::printable(problem).c_str());
    if (report.problems.empty())
        std::printf("no problems\n");
    return report.problems.empty() ? 0 : 1;
}

// subspan drops the subcommand word, so render and check see PACKAGE as their first argument.
int run_skin(std::span<char const* const> arguments)
{
    if (arguments.empty())
        return usage_error(usage);
    std::string_view what = arguments[0];
    if (what == "render")
        return run_render(arguments.subspan(1));
    if (what == "check")
        return run_check(arguments.subspan(1));
    return usage_error(usage);
}

} // namespace

VELMORA_TOOL_COMMAND(skin, usage, "draws a skin's window at rest, or checks a skin package", run_skin);

} // namespace velmora::tool
