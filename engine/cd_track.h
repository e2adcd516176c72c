#pragma once
// Audio CD tracks. A ".cda" file is the shortcut a desktop shows for a track of an audio CD: a
// 44-byte RIFF "CDDA" file whose format chunk holds the track number. The track itself is
// read from the default CD drive through libcdio-paranoia (which corrects scratches).

#include "engine/decoder.h"

#include <filesystem>
#include <memory>

namespace velmora::engine {

// The track number (1..99) the shortcut names. FileOpen when it cannot be read,
// NotCdTrackFile when it is no CD track shortcut.
std::expected<int, EngineError> read_cd_track_file(std::filesystem::path const&);

// NoCdDrive without a drive, NoCdTrack without a disc or without that audio track.
std::expected<std::unique_ptr<Decoder>, EngineError> open_cd_decoder(std::filesystem::path const& track_file);

} // namespace velmora::engine
