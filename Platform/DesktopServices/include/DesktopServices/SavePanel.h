#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

struct SavePanelOptions {
    std::filesystem::path directory;
    // File name extensions the saved file may have, without the dot.
    std::vector<std::string> allowedExtensions;
    std::string proposedName;
    std::string title;
    std::string message;

    friend bool operator==(const SavePanelOptions&, const SavePanelOptions&) = default;
};

// Asks the user where to save a file.
class SavePanel {
public:
    virtual ~SavePanel() = default;
    // The chosen file; none when the user dismissed the panel or confirmed
    // it without a file. Runs on the main thread and returns when the panel
    // has closed.
    virtual std::optional<std::filesystem::path> run(const SavePanelOptions& options) = 0;
};

// A Qt file dialog.
class LiveSavePanel final : public SavePanel {
public:
    std::optional<std::filesystem::path> run(const SavePanelOptions& options) override;
};

class FakeSavePanel final : public SavePanel {
public:
    // What the next panels answer; none means the user cancelled.
    void answer(std::optional<std::filesystem::path> chosen);
    std::vector<SavePanelOptions> shown() const;

    std::optional<std::filesystem::path> run(const SavePanelOptions& options) override;

private:
    mutable std::mutex mutex_;
    std::optional<std::filesystem::path> chosen_;
    std::vector<SavePanelOptions> shown_;
};

struct SavePanelKey {
    using Value = std::shared_ptr<SavePanel>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
