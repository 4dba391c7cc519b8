/*
 * Sends error and message events as JSON to an HTTP store URL derived from a configured endpoint
 * string. ErrorReportingEndpoint::parse uses curl's URL API to split that string into a store URL,
 * a public key and a redacted form for logs. start runs the configure callback, parses the
 * endpoint and logs whether reporting is on. configureScope edits a shared contexts object.
 * captureMessage and captureError build event bodies and pass them to capture, which stamps the
 * common fields, merges in the contexts and hands the request to the transport. With no parsed
 * endpoint, capture returns an empty ID and sends nothing.
 */
#include "ErrorTracking/LiveErrorReportingService.h"

#include "AppDetails/AppDetails.h"
#include "Curl/CurlLibrary.h"
#include "Logging/SystemLog.h"

#include <chrono>
#include <random>

namespace navorel {

namespace {
const SystemLog& logger() {
    static const SystemLog log("ErrorTracking");
    return log;
}

// Owns one curl URL handle and releases it on destruction, so every early return in parse frees
// it. Copying is deleted, so the handle can't be cleaned up twice.
struct URLHandle {
    explicit URLHandle(const CurlFunctions& curl) : curl(curl), handle(curl.url()) {}
    ~URLHandle() { curl.url_cleanup(handle); }
    URLHandle(const URLHandle&) = delete;
    URLHandle& operator=(const URLHandle&) = delete;

    // Returns one URL component, or nullopt when curl reports an error or gives no text, as for a
    // URL without a port. The text curl allocates is copied and then released with curl's own
    // free.
    std::optional<std::string> part(CURLUPart which, unsigned flags = 0) const {
        char* text = nullptr;
        if (curl.url_get(handle, which, &text, flags) != CURLUE_OK || text == nullptr) return std::nullopt;
        std::string value(text);
        curl.free(text);
        return value;
    }

    const CurlFunctions& curl;
    CURLU* handle;
};

bool isLoopback(const std::string& host) {
    // The hosts allowed over plain http: localhost, ::1 with or without brackets, and any host
    // starting with 127., such as 127.0.0.1.
    return host == "localhost" || host == "[::1]" || host == "::1" || host.starts_with("127.");
}

// Builds a 32-character lowercase hex ID from two 64-bit draws, writing each draw's nibbles from
// low to high. The generator is per thread and seeded once from random_device, so no lock is
// needed.
std::string newEventID() {
    static thread_local std::mt19937_64 generator{std::random_device{}()};
    static constexpr char digits[] = "0123456789abcdef";
    std::string id;
    for (int half = 0; half < 2; ++half) {
        std::uint64_t bits = generator();
        for (int i = 0; i < 16; ++i, bits >>= 4) id += digits[bits & 15];
    }
    return id;
}

// Wall-clock time as fractional seconds, the form the event's timestamp field takes.
double secondsSinceEpoch() {
    return std::chrono::duration<double>(std::chrono::system_clock::now().time_since_epoch()).count();
}
} // namespace

std::optional<ErrorReportingEndpoint> ErrorReportingEndpoint::parse(const std::string& dsn) {
    // Empty input, an unavailable curl library or a string curl can't parse is rejected before any
    // component is read.
    if (dsn.empty()) return std::nullopt;
    const auto& curl = curlLibrary();
    if (!curl) return std::nullopt;
    URLHandle url(*curl);
    if (!url.handle || curl->url_set(url.handle, CURLUPART_URL, dsn.c_str(), 0) != CURLUE_OK) return std::nullopt;
    const auto scheme = url.part(CURLUPART_SCHEME);
    const auto host = url.part(CURLUPART_HOST);
    // The key is the URL's user part after percent-decoding. An endpoint without a key, or with an
    // empty one, is rejected.
    const auto key = url.part(CURLUPART_USER, CURLU_URLDECODE);
    // A URL with no path is treated as "/", which then fails the empty-project check below.
    const auto path = url.part(CURLUPART_PATH).value_or("/");
    if (!scheme || !host || !key || key->empty()) return std::nullopt;
    // Any query or fragment rejects the endpoint, so text such as ?x=../ never reaches the store
    // URL.
    if (url.part(CURLUPART_QUERY) || url.part(CURLUPART_FRAGMENT)) return std::nullopt;
    // The key would cross the network in the clear over plain HTTP.
    if (*scheme != "https" && !(*scheme == "http" && isLoopback(*host))) return std::nullopt;

    // The last path segment is the project and everything before it is kept as a prefix. For
    // example, /sub/path/7 gives project 7 and prefix /sub/path, so the store URL becomes origin +
    // /sub/path/api/7/store/.
    const auto slash = path.find_last_of('/');
    const std::string project = path.substr(slash + 1);
    const std::string prefix = path.substr(0, slash);
    // The project must be a non-empty run of letters, digits, - or _, which keeps it to one path
    // segment with no separators or escapes.
    if (project.empty() || project.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-_") !=
                               std::string::npos)
        return std::nullopt;

    const auto port = url.part(CURLUPART_PORT);
    const std::string origin = *scheme + "://" + *host + (port ? ":" + *port : "");
    ErrorReportingEndpoint endpoint;
    endpoint.storeURL = origin + prefix + "/api/" + project + "/store/";
    endpoint.publicKey = *key;
    endpoint.redacted = *scheme + "://***@" + *host + (port ? ":" + *port : "") + path;
    return endpoint;
}

class LiveErrorReportingService::Scope final : public ErrorReportingScope {
public:
    explicit Scope(nlohmann::json& contexts) : contexts_(contexts) {}
    void setContext(const std::string& key, const nlohmann::json& value) override { contexts_[key] = value; }

private:
    nlohmann::json& contexts_;
};

LiveErrorReportingService::LiveErrorReportingService(std::shared_ptr<ErrorEventTransport> transport)
    : transport_(std::move(transport)) {}

void LiveErrorReportingService::start(const std::function<void(ErrorReportingOptions&)>& configure) {
    ErrorReportingOptions options;
    configure(options);
    auto endpoint = ErrorReportingEndpoint::parse(options.dsn);
    // Each start logs one line: the redacted endpoint on success, or else the reason reporting is
    // off (no endpoint, a curl library error, or an unusable address).
    if (endpoint) logger().info("Error reporting sends to " + endpoint->redacted);
    else if (options.dsn.empty()) logger().info("Error reporting is off: no endpoint is configured");
    else if (!curlLibrary()) logger().error("Error reporting is off: " + curlLibrary().error().message());
    else logger().error("Error reporting is off: the configured endpoint is not a usable https address");
    // Options and endpoint are replaced together under the lock, so a capture sees either the old
    // pair or the new one. A failed parse stores nullopt, which turns later captures off.
    std::lock_guard lock(mutex_);
    options_ = std::move(options);
    endpoint_ = std::move(endpoint);
}

std::string LiveErrorReportingService::captureMessage(const std::string& message) {
    return capture({{"level", "info"}, {"message", {{"formatted", message}}}});
}

void LiveErrorReportingService::configureScope(const std::function<void(ErrorReportingScope&)>& configure) {
    std::lock_guard lock(mutex_);
    Scope scope(contexts_);
    configure(scope);
}

std::string LiveErrorReportingService::captureError(const ErrorValue& error) {
    nlohmann::json exception{
        {"type", error.typeName},
        {"value", error.description},
        {"mechanism", {{"type", "generic"}, {"handled", true}}},
    };
    // The code tag is sent as a string, so code 6 becomes "6".
    return capture({{"level", "error"},
                    {"exception", {{"values", nlohmann::json::array({std::move(exception)})}}},
                    {"tags", {{"error.case", error.caseName}, {"error.code", std::to_string(error.code)}}}});
}

std::string LiveErrorReportingService::capture(nlohmann::json event) {
    std::lock_guard lock(mutex_);
    // With no endpoint, either because start has not run or because it got an unusable one,
    // nothing is built or sent and the ID is empty.
    if (!endpoint_) return {};
    const std::string id = newEventID();
    event["event_id"] = id;
    event["timestamp"] = secondsSinceEpoch();
    event["platform"] = "native";
    event["release"] = options_.releaseName;
    event["dist"] = options_.dist;
    event["environment"] = options_.environment;
    event["sdk"] = {{"name", "navorel.error-tracking"}, {"version", AppDetails::version()}};
    // The scope's contexts are copied, so adding the os entry leaves them unchanged. An os key set
    // on the scope is overwritten in the event.
    nlohmann::json contexts = contexts_;
    contexts["os"] = {{"name", "Linux"}};
    event["contexts"] = std::move(contexts);

    ErrorEventRequest request;
    request.url = endpoint_->storeURL;
    // The public key travels in this header, not in the URL.
    request.headers = {"Content-Type: application/json",
                       "X-Sentry-Auth: Sentry sentry_version=7, sentry_client=navorel/" + AppDetails::version() +
                           ", sentry_key=" + endpoint_->publicKey};
    // Produces compact output. Invalid UTF-8 in any string is replaced instead of making dump
    // throw.
    request.body = event.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
    transport_->send(std::move(request));
    // The ID is returned once the request is handed to the transport; it does not reflect whether
    // delivery succeeds.
    return id;
}

} // namespace navorel
