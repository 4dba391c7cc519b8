/*
 * Supplies a new LiveWorkspace as the live value and a new FakeWorkspace as the test value.
 */
#include "Workspace/FakeWorkspace.h"
#include "Workspace/LiveWorkspace.h"

namespace navorel {

WorkspaceKey::Value WorkspaceKey::liveValue() { return std::make_shared<LiveWorkspace>(); }

WorkspaceKey::Value WorkspaceKey::testValue() { return std::make_shared<FakeWorkspace>(); }

} // namespace navorel
