#pragma once
// The progress window of an update: a 334x91 borderless window shaped by its bitmap (magenta
// pixels are outside the window), the manifest's INFORMATION text across the top, the
// per-file and overall bars, and the "1/3" counter. The user can drag it but not close it:
// it closes when its update run ends.

#include "updater/update_progress.h"
#include "updater/update_run.h"
#include "updater/update_run_host.h"

#include <QDialog>
#include <QFont>
#include <QImage>
#include <QPoint>

class QProgressBar;

namespace velmora::updater {

// The window bitmap: 334x91, 24 bits, magenta (255, 0, 255) outside the window's shape.
QImage make_window_bitmap();
// The region of every pixel that is not magenta, built row by row from runs of such pixels.
QRegion opaque_region(QImage const&);

class UpdateProgressDialog final : public QDialog, public UpdateRunHost, private UpdateProgressObserver {
    Q_DISABLE_COPY_MOVE(UpdateProgressDialog)

public:
    explicit UpdateProgressDialog(UpdateRun&, QWidget* parent = nullptr);
    ~UpdateProgressDialog() override;

    // Shows the window modally, starts the run and returns when it ends.
    RunEnding run_modal();

    int file_value() const;
    int overall_value() const;
    int overall_maximum() const;
    QString counter_text() const { return m_counter; }
    QString information() const { return m_information; }

    // UpdateRunHost
    void post_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam) override;
    void set_timer(unsigned id, std::chrono::milliseconds delay) override;
    void close(RunEnding) override;

protected:
    void paintEvent(QPaintEvent*) override;
    void mousePressEvent(QMouseEvent*) override;
    void mouseMoveEvent(QMouseEvent*) override;
    void keyPressEvent(QKeyEvent*) override;
    void closeEvent(QCloseEvent*) override;
    void reject() override;

private:
    void progress_changed(UpdateProgress const&) override;

    UpdateRun& m_run;
    QImage m_bitmap;
    QFont m_title_font;
    QFont m_counter_font;
    QProgressBar* m_file_bar { nullptr };
    QProgressBar* m_overall_bar { nullptr };
    QString m_information;
    QString m_counter;
    QPoint m_drag_offset;
    RunEnding m_ending { RunEnding::Finished };
    bool m_closing { false };
};

} // namespace velmora::updater
