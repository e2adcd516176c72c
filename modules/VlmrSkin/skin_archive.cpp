/*
 * Unpacks a zip skin package into a folder in three stages. check_entries vets every entry's name,
 * type, count and declared size before anything touches the disk. unpack_package then extracts the
 * entries into a fresh hidden ".skin-new-" folder beside the destination with write_entry, which
 * counts the really inflated bytes against the same limit. replace_folder then swaps that folder
 * into place. A failure at any stage removes the staged folder, leaves the previous skin where it
 * was and returns the reason as text. safe_entry_name turns raw zip names into relative
 * slash-separated paths.
 */
#include "modules/VlmrSkin/skin_archive.h"

#include "common/codepage.h"
#include "common/printable_text.h"
#include "common/unique_fd.h"

#include <array>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>
#include <unordered_set>
#include <vector>
#include <zip.h>

namespace velmora::modules {
namespace {

// UTF-8 passes through the sanitizer unchanged exactly when it is valid.
bool is_valid_utf8(std::string_view text)
{
    return common::to_utf8(text, common::CodePage::Utf8) == text;
}

std::string upper_ascii(std::string_view text)
{
    // Only ASCII letters change; the bytes of multibyte UTF-8 characters are left alone.
    std::string result(text);
    for (char& c : result)
        if (c >= 'a' && c <= 'z')
            c = static_cast<char>(c - 'a' + 'A');
    return result;
}

// CON, PRN, AUX, NUL, COM1..9 and LPT1..9 name devices on the system skins are made on,
// with or without an extension.
bool is_device_name(std::string_view component)
{
    // The base is the text before the first dot with trailing spaces dropped, so "com1.txt" and
    // "NUL .png" both give a device name.
    std::string base = upper_ascii(component.substr(0, component.find('.')));
    while (!base.empty() && base.back() == ' ')
        base.pop_back();
    static constexpr std::array<std::string_view, 4> plain = { "CON", "PRN", "AUX", "NUL" };
    for (auto name : plain)
        if (base == name)
            return true;
    // Any digit counts, so "COM0" is refused as well.
    return base.size() == 4 && (base.starts_with("COM") || base.starts_with("LPT")) && base[3] >= '0' && base[3] <= '9';
}

struct ArchiveCloser {
    // zip_discard closes without writing back; the archive is only read.
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct FileCloser {
    void operator()(zip_file_t* file) const { zip_fclose(file); }
};
using Archive = std::unique_ptr<zip_t, ArchiveCloser>;
using ArchiveFile = std::unique_ptr<zip_file_t, FileCloser>;

// One vetted entry: its index in the archive, its cleaned name, and whether the name ends in a
// slash.
struct Entry {
    zip_uint64_t index;
    std::string name;
    bool folder;
};

std::unexpected<std::string> fail(std::string reason)
{
    return std::unexpected(std::move(reason));
}

// Removes what earlier runs left behind when they were cut short.
void remove_leftovers(std::filesystem::path const& parent, std::string const& prefix)
{
    std::error_code error;
    // With the error_code overloads, a missing parent yields an empty loop and failed removals are
    // ignored.
    for (auto const& entry : std::filesystem::directory_iterator(parent, error))
        if (entry.path().filename().string().starts_with(prefix))
            std::filesystem::remove_all(entry.path(), error);
}

std::expected<std::vector<Entry>, std::string> check_entries(zip_t* archive, UnpackLimits limits)
{
    // A negative count means the central directory could not be read.
    zip_int64_t count = zip_get_num_entries(archive, 0);
    if (count < 0)
        return fail("cannot read the archive's directory");
    std::vector<Entry> entries;
    std::uint64_t declared_bytes = 0;
    std::size_t files = 0;
    // Folders count as files too, named or implied by a file's path: otherwise a small package
    // of folder entries (or of deep paths) could make hundreds of thousands of them. Each is
    // known by the hash of its path; parents of a known folder are known already.
    std::unordered_set<std::size_t> folders;
    // The limit covers files and distinct folders together.
    auto too_many = [&] { return files + folders.size() > limits.max_files; };
    for (zip_uint64_t index = 0; index < static_cast<zip_uint64_t>(count); ++index) {
        char const* raw = zip_get_name(archive, index, ZIP_FL_ENC_RAW);
        if (!raw)
            return fail("cannot read the name of entry " + std::to_string(index));
        auto name = safe_entry_name(raw);
        if (!name)
            return fail(name.error());
        zip_stat_t stat;
        zip_stat_init(&stat);
        if (zip_stat_index(archive, index, 0, &stat) != 0)
            return fail("cannot read entry " + *name);
        if ((stat.valid & ZIP_STAT_ENCRYPTION_METHOD) && stat.encryption_method != ZIP_EM_NONE)
            return fail(*name + " is encrypted");
        zip_uint8_t system = 0;
        zip_uint32_t attributes = 0;
        // The upper 16 bits of the external attributes hold a Unix mode only when the entry was
        // made on Unix; entries from other systems are not checked here.
        if (zip_file_get_external_attributes(archive, index, 0, &system, &attributes) == 0
            && system == ZIP_OPSYS_UNIX) {
            unsigned type = (attributes >> 16) & S_IFMT;
            if (type == S_IFLNK)
                return fail(*name + " is a symbolic link");
            // A type of 0 means no mode was recorded, and such an entry is let through.
            if (type != 0 && type != S_IFREG && type != S_IFDIR)
                return fail(*name + " is a device or special file");
        }
        bool folder = name->ends_with('/');
        std::string_view path = *name;
        // Walks the parent folders from the deepest up: "a/b/c.png" adds "a/b" and then "a". The
        // walk stops at the first folder already known, since its parents were added with it. A
        // folder entry "a/b/" starts at its own path "a/b".
        for (auto end = path.rfind('/'); end != std::string_view::npos && end > 0; end = path.rfind('/', end - 1))
            if (!folders.insert(std::hash<std::string_view> {}(path.substr(0, end))).second || too_many())
                break;
        if (!folder)
            ++files;
        if (too_many())
            return fail("the package holds more than " + std::to_string(limits.max_files) + " files and folders");
        if (!folder) {
            // A size the archive does not declare counts as 0 here; write_entry still counts the
            // real bytes.
            std::uint64_t size = (stat.valid & ZIP_STAT_SIZE) ? stat.size : 0;
            // Checking the size on its own first keeps both terms within max_bytes, so their sum
            // cannot wrap.
            if (size > limits.max_bytes || declared_bytes + size > limits.max_bytes)
                return fail("the package would unpack to more than " + std::to_string(limits.max_bytes) + " bytes");
            declared_bytes += size;
        }
        entries.push_back({ index, std::move(*name), folder });
    }
    return entries;
}

std::expected<void, std::string> write_entry(
    zip_t* archive, Entry const& entry, std::filesystem::path const& root, std::uint64_t& written, UnpackLimits limits)
{
    // Safe names are already relative, so the target always lies under the staged root.
    std::filesystem::path target = root / std::filesystem::path(entry.name).relative_path();
    std::error_code error;
    // For a file, its parent folder is made here, so files work even when the package has no
    // entries for their folders.
    std::filesystem::create_directories(entry.folder ? target : target.parent_path(), error);
    if (error)
        return fail("cannot create the folder of " + entry.name + ": " + error.message());
    if (entry.folder)
        return {};
    // O_EXCL makes a second entry with the same cleaned name fail instead of overwriting the
    // first, and O_NOFOLLOW refuses a link at the target.
    common::UniqueFd out(::open(target.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644));
    if (out.get() < 0)
        return fail(errno == EEXIST ? entry.name + " appears twice in the package"
                                    : "cannot write " + entry.name + ": " + std::strerror(errno));
    ArchiveFile in(zip_fopen_index(archive, entry.index, 0));
    if (!in)
        return fail("cannot read " + entry.name + ": " + zip_strerror(archive));
    std::vector<char> buffer(64 * 1024);
    while (true) {
        zip_int64_t got = zip_fread(in.get(), buffer.data(), buffer.size());
        if (got < 0)
            return fail("cannot inflate " + entry.name + ": " + zip_file_strerror(in.get()));
        if (got == 0)
            break;
        // written is shared across all entries, so the limit applies to the total really inflated,
        // whatever sizes the archive declared.
        written += static_cast<std::uint64_t>(got);
        if (written > limits.max_bytes)
            return fail("the package inflates to more than " + std::to_string(limits.max_bytes) + " bytes");
        // Loops until short writes have put every byte of the chunk.
        for (zip_int64_t done = 0; done < got;) {
            ssize_t put = ::write(out.get(), buffer.data() + done, static_cast<std::size_t>(got - done));
            if (put < 0)
                return fail("cannot write " + entry.name + ": " + std::strerror(errno));
            done += put;
        }
    }
    // A failing close also fails the entry, so a write error reported late is not lost.
    if (!out.close())
        return fail("cannot write " + entry.name + ": " + std::strerror(errno));
    return {};
}

// Puts the unpacked folder in the destination's place; the previous one goes only when the
// new one is there.
std::expected<void, std::string> replace_folder(
    std::filesystem::path const& staged, std::filesystem::path const& destination)
{
    std::error_code error;
    std::filesystem::path previous;
    if (std::filesystem::exists(destination, error)) {
        // The name starts with ".skin-", so if this run is cut short, a later run's
        // remove_leftovers deletes it.
        previous = destination.parent_path() / (".skin-old-" + std::to_string(::getpid()));
        std::filesystem::remove_all(previous, error);
        // Both folders share one parent, so the rename stays on one file system.
        std::filesystem::rename(destination, previous, error);
        if (error)
            return fail("cannot move the previous skin aside: " + error.message());
    }
    std::filesystem::rename(staged, destination, error);
    if (error) {
        // The previous skin is moved back when the new one cannot take its place.
        if (!previous.empty())
            std::filesystem::rename(previous, destination, error);
        return fail("cannot put the new skin in place");
    }
    // The old skin is removed only after the new one is in place.
    if (!previous.empty())
        std::filesystem::remove_all(previous, error);
    return {};
}

} // namespace

std::expected<std::string, std::string> safe_entry_name(std::string_view raw_name)
{
    // Names that are not valid UTF-8 are read as code page 949 bytes.
    std::string name
        = is_valid_utf8(raw_name) ? std::string(raw_name) : common::to_utf8(raw_name, common::CodePage::Cp949);
    // The name goes into messages that reach terminals and dialogs: its control characters escaped.
    std::string quoted = "entry \"" + common::printable(name) + "\"";
    if (name.empty())
        return fail("an entry has no name");
    for (char& c : name) {
        // Control characters are checked before backslashes become slashes, so "skin\a.png" ends
        // up as "skin/a.png".
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7F)
            return fail(quoted + " has a control character in its name");
        if (c == '\\')
            c = '/';
    }
    if (name.front() == '/')
        return fail(quoted + " has an absolute path");
    // A colon anywhere is refused, as in "C:x" or "a:stream".
    if (name.find(':') != std::string::npos)
        return fail(quoted + " names a drive or stream (\":\")");
    bool folder = name.back() == '/';
    std::string clean;
    std::string_view rest = name;
    while (!rest.empty()) {
        auto slash = rest.find('/');
        auto component = rest.substr(0, slash);
        rest = slash == std::string_view::npos ? std::string_view {} : rest.substr(slash + 1);
        // Empty and "." components are dropped, so "./a//b" becomes "a/b".
        if (component.empty() || component == ".")
            continue;
        if (component == "..")
            return fail(quoted + " climbs out of the skin folder (\"..\")");
        if (is_device_name(component))
            return fail(quoted + " names a device (\"" + std::string(component) + "\")");
        if (!clean.empty())
            clean += '/';
        clean += component;
    }
    if (clean.empty())
        return fail(quoted + " names no file");
    // A folder keeps its trailing slash: "x/./" becomes "x/", while "./" alone names nothing and
    // failed above.
    return folder ? clean + "/" : clean;
}

std::expected<void, std::string> unpack_package(
    std::filesystem::path const& package, std::filesystem::path const& destination, UnpackLimits limits)
{
    // A FIFO would keep the unpacker waiting for a writer; a device has no archive to read.
    std::error_code kind_error;
    // Checked before zip_open so that a FIFO or device path is never opened.
    if (!std::filesystem::is_regular_file(package, kind_error))
        return fail(package.string() + ": no regular file");
    int error = 0;
    Archive archive(zip_open(package.c_str(), ZIP_RDONLY, &error));
    if (!archive) {
        zip_error_t reason;
        zip_error_init_with_code(&reason, error);
        std::string text = package.string() + ": " + zip_error_strerror(&reason);
        zip_error_fini(&reason);
        return fail(text);
    }
    // The whole archive is vetted before anything on disk changes.
    auto entries = check_entries(archive.get(), limits);
    if (!entries)
        return fail(package.string() + ": " + entries.error());

    std::filesystem::path parent = destination.parent_path();
    std::error_code made;
    std::filesystem::create_directories(parent, made);
    if (made)
        return fail("cannot create " + parent.string() + ": " + made.message());
    // Also clears any ".skin-old-" folder left beside the destination.
    remove_leftovers(parent, ".skin-");
    std::string pattern = (parent / ".skin-new-XXXXXX").string();
    // mkdtemp replaces the X's with unique characters and creates the folder.
    if (!::mkdtemp(pattern.data()))
        return fail("cannot create a folder in " + parent.string() + ": " + std::strerror(errno));
    std::filesystem::path staged = pattern;

    std::uint64_t written = 0;
    for (auto const& entry : *entries) {
        if (auto done = write_entry(archive.get(), entry, staged, written, limits); !done) {
            // On any failure only the staged folder goes; the destination is untouched.
            std::filesystem::remove_all(staged, made);
            return fail(package.string() + ": " + done.error());
        }
    }
    if (auto replaced = replace_folder(staged, destination); !replaced) {
        std::filesystem::remove_all(staged, made);
        // This reason is returned without the package path in front.
        return replaced;
    }
    return {};
}

std::filesystem::path default_skin_folder()
{
    // XDG_CACHE_HOME and HOME are used only when they are absolute, e.g.
    // "/home/u/.cache/velmora/skin".
    if (char const* cache = std::getenv("XDG_CACHE_HOME"); cache && *cache == '/')
        return std::filesystem::path(cache) / "velmora" / "skin";
    if (char const* home = std::getenv("HOME"); home && *home == '/')
        return std::filesystem::path(home) / ".cache" / "velmora" / "skin";
    // The last fallback is a folder per user id under the temporary directory.
    return std::filesystem::temp_directory_path() / ("velmora-" + std::to_string(::getuid())) / "skin";
}

} // namespace velmora::modules
