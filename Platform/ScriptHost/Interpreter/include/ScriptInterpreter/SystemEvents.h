#pragma once

#include "ScriptInterpreter/ScriptableApplication.h"

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace navorel {

struct SystemEventsMenu {
    std::string title;               // the menu bar item's title ("File")
    std::vector<std::string> items;  // its menu's item titles; separators are empty texts
};

struct SystemEventsProcess {
    std::string name;
    std::string bundleIdentifier;
    bool frontmost = false;
    bool visible = true;
    std::vector<std::string> windowNames;  // front to back
    std::vector<SystemEventsMenu> menuBar;
};

// What scripts ask of System Events: the running application processes,
// which one is in front, hiding and activating them, their window names and
// menus. The workspace layer implements it for the desktop; FakeSystemEvents
// serves tests.
class SystemEvents {
public:
    virtual ~SystemEvents() = default;
    virtual BindingResult<std::vector<SystemEventsProcess>> processes() = 0;
    virtual BindingResult<void> setFrontmost(const std::string& processName, bool frontmost) = 0;
    virtual BindingResult<void> setVisible(const std::string& processName, bool visible) = 0;
    virtual BindingResult<void> activate(const std::string& processName) = 0;
    // Positions are 1-based: the menu bar item, then the item of its menu.
    virtual BindingResult<void> clickMenuItem(const std::string& processName, std::int64_t menuIndex,
                                              std::int64_t itemIndex) = 0;
};

// Processes held in memory. Hiding the frontmost process brings the next
// visible one to the front, as the desktop does; a clicked menu item runs
// the action registered for it.
class FakeSystemEvents final : public SystemEvents {
public:
    // Front to back: the first frontmost process is the frontmost one.
    void setProcesses(std::vector<SystemEventsProcess> processes);
    void onMenuItem(const std::string& processName, const std::string& itemTitle, std::function<void()> action);
    // Answers the window names of a process from elsewhere (an in-memory
    // browser) whenever they are read.
    void setWindowNames(const std::string& processName, std::function<std::vector<std::string>()> names);
    std::vector<std::string> clickedItems() const;

    BindingResult<std::vector<SystemEventsProcess>> processes() override;
    BindingResult<void> setFrontmost(const std::string& processName, bool frontmost) override;
    BindingResult<void> setVisible(const std::string& processName, bool visible) override;
    BindingResult<void> activate(const std::string& processName) override;
    BindingResult<void> clickMenuItem(const std::string& processName, std::int64_t menuIndex,
                                      std::int64_t itemIndex) override;

private:
    SystemEventsProcess* find(const std::string& name);
    void bringToFront(const std::string& name);

    mutable std::mutex mutex_;
    std::vector<SystemEventsProcess> processes_;
    std::vector<std::pair<std::string, std::function<void()>>> menuActions_;
    std::vector<std::pair<std::string, std::function<std::vector<std::string>()>>> windowNames_;
    std::vector<std::string> clicked_;
};

std::shared_ptr<ScriptableApplication> makeSystemEventsApplication(std::shared_ptr<SystemEvents> systemEvents);
const ScriptTerminology& systemEventsTerminology();
inline constexpr const char* systemEventsBundleIdentifier = "com.apple.systemevents";

} // namespace navorel
