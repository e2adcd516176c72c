/*
 * Runs a background thread that waits with poll on two descriptors, the inotify instance and an
 * eventfd. watch() hands over a new folder list under the mutex and writes the eventfd; the
 * destructor writes it too, after requesting a stop. Only the thread touches m_watched: rebuild
 * drops every watch and walks each folder tree again, and take_events drains pending events,
 * watches new subfolders and reports whether any event concerned songs or folders. Each relevant
 * batch moves a deadline to quiet_period ahead, and when the deadline passes changed() is called
 * once.
 */
#include "modules/dLibrary/model/folder_watcher.h"

#include "common/song_kind.h"
#include "common/trace.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstring>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/inotify.h>

namespace velmora::library {

namespace {

namespace fs = std::filesystem;

// IN_ONLYDIR makes inotify_add_watch fail on anything that is not a directory, so add() stores
// only folders.
constexpr std::uint32_t watched_events
    = IN_CREATE | IN_DELETE | IN_CLOSE_WRITE | IN_MOVED_FROM | IN_MOVED_TO | IN_DELETE_SELF | IN_ONLYDIR;
// More folders than this are not watched (the system's own limit is usually higher).
constexpr std::size_t max_watched_folders = 20000;

} // namespace

FolderWatcher::FolderWatcher(std::function<void()> changed)
    : m_changed(std::move(changed))
    , m_inotify(::inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    , m_wake(::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC))
{
    // If either descriptor failed, inotify is closed as well, so available() is false, no thread
    // starts and watch() does nothing.
    if (!m_inotify.is_open() || !m_wake.is_open()) {
        common::trace("MediaLibrary: no folder watching: %s\r\n", std::strerror(errno));
        m_inotify.reset();
        return;
    }
    m_thread = std::jthread([this](std::stop_token const& stop) { run(stop); });
}

FolderWatcher::~FolderWatcher()
{
    // No thread was started when construction failed, so there is nothing to stop.
    if (!m_thread.joinable())
        return;
    m_thread.request_stop();
    // Writing the eventfd wakes poll, which would otherwise wait forever when no deadline is
    // pending, so the loop can see the stop request made just before.
    std::uint64_t const one = 1;
    (void)::write(m_wake.get(), &one, sizeof one);
    m_thread.join();
}

void FolderWatcher::watch(std::vector<std::string> folders)
{
    if (!available())
        return;
    {
        std::lock_guard lock(m_mutex);
        // A list not yet taken by the thread is replaced, so only the latest one is watched.
        m_new_folders = std::move(folders);
    }
    std::uint64_t const one = 1;
    (void)::write(m_wake.get(), &one, sizeof one);
}

void FolderWatcher::add_tree(fs::path const& folder)
{
    std::error_code error;
    auto add = [this](fs::path const& path) {
        if (m_watched.size() >= max_watched_folders)
            return;
        int const descriptor = ::inotify_add_watch(m_inotify.get(), path.c_str(), watched_events);
        if (descriptor >= 0)
            m_watched[descriptor] = path;
    };
    add(folder);
    // Unreadable folders are skipped, and any other error ends the walk. is_directory follows
    // symlinks, so the is_symlink test keeps linked folders out.
    fs::recursive_directory_iterator walk(folder, fs::directory_options::skip_permission_denied, error);
    for (auto const end = fs::recursive_directory_iterator(); !error && walk != end; walk.increment(error))
        if (walk->is_directory(error) && !walk->is_symlink(error))
            add(walk->path());
}

void FolderWatcher::rebuild()
{
    std::vector<std::string> folders;
    {
        std::lock_guard lock(m_mutex);
        // A wake without a new list, as on stop, leaves the current watches alone.
        if (!m_new_folders)
            return;
        folders = std::move(*m_new_folders);
        m_new_folders.reset();
    }
    for (auto const& [descriptor, path] : m_watched)
        ::inotify_rm_watch(m_inotify.get(), descriptor);
    m_watched.clear();
    for (auto const& folder : folders)
        add_tree(folder);
}

bool FolderWatcher::take_events()
{
    bool relevant = false;
    // The descriptor is non-blocking, so read returns -1 once the queue is empty, and that ends
    // the loop.
    alignas(inotify_event) std::array<char, 16384> buffer {};
    for (;;) {
        ssize_t const length = ::read(m_inotify.get(), buffer.data(), buffer.size());
        if (length <= 0)
            return relevant;
        // Each record is the fixed header plus len bytes of NUL-padded name. An event with len 16
        // advances at by 16 + 16 = 32 bytes. memcpy copies the header out because later records
        // need not be aligned.
        for (ssize_t at = 0; at + static_cast<ssize_t>(sizeof(inotify_event)) <= length;) {
            inotify_event event {};
            std::memcpy(&event, buffer.data() + at, sizeof event);
            char const* name = buffer.data() + at + sizeof(inotify_event);
            std::size_t const name_length = event.len == 0 ? 0 : strnlen(name, event.len);
            if (event.mask & IN_IGNORED)
                m_watched.erase(event.wd);
            // A new folder is watched at once, so that what is copied into it is seen too.
            if ((event.mask & (IN_CREATE | IN_MOVED_TO)) && (event.mask & IN_ISDIR) && name_length > 0)
                if (auto const parent = m_watched.find(event.wd); parent != m_watched.end())
                    add_tree(parent->second / std::string(name, name_length));
            bool const song = name_length > 0
                && common::format_of(std::string_view(name, name_length)) != common::SongFormat::Unknown;
            // Folder events, the loss of a watched folder and a queue overflow always count. A
            // file counts only when its name has a known song format.
            if ((event.mask & (IN_ISDIR | IN_DELETE_SELF | IN_Q_OVERFLOW)) || song)
                relevant = true;
            at += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
}

void FolderWatcher::run(std::stop_token const& stop)
{
    std::optional<std::chrono::steady_clock::time_point> due;
    while (!stop.stop_requested()) {
        std::array<pollfd, 2> waits { { { m_inotify.get(), POLLIN, 0 }, { m_wake.get(), POLLIN, 0 } } };
        // With no deadline, poll waits until a descriptor is ready. Otherwise it waits only for
        // the time left, clamped at 0, so 120 ms to go gives a timeout of 120.
        int timeout = -1;
        if (due) {
            auto const left
                = std::chrono::duration_cast<std::chrono::milliseconds>(*due - std::chrono::steady_clock::now());
            timeout = static_cast<int>(std::max<long long>(0, left.count()));
        }
        int const ready = ::poll(waits.data(), waits.size(), timeout);
        // Any poll error other than an interrupt ends the thread, and no further changes are
        // reported.
        if (ready < 0 && errno != EINTR)
            return;
        if (waits[1].revents & POLLIN) {
            // Reading the eventfd resets its counter, so poll does not report it ready again.
            std::uint64_t count = 0;
            (void)::read(m_wake.get(), &count, sizeof count);
            rebuild();
        }
        if ((waits[0].revents & POLLIN) && take_events())
            due = std::chrono::steady_clock::now() + quiet_period;
        if (due && std::chrono::steady_clock::now() >= *due) {
            due.reset();
            // This runs on the watcher thread, not the caller's.
            m_changed();
        }
    }
}

} // namespace velmora::library
