#pragma once

#include <QApplication>
#include <QDialog>
#include <QPointer>
#include <QTimer>

#include <functional>

enum class ModalWatch { Now, Later };

// While it lives, runs act once on the first visible modal dialog of class T
// (but the one left out), from within that dialog's exec(). A dialog that act
// leaves open is closed afterwards, so that a failed check never hangs the test.
template <class T = QDialog>
class WhenModal {
public:
    explicit WhenModal(std::function<void(T*)> act, ModalWatch when = ModalWatch::Now) : m_act(std::move(act))
    {
        m_timer.setInterval(5);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { poll(); });
        if (when == ModalWatch::Now)
            m_timer.start();
    }
    // Starts watching, for a dialog other than leaveOut (one open already).
    void start(QDialog* leaveOut = nullptr)
    {
        m_leaveOut = leaveOut;
        m_timer.start();
    }
    bool seen() const { return !m_seenClass.isEmpty(); }
    // The class of the dialog act ran on.
    QString seenClass() const { return m_seenClass; }

private:
    void poll()
    {
        auto* dialog = qobject_cast<T*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible() || dialog == m_leaveOut.data())
            return;
        m_timer.stop();
        m_seenClass = QString::fromLatin1(dialog->metaObject()->className());
        m_act(dialog);
        if (dialog->isVisible())
            dialog->QDialog::done(QDialog::Rejected);
    }

    std::function<void(T*)> m_act;
    QTimer m_timer;
    QPointer<QDialog> m_leaveOut;
    QString m_seenClass;
};
