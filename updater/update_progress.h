#pragma once
// What the progress window shows, as a plain model: the per-file bar (0..100), the overall bar
// (0..count, one step per finished download), the "%d/%d" counter and the manifest's
// INFORMATION text. Views observe it; it knows nothing of windows.

#include <string>
#include <vector>

namespace velmora::updater {

class UpdateProgress;

class UpdateProgressObserver {
public:
    virtual ~UpdateProgressObserver() = default;
    virtual void progress_changed(UpdateProgress const&) = 0;
};

class UpdateProgress {
public:
    explicit UpdateProgress(int count = 0, std::string information = {});

    void add_observer(UpdateProgressObserver*);
    void remove_observer(UpdateProgressObserver*);

    // The current file's progress; an unknown total leaves the bar at 0.
    void set_file_progress(unsigned long long received, unsigned long long total);
    // One more file downloaded: the counter reads "<downloaded>/<count>".
    void set_downloaded(int downloaded);
    // The overall bar: the index of the file being downloaded, count when all are done.
    void set_overall(int value);

    int count() const { return m_count; }
    int file_percent() const { return m_file_percent; }
    int overall() const { return m_overall; }
    int downloaded() const { return m_downloaded; }
    std::string const& information() const { return m_information; }
    // "" before the first download finishes, then "1/3", "2/3", ...
    std::string counter_text() const;

private:
    void notify();

    int m_count { 0 };
    int m_file_percent { 0 };
    int m_overall { 0 };
    int m_downloaded { 0 };
    std::string m_information;
    std::vector<UpdateProgressObserver*> m_observers;
};

} // namespace velmora::updater
