#include "Workspace/FakeWorkspace.h"
#include "Workspace/Workspace.h"

namespace navorel {

namespace {
// Stands in until the desktop-backed workspace exists: nothing is installed,
// running or in front, and nothing opens.
class UnavailableWorkspace final : public Workspace {
public:
    std::shared_ptr<RunningApplication> frontmostApplication() override { return nullptr; }
    std::vector<std::shared_ptr<RunningApplication>> runningApplications() override { return {}; }
    std::optional<std::filesystem::path> urlForApplication(std::string_view) override { return std::nullopt; }
    std::expected<std::shared_ptr<RunningApplication>, WorkspaceError>
    openApplication(const std::filesystem::path&) override {
        return std::unexpected(WorkspaceError{"No workspace is available."});
    }
};
} // namespace

WorkspaceKey::Value WorkspaceKey::liveValue() { return std::make_shared<UnavailableWorkspace>(); }

WorkspaceKey::Value WorkspaceKey::testValue() { return std::make_shared<FakeWorkspace>(); }

} // namespace navorel
