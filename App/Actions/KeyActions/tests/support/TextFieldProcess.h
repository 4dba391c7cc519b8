#pragma once

#include "support/TextField.h"

#include <filesystem>
#include <optional>
#include <string>

namespace navorel::testing {

// A text field fixture (Qt or GTK), running on a display of the test's own, with
// its text read back from the file it keeps. Ended with this object.
class TextFieldProcess final : public TextField {
public:
    // Starts the fixture (the executable given) and waits until its field
    // has the keyboard focus; none when it did not get there in time.
    static std::optional<TextFieldProcess> start(const std::string& executable, const std::string& display,
                                                   const std::filesystem::path& folder);
    ~TextFieldProcess();
    TextFieldProcess(TextFieldProcess&& other) noexcept;
    TextFieldProcess& operator=(TextFieldProcess&&) = delete;

    std::string text() const override;
    bool clear() const override;

private:
    TextFieldProcess(int pid, std::filesystem::path file) : pid_(pid), file_(std::move(file)) {}
    int pid_ = -1;
    std::filesystem::path file_;
};

} // namespace navorel::testing
