/*
 * Checks the lyric-tag library binding against the stub module of the "full" test program
 * directory: it reads the two-entry player table right after loading and hands the module the path
 * of that directory's PlayerInfos.ini. Exports the stub leaves out, or a module that is absent,
 * answer -1 for index-like calls and 0 or false otherwise. The last test runs the other module
 * bindings against the "empty" directory and expects neutral answers and a load-failure line in
 * the directory's trace.
 */
#include "binding_fixture.h"
#include "player/binding/companion_bindings.h"
#include "player/binding/http_binding.h"
#include "player/binding/lyric_tag_bindings.h"
#include "player/binding/signature_binding.h"

#include <dlfcn.h>

namespace velmora::binding::test {
namespace {

TEST(LyricTagLibraryBinding, ReadsThePlayerInformationRightAfterLoading)
{
    ProgramDirectory directory("full");
    LazyBinding<LyricTagLibraryBinding> library;
    auto& binding = library.ensure();
    ASSERT_TRUE(binding.is_loaded());
    auto const& table = binding.player_information();
    // The stub fills two entries, {1, 0} and {7, 1}, so entry 1 is the second of them.
    ASSERT_EQ(table.count, 2);
    EXPECT_EQ(table.entries[1].identifier, 7);
    EXPECT_EQ(table.entries[1].flags, 1);

    // RTLD_NOLOAD gives a handle only if the library is already mapped, so a non-null result shows
    // the binding loaded this very file; the dlclose below drops only the reference taken here.
    void* module = dlopen((programs / "full" / "TQSGenDll.so").c_str(), RTLD_NOW | RTLD_NOLOAD);
    ASSERT_NE(module, nullptr);
    auto* initialised_with = reinterpret_cast<char const* (*)()>(dlsym(module, "TestInitialisedWith"));
    // The stub copies the path it was initialised with into a buffer, and that path must equal the
    // directory's PlayerInfos.ini.
    EXPECT_EQ(std::string(initialised_with()), (programs / "full" / "PlayerInfos.ini").string());
    dlclose(module);

    // The stub answers 1 only for a length of 5, and only for paths starting with '/'.
    EXPECT_EQ(binding.marking_from_buffer("/music/a.mp3", "[00:01]x", 5), 1);
    EXPECT_EQ(binding.delete_lyrics("/music/a.mp3"), 1);
}

TEST(LyricTagLibraryBinding, MissingExportsAnswerTheirNeutralResults)
{
    ProgramDirectory directory("full");
    LyricTagLibraryBinding binding;
    ASSERT_TRUE(binding.load(ModuleBinding::module_path(LyricTagLibraryBinding::system_name)));
    // Index-like answers are -1, everything else 0.
    EXPECT_EQ(binding.get_curr_player_index(), -1);
    EXPECT_EQ(binding.get_lyrics_one_line(nullptr), -1);
    EXPECT_EQ(binding.is_lyrics("/music/a.mp3"), 0);
    EXPECT_EQ(binding.auto_get_lyrics(nullptr), 0);
    EXPECT_FALSE(binding.set_player_info(3));

    // With no module at all, the same.
    ProgramDirectory empty("empty");
    // A second binding on the empty directory shows that a failed load leaves the table count at 0
    // and the calls at their neutral values.
    LyricTagLibraryBinding absent;
    EXPECT_FALSE(absent.load(ModuleBinding::module_path(LyricTagLibraryBinding::system_name)));
    EXPECT_EQ(absent.player_information().count, 0);
    EXPECT_EQ(absent.get_curr_player_index(), -1);
    EXPECT_EQ(absent.marking_from_buffer("/music/a.mp3", "x", 1), 0);
}

// Bindings of modules the test does not provide: each answers its neutral result.
TEST(ModuleBinding, MissingModulesAnswerNeutralResults)
{
    ProgramDirectory directory("empty");
    LazyBinding<HttpBinding> http;
    LazyBinding<SignatureBinding> signature;
    LazyBinding<LyricReaderBinding> reader;
    LazyBinding<NotificationBinding> notification;
    LazyBinding<KeyboardBinding> keyboard;
    LazyBinding<InstallationBinding> installation;
    LazyBinding<SkinUnpackerBinding> unpacker;
    LazyBinding<AboutBoxBinding> about;

    char output[64] = "untouched";
    EXPECT_EQ(http.ensure().async_send_request("http://127.0.0.1/", 1, 2, "", 0, "", ""), -1);
    EXPECT_EQ(http.ensure().send_request("http://127.0.0.1/"), -1);
    http.ensure().delete_response(nullptr);
    EXPECT_EQ(signature.ensure().get_tonesig3("data", 4, SignatureBinding::algorithm_md5, output, sizeof output), 0);
    EXPECT_STREQ(output, "untouched");
    EXPECT_EQ(reader.ensure().get_tqs_lyrics_mode("/music/a.mp3"), 0);
    EXPECT_EQ(reader.ensure().get_tqs_data_cls("/music/a.mp3"), nullptr);
    EXPECT_EQ(notification.ensure(platform::WindowHandle(0)).show_notify("a", "b", 0), -1);
    EXPECT_FALSE(keyboard.ensure().on_key_down(0, 'L', 0));
    EXPECT_EQ(installation.ensure().is_installed(), 0);
    EXPECT_EQ(unpacker.ensure().decompress_skin("/skins/a.velmora"), -1);
    EXPECT_EQ(unpacker.ensure().get_skin_dir(), nullptr);
    EXPECT_EQ(PreferencesBinding::run_dialog(0, 0, 10, 10, nullptr, nullptr), -1);
    EXPECT_EQ(about.ensure().hcredits(0), -1);
    EXPECT_NE(directory.trace().find("Fail to Loading - VlmrSkin.so"), std::string::npos);
}

} // namespace
} // namespace velmora::binding::test
