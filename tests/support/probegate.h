// A gate that holds a stand-in probe (a file "read" on another thread) until the test opens it,
// counting the probes it held and let go: for tests of readings that never answer or answer late.
#pragma once

#include <atomic>
#include <condition_variable>
#include <mutex>

struct ProbeGate
{
    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> blocked = 0;
    std::atomic<int> released = 0;

    // Called by a probe: returns once the gate is open.
    void pass()
    {
        ++blocked;
        std::unique_lock lock(mutex);
        opened.wait(lock, [this] { return open; });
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
