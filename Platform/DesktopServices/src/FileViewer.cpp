/*
 * Shows a file in the desktop's file manager by opening the folder that holds it through xdg-open
 * in a detached process; the fake records each requested file under a mutex for tests, and the key
 * hands out one or the other.
 */
#include "DesktopServices/FileViewer.h"

#include "DesktopProcess.h"

namespace navorel {

bool LiveFileViewer::selectFile(const std::filesystem::path& file) {
    // An absolute path can never pass for an option of xdg-open.
    if (!file.is_absolute()) return false;
    return desktop::spawnDetached({"xdg-open", file.parent_path().string()});
}

std::vector<std::filesystem::path> FakeFileViewer::selected() const {
    std::lock_guard lock(mutex_);
    return selected_;
}

bool FakeFileViewer::selectFile(const std::filesystem::path& file) {
    std::lock_guard lock(mutex_);
    selected_.push_back(file);
    return true;
}

FileViewerKey::Value FileViewerKey::liveValue() { return std::make_shared<LiveFileViewer>(); }
FileViewerKey::Value FileViewerKey::testValue() { return std::make_shared<FakeFileViewer>(); }

} // namespace navorel
