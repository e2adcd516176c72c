/*
 * Checks an unpacked skin folder the way the player reads it and collects every deviation as a
 * text in a SkinCheckReport. check_skin loads the description, works out each include's window
 * name, and passes each usable include to check_window. check_window loads that window's section
 * file, checks its controls, images and background face, and appends one Window entry whether or
 * not the load succeeded. Problems appear in this order: the description's own problems, then each
 * window's problems in include order, each prefixed with the window name, then any required window
 * that has no section file.
 */
#include "player/skin/skin_check.h"

#include "player/skin/skin_description.h"
#include "player/skin/skin_paths.h"
#include "player/skin/skin_section_loader.h"
#include "player/skin/window_face.h"
#include "player/skin/window_sections.h"

#include <algorithm>

namespace velmora::skin {
namespace {

void check_window(std::string const& name, std::string const& file, std::string_view folder, SkinCheckReport& report)
{
    // Every problem of this window carries its name as a prefix, as in "MAIN: no control Play".
    auto say = [&](std::string text) { report.problems.push_back(name + ": " + std::move(text)); };
    SkinCheckReport::Window window { name, file };
    std::error_code error;
    // A missing file still adds a Window entry, with zero controls and zero size, so the report
    // lists every include that was checked.
    if (!std::filesystem::is_regular_file(to_fs_path(file), error)) {
        say("the section file " + file + " does not exist");
        report.windows.push_back(window);
        return;
    }
    // Images are read from the section file's grandparent: a section file must lie in a
    // sub-folder of the skin for its images to be found inside the skin.
    if (SkinSectionLoader::image_root(file) != folder)
        say("the section file " + file
            + " does not lie in a sub-folder of the skin; its images would be looked "
              "for outside the skin");
    SkinSectionLoader loader(theme_none, {});
    SkinControlList list;
    // A failed load records the loader's error and an empty Window entry, then skips every later
    // check for this window.
    if (auto loaded = loader.load_sections(file, list, sections_of(name)); !loaded) {
        say(loaded.error());
        report.windows.push_back(window);
        return;
    }
    for (auto const& problem : loader.problems())
        say(problem);
    window.controls = list.size();

    for (auto wanted : expected_controls(name))
        if (!list.find(wanted))
            say("no control " + std::string(wanted));
    for (auto const& control : list) {
        // Fewer images than the player expects is a problem; more images are accepted.
        int wanted = expected_image_count(name, control->name);
        if (static_cast<int>(control->images.size()) < wanted)
            say(control->name + " has " + std::to_string(control->images.size()) + " images, " + std::to_string(wanted)
                + " wanted");
        // Only an image that names a file but has no bitmap is reported, since its file could not
        // be loaded; an image without a path is not reported.
        for (std::size_t i = 0; i < control->images.size(); ++i)
            if (!control->images[i].bitmap && !control->images[i].path.empty())
                say(control->name + " image " + std::to_string(i) + " (" + control->images[i].path + ") has no bitmap");
    }
    WindowFace face = WindowFace::from(list);
    // A window for which no controls are expected may have no background.
    if (!face.is_set()) {
        if (!expected_controls(name).empty())
            say("no background control");
    } else if (face.size().width <= 0 || face.size().height <= 0) {
        say("the background " + face.background()->name + " has no size, or one larger than a bitmap may be");
    } else if (face.region().is_empty()) {
        say("the background " + face.background()->name + " is all mask colour: the window would be invisible");
    }
    // The size is recorded even when a problem was reported above.
    window.width = face.size().width;
    window.height = face.size().height;
    report.windows.push_back(window);
}

} // namespace

SkinCheckReport check_skin(std::string_view folder)
{
    SkinCheckReport report;
    SkinDescription description;
    // A description that fails to load gives a report holding only that error, with no windows and
    // no skin name.
    if (auto loaded = description.load(folder); !loaded) {
        report.problems.push_back(loaded.error());
        return report;
    }
    report.skin_name = description.info().name;
    // Assigning here replaces the list, so the description's problems come before any window
    // problem.
    report.problems = description.problems();
    for (std::size_t position = 0; position < description.includes().size(); ++position) {
        auto const& include = description.includes()[position];
        std::string name = include.name;
        // For format versions starting with '0' the include's own name is ignored and its position
        // decides it. For example, position 3 is checked as "MAIN_MINI", and positions past the 12
        // built-in names get an empty name and are skipped.
        if (description.format_version().starts_with('0'))
            name = position < builtin_section_names.size() ? std::string(builtin_section_names[position]) : "";
        // Includes whose file was refused or absent, or that have no name, are not checked and get
        // no Window entry.
        if (include.path.empty() || name.empty())
            continue;
        check_window(name, include.path, folder, report);
    }
    // find_section_file applies the same position-or-name rule as the loop above, so these four
    // windows must each resolve to a usable include.
    for (std::string_view shown : { "MAIN", "MAIN_MINI", "MRQIX_LYRIC", "NOTICE" })
        if (!description.find_section_file(shown))
            report.problems.push_back("no window section " + std::string(shown));
    return report;
}

} // namespace velmora::skin
