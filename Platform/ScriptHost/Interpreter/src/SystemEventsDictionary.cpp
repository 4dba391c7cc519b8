/*
 * Exposes System Events processes, their windows, menu bars, menus and menu items to the script
 * interpreter through one dictionary table, and implements FakeSystemEvents, which keeps that
 * process state in memory. Object references carry string keys: the process name first, then a
 * 1-based menu bar item index, then a 1-based menu item index. Element lambdas build these keys,
 * and property and command lambdas parse them back with number and look up the current process by
 * name through findProcess. The table and terminology are function-local statics shared by every
 * application that makeSystemEventsApplication creates. The fake guards its state with one mutex
 * and runs registered window-name providers and menu actions outside that lock.
 */
#include "ScriptInterpreter/DictionaryTable.h"
#include "ScriptInterpreter/SystemEvents.h"

#include <algorithm>

namespace navorel {

namespace {

using Table = DictionaryTable<SystemEvents>;

// std::stoll throws on text that is not a number. Keys come from the element lambdas as
// std::to_string(i + 1), so "3" gives 3.
std::int64_t number(const std::string& key) { return std::stoll(key); }

// Re-reads the whole process list on every call and returns a copy of the first process whose name
// matches, so with duplicate names the first one always wins. An unknown name raises cantGet.
SystemEventsProcess findProcess(SystemEvents& events, const std::string& name) {
    for (auto& process : unwrap(events.processes()))
        if (process.name == name) return process;
    throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get application process \"" + name + "\".");
}

// Script indices are 1-based, so with three menus index 2 returns menuBar[1], and 0 or 4 throw.
// The returned reference points into process, so the caller must keep that object alive while it
// uses the reference.
const SystemEventsMenu& findMenu(const SystemEventsProcess& process, std::int64_t index) {
    if (index < 1 || index > static_cast<std::int64_t>(process.menuBar.size()))
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get menu bar item " + std::to_string(index) + ".");
    return process.menuBar[static_cast<std::size_t>(index - 1)];
}

std::vector<ObjectReference> processReferences(SystemEvents& events) {
    std::vector<ObjectReference> references;
    // Only the name is stored, so each later property read looks the process up again by name.
    for (const auto& process : unwrap(events.processes())) references.push_back({"process", {process.name}});
    return references;
}

std::vector<ObjectReference> processWindows(SystemEvents& events, const ObjectReference& process) {
    std::vector<ObjectReference> references;
    // Windows are numbered 1..n by their position in the provider's current list. The window name
    // getter re-queries that list, so a list that changes in between can shift or invalidate the
    // index.
    auto names = findProcess(events, process.keys.at(0)).windowNames;
    for (std::size_t i = 0; i < names.size(); ++i)
        references.push_back({"window", {process.keys.at(0), std::to_string(i + 1)}});
    return references;
}

// Every reference class in this table keeps the process name at key 0.
std::string processName(const ObjectReference& r) { return r.keys.at(0); }

// Each element entry gives a singular name, a plural name, the containing class and a function
// that lists references inside a container. Only frontmost and visible have setters.
const Table& table() {
    static const Table t{
        .elements =
            {
                {"process", "processes", "application",
                 [](SystemEvents& e, const ObjectReference&) { return processReferences(e); }},
                {"application process", "application processes", "application",
                 [](SystemEvents& e, const ObjectReference&) { return processReferences(e); }},
                {"window", "windows", "process", processWindows},
                {"menu bar", "menu bars", "process",
                 [](SystemEvents& e, const ObjectReference& p) {
                     // Called only so that a missing process raises cantGet. Each process has
                     // exactly one menu bar, keyed "1".
                     findProcess(e, processName(p));
                     return std::vector<ObjectReference>{{"menu bar", {processName(p), "1"}}};
                 }},
                {"menu bar item", "menu bar items", "menu bar",
                 [](SystemEvents& e, const ObjectReference& bar) {
                     std::vector<ObjectReference> references;
                     // Produces one menu bar item per menuBar entry, keyed by process name and
                     // 1-based position.
                     auto process = findProcess(e, processName(bar));
                     for (std::size_t i = 0; i < process.menuBar.size(); ++i)
                         references.push_back({"menu bar item", {process.name, std::to_string(i + 1)}});
                     return references;
                 }},
                {"menu", "menus", "menu bar item",
                 [](SystemEvents&, const ObjectReference& item) {
                     // A menu reuses its menu bar item's keys, so both resolve to the same menuBar
                     // entry.
                     return std::vector<ObjectReference>{{"menu", item.keys}};
                 }},
                {"menu item", "menu items", "menu",
                 [](SystemEvents& e, const ObjectReference& menu) {
                     std::vector<ObjectReference> references;
                     auto process = findProcess(e, processName(menu));
                     // Validates the menu index first, so a stale index raises cantGet instead of
                     // yielding an empty list. Item keys look like {"Finder", "2", "4"}.
                     const auto& found = findMenu(process, number(menu.keys.at(1)));
                     for (std::size_t i = 0; i < found.items.size(); ++i)
                         references.push_back({"menu item", {process.name, menu.keys.at(1), std::to_string(i + 1)}});
                     return references;
                 }},
            },
        .properties =
            {
                {"name", "process",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& p) -> ScriptValue {
                     return findProcess(e, processName(p)).name;
                 }},
                {"bundle identifier", "process",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& p) -> ScriptValue {
                     auto id = findProcess(e, processName(p)).bundleIdentifier;
                     // An empty identifier is reported as missing value rather than as an empty
                     // string.
                     if (id.empty()) return MissingValue{};
                     return id;
                 }},
                {"frontmost", "process",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& p) -> ScriptValue {
                     return findProcess(e, processName(p)).frontmost;
                 },
                 [](SystemEvents& e, const ObjectReference& p, const ScriptValue& v) {
                     // The script value is coerced to a boolean, and the change goes through the
                     // backend, which applies the ordering rules in setFrontmost.
                     unwrap(e.setFrontmost(processName(p), coerceToBoolean(v)));
                 }},
                {"visible", "process",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& p) -> ScriptValue {
                     return findProcess(e, processName(p)).visible;
                 },
                 [](SystemEvents& e, const ObjectReference& p, const ScriptValue& v) {
                     unwrap(e.setVisible(processName(p), coerceToBoolean(v)));
                 }},
                {"name", "window",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     auto names = findProcess(e, processName(w)).windowNames;
                     // Uses the same 1-based bounds check as findMenu, but the error message
                     // quotes the raw key text.
                     auto index = number(w.keys.at(1));
                     if (index < 1 || index > static_cast<std::int64_t>(names.size()))
                         throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get window " + w.keys.at(1) + ".");
                     return names[static_cast<std::size_t>(index - 1)];
                 }},
                {"name", "menu bar item",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& i) -> ScriptValue {
                     // A menu bar item and its menu both report the menu's title. The process copy
                     // returned by findProcess lives until the end of this full expression, so the
                     // title is read safely.
                     return findMenu(findProcess(e, processName(i)), number(i.keys.at(1))).title;
                 }},
                {"name", "menu",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& m) -> ScriptValue {
                     return findMenu(findProcess(e, processName(m)), number(m.keys.at(1))).title;
                 }},
                {"name", "menu item",
                 [](SystemEvents& e, ScriptableApplication&, const ObjectReference& i) -> ScriptValue {
                     auto process = findProcess(e, processName(i));
                     const auto& menu = findMenu(process, number(i.keys.at(1)));
                     auto index = number(i.keys.at(2));
                     if (index < 1 || index > static_cast<std::int64_t>(menu.items.size()))
                         throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get menu item " + i.keys.at(2) + ".");
                     const auto& title = menu.items[static_cast<std::size_t>(index - 1)];
                     // A menu item with an empty title is reported as missing value.
                     if (title.empty()) return MissingValue{};
                     return title;
                 }},
            },
        .commands =
            {
                {"activate", {}, [](SystemEvents& e, ScriptableApplication&, const CommandArguments& a) -> ScriptValue {
                     // Acts only when the direct parameter is a process specifier. Any other call,
                     // including one with no direct parameter, returns missing value and changes
                     // nothing.
                     if (a.direct && a.direct->isObject() &&
                         a.direct->as<ObjectSpecifier>().reference.className == "process")
                         unwrap(e.activate(processName(a.direct->as<ObjectSpecifier>().reference)));
                     return MissingValue{};
                 }},
                {"click", {"at"}, [](SystemEvents& e, ScriptableApplication&, const CommandArguments& a) -> ScriptValue {
                     std::optional<ObjectReference> item;
                     // A direct object takes precedence over the tell target, so a bare click
                     // inside a tell block aimed at a menu item also works.
                     if (a.direct && a.direct->isObject()) item = a.direct->as<ObjectSpecifier>().reference;
                     else item = a.tellTarget;
                     if (!item || item->className != "menu item")
                         throw ScriptError(ScriptErrorNumber::notUnderstood, "click needs a menu item.");
                     // The indices are not checked here. clickMenuItem validates both and reports
                     // cantGet.
                     unwrap(e.clickMenuItem(processName(*item), number(item->keys.at(1)), number(item->keys.at(2))));
                     return MissingValue{};
                 }},
            },
        .describe =
            [](const ObjectReference& r) -> std::string {
                // Rebuilds script text from the keys. For example, menu item {"Finder", "2", "4"}
                // becomes "menu item 4 of menu 1 of menu bar item 2 of menu bar 1 of application
                // process \"Finder\"".
                if (r.className == "process") return "application process \"" + r.keys.at(0) + "\"";
                // Built before the class checks, so any reference reaching this point, including
                // the fallback case, must have key 0.
                std::string process = " of application process \"" + r.keys.at(0) + "\"";
                if (r.className == "window") return "window " + r.keys.at(1) + process;
                if (r.className == "menu bar") return "menu bar 1" + process;
                if (r.className == "menu bar item") return "menu bar item " + r.keys.at(1) + " of menu bar 1" + process;
                if (r.className == "menu") return "menu 1 of menu bar item " + r.keys.at(1) + " of menu bar 1" + process;
                if (r.className == "menu item")
                    return "menu item " + r.keys.at(2) + " of menu 1 of menu bar item " + r.keys.at(1) +
                           " of menu bar 1" + process;
                return r.className;
            },
    };
    return t;
}

} // namespace

const ScriptTerminology& systemEventsTerminology() {
    // Derived from the table once and cached for the life of the program.
    static const ScriptTerminology terms = table().terminology();
    return terms;
}

std::shared_ptr<ScriptableApplication> makeSystemEventsApplication(std::shared_ptr<SystemEvents> systemEvents) {
    // Every application shares the static table and terminology but holds its own backend pointer.
    return std::make_shared<TableApplication<SystemEvents>>("application \"System Events\"", table(),
                                                            systemEventsTerminology(), std::move(systemEvents));
}

void FakeSystemEvents::setProcesses(std::vector<SystemEventsProcess> processes) {
    std::lock_guard lock(mutex_);
    // Replaces the whole process list. Registered menu actions and window-name providers are
    // stored separately and are kept.
    processes_ = std::move(processes);
}

void FakeSystemEvents::onMenuItem(const std::string& processName, const std::string& itemTitle,
                                  std::function<void()> action) {
    std::lock_guard lock(mutex_);
    // The key joins the process name and the item title with a newline. When a key is registered
    // more than once, clickMenuItem uses the last registration.
    menuActions_.emplace_back(processName + "\n" + itemTitle, std::move(action));
}

void FakeSystemEvents::setWindowNames(const std::string& processName,
                                      std::function<std::vector<std::string>()> names) {
    std::lock_guard lock(mutex_);
    // The provider is called on every processes() call. For repeated registrations of one process,
    // the last one wins because later assignments overwrite earlier ones.
    windowNames_.emplace_back(processName, std::move(names));
}

std::vector<std::string> FakeSystemEvents::clickedItems() const {
    std::lock_guard lock(mutex_);
    // Returns a copy taken under the lock, so callers can read it while clicks continue.
    return clicked_;
}

// The caller must hold mutex_. The pointer becomes invalid once processes_ is reassigned.
SystemEventsProcess* FakeSystemEvents::find(const std::string& name) {
    for (auto& process : processes_)
        if (process.name == name) return &process;
    return nullptr;
}

// The caller must hold mutex_. This sets frontmost on every process whose name matches, then
// rotates the first match to the front and keeps the others' order, so [A, B, C] with C becomes
// [C, A, B]. An unknown name clears every frontmost flag and leaves the order unchanged.
void FakeSystemEvents::bringToFront(const std::string& name) {
    for (auto& process : processes_) process.frontmost = process.name == name;
    auto it = std::find_if(processes_.begin(), processes_.end(), [&](const auto& p) { return p.name == name; });
    if (it != processes_.end()) std::rotate(processes_.begin(), it, it + 1);
}

// Copies the state under the lock and calls providers only after releasing it. std::mutex is not
// recursive, so a provider that calls back into this object cannot deadlock.
BindingResult<std::vector<SystemEventsProcess>> FakeSystemEvents::processes() {
    std::vector<std::pair<std::string, std::function<std::vector<std::string>()>>> providers;
    std::vector<SystemEventsProcess> processes;
    {
        std::lock_guard lock(mutex_);
        processes = processes_;
        providers = windowNames_;
    }
    for (auto& process : processes)
        for (const auto& [name, provider] : providers)
            if (process.name == name) process.windowNames = provider();
    return processes;
}

BindingResult<void> FakeSystemEvents::setFrontmost(const std::string& processName, bool frontmost) {
    std::lock_guard lock(mutex_);
    auto* process = find(processName);
    if (!process) return bindingError(ScriptErrorNumber::cantGet, "Can’t get process \"" + processName + "\".");
    // Bringing a process to the front also makes it visible and reorders the list. Clearing the
    // flag only drops it, which can leave no process frontmost with the order unchanged.
    if (frontmost) {
        process->visible = true;
        bringToFront(processName);
    } else {
        process->frontmost = false;
    }
    return {};
}

BindingResult<void> FakeSystemEvents::setVisible(const std::string& processName, bool visible) {
    std::lock_guard lock(mutex_);
    auto* process = find(processName);
    if (!process) return bindingError(ScriptErrorNumber::cantGet, "Can’t get process \"" + processName + "\".");
    process->visible = visible;
    // Hiding the frontmost process passes the front to the first other visible process in current
    // order. If there is none, no process is frontmost.
    if (!visible && process->frontmost) {
        process->frontmost = false;
        for (auto& other : processes_) {
            if (other.visible && other.name != processName) {
                bringToFront(other.name);
                break;
            }
        }
    }
    return {};
}

BindingResult<void> FakeSystemEvents::activate(const std::string& processName) {
    // Activation behaves exactly like setting frontmost to true.
    return setFrontmost(processName, true);
}

BindingResult<void> FakeSystemEvents::clickMenuItem(const std::string& processName, std::int64_t menuIndex,
                                                    std::int64_t itemIndex) {
    std::function<void()> action;
    {
        std::lock_guard lock(mutex_);
        auto* process = find(processName);
        // A missing process is reported with the same menu bar item error as a bad menu index.
        if (!process || menuIndex < 1 || menuIndex > static_cast<std::int64_t>(process->menuBar.size()))
            return bindingError(ScriptErrorNumber::cantGet, "Can’t get menu bar item " + std::to_string(menuIndex) + ".");
        const auto& menu = process->menuBar[static_cast<std::size_t>(menuIndex - 1)];
        if (itemIndex < 1 || itemIndex > static_cast<std::int64_t>(menu.items.size()))
            return bindingError(ScriptErrorNumber::cantGet, "Can’t get menu item " + std::to_string(itemIndex) + ".");
        const auto& title = menu.items[static_cast<std::size_t>(itemIndex - 1)];
        // Every successful click is recorded, even when no action is registered for it.
        clicked_.push_back(title);
        // Scans every registration, so the last one matching the key decides the action.
        for (const auto& [key, registered] : menuActions_)
            if (key == processName + "\n" + title) action = registered;
    }
    // The action runs after the lock is released, so it may call setProcesses or other locking
    // methods.
    if (action) action();
    return {};
}

} // namespace navorel
