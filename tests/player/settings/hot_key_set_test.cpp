/*
 * Checks HotKeySet's thirteen slots, loaded from sections HOTKEY0 to HOTKEY12, whose section and
 * key names match in any case. The set's enabled flag comes from hotkey in the info profile's MAIN
 * section. Each slot's identifier is 21000 plus its index, while rid and cid are stored as offsets
 * from 12000 and 5100. Saving writes every field except a slot's own enable. The failure list
 * keeps only the first twenty entries.
 */
#include "player/settings/hot_key_set.h"

#include <gtest/gtest.h>

namespace velmora::settings {
namespace {

TEST(HotKeySet, MissingFileGivesThirteenDisabledSlots)
{
    auto const empty = common::ProfileFile::from_text({});
    HotKeySet set;
    set.load(empty, empty);
    ASSERT_EQ(set.slots().size(), 13u);
    for (int slot = 0; slot < 13; ++slot) {
        EXPECT_EQ(
            set.slots()[static_cast<std::size_t>(slot)], (HotKeySlot { 0, 0, 21000 + slot, 12000, 5100, 0, 0, 0 }));
    }
    EXPECT_FALSE(set.enabled());
    EXPECT_EQ(HotKeySet().slots().size(), 13u);
}

TEST(HotKeySet, LoadsSlotsWithTheirOffsets)
{
    auto const file = common::ProfileFile::from_text("[HOTKEY6]\nenable=1\nrid=6\ncid=8\nmod=3\nvk=82\nlp=7\n[hotkey1]"
                                                     "\nENABLE=1\ncid=2\nvk=0\n[HOTKEY13]\nenable=1\n");
    auto const info = common::ProfileFile::from_text("[MAIN]\nhotkey=1\n");
    HotKeySet set;
    set.load(file, info);
    EXPECT_TRUE(set.enabled());
    // rid=6 gives 12006 and cid=8 gives 5108; mod, vk and lp are taken as they stand.
    EXPECT_EQ(set.slots()[6], (HotKeySlot { 1, 0, 21006, 12006, 5108, 3, 82, 7 }));
    // A lowercase section name and key name are still read; with no rid, the label stays at 12000.
    EXPECT_EQ(set.slots()[1], (HotKeySlot { 1, 0, 21001, 12000, 5102, 0, 0, 0 }));
    // The HOTKEY13 section is ignored, since slot indexes end at 12.
    ASSERT_EQ(set.slots().size(), 13u); // no fourteenth slot
    ASSERT_NE(set.find(21006), nullptr);
    EXPECT_EQ(set.find(21006)->command, 5108);
    // 21013 would be a fourteenth slot's identifier, so find returns null.
    EXPECT_EQ(set.find(21013), nullptr);
    // Text ids for slot names at both ends of the range.
    EXPECT_EQ(HotKeySet::name_text(0), 87);
    EXPECT_EQ(HotKeySet::name_text(12), 99);

    // bind stores the window in every slot.
    set.bind(0x1234);
    for (auto const& slot : set.slots())
        EXPECT_EQ(slot.window, 0x1234u);
}

TEST(HotKeySet, SaveThenLoadKeepsEverySlotAndTheFilesEnable)
{
    auto file = common::ProfileFile::from_text("[HOTKEY2]\nenable=1\nrid=1\n");
    auto info = common::ProfileFile::from_text({});
    HotKeySet set;
    set.load(file, info);
    for (int slot = 0; slot < 13; ++slot) {
        auto& entry = set.slots()[static_cast<std::size_t>(slot)];
        entry.enabled = 0; // not written: the file's "enable" stays
        entry.label_identifier = 12000 + slot;
        entry.command = 5100 + slot * 2;
        entry.modifiers = slot % 4;
        entry.virtual_key = 0x41 + slot;
        entry.extra = -slot;
    }
    // INT_MIN and INT_MAX: subtracting and adding the offsets must bring them back unchanged.
    set.slots()[12].label_identifier = -2147483647 - 1; // extreme values survive the offsets
    set.slots()[12].command = 2147483647;
    set.set_enabled(true);
    set.save(file, info);

    HotKeySet reread;
    // Rebuilt from the saved text, so only what was written can come back.
    reread.load(common::ProfileFile::from_text(file.text()), common::ProfileFile::from_text(info.text()));
    EXPECT_TRUE(reread.enabled());
    for (int slot = 0; slot < 13; ++slot) {
        auto const& before = set.slots()[static_cast<std::size_t>(slot)];
        auto const& after = reread.slots()[static_cast<std::size_t>(slot)];
        EXPECT_EQ(after.label_identifier, before.label_identifier) << slot;
        EXPECT_EQ(after.command, before.command) << slot;
        EXPECT_EQ(after.modifiers, before.modifiers) << slot;
        EXPECT_EQ(after.virtual_key, before.virtual_key) << slot;
        EXPECT_EQ(after.extra, before.extra) << slot;
        // Slot 2 alone had enable=1 in the file, and save did not overwrite it.
        EXPECT_EQ(after.enabled, slot == 2 ? 1 : 0) << slot;
    }
    // Slot 0 had no enable key, and save adds none.
    EXPECT_EQ(file.read_string("HOTKEY0", "enable", "absent"), "absent");
}

TEST(HotKeySet, FailureListHoldsAtMostTwenty)
{
    HotKeySet set;
    for (int i = 0; i < 25; ++i)
        set.add_failure(12000 + i);
    EXPECT_EQ(set.failures().size(), 20u);
    // The last kept entry is the twentieth one added; later failures are dropped, not the earliest
    // ones.
    EXPECT_EQ(set.failures().back(), 12019);
    set.clear_failures();
    EXPECT_TRUE(set.failures().empty());
}

} // namespace
} // namespace velmora::settings
