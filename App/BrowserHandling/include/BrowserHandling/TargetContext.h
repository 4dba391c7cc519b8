#pragma once

#include "Intents/AppEntity.h"
#include "PropertyWrappers/Lowercased.h"
#include "Workspace/Workspace.h"

#include <cstddef>
#include <expected>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

// Why `TargetContext::activateApp` has no program to answer. The message
// names the program and says what went wrong.
struct ActivationError {
    enum class Kind {
        // Nothing to activate: no installed program has the id, or nothing
        // with an id is in front.
        notFound,
        // Installed, but it could not be started, or what was started ended
        // before it showed a window.
        couldNotStart,
        // It ran during the activation and has ended since.
        quit,
    };
    Kind kind;
    std::string message;
};

// How long an activation waits for its program's window, in pauses of
// `activationPause` seconds: a program it started shows its first window
// within the longer limit even on a busy machine (an office suite started
// cold takes 10 to 20 seconds there); one that ran already (started moments
// ago by someone else) within the shorter.
inline constexpr double activationPause = 0.2;
inline constexpr double launchWaitLimit = 30.0;
inline constexpr double runningWaitLimit = 5.0;

// A program that `TargetContext::activateApp` brought forward.
struct Activation {
    std::shared_ptr<RunningApplication> application;
    // Whether this activation started it: one just started may show its
    // window a while before it takes keys.
    bool startedIt = false;
};

// Why an installed entry's program cannot be started when the command it
// runs is missing, as errors say it.
std::string missingCommandReason(const EntryWithoutCommand& entry);

// The application an action works on: one browser, by its bundle identifier,
// or the frontmost-browser pseudo-context `focussed`.
class TargetContext {
public:
    // `id` is stored lower-cased.
    TargetContext(std::string_view id, std::string name) : id_(id), name_(std::move(name)) {}

    // The one frontmost-browser pseudo-context (".focussed", "frontmost
    // browser"); callers compare whole values with it.
    static const TargetContext& focussed();

    // A context for a running application with a bundle identifier and a
    // name that are not blank; the identifier is lower-cased, the name kept
    // as the application gives it.
    static std::optional<TargetContext> fromRunningApplication(const RunningApplication& application);

    const std::string& id() const { return id_.wrappedValue(); }
    void setId(std::string_view id) { id_.setWrappedValue(id); }
    const std::string& name() const { return name_; }
    // "Mousepad (org.xfce.mousepad)": the program under `name`, as error
    // messages name it; the id alone when `name` is empty.
    std::string titleNaming(std::string_view name) const;
    void setName(std::string name) { name_ = std::move(name); }

    // The frontmost application for `focussed`; otherwise, of the running
    // applications whose lower-cased bundle identifier is `id`, the first
    // that shows a window, else the first.
    std::shared_ptr<RunningApplication> runningApplication() const;

    // The running program (or, for `focussed`, the one in front) brought
    // forward; an installed one that does not run is started first: a
    // supported browser as the browser actions start it (so that they can
    // drive it afterwards), any other program from its desktop entry, in the
    // user's session environment, and only where there is a display to show
    // its window on. Then waits, up to `launchWaitLimit` (or
    // `runningWaitLimit` for a program that ran already), until one of its
    // processes shows a window (a launcher may start it in another, or hand
    // over to a copy that runs already and end); a program still without one
    // then is answered as it is. While it waits, it looks only at the
    // processes that show a window, unless the program's process ends.
    // Blocks the calling thread.
    std::expected<Activation, ActivationError> activateApp() const;

    // How the workflow tool shows the type and one value.
    static std::string typeDisplayName();
    std::string displayTitle() const;

    friend bool operator==(const TargetContext&, const TargetContext&) = default;

private:
    Lowercased id_;
    std::string name_;
};

// The entity behind every browser action's browser parameter, found again
// from its id through `TargetContextQuery`.
template <>
struct AppEntityDefinition<TargetContext> {
    static constexpr std::string_view typeName = "TargetContext";
    static LocalizedText typeDisplayRepresentation();
    static std::string identifier(const TargetContext& context) { return context.id(); }
    static DisplayRepresentation displayRepresentation(const TargetContext& context);
    static const std::vector<EntityProperty<TargetContext>>& properties();
    static std::shared_ptr<const EntityQuery<TargetContext>> defaultQuery();
    static TargetContext emptyValue() { return TargetContext("", ""); }
};

} // namespace navorel

template <>
struct std::hash<navorel::TargetContext> {
    std::size_t operator()(const navorel::TargetContext& context) const noexcept {
        const std::size_t first = std::hash<std::string>{}(context.id());
        const std::size_t second = std::hash<std::string>{}(context.name());
        return first ^ (second + 0x9e3779b97f4a7c15ULL + (first << 6) + (first >> 2));
    }
};
