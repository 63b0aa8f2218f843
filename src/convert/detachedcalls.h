// Work that may never end, run where nobody waits for it: the decoding library can loop on a hostile
// file, and neither the window nor quitting the program may wait for that.
#pragma once

#include <QMetaObject>
#include <QObject>

#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

// Each call runs on a thread of its own, detached; its answer is handed over on the owner's thread,
// or nowhere once the owner has gone. The owner keeps its own time limit for an answer that is late.
class DetachedCalls
{
public:
    explicit DetachedCalls(QObject* owner) : m_mailbox(std::make_shared<Mailbox>()) { m_mailbox->owner = owner; }
    // Closes the mailbox under its lock: an answer arriving later finds nobody, and a thread never
    // touches an owner that is gone.
    ~DetachedCalls()
    {
        const std::lock_guard lock(m_mailbox->mutex);
        m_mailbox->owner = nullptr;
    }
    DetachedCalls(const DetachedCalls&) = delete;
    DetachedCalls& operator=(const DetachedCalls&) = delete;

    // Runs work() and hands its answer to deliver(answer) through the owner's event loop; work that
    // throws answers fallback. False when no thread could be had: then nothing is ever delivered.
    template <typename Answer, typename Work, typename Deliver>
    bool run(Work work, Deliver deliver, Answer fallback)
    {
        try {
            std::thread([mailbox = m_mailbox, work = std::move(work), deliver = std::move(deliver),
                         answer = std::move(fallback)]() mutable {
                try {
                    answer = work();
                } catch (...) {
                    // the fallback stands: work that cannot cope with its input has no answer
                }
                const std::lock_guard lock(mailbox->mutex);
                if (QObject* owner = mailbox->owner)
                    QMetaObject::invokeMethod(
                        owner, [deliver = std::move(deliver), answer = std::move(answer)] { deliver(answer); },
                        Qt::QueuedConnection);
            }).detach();
            return true;
        } catch (const std::system_error&) {
            return false;
        }
    }

private:
    struct Mailbox
    {
        std::mutex mutex;
        QObject* owner = nullptr;
    };
    std::shared_ptr<Mailbox> m_mailbox;
};
