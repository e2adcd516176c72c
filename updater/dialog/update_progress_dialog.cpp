/*
 * Draws the updater's progress window and lets an update run drive it. The constructor masks the
 * window to the bitmap's non-magenta pixels and registers for the run's progress, and run_modal
 * starts the run with the dialog as host and blocks in exec. The run calls back through
 * post_message and set_timer, which defer work to the dialog's thread, and through close, the only
 * way the dialog ends. Progress notifications move the bars and redraw the counter.
 */
#include "updater/dialog/update_progress_dialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QRegion>
#include <QScreen>
#include <QTimer>
#include <vector>

namespace velmora::updater {

namespace {

constexpr int window_width = 334;
constexpr int window_height = 91;
// Opaque magenta as a QRgb. opaque_region ORs full alpha into each pixel, so images with or
// without an alpha channel compare alike.
constexpr QRgb magenta = 0xFFFF00FF;

QRect const file_bar_area { 9, 37, 254, 12 };
QRect const overall_bar_area { 9, 53, 254, 12 };
QRect const information_area { 0, 12, window_width, 25 }; // (0, 12) to (width, 37)
QRect const counter_area { 260, 44, 71, 22 }; // (260, 44) to (331, 66)

QFont make_font(int pixel_size, int weight)
{
    QFont font;
    font.setFamilies({ "Gulim", "NanumGothic", "Sans Serif" });
    font.setPixelSize(pixel_size);
    font.setWeight(static_cast<QFont::Weight>(weight));
    return font;
}

QIcon make_icon()
{
    QPixmap pixmap(32, 32);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setBrush(QColor(0x2E, 0x7D, 0xC8));
    painter.setPen(Qt::NoPen);
    painter.drawEllipse(2, 2, 28, 28);
    painter.setPen(QPen(Qt::white, 3));
    painter.drawLine(16, 8, 16, 22);
    painter.drawLine(10, 16, 16, 22);
    painter.drawLine(22, 16, 16, 22);
    return QIcon(pixmap);
}

void style_bar(QProgressBar* bar, QRect const& area)
{
    bar->setGeometry(area);
    bar->setTextVisible(false);
    bar->setRange(0, 100);
    bar->setValue(0);
}

} // namespace

QImage make_window_bitmap()
{
    QImage image(window_width, window_height, QImage::Format_RGB888);
    image.fill(QColor::fromRgb(magenta));
    QPainter painter(&image);
    // No antialiasing: every pixel is either the window or exactly magenta.
    QPainterPath shape;
    // The rectangle stops one pixel short of the image so the one-pixel outline stays inside it.
    // Corners outside the rounded path keep the magenta fill.
    shape.addRoundedRect(QRectF(0, 0, window_width - 1, window_height - 1), 9, 9);
    QLinearGradient fill(0, 0, 0, window_height);
    fill.setColorAt(0, QColor(0x3A, 0x4A, 0x66));
    fill.setColorAt(1, QColor(0x1C, 0x24, 0x33));
    painter.setPen(QPen(QColor(0x0F, 0x14, 0x1C), 1));
    painter.setBrush(fill);
    painter.drawPath(shape);
    painter.setPen(QColor(0x55, 0x6B, 0x91));
    painter.drawLine(8, 34, window_width - 9, 34);
    return image;
}

QRegion opaque_region(QImage const& image)
{
    std::vector<QRect> runs;
    for (int y = 0; y < image.height(); ++y) {
        int x = 0;
        while (x < image.width()) {
            // Skip a magenta run, then measure the window run after it. A row ending in magenta
            // leaves start equal to x and adds nothing. For example, 3 magenta, 328 window and 3
            // magenta pixels yield one rect (3, y, 328, 1).
            while (x < image.width() && (image.pixel(x, y) | 0xFF000000) == magenta)
                ++x;
            int const start = x;
            while (x < image.width() && (image.pixel(x, y) | 0xFF000000) != magenta)
                ++x;
            if (x > start)
                runs.emplace_back(start, y, x - start, 1);
        }
    }
    QRegion region;
    region.setRects(runs.data(), static_cast<int>(runs.size()));
    return region;
}

UpdateProgressDialog::UpdateProgressDialog(UpdateRun& run, QWidget* parent)
    : QDialog(parent, Qt::Dialog | Qt::FramelessWindowHint)
    , m_run(run)
    , m_bitmap(make_window_bitmap())
    , m_title_font(make_font(12, 900))
    , m_counter_font(make_font(13, 400))
{
    setWindowTitle("Lumenfold Auto Updater");
    setWindowIcon(make_icon());
    setFixedSize(m_bitmap.size());
    setMask(opaque_region(m_bitmap));

    auto& progress = run.progress();
    m_information = QString::fromStdString(progress.information());
    m_file_bar = new QProgressBar(this);
    style_bar(m_file_bar, file_bar_area);
    m_overall_bar = new QProgressBar(this);
    style_bar(m_overall_bar, overall_bar_area);
    m_overall_bar->setRange(0, progress.count());
    // Registration comes after both bars exist because progress_changed writes to them. The
    // destructor unregisters, so progress never calls a destroyed dialog.
    progress.add_observer(this);
}

UpdateProgressDialog::~UpdateProgressDialog()
{
    m_run.progress().remove_observer(this);
}

RunEnding UpdateProgressDialog::run_modal()
{
    if (auto* screen = this->screen())
        move(screen->availableGeometry().center() - rect().center());
    // The run starts before exec, so anything it posts or schedules through this host is handled
    // once the event loop runs.
    m_run.start(*this);
    exec();
    return m_ending;
}

int UpdateProgressDialog::file_value() const
{
    return m_file_bar->value();
}

int UpdateProgressDialog::overall_value() const
{
    return m_overall_bar->value();
}

int UpdateProgressDialog::overall_maximum() const
{
    return m_overall_bar->maximum();
}

void UpdateProgressDialog::post_message(unsigned message, std::uintptr_t wparam, std::intptr_t lparam)
{
    // Queued to the window's thread; dropped by Qt if the window is gone by then.
    QMetaObject::invokeMethod(
        this, [this, message, wparam, lparam] { m_run.handle_message(message, wparam, lparam); }, Qt::QueuedConnection);
}

void UpdateProgressDialog::set_timer(unsigned id, std::chrono::milliseconds delay)
{
    // With this as the context object, a timer that fires after the dialog is destroyed is
    // dropped.
    QTimer::singleShot(delay, this, [this, id] { m_run.handle_timer(id); });
}

void UpdateProgressDialog::close(RunEnding ending)
{
    m_ending = ending;
    // m_closing marks the close as coming from the run, which closeEvent requires before it
    // accepts any close.
    m_closing = true;
    done(QDialog::Accepted);
}

void UpdateProgressDialog::progress_changed(UpdateProgress const& progress)
{
    m_file_bar->setValue(progress.file_percent());
    m_overall_bar->setValue(progress.overall());
    auto const counter = QString::fromStdString(progress.counter_text());
    // Only a changed counter repaints, and only its own area; the bars repaint themselves through
    // setValue.
    if (counter != m_counter) {
        m_counter = counter;
        update(counter_area);
    }
}

void UpdateProgressDialog::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.drawImage(0, 0, m_bitmap);
    painter.setPen(Qt::white);
    painter.setFont(m_title_font);
    painter.drawText(information_area, Qt::AlignCenter, m_information);
    painter.setFont(m_counter_font);
    painter.drawText(counter_area, Qt::AlignCenter, m_counter);
}

void UpdateProgressDialog::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton)
        m_drag_offset = event->globalPosition().toPoint() - frameGeometry().topLeft();
}

void UpdateProgressDialog::mouseMoveEvent(QMouseEvent* event)
{
    if (event->buttons() & Qt::LeftButton)
        move(event->globalPosition().toPoint() - m_drag_offset);
}

// Enter, Escape and the window manager's close never end an update half-way.
void UpdateProgressDialog::keyPressEvent(QKeyEvent* event)
{
    // Accepting every key keeps it from QDialog's own handler, where Escape would reject the
    // dialog.
    event->accept();
}

void UpdateProgressDialog::closeEvent(QCloseEvent* event)
{
    if (m_closing)
        event->accept();
    else
        event->ignore();
}

void UpdateProgressDialog::reject()
{ }

} // namespace velmora::updater
