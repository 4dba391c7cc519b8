#pragma once

#include "support/TextField.h"

#include "TestSupport/ChildProcess.h"

#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace navorel::testing {

// A text field fixture (Qt or GTK), running on a display of the test's own, with
// its text read back from the file it keeps. Ended with this object.
class TextFieldProcess final : public TextField {
public:
    // Starts the fixture (the executable given, with `options` after its
    // file) and waits until it is ready (its field has the keyboard focus);
    // none when it did not get there in time.
    static std::optional<TextFieldProcess> start(const std::string& executable, const std::string& display,
                                                   const std::filesystem::path& folder,
                                                   const std::vector<std::string>& options = {});
    ~TextFieldProcess();
    TextFieldProcess(TextFieldProcess&& other) noexcept = default;
    TextFieldProcess& operator=(TextFieldProcess&&) = delete;

    int pid() const override { return process_->pid(); }
    std::string text() const override;
    bool clear() const override;

private:
    TextFieldProcess(std::unique_ptr<ChildProcess> process, std::filesystem::path file)
        : process_(std::move(process)), file_(std::move(file)) {}
    std::unique_ptr<ChildProcess> process_;
    std::filesystem::path file_;
};

} // namespace navorel::testing
