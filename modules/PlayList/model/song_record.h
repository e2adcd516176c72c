#pragma once
// The SongRecord the play list answers the player's song query with, and the entry made from
// a record the player hands over for a file opened from outside.

#include "modules/PlayList/model/play_list.h"
#include "player/binding/panel_contract.h"

#include <array>

namespace velmora::playlist {

// Flags of SongRecord::panel_flags.
enum SongRecordFlag : std::uint32_t {
    SongTagsRead = 0x1, // the tags were read from the file
    SongHasLyrics = 0x2, // the file carries lyrics of its own
};

// Every text cut to its field on a character boundary.
binding::SongRecord make_record(PlayListEntry const&, std::size_t index);
// The location, title, artist and length a record names; none when it names no location.
std::optional<NewEntry> entry_from(binding::SongRecord const&);

// The records the panel has answered with. The player keeps the address of the last one for
// a while (the song it chose), so each answer goes to the next of several slots: an answered
// record stays unchanged until many answers later and never moves while the panel lives.
class AnsweredRecords {
public:
    static constexpr std::size_t slot_count = 16;

    binding::SongRecord* store(binding::SongRecord const&);

private:
    std::array<binding::SongRecord, slot_count> m_slots {};
    std::size_t m_next { 0 };
};

} // namespace velmora::playlist
