// The progress window, offscreen: its shape, its bars and counter during a real three-file
// update, and that the user cannot close it.

#include "tests/updater/update_fixture.h"
#include "updater/dialog/dialog_presenter.h"
#include "updater/dialog/update_progress_dialog.h"

#include <QApplication>
#include <QTest>

namespace velmora::updater::testing {
namespace {

// There is one QApplication for the whole test binary, made on first use, and the platform has to
// be chosen before it is constructed.
QApplication& application()
{
    // Windows are made offscreen unless the run asks for a real display.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // argc and argv are static because QApplication keeps a reference to argc and needs argv to
    // stay valid for its whole life.
    static int argc = 1;
    static char name[] = "velmora_updater_dialog_tests";
    static char* argv[] = { name, nullptr };
    // Never destroyed: Qt's input devices must not outlive it at exit.
    static auto* instance = new QApplication(argc, argv);
    return *instance;
}

// Shows the real dialog and records what its bars and counter show at every change.
class DialogRecorder final : public ProgressPresenter, private UpdateProgressObserver {
public:
    // m_dialog points at a local dialog only while it runs modally. The observer is removed and
    // the pointer cleared before the dialog is destroyed, and the final text and maximum are read
    // after run_modal returns.
    RunEnding present(UpdateRun& run) override
    {
        UpdateProgressDialog dialog(run);
        m_dialog = &dialog;
        run.progress().add_observer(this); // after the dialog's own observer
        auto const ending = dialog.run_modal();
        run.progress().remove_observer(this);
        information = dialog.information().toStdString();
        overall_maximum = dialog.overall_maximum();
        m_dialog = nullptr;
        return ending;
    }
    UserNotice& notice() override { return m_notice; }

    std::vector<std::string> counters;
    std::vector<int> overall;
    std::string information;
    int overall_maximum { 0 };

private:
    // Only changes are recorded: a value equal to the last one kept is skipped, and an empty
    // counter is never kept. The lists therefore hold distinct steps, for example 1/3, 2/3, 3/3.
    void progress_changed(UpdateProgress const&) override
    {
        auto const counter = m_dialog->counter_text().toStdString();
        if (!counter.empty() && (counters.empty() || counters.back() != counter))
            counters.push_back(counter);
        if (overall.empty() || overall.back() != m_dialog->overall_value())
            overall.push_back(m_dialog->overall_value());
    }
    UpdateProgressDialog* m_dialog { nullptr };
    RecordingNotice m_notice;
};

class ProgressDialog : public UpdateFixture {
protected:
    // The application must exist before any widget is built.
    void SetUp() override { application(); }
};

TEST_F(ProgressDialog, ShapedByItsBitmap)
{
    UpdateRun run({}, "Velmora update", {});
    UpdateProgressDialog dialog(run);
    EXPECT_EQ(dialog.size(), QSize(334, 91));
    EXPECT_EQ(dialog.windowTitle(), "Lumenfold Auto Updater");
    EXPECT_TRUE(dialog.windowFlags() & Qt::FramelessWindowHint);
    // The mask cuts out opposite corners but keeps the centre and the middle of the top edge, and
    // it must equal the opaque region computed from the bitmap itself.
    auto const mask = dialog.mask();
    EXPECT_FALSE(mask.contains(QPoint(0, 0))); // a rounded corner is magenta
    EXPECT_FALSE(mask.contains(QPoint(333, 90)));
    EXPECT_TRUE(mask.contains(QPoint(167, 45)));
    EXPECT_TRUE(mask.contains(QPoint(167, 0)));

    auto const bitmap = make_window_bitmap();
    EXPECT_EQ(bitmap.size(), QSize(334, 91));
    EXPECT_EQ(bitmap.depth(), 24);
    EXPECT_EQ(opaque_region(bitmap), mask);
}

TEST_F(ProgressDialog, OpaqueRegionTakesEveryNonMagentaRun)
{
    // Every pixel that is not exactly (255,0,255) counts as opaque, even (255,0,254). The expected
    // region is the run at x 1 to 2 on row 0 plus the single pixel (3,1).
    QImage image(4, 2, QImage::Format_RGB32);
    image.fill(QColor(255, 0, 255));
    image.setPixel(1, 0, qRgb(1, 2, 3));
    image.setPixel(2, 0, qRgb(1, 2, 3));
    image.setPixel(3, 1, qRgb(255, 0, 254));
    QRegion expected;
    expected += QRect(1, 0, 2, 1);
    expected += QRect(3, 1, 1, 1);
    EXPECT_EQ(opaque_region(image), expected);
}

TEST_F(ProgressDialog, ShowsOneTwoThreeOfThree)
{
    installation.write("a.so", "installed a");
    // There are three files, one with its target in a subfolder, and a.so replaces an installed
    // copy.
    publish({ { .name = "a.so", .target = "a.so", .content = "updated a" },
        { .name = "b.so", .target = "b.so", .content = "new b" },
        { .name = "c.so", .target = "lib/c.so", .content = "new c" } });
    DialogRecorder recorder;
    auto update_setup = setup();
    update_setup.presenter = &recorder;
    // Overall progress starts at 0 before the first file and reaches 3 of a maximum of 3, while
    // the counter shows 1/3 to 3/3.
    EXPECT_EQ(run_updater(command(), update_setup), 1);
    EXPECT_EQ(recorder.counters, (std::vector<std::string> { "1/3", "2/3", "3/3" }));
    EXPECT_EQ(recorder.overall, (std::vector<int> { 0, 1, 2, 3 }));
    EXPECT_EQ(recorder.overall_maximum, 3);
    EXPECT_EQ(recorder.information, "Velmora update");
    EXPECT_EQ(installation.read("lib/c.so"), "new c");
}

TEST_F(ProgressDialog, TheUserCannotCloseIt)
{
    UpdateRun run({}, "", {});
    UpdateProgressDialog dialog(run);
    dialog.show();
    // Escape, Return, Alt+F4 and a plain QWidget::close() must all leave the dialog open. Only
    // close with a RunEnding hides it.
    QTest::keyClick(&dialog, Qt::Key_Escape);
    QTest::keyClick(&dialog, Qt::Key_Return);
    QTest::keyClick(&dialog, Qt::Key_F4, Qt::AltModifier);
    EXPECT_FALSE(dialog.QWidget::close());
    EXPECT_TRUE(dialog.isVisible());
    dialog.close(RunEnding::Finished);
    EXPECT_FALSE(dialog.isVisible());
}

TEST_F(ProgressDialog, PresenterUsesTheApplicationAtHand)
{
    RecordingNotice notice;
    // The real presenter is given only the notice, and it must carry a one-file update through
    // with the QApplication that already exists.
    DialogPresenter presenter(&notice);
    EXPECT_EQ(&presenter.notice(), &notice);
    publish({ { .name = "a.so", .target = "a.so", .content = "updated a" } });
    auto update_setup = setup();
    update_setup.presenter = &presenter;
    EXPECT_EQ(run_updater(command(), update_setup), 1);
    EXPECT_EQ(installation.read("a.so"), "updated a");
}

} // namespace
} // namespace velmora::updater::testing
