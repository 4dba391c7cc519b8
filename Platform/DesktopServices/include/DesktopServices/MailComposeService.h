#pragma once

#include <expected>
#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

struct MailComposition {
    std::string subject;
    std::vector<std::string> recipients;
    std::vector<std::filesystem::path> attachments;

    friend bool operator==(const MailComposition&, const MailComposition&) = default;
};

// Opens a new mail in the user's mail program, with files attached.
class MailComposeService {
public:
    virtual ~MailComposeService() = default;
    virtual bool isAvailable() = 0;
    // False when the mail program could not be asked.
    virtual bool perform(const MailComposition& mail) = 0;
};

// xdg-email, when it is installed.
class LiveMailComposeService final : public MailComposeService {
public:
    bool isAvailable() override;
    bool perform(const MailComposition& mail) override;
};

// The command line xdg-email gets, its own name first. Refuses recipients
// that are no plain address, and relative attachment paths, so no value can
// pass for an option.
std::expected<std::vector<std::string>, std::string> xdgEmailArguments(const MailComposition& mail);

class FakeMailComposeService final : public MailComposeService {
public:
    bool available = true;
    std::vector<MailComposition> performed() const;

    bool isAvailable() override { return available; }
    bool perform(const MailComposition& mail) override;

private:
    mutable std::mutex mutex_;
    std::vector<MailComposition> performed_;
};

struct MailComposeServiceKey {
    using Value = std::shared_ptr<MailComposeService>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
