// Applying skins to a main window: the shipped packages, a colour theme, and packages that
// must leave the current skin in place with a message.

#include "platform/gui/window_ops.h"
#include "player/skin/main_skin.h"
#include "player/skin/user_theme_dialog.h"
#include "tests/common/scratch_directory.h"
#include "tests/modules/VlmrSkin/zip_writer.h"
#include "tests/platform/gui/gui_fixture.h"
#include "tests/support/modal_answer.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QMessageBox>
#include <QSlider>
#include <QTimer>
#include <cstdlib>

namespace velmora::skin {
namespace {

// The installed player folder, holding VlmrSkin.so and the shipped skins.
std::filesystem::path const dist = VELMORA_DIST_DIR;
// The dark package's stem; pick takes the name without ".velmora" and current_skin_name returns it
// with the extension.
std::string const dark_skin = "벨모라_다크스킨";

// Answers every message box that opens, keeping its text.
class MessageBoxWatcher {
public:
    // A 10 ms timer polls for an active modal QMessageBox, records its text and clicks its first
    // button, so a call that opens a box returns instead of blocking the test.
    MessageBoxWatcher()
    {
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget())) {
                texts.push_back(box->text().toStdString());
                box->buttons().front()->click();
            }
        });
        // The watcher must exist before the call that opens a box, as nothing else closes it.
        m_timer.start(10);
    }
    std::vector<std::string> texts;

private:
    QTimer m_timer;
};

class MainSkinTest : public platform::fixture::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The unpacked skins go under scratch/cache, where the refused-package test looks for
        // stray files.
        ASSERT_EQ(::setenv("XDG_CACHE_HOME", (scratch / "cache").c_str(), 1), 0);
        window = platform::create_window({ "MainWndTest", "Velmora", 0,
            [](platform::WindowHandle, unsigned, platform::WParam, platform::LParam) { return platform::LResult(0); },
            true });
        // The main window starts at 100,100; applying a skin must keep this top-left corner.
        platform::move_window(window, { 100, 100, 300, 200 });
    }
    void TearDown() override
    {
        // The window is destroyed before the environment and GUI fixture are torn down, while the
        // GUI is still up.
        platform::destroy_window(window);
        ::unsetenv("XDG_CACHE_HOME");
        GuiTest::TearDown();
    }

    MainSkinContext context(std::filesystem::path program_directory)
    {
        // Gives the skin the fixture's window, registry and settings, so each test can read back
        // what it stored.
        return { window, std::move(program_directory), &registry, &settings, nullptr, false };
    }

    // Declared before registry and settings, which are built from its path, since members are
    // initialized in declaration order.
    test::ScratchDirectory scratch;
    platform::WindowHandle window { 0 };
    common::RegistryStore registry { scratch / "registry.ini" };
    common::ProfileFile settings { common::ProfileFile::load(scratch / "Info.ini") };
};

TEST_F(MainSkinTest, PickingAShippedSkinReadsShapesAndRemembersIt)
{
    SkinUnpacker unpacker(dist);
    MainSkin skin(context(dist), unpacker);
    std::vector<std::string> steps;
    // Records the order of the hooks: tooltips first, then the applied description while the skin
    // is busy, then finished.
    skin.set_hooks({ [&] { steps.push_back("tooltips"); },
        [&](SkinDescription const& description, int theme) {
            EXPECT_TRUE(skin.busy());
            EXPECT_TRUE(description.find_section_file("MAIN"));
            steps.push_back("applied " + std::to_string(theme));
        },
        [&] { steps.push_back("finished"); } });

    ASSERT_EQ(skin.pick(dark_skin, 128, false), MainSkin::Result::Applied);
    // A pick without a theme passes -1 to the applied hook.
    EXPECT_EQ(steps, (std::vector<std::string> { "tooltips", "applied -1", "finished" }));
    EXPECT_FALSE(skin.busy());
    EXPECT_EQ(skin.current_skin_name(), dark_skin + ".velmora");
    // The chosen package is remembered in the registry, with its extension.
    EXPECT_EQ(registry.read(skin_file_value, ""), dark_skin + ".velmora");
    // The window takes the 420x180 MAIN size while keeping its top-left at 100,100.
    EXPECT_EQ(platform::window_rect(window), (Rect { 100, 100, 520, 280 })); // top-left kept
    EXPECT_NE(skin.controls().find("MENU_HELP"), nullptr); // every section read
    EXPECT_TRUE(skin.controls().find("PLAYBAR_THUMB")->is_hidden());
    EXPECT_TRUE(skin.controls().find("PAUSE")->is_hidden());
    EXPECT_FALSE(skin.seek_slider().is_set());
    ASSERT_TRUE(skin.volume_slider().is_set());
    EXPECT_EQ(skin.controls().find("VOL_THUMB")->rect(), skin.volume_slider().thumb_rect_for(127));
    // The settings are loaded again from disk to check what applying the skin wrote to Info.ini.
    auto written = common::ProfileFile::load(scratch / "Info.ini");
    EXPECT_EQ(written.read_string("TEXT_INFO", "font"), "NanumBarunGothic");
    EXPECT_EQ(written.read_int("TRAY_LYRIC_NEXT", "height"), 13);

    // A theme re-reads the unpacked skin, recoloured, without unpacking it again.
    auto plain_face = platform::window_face(window);
    // Applying a theme keeps the package and re-reads it recoloured; the corner alpha values below
    // show the shape did not change.
    ASSERT_EQ(skin.apply(messages::ColorThemeFirstPredefined, 128, true), MainSkin::Result::Applied);
    EXPECT_EQ(skin.theme(), messages::ColorThemeFirstPredefined);
    EXPECT_EQ(skin.controls().find("PLAY")->images[0].theme, messages::ColorThemeFirstPredefined);
    auto themed_face = platform::window_face(window);
    for (auto [x, y] : { std::pair { 0, 0 }, { 419, 0 }, { 0, 179 } })
        EXPECT_EQ(qAlpha(themed_face.pixel(x, y)), qAlpha(plain_face.pixel(x, y)));

    // An unknown skin name falls back to the default package.
    ASSERT_EQ(skin.pick("없는 스킨", 128, false), MainSkin::Result::Applied);
    EXPECT_EQ(skin.current_skin_name(), default_skin_file);
}

TEST_F(MainSkinTest, RefusedPackagesLeaveTheCurrentSkinWithAMessage)
{
    // A program folder of its own: the unpacker module, the default skin and two bad packages.
    auto program = scratch / "program";
    std::filesystem::create_directories(program / "Skins");
    std::filesystem::copy_file(dist / "VlmrSkin.so", program / "VlmrSkin.so");
    std::filesystem::copy_file(
        skins_folder(dist) / std::string(default_skin_file), program / "Skins" / std::string(default_skin_file));
    // slip.velmora holds one entry whose path climbs two folders out of the target; bare.velmora
    // has no dudive.xml.
    modules::fixture::write_zip(program / "Skins" / "slip.velmora", { { "../../evil.xml", "<x/>" } });
    modules::fixture::write_zip(program / "Skins" / "bare.velmora", { { "readme.txt", "no description" } });

    SkinUnpacker unpacker(program);
    MainSkin skin(context(program), unpacker);
    MessageBoxWatcher boxes;
    // Start-up reads the default skin but leaves the Controls section for later, so PLAY is absent
    // until ensure asks for it.
    ASSERT_EQ(skin.start_up(theme_none, 100), MainSkin::Result::Applied);
    EXPECT_EQ(skin.controls().find("PLAY"), nullptr); // read on first need
    skin.ensure(LateSection::Controls);
    ASSERT_NE(skin.controls().find("PLAY"), nullptr);
    std::size_t controls = skin.controls().size();

    // The climbing entry makes the unpack fail: one message box, the old skin and its control
    // count kept, and no evil.xml in the cache.
    EXPECT_EQ(skin.pick("slip", 100, false), MainSkin::Result::UnpackFailed);
    ASSERT_EQ(boxes.texts.size(), 1u);
    EXPECT_NE(boxes.texts[0].find("could not be opened"), std::string::npos);
    EXPECT_EQ(skin.current_skin_name(), default_skin_file);
    EXPECT_EQ(skin.controls().size(), controls);
    EXPECT_FALSE(std::filesystem::exists(scratch / "cache" / "evil.xml"));

    // The package unpacks but has no description, so it is not applied and the message names
    // dudive.xml.
    EXPECT_EQ(skin.pick("bare", 100, false), MainSkin::Result::NotApplied);
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_NE(boxes.texts[1].find("dudive.xml"), std::string::npos);
    EXPECT_EQ(skin.controls().size(), controls); // the window keeps the skin it shows
    EXPECT_FALSE(skin.busy());
}

TEST_F(MainSkinTest, UserThemeDialogPreviewsAndStoresTheChoice)
{
    // With no theme the dialog starts at hue 0 and saturation 120; a user theme keeps its values;
    // a predefined theme keeps its hue with saturation 0.
    EXPECT_EQ(user_theme_start(theme_none, {}), (ThemeValues { 0, 120 }));
    EXPECT_EQ(user_theme_start(messages::ColorThemeUser, { 80, 300 }), (ThemeValues { 80, 300 }));
    EXPECT_EQ(user_theme_start(messages::ColorThemeFirstPredefined, { 140, 300 }), (ThemeValues { 140, 0 }));

    SkinUnpacker unpacker(dist);
    ASSERT_TRUE(unpacker.unpack(skins_folder(dist) / std::string(default_skin_file)));
    auto face = std::filesystem::path(unpacker.skin_dir()) / "main" / "face.bmp";
    {
        // Saturation 300 means unset, so its check box starts cleared and its slider disabled.
        UserThemeDialog dialog(nullptr, face, { 0, 300 });
        EXPECT_TRUE(dialog.hue_check()->isChecked());
        EXPECT_FALSE(dialog.saturation_check()->isChecked());
        EXPECT_FALSE(dialog.saturation_slider()->isEnabled());
        EXPECT_EQ(dialog.hue_slider()->maximum(), 240);
        EXPECT_EQ(dialog.hue_slider()->tickInterval(), 10);
        QImage before = dialog.preview()->pixmap().toImage();
        // Moving the hue slider repaints the preview at once, and values() reports the new hue
        // with saturation still 300.
        dialog.hue_slider()->setValue(80);
        EXPECT_NE(dialog.preview()->pixmap().toImage(), before);
        EXPECT_EQ(dialog.values(), (ThemeValues { 80, 300 }));
    }
    // Answers the modal dialog that run_user_theme_dialog opens, choosing hue 200 and saturation
    // 60 and accepting.
    velmora::test::ModalAnswer<UserThemeDialog> answer([](UserThemeDialog& dialog) {
        dialog.hue_slider()->setValue(200);
        dialog.saturation_check()->setChecked(true);
        dialog.saturation_slider()->setValue(60);
        dialog.accept();
    });
    auto chosen = run_user_theme_dialog(window, face, { 0, 120 }, registry);
    ASSERT_TRUE(chosen);
    EXPECT_EQ(*chosen, (ThemeValues { 200, 60 }));
    // Stored as hue and saturation, three digits each, separated by a slash: 60 becomes "060".
    EXPECT_EQ(registry.read(user_theme_value, ""), "200/060");
}

} // namespace
} // namespace velmora::skin
