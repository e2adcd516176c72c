// Audio CD tracks through libcdio-paranoia (loaded for the first CD track): 44.1 kHz, 16-bit
// stereo, 588 frames per sector.

#include "engine/cd_track.h"
#include "engine/cdio_api.h"

#include <algorithm>
#include <mutex>

namespace velmora::engine {
namespace {

// Each 16-bit stereo frame takes four bytes of a raw sector, which gives 588 frames per sector.
constexpr std::int64_t frames_per_sector = CDIO_CD_FRAMESIZE_RAW / 4;

// Installed once as libcdio's log handler, so the library's messages are dropped.
void quiet_log_handler(cdio_log_level_t, char const*)
{ }

// These deleters release each handle through the loaded library's function table. The table
// pointer they hold comes from cdio_api's function-local static, so it stays valid.
struct DriveCloser {
    CdioApi const* api;
    void operator()(cdrom_drive_t* drive) const { api->cdio_cddap_close(drive); }
};
struct ParanoiaFreer {
    CdioApi const* api;
    void operator()(cdrom_paranoia_t* paranoia) const { api->cdio_paranoia_free(paranoia); }
};

// Reads the track's sectors from first to last through paranoia. Each sector is copied into
// m_sector and handed out frame by frame, so reads of any size can straddle sector boundaries.
class CdDecoder final : public Decoder {
public:
    CdDecoder(CdioApi const& api, std::unique_ptr<cdrom_drive_t, DriveCloser> drive,
        std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> paranoia, lsn_t first, lsn_t last)
        : m_api(api)
        , m_drive(std::move(drive))
        , m_paranoia(std::move(paranoia))
        , m_first(first)
        , m_sectors(last - first + 1)
    {
        // Positions paranoia at the track's first sector, so the first read starts there.
        m_api.cdio_paranoia_seek(m_paranoia.get(), m_first, SEEK_SET);
    }

    AudioFormat format() const override { return { 44100, 2, 16 }; }
    Codec codec() const override { return Codec::CdAudio; }
    std::optional<std::int64_t> length() const override { return m_sectors * frames_per_sector; }
    std::optional<std::int64_t> source_bytes() const override { return m_sectors * CDIO_CD_FRAMESIZE_RAW; }

    // Fills interleaved stereo floats, scaling each 16-bit sample by 1/32768 into [-1, 1). It
    // returns the frames written: fewer than asked at the track's end, 0 past it. A failed sector
    // read ends the call early, and is an error only when nothing was written yet.
    std::expected<std::size_t, EngineError> read(std::span<float> output) override
    {
        std::size_t wanted = output.size() / 2;
        std::size_t filled = 0;
        while (filled < wanted) {
            if (m_sector_offset == frames_per_sector) {
                if (m_next_sector >= m_sectors)
                    break;
                // The last argument limits the retries on a damaged sector to 5.
                std::int16_t* sector = m_api.cdio_paranoia_read_limited(m_paranoia.get(), nullptr, 5);
                if (sector == nullptr)
                    return filled > 0 ? std::expected<std::size_t, EngineError>(filled)
                                      : std::unexpected(EngineError::NoCdTrack);
                std::copy_n(sector, m_sector.size(), m_sector.begin());
                ++m_next_sector;
                // After a seek, m_skip drops the frames before the target within the first sector
                // fetched. Later sectors start at offset 0.
                m_sector_offset = m_skip;
                m_skip = 0;
            }
            auto take
                = std::min<std::size_t>(wanted - filled, static_cast<std::size_t>(frames_per_sector - m_sector_offset));
            for (std::size_t i = 0; i < take * 2; ++i)
                output[filled * 2 + i] = m_sector[static_cast<std::size_t>(m_sector_offset) * 2 + i] / 32768.0f;
            filled += take;
            m_sector_offset += static_cast<std::int64_t>(take);
        }
        return filled;
    }

    // Splits the frame into a sector and a remainder: frame 1000 is sector 1 with a skip of 412.
    // Setting the offset to a full sector makes the next read fetch that sector before giving out
    // any frames.
    std::expected<void, EngineError> seek(std::int64_t frame) override
    {
        auto sector = frame / frames_per_sector;
        if (sector > m_sectors)
            return std::unexpected(EngineError::Position);
        m_api.cdio_paranoia_seek(m_paranoia.get(), static_cast<std::int32_t>(m_first + sector), SEEK_SET);
        m_next_sector = sector;
        m_sector_offset = frames_per_sector;
        m_skip = frame % frames_per_sector;
        return {};
    }

private:
    CdioApi const& m_api;
    std::unique_ptr<cdrom_drive_t, DriveCloser> m_drive;
    std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> m_paranoia;
    lsn_t m_first;
    std::int64_t m_sectors;
    std::int64_t m_next_sector { 0 };
    // It starts at a full sector, so the first read fetches a sector.
    std::int64_t m_sector_offset { frames_per_sector };
    std::int64_t m_skip { 0 };
    std::array<std::int16_t, CDIO_CD_FRAMESIZE_RAW / 2> m_sector {};
};

} // namespace

// Opens, on the default drive, the track named by the shortcut. Before the drive is wrapped, cdio
// is destroyed by hand on failure. After that, each early return frees it through DriveCloser.
std::expected<std::unique_ptr<Decoder>, EngineError> open_cd_decoder(std::filesystem::path const& track_file)
{
    auto track = read_cd_track_file(track_file);
    if (!track)
        return std::unexpected(track.error());
    auto const* api = cdio_api();
    if (api == nullptr)
        return std::unexpected(EngineError::LibraryMissing);
    static std::once_flag quieted;
    std::call_once(quieted, [api] { api->cdio_log_set_handler(quiet_log_handler); });

    CdIo_t* cdio = api->cdio_open(nullptr, DRIVER_DEVICE);
    if (cdio == nullptr)
        return std::unexpected(EngineError::NoCdDrive);
    cdrom_drive_t* identified = api->cdio_cddap_identify_cdio(cdio, CDDA_MESSAGE_FORGETIT, nullptr);
    if (identified == nullptr) {
        api->cdio_destroy(cdio);
        return std::unexpected(EngineError::NoCdTrack);
    }
    // Closing the drive frees cdio too.
    std::unique_ptr<cdrom_drive_t, DriveCloser> drive(identified, DriveCloser { api });
    auto number = static_cast<track_t>(*track);
    // Refuses track numbers above the disc's track count, as well as tracks that are not audio.
    if (api->cdio_cddap_open(drive.get()) != 0 || number > api->cdio_cddap_tracks(drive.get())
        || !api->cdio_cddap_track_audiop(drive.get(), number))
        return std::unexpected(EngineError::NoCdTrack);
    lsn_t first = api->cdio_cddap_track_firstsector(drive.get(), number);
    lsn_t last = api->cdio_cddap_track_lastsector(drive.get(), number);
    if (first < 0 || last < first)
        return std::unexpected(EngineError::NoCdTrack);
    std::unique_ptr<cdrom_paranoia_t, ParanoiaFreer> paranoia(
        api->cdio_paranoia_init(drive.get()), ParanoiaFreer { api });
    if (!paranoia)
        return std::unexpected(EngineError::NoCdTrack);
    // Full checking with the never-skip bit cleared by the XOR, since PARANOIA_MODE_FULL includes
    // it.
    api->cdio_paranoia_modeset(paranoia.get(), PARANOIA_MODE_FULL ^ PARANOIA_MODE_NEVERSKIP);
    return std::make_unique<CdDecoder>(*api, std::move(drive), std::move(paranoia), first, last);
}

} // namespace velmora::engine
