// The shipped skins, read the way the player reads them: unpacked by VlmrSkin.so, described by
// dudive.xml, drawn from their bitmaps. Each window at rest must equal the picture the skin
// generator painted straight from the description, and every control must stand where the
// description puts it.

#include "common/messages.h"
#include "common/registry.h"
#include "player/skin/skin_check.h"
#include "player/skin/skin_package.h"
#include "player/skin/skin_renderer.h"
#include "player/skin/skin_section_loader.h"
#include "tests/common/scratch_directory.h"
#include "tests/support/command_output.h"

#include <QImage>
#include <array>
#include <bit>
#include <cstdlib>
#include <gtest/gtest.h>
#include <pugixml.hpp>

namespace velmora::skin {
namespace {

// Build-time macros give the folder holding the installed player, VlmrSkin.so and the skin
// packages, and the folder where the skin generator left its reference pictures, one subfolder per
// skin stem.
std::filesystem::path const dist = VELMORA_DIST_DIR;
std::filesystem::path const expected_folder = std::filesystem::path(VELMORA_SKINS_WORK_DIR) / "expected";

struct ShippedSkin {
    std::string file;
};

// Runs every test once for each shipped package, whose file name is the parameter; SetUp unpacks
// it and loads its description, so each test starts from the skin as the player would read it.
class DefaultSkin : public ::testing::TestWithParam<std::string> {
protected:
    void SetUp() override
    {
        // Points the cache home at the scratch directory, so anything written under the cache home
        // goes there and is not shared between runs or with the user's own cache.
        ASSERT_EQ(::setenv("XDG_CACHE_HOME", scratch.path().c_str(), 1), 0);
        SkinUnpacker unpacker(dist);
        auto package = skins_folder(dist) / GetParam();
        ASSERT_TRUE(unpacker.unpack(package)) << package;
        // The unpacked folder is kept for tests that read bitmaps or run the tool on it directly.
        folder = unpacker.skin_dir();
        ASSERT_TRUE(description.load(folder));
        // The stem, the file name without ".velmora", names the subfolder of reference pictures.
        stem = std::filesystem::path(GetParam()).stem().string();
    }
    void TearDown() override { ::unsetenv("XDG_CACHE_HOME"); }

    // A failed render is recorded as a test failure, but an empty Rendering is still returned so
    // the calling test goes on and reports its own checks.
    Rendering render(std::string const& window, RenderOptions options = {})
    {
        auto rendering = render_at_rest(description, window, options);
        EXPECT_TRUE(rendering) << (rendering ? "" : rendering.error());
        return rendering ? std::move(*rendering) : Rendering {};
    }

    test::ScratchDirectory scratch;
    std::string folder;
    std::string stem;
    SkinDescription description;
};

// Number of pixels that differ, with the first one reported.
int differences(QImage const& actual, QImage const& expected, std::string& first)
{
    int count = 0;
    for (int y = 0; y < expected.height(); ++y)
        for (int x = 0; x < expected.width(); ++x)
            if (actual.pixel(x, y) != expected.pixel(x, y) && count++ == 0)
                first = std::to_string(x) + "," + std::to_string(y) + ": "
                    + QString::number(actual.pixel(x, y), 16).toStdString() + " instead of "
                    + QString::number(expected.pixel(x, y), 16).toStdString();
    return count;
}

TEST_P(DefaultSkin, WindowsAtRestEqualThePicturesPaintedFromTheDescription)
{
    for (std::string window : { "MAIN", "MAIN_MINI", "MRQIX_LYRIC", "NOTICE", "PLAYLIST", "EQ" }) {
        for (int scale : { 1, 2 }) {
            SCOPED_TRACE(window + " at " + std::to_string(scale) + "x");
            auto rendering = render(window, { .pixel_ratio = static_cast<qreal>(scale) });
            // gtest builds the message only when the check fails, so front() is reached only when
            // problems holds at least one entry.
            EXPECT_TRUE(rendering.problems.empty()) << rendering.problems.front();
            QImage expected(QString::fromStdString(
                (expected_folder / stem / (window + (scale == 2 ? "@2x.png" : ".png"))).string()));
            ASSERT_FALSE(expected.isNull());
            // Both images are converted to ARGB32 so pixel() returns the same 32-bit layout for
            // each and the values can be compared exactly.
            QImage actual = rendering.image.convertToFormat(QImage::Format_ARGB32);
            ASSERT_EQ(actual.size(), expected.size());
            std::string first;
            int count = differences(actual, expected.convertToFormat(QImage::Format_ARGB32), first);
            if (count)
                actual.save(QString::fromStdString((scratch / (window + std::to_string(scale) + ".png")).string()));
            EXPECT_EQ(count, 0) << "first at " << first;
        }
    }
}

// Every pixel on a window's edge is the window's own colour or cut away: none is a blend of
// the face with the mask colour, which the shape would keep as a pink fringe on the rounded
// corners. Mixing in magenta pulls green below red and blue; the skins' greys never do that.
TEST_P(DefaultSkin, WindowEdgesKeepNoFringeOfTheMaskColour)
{
    for (std::string window : { "MAIN", "MAIN_MINI", "MRQIX_LYRIC", "NOTICE", "PLAYLIST", "EQ" }) {
        for (int scale : { 1, 2 }) {
            SCOPED_TRACE(window + " at " + std::to_string(scale) + "x");
            QImage const image = render(window, { .pixel_ratio = static_cast<qreal>(scale) })
                                     .image.convertToFormat(QImage::Format_ARGB32);
            auto cut_away = [&](int x, int y) {
                return x < 0 || y < 0 || x >= image.width() || y >= image.height() || qAlpha(image.pixel(x, y)) == 0;
            };
            int edge_pixels = 0;
            for (int y = 0; y < image.height(); ++y)
                for (int x = 0; x < image.width(); ++x) {
                    // An edge pixel is an opaque one with at least one of its four neighbours
                    // transparent or outside the image; interior and cut-away pixels are skipped.
                    if (cut_away(x, y)
                        || !(cut_away(x - 1, y) || cut_away(x + 1, y) || cut_away(x, y - 1) || cut_away(x, y + 1)))
                        continue;
                    ++edge_pixels;
                    QRgb const pixel = image.pixel(x, y);
                    // A blend with magenta gives, for example, (200,150,200): green 150 is below
                    // min(200,200)-24 = 176 and fails, while a grey (128,128,128) passes; ASSERT
                    // stops at the first such pixel.
                    ASSERT_GE(qGreen(pixel), std::min(qRed(pixel), qBlue(pixel)) - 24)
                        << "pixel " << x << "," << y << " is " << QString::number(pixel, 16).toStdString();
                }
            // Ensures the window really has a shaped outline, so the check above cannot pass by
            // finding no edges.
            EXPECT_GT(edge_pixels, 100);
        }
    }
}

TEST_P(DefaultSkin, ControlsStandWhereTheDescriptionPutsThem)
{
    pugi::xml_document design;
    // The positions come from the generator's design.xml in the source tree, not from the unpacked
    // package, so a package that drifts from the design fails here.
    ASSERT_TRUE(design.load_file(VELMORA_SOURCE_DIR "/skins/design.xml"));
    // MAIN is rendered at scale 1 with no theme, so its pixels line up one for one with face.bmp.
    auto rendering = render("MAIN");
    QImage const& image = rendering.image;
    // The face alone, read straight from the package's face bitmap.
    QImage face(QString::fromStdString(folder + "/main/face.bmp"));
    ASSERT_EQ(face.size(), image.size());

    int checked = 0;
    for (auto node : design.select_nodes("//Window[@name='MAIN']/Section/Control")) {
        auto control = node.node();
        std::string section = control.parent().attribute("name").value();
        std::string name = control.attribute("name").value();
        // Only the Controls, Status, Menu and Slider sections are checked; PAUSE and PLAYBAR_THUMB
        // are left out because they are hidden at rest.
        if ((section != "Controls" && section != "Status" && section != "Menu" && section != "Slider")
            || name == "PAUSE" || name == "PLAYBAR_THUMB")
            continue;
        QRect rect(control.attribute("x").as_int(), control.attribute("y").as_int(), control.attribute("w").as_int(),
            control.attribute("h").as_int());
        int drawn = 0;
        // QRect's right() and bottom() are inclusive, so x=10, w=5 walks x 10 through 14; a
        // control counts as drawn if any pixel of its rectangle differs from the bare face.
        for (int y = rect.top(); y <= rect.bottom(); ++y)
            for (int x = rect.left(); x <= rect.right(); ++x)
                drawn += image.pixel(x, y) != face.pixel(x, y);
        EXPECT_GT(drawn, 0) << name << " is not drawn at " << rect.x() << "," << rect.y();
        ++checked;
    }
    // Guards against the XPath matching nothing or too little, which would leave the loop above
    // passing empty.
    EXPECT_GE(checked, 20);
    // The seek thumb waits for a song; the corners lie outside the window's shape.
    EXPECT_EQ(qAlpha(image.pixel(0, 0)), 0);
    // The opposite corner of the 420x180 MAIN window, with the centre pixel below it opaque.
    EXPECT_EQ(qAlpha(image.pixel(419, 179)), 0);
    EXPECT_EQ(qAlpha(image.pixel(210, 90)), 255);
    // Two points on the same row must match at rest, so nothing is drawn over that row at one of
    // them.
    EXPECT_EQ(image.pixel(22, 112), image.pixel(200, 112));
}

TEST_P(DefaultSkin, ThemesRecolourWithoutChangingAnyShape)
{
    for (std::string window : { "MAIN", "MAIN_MINI", "MRQIX_LYRIC" }) {
        SCOPED_TRACE(window);
        auto plain = render(window);
        // A predefined theme with an absolute hue and a user theme with a hue step; 300 as the
        // second value leaves saturation as it is.
        auto themed = render(window, { .theme = messages::ColorThemeFirstPredefined, .values = { 140, 300 } });
        auto user = render(window, { .theme = messages::ColorThemeUser, .values = { 80, 300 } });
        // The regions must stay equal so a theme never changes the window's outline, only its
        // colours.
        EXPECT_EQ(themed.region, plain.region);
        EXPECT_EQ(user.region, plain.region);
        EXPECT_NE(themed.image, plain.image);
    }
}

// velmora-tool spectrum-frame draws a frame of the shipped skin's spectrum from a file of
// values: silence is the background, and a loud first bin fills bar 0 (bin 0 alone) to the top.
TEST_P(DefaultSkin, TheSpectrumFrameToolDrawsTheBarsFromItsValues)
{
    for (std::string window : { "MAIN", "MAIN_MINI" }) {
        SCOPED_TRACE(window);
        // Loads only the Vis sections of the window's section file, without a theme, to read the
        // spectrum control's geometry and bitmap.
        SkinSectionLoader loader(theme_none, {});
        SkinControlList controls;
        std::string_view const vis[] = { "//Vis" };
        ASSERT_TRUE(loader.load_sections(*description.find_section_file(window), controls, vis));
        auto const* spectrum = controls.find("SPECTRUM", "Vis");
        ASSERT_NE(spectrum, nullptr);
        // Image 1 holds the background at its left and the lit bars starting at picture.x in the
        // same bitmap.
        auto const& picture = *spectrum->image(1);
        // With a start offset of 0, bar 0 begins at x 0 of the frame, which the pixel checks below
        // rely on.
        ASSERT_EQ(spectrum->startoffset, 0);

        for (float first_bin : { 0.0f, 1000.0f }) {
            SCOPED_TRACE(first_bin);
            // 1024 float bins, all silent except possibly bin 0, written as 4096 bytes.
            std::array<float, 1024> values {};
            values[0] = first_bin;
            std::string bytes(4096, '\0');
            for (std::size_t i = 0; i < values.size(); ++i) {
                auto const bits = std::bit_cast<std::uint32_t>(values[i]);
                for (int byte = 0; byte < 4; ++byte)
                    bytes[i * 4 + static_cast<std::size_t>(byte)] = static_cast<char>(bits >> (8 * byte) & 0xFF);
            }
            test::write_bytes(scratch / "values.bin", bytes);
            auto const out = scratch / "frame.png";
            auto const tool
                = test::run_command("VELMORA_TRACE= '" + (dist / "velmora-tool").string() + "' spectrum-frame '"
                    + folder + "' " + window + " '" + (scratch / "values.bin").string() + "' '" + out.string() + "'");
            ASSERT_EQ(tool.exit_code, 0) << tool.output;
            // A silent frame must report bar 0 at height 0; a loud bin 0 must report the full
            // control height.
            std::string const height = std::to_string(first_bin > 0 ? spectrum->height : 0);
            EXPECT_NE(tool.output.find("bar 0: bins 0-0, height " + height + "\n"), std::string::npos) << tool.output;
            QImage frame(QString::fromStdString(out.string()));
            ASSERT_EQ(frame.size(), QSize(spectrum->width, spectrum->height));
            for (int y = 0; y < frame.height(); ++y) {
                // Bar 0 stands at x 0 .. bar width; the background stays right of it.
                int const x = spectrum->thumbwidth / 2;
                auto const lit = platform::to_argb(picture.bitmap->pixel(picture.x + x, y));
                auto const background = platform::to_argb(picture.bitmap->pixel(x, y));
                EXPECT_EQ(frame.pixel(x, y), first_bin > 0 ? lit : background) << y;
                // The last column lies right of the bars and must show the background whether or
                // not bin 0 is loud.
                EXPECT_EQ(
                    frame.pixel(frame.width() - 1, y), platform::to_argb(picture.bitmap->pixel(frame.width() - 1, y)));
            }
        }
    }
}

TEST_P(DefaultSkin, CheckFindsNoProblem)
{
    // Each problem the checker finds becomes its own failure, so all of them are listed in one
    // run.
    auto report = check_skin(folder);
    for (auto const& problem : report.problems)
        ADD_FAILURE() << problem;
    EXPECT_GE(report.windows.size(), 7u);
}

// gtest accepts only letters, digits and underscores in test names, so the parameters are named
// Light and Dark by their index instead of by file name.
INSTANTIATE_TEST_SUITE_P(Shipped, DefaultSkin, ::testing::Values("벨모라_기본스킨.velmora", "벨모라_다크스킨.velmora"),
    [](auto const& info) { return info.index == 0 ? std::string("Light") : std::string("Dark"); });

// The REPEAT indicator shows the image of the repeat mode in force: image 1 is repeat all (the
// list wraps round), image 2 repeat one. The pictures were once the other way round, so the
// "1" lit while the whole list repeated.
TEST(SkinDesign, TheRepeatIndicatorShowsTheModeInForce)
{
    pugi::xml_document design;
    ASSERT_TRUE(design.load_file((std::filesystem::path(VELMORA_SOURCE_DIR) / "skins" / "design.xml").c_str()));
    auto const repeats = design.select_nodes("//Control[@name='REPEAT']");
    ASSERT_FALSE(repeats.empty());
    std::string const by_mode[] = { "repeat-off", "repeat-all", "repeat-one" };
    // Ties the mode numbers to the indexes of by_mode, so icon N in the list must be the picture
    // for mode N.
    static_assert(static_cast<int>(messages::RepeatMode::All) == 1 && static_cast<int>(messages::RepeatMode::One) == 2);
    for (auto const& repeat : repeats) {
        std::string const icons = repeat.node().attribute("icons").value();
        // Every REPEAT control in the design must list its icons in mode order: off, all, one.
        EXPECT_EQ(icons, by_mode[0] + "," + by_mode[1] + "," + by_mode[2]);
    }
}

TEST(SkinPackages, ResolveFallsBackToTheDefaultAndThenToNothing)
{
    test::ScratchDirectory scratch;
    common::RegistryStore registry(scratch / "registry.ini");
    std::filesystem::create_directories(scratch / "SKINS");
    // With no package in SKINS there is nothing to fall back to, and the resolved name is empty.
    EXPECT_TRUE(resolve_skin_file(std::nullopt, registry, scratch.path()).name.empty());
    test::write_bytes(scratch / "SKINS" / std::string(default_skin_file), "zip");
    test::write_bytes(scratch / "SKINS" / "Other.velmora", "zip");
    test::write_bytes(scratch / "SKINS" / "notes.txt", "x");

    // notes.txt is left out; only .velmora files are listed, in the order shown.
    EXPECT_EQ(list_skin_packages(scratch.path()),
        (std::vector<std::string> { "Other.velmora", std::string(default_skin_file) }));
    // With no name asked for and nothing in the registry, the default package is chosen.
    EXPECT_EQ(resolve_skin_file(std::nullopt, registry, scratch.path()).name, default_skin_file);
    registry.write(skin_file_value, "Other.velmora");
    // A name stored in the registry is used when none is asked for, and its path lies in SKINS.
    auto stored = resolve_skin_file(std::nullopt, registry, scratch.path());
    EXPECT_EQ(stored.name, "Other.velmora");
    EXPECT_EQ(stored.path, scratch / "SKINS" / "Other.velmora");
    // A requested package that is missing falls back to the default.
    EXPECT_EQ(resolve_skin_file("Missing.velmora", registry, scratch.path()).name, default_skin_file);
    // A name that climbs out of SKINS falls back to the default, even though the file it points at
    // exists.
    EXPECT_EQ(resolve_skin_file("../registry.ini", registry, scratch.path()).name, default_skin_file);
}

TEST(SkinPackages, MissingUnpackerReportsFailure)
{
    test::ScratchDirectory scratch;
    // The scratch folder has no VlmrSkin.so, so unpacking must fail and leave skin_dir empty.
    SkinUnpacker unpacker(scratch.path());
    EXPECT_FALSE(unpacker.unpack(scratch / "any.velmora"));
    EXPECT_EQ(unpacker.skin_dir(), "");
}

} // namespace
} // namespace velmora::skin
