#pragma once

#include <chrono>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <thread>

namespace navorel {

// Has every block of a quarter megabyte or more (a page's text, an answer
// that carries it) mapped on its own, so that it goes back to the system as soon
// as it is freed. The allocator would otherwise raise that threshold to the
// largest block freed so far and keep the next such blocks in its heap, where
// the copies an answer passes through leave it several times the page's size.
void mapLargeBlocksApart();

// Gives the memory that actions freed back to the system once the
// application has been idle for a moment. A listing of hundreds of tabs
// leaves tens of megabytes of freed heap that the allocator keeps for reuse;
// a hidden application that mostly waits between workflow steps should not
// hold it. Trimming waits for a quiet spell so that steps run back to back
// never pay for it.
class IdleHeapTrim {
public:
    using Trim = std::function<void()>;

    // `trim` defaults to malloc_trim of every arena.
    explicit IdleHeapTrim(std::chrono::milliseconds quietSpell, Trim trim = {});
    ~IdleHeapTrim();
    IdleHeapTrim(const IdleHeapTrim&) = delete;
    IdleHeapTrim& operator=(const IdleHeapTrim&) = delete;

    // Held while an action runs; the trim follows the last one's end.
    class Activity {
    public:
        explicit Activity(IdleHeapTrim& owner);
        ~Activity();
        Activity(const Activity&) = delete;
        Activity& operator=(const Activity&) = delete;

    private:
        IdleHeapTrim& owner_;
    };

private:
    void started();
    void ended();
    void run(std::stop_token stop);

    const std::chrono::milliseconds quietSpell_;
    const Trim trim_;
    std::mutex mutex_;
    std::condition_variable_any changed_;
    int running_ = 0;
    bool freedSinceTrim_ = false;
    std::chrono::steady_clock::time_point lastEnded_;
    std::jthread thread_;
};

} // namespace navorel
