#pragma once

namespace navorel {

// The application's place in the task bar, which follows its activation
// policy: present exactly when the policy is `regular`. Main thread only.
struct DockIcon {
    static bool isEnabled();
    static void show();
    static void hide();
};

} // namespace navorel
