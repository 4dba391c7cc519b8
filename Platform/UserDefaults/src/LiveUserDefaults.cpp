#include "UserDefaults/UserDefaults.h"

namespace navorel {

// Placeholder until the file-backed store lands: keeps values in memory.
std::shared_ptr<UserDefaults> makeLiveUserDefaults(const std::string&) { return std::make_shared<FakeUserDefaults>(); }

} // namespace navorel
