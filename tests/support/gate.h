// A gate that holds a thread of the code under test (a stand-in probe, a conversion in the middle of
// its file) until the test opens it, counting the threads it held and let go: the test waits until
// the work it needs is held, so it sees that work in the middle at any speed and on any number of cores.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>
#include <stop_token>

struct Gate
{
    std::mutex mutex;
    std::condition_variable_any opened;
    bool open = false;
    std::atomic<int> blocked = 0;
    std::atomic<int> released = 0;

    // Called by the held thread: returns once the gate is open.
    void pass()
    {
        ++blocked;
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
        ++released;
    }

    // The same, but a stop asked of the held work opens the gate to it as well: for work that only
    // the code under test can end (a destructor that stops and waits).
    void pass(std::stop_token stop)
    {
        ++blocked;
        std::unique_lock lock(mutex);
        opened.wait(lock, stop, [this] { return open; });
        ++released;
    }

    void release()
    {
        {
            const std::lock_guard lock(mutex);
            open = true;
        }
        opened.notify_all();
    }
};
