#include "ErrorTracking/ErrorEventTransport.h"

#include "Logging/SystemLog.h"

#include <curl/curl.h>

namespace navorel {

namespace {
// Never destroyed: the sending thread may still log while the process exits.
const SystemLog& logger() {
    static const SystemLog* log = new SystemLog("ErrorTracking");
    return *log;
}

void initialiseCurlOnce() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

std::size_t discardBody(char*, std::size_t size, std::size_t count, void*) { return size * count; }

int abortWhenStopping(void* stop, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
    return static_cast<const std::stop_token*>(stop)->stop_requested() ? 1 : 0;
}
} // namespace

CurlErrorEventTransport::CurlErrorEventTransport() : thread_([this](std::stop_token stop) { run(stop); }) {
    initialiseCurlOnce();
}

CurlErrorEventTransport::~CurlErrorEventTransport() {
    thread_.request_stop();
    wake_.notify_all();
}

void CurlErrorEventTransport::send(ErrorEventRequest request) {
    {
        std::lock_guard lock(mutex_);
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
    idle_.wait(lock, [this] { return queue_.empty() && !busy_; });
}

void CurlErrorEventTransport::run(std::stop_token stop) {
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        if (!wake_.wait(lock, stop, [this] { return !queue_.empty(); })) break;
        ErrorEventRequest next = std::move(queue_.front());
        queue_.pop_front();
        busy_ = true;
        lock.unlock();
        post(next, stop);
        lock.lock();
        busy_ = false;
        idle_.notify_all();
    }
    busy_ = false;
    idle_.notify_all();
}

void CurlErrorEventTransport::post(const ErrorEventRequest& request, const std::stop_token& stop) {
    CURL* curl = curl_easy_init();
    if (!curl) return;
    curl_slist* headers = nullptr;
    for (const auto& header : request.headers) headers = curl_slist_append(headers, header.c_str());
    curl_easy_setopt(curl, CURLOPT_URL, request.url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "https,http");
    curl_easy_setopt(curl, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, request.body.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(request.body.size()));
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, 10L);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 30L);
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, discardBody);
    curl_easy_setopt(curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(curl, CURLOPT_XFERINFOFUNCTION, abortWhenStopping);
    curl_easy_setopt(curl, CURLOPT_XFERINFODATA, const_cast<std::stop_token*>(&stop));
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    if (result != CURLE_OK) logger().error(std::string("Could not send an error event: ") + curl_easy_strerror(result));
    else if (status >= 300) logger().error("The error reporting service refused an event with HTTP status " + std::to_string(status));
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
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
