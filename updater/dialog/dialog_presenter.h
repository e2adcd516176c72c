#pragma once
// Shows an update run in the progress window. The Qt application is the host program's when
// it has one; otherwise the presenter creates one for its lifetime (the updater program has no
// window of its own).

#include "updater/updater.h"

#include <memory>

class QApplication;

namespace velmora::updater {

// Message boxes, or standard error on platforms where nobody could click one (offscreen).
class DialogNotice final : public UserNotice {
public:
    void show_message(std::string_view text) override;
};

class DialogPresenter final : public ProgressPresenter {
public:
    // notice: where the run's messages go; the presenter's message boxes when null.
    explicit DialogPresenter(UserNotice* notice = nullptr);
    ~DialogPresenter() override;

    RunEnding present(UpdateRun&) override;
    UserNotice& notice() override { return m_notice ? *m_notice : m_dialog_notice; }

private:
    std::unique_ptr<QApplication> m_application;
    UserNotice* m_notice;
    DialogNotice m_dialog_notice;
};

} // namespace velmora::updater
