#pragma once

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace navorel {

// A loopback HTTP server on 127.0.0.1 with a port of its own that records
// every request it gets and answers each with `status`, or never answers
// while `silent` is set (until it is destroyed).
class FormServer {
public:
    struct Request {
        std::string method;
        std::string target;
        std::map<std::string, std::string> headers; // names lower-cased
        std::string body;
    };

    explicit FormServer(int status = 200, bool silent = false);
    ~FormServer();
    FormServer(const FormServer&) = delete;
    FormServer& operator=(const FormServer&) = delete;

    std::string baseAddress() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::vector<Request> requests() const;

private:
    void serve();
    void answer(int client);

    int status_;
    bool silent_;
    int listener_ = -1;
    unsigned short port_ = 0;
    std::atomic_bool stopping_{false};
    mutable std::mutex mutex_;
    std::vector<Request> requests_;
    std::vector<int> heldClients_;
    std::thread thread_;
};

// A loopback address on which nothing listens.
std::string refusingAddress();

// Decodes "name=value&..." form text.
std::map<std::string, std::string> decodeForm(const std::string& body);

} // namespace navorel
