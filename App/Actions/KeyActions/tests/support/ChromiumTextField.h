#pragma once

#include "DevTools/ChromiumProcess.h"
#include "DevTools/DevToolsConnection.h"
#include "support/TextField.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

namespace navorel::testing {

// A text area in a visible Chromium window (an app window, with a profile of
// its own) on the test's display, read over DevTools. Tab keeps a tab
// character in the area instead of moving the focus.
class ChromiumTextField final : public TextField {
public:
    // None when Chromium is not installed or its field did not get the focus.
    static std::unique_ptr<ChromiumTextField> start(const std::string& display, const std::filesystem::path& folder);

    // Stops the browser and waits until none of its processes is left.
    ~ChromiumTextField() override;

    int pid() const override { return process_.pid(); }
    std::string text() const override;
    bool clear() const override;

private:
    ChromiumTextField(ChromiumProcess process, std::shared_ptr<DevToolsConnection> connection, std::string session,
                      std::filesystem::path profile)
        : process_(std::move(process)), connection_(std::move(connection)), session_(std::move(session)),
          profile_(std::move(profile)) {}

    std::optional<nlohmann::json> evaluate(const std::string& expression) const;

    ChromiumProcess process_;
    std::shared_ptr<DevToolsConnection> connection_;
    std::string session_;
    std::filesystem::path profile_;
};

} // namespace navorel::testing
