#pragma once

#include <filesystem>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

// Shows files to the user in the desktop's file manager.
class FileViewer {
public:
    virtual ~FileViewer() = default;
    // Shows the file (selected where the file manager can); false when no
    // file manager could be asked.
    virtual bool selectFile(const std::filesystem::path& file) = 0;
};

// Opens the file's folder with xdg-open.
class LiveFileViewer final : public FileViewer {
public:
    bool selectFile(const std::filesystem::path& file) override;
};

class FakeFileViewer final : public FileViewer {
public:
    std::vector<std::filesystem::path> selected() const;
    bool selectFile(const std::filesystem::path& file) override;

private:
    mutable std::mutex mutex_;
    std::vector<std::filesystem::path> selected_;
};

struct FileViewerKey {
    using Value = std::shared_ptr<FileViewer>;
    static Value liveValue();
    static Value testValue();
};

} // namespace navorel
