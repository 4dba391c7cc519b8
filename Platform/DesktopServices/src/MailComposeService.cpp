/*
 * Turns a mail to be written into an xdg-email command line and starts it detached, refusing the
 * whole mail when any attachment or recipient fails its check; the fake keeps every composition it
 * is given, under a mutex, and always reports success.
 */
#include "DesktopServices/MailComposeService.h"

#include "DesktopProcess.h"

#include <algorithm>

namespace navorel {

namespace {
bool isPlainAddress(const std::string& address) {
    const auto at = address.find('@');
    if (at == std::string::npos || at == 0 || at + 1 == address.size()) return false;
    if (address.front() == '-') return false;
    return std::ranges::none_of(address, [](unsigned char c) {
        return c <= 0x20 || c == 0x7f || c == '<' || c == '>' || c == ',' || c == '?' || c == '&' || c == '"';
    });
}
} // namespace

std::expected<std::vector<std::string>, std::string> xdgEmailArguments(const MailComposition& mail) {
    std::vector<std::string> arguments{"xdg-email", "--utf8"};
    if (!mail.subject.empty()) {
        arguments.push_back("--subject");
        arguments.push_back(mail.subject);
    }
    for (const auto& file : mail.attachments) {
        if (!file.is_absolute()) return std::unexpected("attachment path is not absolute: " + file.string());
        arguments.push_back("--attach");
        arguments.push_back(file.string());
    }
    // Recipients go last as bare arguments, after every option and its value; one bad recipient
    // fails the whole list.
    for (const auto& recipient : mail.recipients) {
        if (!isPlainAddress(recipient)) return std::unexpected("not a mail address: " + recipient);
        arguments.push_back(recipient);
    }
    return arguments;
}

bool LiveMailComposeService::isAvailable() { return desktop::isOnPath("xdg-email"); }

bool LiveMailComposeService::perform(const MailComposition& mail) {
    const auto arguments = xdgEmailArguments(mail);
    return arguments && desktop::spawnDetached(*arguments);
}

std::vector<MailComposition> FakeMailComposeService::performed() const {
    std::lock_guard lock(mutex_);
    return performed_;
}

bool FakeMailComposeService::perform(const MailComposition& mail) {
    std::lock_guard lock(mutex_);
    performed_.push_back(mail);
    return true;
}

MailComposeServiceKey::Value MailComposeServiceKey::liveValue() { return std::make_shared<LiveMailComposeService>(); }
MailComposeServiceKey::Value MailComposeServiceKey::testValue() { return std::make_shared<FakeMailComposeService>(); }

} // namespace navorel
