/*
 * Holds the progress of a download run and pushes every change to the registered observers, which
 * read the values back from the object passed to progress_changed.
 */
#include "updater/update_progress.h"

#include <algorithm>

namespace velmora::updater {

UpdateProgress::UpdateProgress(int count, std::string information)
    : m_count(count)
    , m_information(std::move(information))
{ }

void UpdateProgress::add_observer(UpdateProgressObserver* observer)
{
    // Only the raw pointer is stored; it is not owned here, and a duplicate is not checked for.
    m_observers.push_back(observer);
}

void UpdateProgress::remove_observer(UpdateProgressObserver* observer)
{
    std::erase(m_observers, observer);
}

void UpdateProgress::set_file_progress(unsigned long long received, unsigned long long total)
{
    // Percent of the current file, with received capped at total: 512 of 2048 bytes gives 25, and
    // a total of zero gives 0. An unchanged percentage sends no notification.
    int const percent = total == 0 ? 0 : static_cast<int>(std::min<unsigned long long>(received, total) * 100 / total);
    if (percent == m_file_percent)
        return;
    m_file_percent = percent;
    notify();
}

void UpdateProgress::set_downloaded(int downloaded)
{
    m_downloaded = downloaded;
    notify();
}

void UpdateProgress::set_overall(int value)
{
    m_overall = std::clamp(value, 0, m_count);
    notify();
}

std::string UpdateProgress::counter_text() const
{
    // Empty until the first file is counted, then for example "2/5" for 2 of 5.
    if (m_downloaded == 0)
        return {};
    return std::to_string(m_downloaded) + "/" + std::to_string(m_count);
}

void UpdateProgress::notify()
{
    for (auto* observer : m_observers)
        observer->progress_changed(*this);
}

} // namespace velmora::updater
