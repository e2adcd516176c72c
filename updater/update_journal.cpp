/*
 * Writes and reads the update journal as line-based text, and finishes or undoes an interrupted
 * run from it. text() and parse() mirror each other: a header line, one phase line, then one keyed
 * line per target, download and folder, with paths percent-escaped. recover_installation looks for
 * a journal, takes the installation's lock and hands over to recover_interrupted_update. That
 * function parses the journal and refuses any path outside the installation. If the run stopped
 * while replacing, it puts the backups back, then removes new folders, leftover copies and
 * downloads, and removes the journal last.
 */
#include "updater/update_journal.h"

#include "common/file_io.h"
#include "common/trace.h"
#include "updater/update_paths.h"

#include <algorithm>
#include <array>
#include <fcntl.h>
#include <functional>
#include <iterator>
#include <sys/file.h>
#include <unistd.h>
#include <utility>

namespace velmora::updater {

namespace fs = std::filesystem;

namespace {

// This is the header. parse refuses a journal whose first line differs, so a journal of any other
// format is never acted on.
constexpr std::string_view first_line = "Velmora update journal 1";
// Upper bound in bytes handed to read_whole_file for the journal: 16 << 20 is 16 MiB.
constexpr std::size_t largest_journal = 16u << 20;

// One table serves both directions: phase_name maps a phase to its word for text(), and parse
// searches the table by word.
constexpr std::array phase_names {
    std::pair { UpdateJournal::Phase::BackingUp, std::string_view("backing-up") },
    std::pair { UpdateJournal::Phase::Replacing, std::string_view("replacing") },
    std::pair { UpdateJournal::Phase::Committed, std::string_view("committed") },
};

std::string_view phase_name(UpdateJournal::Phase phase)
{
    for (auto const& [value, name] : phase_names)
        if (value == phase)
            return name;
    // Only for a value outside the table. text() would then write "phase " with an empty word,
    // which parse refuses.
    return {};
}

bool must_escape(unsigned char byte)
{
    // Control bytes, DEL and the escape sign itself. A newline must be escaped because each
    // journal item is one line, and "%" must be escaped so that unescape can read the text back
    // unambiguously.
    return byte < 0x20 || byte == 0x7F || byte == '%';
}

// Example: "a%b\n" becomes "a%25b%0A". Bytes 0x80 and above pass unchanged, so UTF-8 names stay as
// they are.
std::string escape(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string escaped;
    for (char character : text) {
        auto const byte = static_cast<unsigned char>(character);
        if (must_escape(byte)) {
            escaped += '%';
            escaped += digits[byte >> 4];
            escaped += digits[byte & 0xF];
        } else {
            escaped += character;
        }
    }
    return escaped;
}

// Only uppercase hex digits are accepted, matching what escape writes, so "%0a" makes the parse
// fail.
int hex_value(char digit)
{
    if (digit >= '0' && digit <= '9')
        return digit - '0';
    if (digit >= 'A' && digit <= 'F')
        return digit - 'A' + 10;
    return -1;
}

std::optional<std::string> unescape(std::string_view text)
{
    std::string plain;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (text[at] != '%') {
            plain += text[at];
            continue;
        }
        // Two more characters must follow the "%". For "ab%4" with at = 2 and size 4, at + 2 is 4,
        // which is not below the size, so the text is refused.
        if (at + 2 >= text.size())
            return std::nullopt;
        int const high = hex_value(text[at + 1]);
        int const low = hex_value(text[at + 2]);
        if (high < 0 || low < 0)
            return std::nullopt;
        // Example: "%25" gives 2 * 16 + 5 = 37, the "%" byte.
        plain += static_cast<char>(high << 4 | low);
        at += 2;
    }
    // An empty path is refused, so a line such as "download " with nothing after the space fails
    // the whole parse.
    if (plain.empty())
        return std::nullopt;
    return plain;
}

// Every recorded target, download and folder must be absolute and lie below the installation. A
// journal naming anything else is treated as unreadable, so recovery removes or overwrites nothing
// outside the installation.
bool inside(UpdateJournal const& journal, fs::path const& directory)
{
    auto const below = [&](fs::path const& path) { return path.is_absolute() && lies_inside(path, directory); };
    return std::ranges::all_of(journal.targets, [&](auto const& target) { return below(target.path); })
        && std::ranges::all_of(journal.downloads, below) && std::ranges::all_of(journal.folders, below);
}

// Puts every installed target back from its backup and removes the targets that were new.
// False when one could not be put back; its backup stays.
bool put_back(FileSystem& files, UpdateJournal const& journal)
{
    // The loop keeps going after a failure, so every target that can be restored is restored; the
    // result turns false once any one fails.
    bool whole = true;
    for (auto const& target : journal.targets) {
        // A target that did not exist before the run has no backup, so undoing it means deleting
        // whatever the run placed there.
        if (!target.installed) {
            if (!files.remove(target.path)) {
                common::trace("Recovery: %s, new in the interrupted update, cannot be removed", target.path.c_str());
                whole = false;
            }
            continue;
        }
        auto const backup = backup_path(target.path);
        // No backup in this phase: the run itself had put the file back and removed it.
        if (!files.exists(backup))
            continue;
        // The backup is copied, not moved. It stays until recover_interrupted_update deletes it
        // after every target succeeded, so a failed recovery can be repeated on the next start.
        if (!files.copy_over(backup, target.path)) {
            common::trace("Recovery: %s cannot be put back from %s", target.path.c_str(), backup.c_str());
            whole = false;
        }
    }
    return whole;
}

} // namespace

// Takes the list by value and sorts that copy. Depth is the number of path elements: "/a/b/c"
// counts root, a, b and c, which is 4, so it goes before "/a/b" at 3. stable_sort keeps the
// journal's order among folders of equal depth.
void remove_new_folders(FileSystem& files, std::vector<fs::path> folders)
{
    // Deepest first, so that a folder made inside another new one goes before it.
    std::ranges::stable_sort(
        folders, std::greater {}, [](fs::path const& folder) { return std::distance(folder.begin(), folder.end()); });
    for (auto const& folder : folders)
        if (!files.remove_empty_folder(folder))
            common::trace("%s, made for the update, holds other files: it stays", folder.c_str());
}

fs::path journal_path(fs::path const& directory)
{
    return directory / journal_file_name;
}

// Example while replacing: the header, "phase replacing", "installed /x/a.dll", "download
// /x/a.dll.upf". Each line ends in a newline, which parse requires even on the last line.
std::string UpdateJournal::text() const
{
    std::string text(first_line);
    text += "\nphase ";
    text += phase_name(phase);
    text += '\n';
    for (auto const& target : targets)
        text += (target.installed ? "installed " : "new ") + escape(target.path.string()) + '\n';
    for (auto const& download : downloads)
        text += "download " + escape(download.string()) + '\n';
    for (auto const& folder : folders)
        text += "folder " + escape(folder.string()) + '\n';
    return text;
}

// Fails at the first malformed line: a missing final newline, a wrong header, a line without a
// space, an unknown phase word or key, or a path that does not unescape. A later phase line
// overrides an earlier one.
std::optional<UpdateJournal> UpdateJournal::parse(std::string_view text)
{
    UpdateJournal journal;
    bool phase_seen = false;
    bool first = true;
    while (!text.empty()) {
        auto const end = text.find('\n');
        if (end == std::string_view::npos)
            return std::nullopt; // every line ends with its break: a cut journal is refused
        std::string_view const line = text.substr(0, end);
        text.remove_prefix(end + 1);
        // std::exchange returns the old flag and clears it, so only the very first line is
        // compared with the header.
        if (std::exchange(first, false)) {
            if (line != first_line)
                return std::nullopt;
            continue;
        }
        auto const space = line.find(' ');
        if (space == std::string_view::npos)
            return std::nullopt;
        std::string_view const key = line.substr(0, space);
        std::string_view const value = line.substr(space + 1);
        if (key == "phase") {
            // Searches the table by its second member, the word, so "committed" yields
            // Phase::Committed.
            auto const found = std::ranges::find(phase_names, value, &decltype(phase_names)::value_type::second);
            if (found == phase_names.end())
                return std::nullopt;
            journal.phase = found->first;
            phase_seen = true;
            continue;
        }
        auto path = unescape(value);
        if (!path)
            return std::nullopt;
        if (key == "installed" || key == "new")
            journal.targets.push_back({ fs::path(std::move(*path)), key == "installed" });
        else if (key == "download")
            journal.downloads.emplace_back(std::move(*path));
        else if (key == "folder")
            journal.folders.emplace_back(std::move(*path));
        else
            return std::nullopt;
    }
    // first still being true means the text was empty. A file with only the header has no phase
    // line and is refused as well.
    if (first || !phase_seen)
        return std::nullopt;
    return journal;
}

std::optional<InstallationLock> InstallationLock::try_acquire(fs::path const& directory)
{
    // The lock is taken on the installation folder itself. O_CLOEXEC keeps the descriptor, and
    // with it the lock, out of programs this process executes.
    common::UniqueFd descriptor(::open(directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC));
    // LOCK_NB makes a held lock fail at once instead of waiting. A flock lock ends when its
    // descriptor is closed, and that includes the process dying.
    if (!descriptor.is_open() || ::flock(descriptor.get(), LOCK_EX | LOCK_NB) != 0)
        return std::nullopt;
    return InstallationLock(std::move(descriptor));
}

// The lock parameter is not read. Requiring it means only a caller holding the lock can reach this
// function.
Recovery recover_interrupted_update(FileSystem& files, fs::path const& directory, InstallationLock const&)
{
    auto const path = journal_path(directory);
    if (!files.exists(path))
        return Recovery::NothingToDo;
    auto const text = common::read_whole_file(path, largest_journal);
    // A file that cannot be read and a text that does not parse both end in Failed, with every
    // file and the journal left in place.
    auto const journal = text ? UpdateJournal::parse(*text) : std::nullopt;
    if (!journal || !inside(*journal, directory)) {
        common::trace("Recovery: %s cannot be read; the installation is left as it is", path.c_str());
        return Recovery::Failed;
    }
    auto const phase = phase_name(journal->phase);
    common::trace("Recovery: an update was interrupted while %.*s", static_cast<int>(phase.size()), phase.data());
    // While backing up, the targets are untouched and a backup may be cut short: never copy one back.
    if (journal->phase == UpdateJournal::Phase::Replacing && !put_back(files, *journal)) {
        common::trace("Recovery: incomplete; the backups and %s are kept for the next start", path.c_str());
        return Recovery::Incomplete;
    }
    // Folders are removed only when the run is undone. After Committed, the new targets live in
    // them.
    if (journal->phase != UpdateJournal::Phase::Committed)
        remove_new_folders(files, journal->folders);
    // In every phase, leftover ".lfnew" copies and the backups of installed targets are deleted.
    // By this point the targets are either put back or committed.
    for (auto const& target : journal->targets) {
        files.remove(fs::path(target.path.string() + std::string(restore_copy_suffix)));
        if (target.installed)
            files.remove(backup_path(target.path));
    }
    // Downloads are removed in Committed too. By then each has been moved onto its target, so the
    // removal only clears what is left.
    for (auto const& download : journal->downloads)
        files.remove(download);
    // The journal goes last. A crash during the removals above leaves it in place, and the next
    // start repeats the same clean-up.
    files.remove(path);
    common::trace(
        "Recovery: the installation is %s", journal->phase == UpdateJournal::Phase::Committed ? "updated" : "restored");
    return Recovery::Recovered;
}

Recovery recover_installation(fs::path const& directory)
{
    DiskFileSystem files;
    // Checking for the journal before locking means a start without a journal never contends for
    // the lock. When a journal exists but another process holds the lock, its run is left alone
    // and the result is Busy.
    if (!files.exists(journal_path(directory)))
        return Recovery::NothingToDo;
    auto const lock = InstallationLock::try_acquire(directory);
    if (!lock)
        return Recovery::Busy;
    // The lock lives until this function returns, so it covers the whole recovery.
    return recover_interrupted_update(files, directory, *lock);
}

} // namespace velmora::updater
