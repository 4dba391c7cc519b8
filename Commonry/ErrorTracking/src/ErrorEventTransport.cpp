/*
 * Implements the event transports. The libcurl transport keeps a bounded queue under mutex_, and
 * one worker thread, started by the constructor, takes an event at a time and posts it with the
 * lock released. After each post it wakes idle_ waiters. send only enqueues and signals wake_, so
 * callers never wait on the network. The fake stores each request under its own lock for tests to
 * read back.
 */
#include "ErrorTracking/ErrorEventTransport.h"

#include "Curl/CurlLibrary.h"
#include "Logging/SystemLog.h"

namespace navorel {

namespace {
// Never destroyed: the sending thread may still log while the process exits.
const SystemLog& logger() {
    static const SystemLog* log = new SystemLog("ErrorTracking");
    return *log;
}

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

// A nonzero answer aborts the transfer, so a stop request cuts a slow post short instead of
// waiting out its timeout.
int abortWhenStopping(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}
} // namespace

// thread_ is declared last, so the mutex, condition variables and queue all exist before run
// touches them.
CurlErrorEventTransport::CurlErrorEventTransport() : thread_([this](std::stop_token stop) { run(stop); }) {}

// The stop request ends the worker's wait and aborts any transfer. The jthread then joins as it is
// destroyed, and since it was declared last, it goes before the members it uses.
CurlErrorEventTransport::~CurlErrorEventTransport() {
    thread_.request_stop();
    wake_.notify_all();
}

void CurlErrorEventTransport::send(ErrorEventRequest request) {
    {
        std::lock_guard lock(mutex_);
        // When 64 events are already waiting, the new one is logged and dropped, not queued.
        if (queue_.size() >= maximumBacklog) {
            logger().error("Dropped an error event: too many are waiting to be sent");
            return;
        }
        queue_.push_back(std::move(request));
    }
    wake_.notify_all();
}

void CurlErrorEventTransport::waitUntilIdle() {
    std::unique_lock lock(mutex_);
    // Idle means nothing is queued and nothing is in flight. busy_ covers an event that has left
    // the queue but is still being posted.
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void CurlErrorEventTransport::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        // The wait answers false on a stop with an empty queue. Once stop is requested, events
        // still queued are left unsent.
        if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) break;
        ErrorEventRequest next = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        // The lock is released during the post, so send can keep queueing while the network call
        // runs.
        lock.unlock();
        post(next, stop);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    // This wakes waitUntilIdle callers once more as the worker leaves.
    busy_ = false;
    idle_.notify_all();
}

void CurlErrorEventTransport::post(const ErrorEventRequest& request, const std::stop_token& stop) {
    const auto& curl = curlLibrary();
    if (!curl) {
        logger().error("Could not send an error event: " + curl.error().message());
        return;
    }
    CURL* handle = curl->easy_init();
    if (!handle) return;
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers) headers = curl->slist_append(headers, header.c_str());
    curl->easy_setopt(handle, CURLOPT_URL, request.url.c_str());
    // Only https and http are accepted, and redirects are not followed, so the event goes to the
    // given URL alone.
    curl->easy_setopt(handle, CURLOPT_PROTOCOLS_STR, "https,http");
    curl->easy_setopt(handle, CURLOPT_FOLLOWLOCATION, 0L);
    curl->easy_setopt(handle, CURLOPT_HTTPHEADER, headers);
    // Curl reads the body from request without copying it, so request must outlive easy_perform,
    // which it does. The explicit size sends exactly body.size() bytes.
    curl->easy_setopt(handle, CURLOPT_POSTFIELDS, request.body.c_str());
    curl->easy_setopt(handle, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl->easy_setopt(handle, CURLOPT_CONNECTTIMEOUT, 10L);
    curl->easy_setopt(handle, CURLOPT_TIMEOUT, 30L);
    // NOSIGNAL keeps curl's timeouts from relying on signals, which this background thread cannot
    // take.
    curl->easy_setopt(handle, CURLOPT_NOSIGNAL, 1L);
    curl->easy_setopt(handle, CURLOPT_WRITEFUNCTION, discardBody);
    // Progress must be switched on, or the transfer-info callback that checks the stop token is
    // never called.
    curl->easy_setopt(handle, CURLOPT_NOPROGRESS, 0L);
    curl->easy_setopt(handle, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl->easy_setopt(handle, CURLOPT_XFERINFODATA, const_cast<std::stop_token*>(&stop));
    const CURLcode result = curl->easy_perform(handle);
    long status = 0;
    // status stays 0 if no response arrived. A transfer error is logged first; otherwise any
    // status of 300 or more counts as refused, including an unfollowed redirect.
    curl->easy_getinfo(handle, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) logger().error(std::string("Could not send an error event: ") + curl->easy_strerror(result));
    else if (status >= 300) logger().error("The error reporting service refused an event with HTTP status " + std::to_string(status));
    curl->slist_free_all(headers);
    curl->easy_cleanup(handle);
}

void FakeErrorEventTransport::send(ErrorEventRequest request) {
    std::lock_guard lock(mutex_);
    sent_.push_back(std::move(request));
}

std::vector<ErrorEventRequest> FakeErrorEventTransport::sent() const {
    std::lock_guard lock(mutex_);
    return sent_;
}

} // namespace navorel
