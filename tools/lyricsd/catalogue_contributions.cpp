// The catalogue's contributions: offered, listed, accepted into the songs or rejected.

#include "tools/lyricsd/catalogue.h"
#include "tools/lyricsd/catalogue_access.h"

namespace velmora::lyricsd {
namespace {

using access::run;
using access::with_connection;

// Rows of the columns id, uploader, song_key, artist, title, length_seconds, form, signature,
// lyric, received.
PendingContribution pending_of(SqlRows const& rows, std::size_t row)
{
    PendingContribution pending;
    pending.id = rows.integer(row, 0);
    Contribution& contribution = pending.contribution;
    contribution.uploader = rows.text(row, 1);
    contribution.song.artist = rows.text(row, 3);
    contribution.song.title = rows.text(row, 4);
    contribution.song.length_seconds = static_cast<int>(rows.integer(row, 5));
    // Any form code other than WordTimed's is read as LineTimed.
    contribution.song.form
        = rows.integer(row, 6) == static_cast<int>(Form::WordTimed) ? Form::WordTimed : Form::LineTimed;
    // A NULL signature leaves the optional empty.
    if (!rows.is_null(row, 7))
        contribution.song.signature = rows.text(row, 7);
    contribution.song.lyric = rows.text(row, 8);
    // The source is rebuilt from song_key rather than read from a column, so it depends only on
    // the form, artist key and title key.
    contribution.song.source = contribution_source(rows.text(row, 2));
    contribution.received = rows.integer(row, 9);
    return pending;
}

} // namespace

// Joins the form code, artist key and title key with tabs. For example, form 2, "Abba" and "Water
// loo" give "2\tabba\twaterloo".
std::string contribution_song_key(NewSong const& song)
{
    // Keys hold no tab (name_key drops them), so the parts cannot run into each other.
    return std::to_string(static_cast<int>(song.form)) + "\t" + name_key(song.artist) + "\t" + name_key(song.title);
}

// A source made from the song key gives every accepted contribution for one form, artist key and
// title key the same source and form. add_song therefore replaces an earlier acceptance instead of
// adding a second song.
std::string contribution_source(std::string_view song_key)
{
    return "contribution\t" + std::string(song_key);
}

// The song is validated before leasing. A single insert checks the duplicate rule and both limits,
// and a returned id means the offer is now pending. Only a refusal costs the second query.
Stored<Offer> Catalogue::offer(Contribution const& contribution, ContributionLimits limits)
{
    NewSong const& song = contribution.song;
    if (auto const problem = unstorable_song(song))
        return std::unexpected(*problem);
    std::string const key = contribution_song_key(song);
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<Offer> {
        auto stored = run(connection, Query::OfferContribution,
            { contribution.uploader, key, song.artist, song.title, std::int64_t { song.length_seconds },
                std::int64_t { static_cast<int>(song.form) }, access::optional_text(song.signature), song.lyric,
                contribution.received, std::int64_t { limits.per_uploader }, std::int64_t { limits.total } });
        if (!stored)
            return std::unexpected(stored.error());
        if (!stored->empty())
            return Offer { OfferOutcome::Pending, stored->integer(0, 0) };
        // Refused: say which rule did it.
        auto conflicts = run(connection, Query::ContributionConflicts, { contribution.uploader, key });
        if (!conflicts)
            return std::unexpected(conflicts.error());
        // The rules are reported in order: a pending entry for the same song first, then the
        // uploader's own limit; anything else means the total limit was reached.
        if (conflicts->integer(0, 0) > 0)
            return Offer { OfferOutcome::AlreadyPending };
        if (conflicts->integer(0, 1) >= limits.per_uploader)
            return Offer { OfferOutcome::UploaderFull };
        return Offer { OfferOutcome::QueueFull };
    });
}

Stored<std::vector<PendingContribution>> Catalogue::pending(int limit)
{
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::vector<PendingContribution>> {
        // Oldest first by id, at most limit entries.
        auto found = run(connection, Query::PendingContributions, { std::int64_t { limit } });
        if (!found)
            return std::unexpected(found.error());
        std::vector<PendingContribution> pending;
        for (std::size_t row = 0; row < found->size(); ++row)
            pending.push_back(pending_of(*found, row));
        return pending;
    });
}

Stored<std::optional<PendingContribution>> Catalogue::pending_one(std::int64_t id)
{
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<std::optional<PendingContribution>> {
        auto found = run(connection, Query::PendingContribution, { id });
        if (!found)
            return std::unexpected(found.error());
        if (found->empty())
            return std::nullopt;
        return pending_of(*found, 0);
    });
}

Stored<std::optional<std::int64_t>> Catalogue::accept(std::int64_t id)
{
    return with_connection(*m_pool, [&](SqlConnection& connection) {
        // Deleting the contribution and adding its song share one transaction, so if add_song
        // fails, the rollback restores the pending contribution.
        return access::in_transaction(connection, [&]() -> Stored<std::optional<std::int64_t>> {
            // Taken out first: of two maintainers accepting at once, one finds it gone.
            auto taken = run(connection, Query::TakeContribution, { id });
            if (!taken)
                return std::unexpected(taken.error());
            if (taken->empty())
                return std::nullopt;
            // The song goes through the same path as add_song, so its source, which comes from the
            // key, replaces any song already stored under that source and form.
            auto added = access::add_song(connection, pending_of(*taken, 0).contribution.song);
            if (!added)
                return std::unexpected(added.error());
            return *added;
        });
    });
}

Stored<bool> Catalogue::reject(std::int64_t id)
{
    return with_connection(*m_pool, [&](SqlConnection& connection) -> Stored<bool> {
        // A plain delete outside any transaction; true exactly when a row was removed.
        auto taken = run(connection, Query::TakeContribution, { id });
        if (!taken)
            return std::unexpected(taken.error());
        return !taken->empty();
    });
}

} // namespace velmora::lyricsd
