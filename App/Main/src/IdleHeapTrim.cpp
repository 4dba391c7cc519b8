/*
 * Returns freed heap memory to the system once the process has gone quiet. Each Activity marks one
 * span of work. A background thread waits until no activity is running, at least one has ended
 * since the last trim, and the quiet spell has passed since the most recent end; it then runs the
 * trim once. The running count, the freed flag and the last end time are shared under one mutex
 * and one condition variable.
 */
#include "Main/IdleHeapTrim.h"

#include <malloc.h>

namespace navorel {

// Allocations of 256 KiB (256 << 10 bytes) or more are served by mmap, so freeing them hands the
// memory straight back to the system.
void mapLargeBlocksApart() { ::mallopt(M_MMAP_THRESHOLD, 256 << 10); }

IdleHeapTrim::IdleHeapTrim(std::chrono::milliseconds quietSpell, Trim trim)
    : quietSpell_(quietSpell), trim_(trim ? std::move(trim) : Trim([] { ::malloc_trim(0); })),
      thread_([this](std::stop_token stop) { run(stop); }) {}

// The thread stops before the members it uses go.
IdleHeapTrim::~IdleHeapTrim() {
    thread_.request_stop();
    thread_.join();
}

IdleHeapTrim::Activity::Activity(IdleHeapTrim& owner) : owner_(owner) { owner_.started(); }
IdleHeapTrim::Activity::~Activity() { owner_.ended(); }

void IdleHeapTrim::started() {
    std::lock_guard lock(mutex_);
    ++running_;
}

void IdleHeapTrim::ended() {
    {
        std::lock_guard lock(mutex_);
        --running_;
        freedSinceTrim_ = true;
        lastEnded_ = std::chrono::steady_clock::now();
    }
    changed_.notify_all();
}

void IdleHeapTrim::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        // A false result means a stop was requested while waiting.
        if (!changed_.wait(lock, stop, [this] { return freedSinceTrim_ && running_ == 0; })) return;
        // Quiet for the whole spell since the last action ended, or wait on.
        const auto due = lastEnded_ + quietSpell_;
        // True means another activity started, or one ended and moved the deadline, so the
        // conditions are checked again. False means the quiet spell passed, or a stop came.
        if (changed_.wait_until(lock, stop, due, [this, due] { return running_ > 0 || lastEnded_ + quietSpell_ != due; }))
            continue;
        if (stop.stop_requested()) return;
        freedSinceTrim_ = false;
        // The trim runs without the lock, so activities can start and end while it works.
        lock.unlock();
        trim_();
        lock.lock();
    }
}

} // namespace navorel
