#pragma once
// Answers the next modal dialog a test opens, without ever hanging the test. A dialog's exec()
// starts its own loop some time after the test set up its answer, so the answer polls every
// 10 ms for an active modal widget of the wanted type and acts on it once. A dialog that never
// appears, or that is still open two seconds after the answer, fails the test and is closed,
// so the exec() returns and the test ends instead of waiting for the ctest timeout.

#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QWidget>
#include <chrono>
#include <functional>
#include <gtest/gtest.h>

namespace velmora::test {

template<typename Dialog> class ModalAnswer {
public:
    explicit ModalAnswer(
        std::function<void(Dialog&)> act, std::chrono::milliseconds appear_within = std::chrono::seconds(10))
        : m_act(std::move(act))
        , m_deadline(std::chrono::steady_clock::now() + appear_within)
    {
        QObject::connect(&m_poll, &QTimer::timeout, [this] { poll(); });
        m_poll.start(10);
    }
    ModalAnswer(ModalAnswer const&) = delete;
    ModalAnswer& operator=(ModalAnswer const&) = delete;

    bool answered() const { return m_answered; }

private:
    static void close(QWidget* widget)
    {
        if (auto* dialog = qobject_cast<QDialog*>(widget))
            dialog->reject();
        else if (widget)
            widget->close();
    }

    void poll()
    {
        auto const now = std::chrono::steady_clock::now();
        QWidget* active = QApplication::activeModalWidget();
        if (!m_answered) {
            if (auto* dialog = dynamic_cast<Dialog*>(active)) {
                m_answered = true;
                m_deadline = now + std::chrono::seconds(2);
                m_act(*dialog); // may fail an assertion and return early: the deadline closes it
            } else if (now > m_deadline) {
                ADD_FAILURE() << "the expected dialog did not appear";
                close(active);
                m_poll.stop();
            }
            return;
        }
        if (!active) {
            m_poll.stop();
        } else if (now > m_deadline) {
            ADD_FAILURE() << "the dialog stayed open after it was answered";
            close(active);
        }
    }

    std::function<void(Dialog&)> m_act;
    std::chrono::steady_clock::time_point m_deadline;
    bool m_answered { false };
    QTimer m_poll;
};

} // namespace velmora::test
