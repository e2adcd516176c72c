/*
 * Checks how hot_key_command turns a hot-key identifier into a command for the bound window, given
 * the current repeat mode and play state. Each test builds a HotKeySet from profile text through
 * hot_keys, which loads it and binds it to main_window. It then calls hot_key_command and compares
 * the returned window and command. The repeat mode is passed by reference: the repeat slot
 * advances it, and the other tested slots leave it as it was.
 */
#include "common/messages.h"
#include "player/hotkeys/hot_key_dispatch.h"

#include <gtest/gtest.h>

namespace velmora::hotkeys {
namespace {

using namespace messages;

constexpr platform::WindowHandle main_window = 0x51;
constexpr int stopped = 1;
constexpr int playing = 2;
constexpr int paused = 3;

settings::HotKeySet hot_keys(std::string const& file_text)
{
    settings::HotKeySet set;
    set.load(common::ProfileFile::from_text(file_text), common::ProfileFile::from_text("[MAIN]\nhotkey=1\n"));
    // Binding makes main_window the target of every returned command, as the play-key cases check.
    set.bind(main_window);
    return set;
}

TEST(HotKeyDispatch, TheRepeatKeyCyclesTheModesFromOff)
{
    auto const set = hot_keys("[HOTKEY6]\nenable=1\ncid=8\nmod=3\nvk=82\n");
    auto repeat = RepeatMode::Off;
    std::vector<unsigned> sent;
    for (int press = 0; press < 4; ++press)
        sent.push_back(hot_key_command(set, 21006, repeat, playing)->command);
    EXPECT_EQ(sent, (std::vector<unsigned> { CommandRepeatAll, CommandRepeatOne, CommandRepeatOff, CommandRepeatAll }));
    EXPECT_EQ(repeat, RepeatMode::All);
}

TEST(HotKeyDispatch, ThePlayKeyPausesOnlyWhilePlaying)
{
    auto const set = hot_keys("[HOTKEY1]\nenable=1\ncid=2\n[HOTKEY3]\nenable=1\ncid=4\n");
    struct Case {
        int identifier;
        int play_state;
        unsigned command;
    };
    Case const cases[] = {
        { 21001, playing, CommandPause },
        { 21001, paused, CommandPlay }, // play resumes a paused song
        { 21001, stopped, CommandPlay },
        { 21001, 0, CommandPlay },
        { 21003, playing, CommandNext }, // other slots send their own command in every state
        { 21003, paused, CommandNext },
    };
    for (auto const& expected : cases) {
        // Reset for each case, so the last check shows that the play and next keys leave the mode
        // unchanged.
        auto repeat = RepeatMode::Off;
        auto const command = hot_key_command(set, expected.identifier, repeat, expected.play_state);
        ASSERT_TRUE(command);
        EXPECT_EQ(*command, (HotKeyCommand { main_window, expected.command }))
            << expected.identifier << " in state " << expected.play_state;
        EXPECT_EQ(repeat, RepeatMode::Off);
    }
    EXPECT_EQ(play_pause_command(playing), CommandPause);
    EXPECT_EQ(play_pause_command(paused), CommandPlay);
    EXPECT_EQ(play_pause_command(stopped), CommandPlay);
}

TEST(HotKeyDispatch, UnknownAndDisabledSlotsSendNothing)
{
    auto const set = hot_keys("[HOTKEY6]\nenable=0\ncid=8\n[HOTKEY2]\nenable=1\ncid=3\n");
    auto repeat = RepeatMode::Off;
    EXPECT_FALSE(hot_key_command(set, 21006, repeat, playing));
    EXPECT_EQ(repeat, RepeatMode::Off) << "a disabled repeat key leaves the mode alone";
    // Identifiers with no enabled slot behind them, including negative ones, return an empty
    // result rather than failing.
    for (int identifier : { 0, 20999, 21013, -1 })
        EXPECT_FALSE(hot_key_command(set, identifier, repeat, playing)) << identifier;
    EXPECT_EQ(hot_key_command(set, 21002, repeat, playing)->command, CommandStop);
}

} // namespace
} // namespace velmora::hotkeys
