#pragma once

#include "UserDefaults/UserDefaults.h"
#include "support/ActionEnvironment.h"

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace navorel::testing {

// The action environment with defaults of its own, where window actions keep
// the names given to windows; each pause also records the names stored at
// that moment.
class WindowActionEnvironment : public ActionEnvironment {
public:
    WindowActionEnvironment();

    std::shared_ptr<FakeUserDefaults> defaults = std::make_shared<FakeUserDefaults>();
    std::vector<std::map<std::string, std::string>> namesAtPause;

    std::map<std::string, std::string> storedNames() const;

private:
    DependencyOverride<UserDefaultsKey> defaultsOverride_{defaults};
};

} // namespace navorel::testing
