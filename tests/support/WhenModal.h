#pragma once
// Acts on a modal dialog from inside the event loop that runs it: the test starts the command that
// opens the dialog, and the act answers it (clicks a button, fills a field) once it is up.

#include <QApplication>
#include <QObject>
#include <QTimer>

#include <functional>

// Runs `act` once on the first modal dialog of type T while the event loop runs.
template <class T>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T *)> act)
    {
        QObject::connect(&m_timer, &QTimer::timeout, &m_timer, [this, act] {
            if (auto *w = qobject_cast<T *>(QApplication::activeModalWidget())) {
                m_timer.stop();
                act(w);
            }
        });
        m_timer.start(10);
    }

private:
    QTimer m_timer;
};
