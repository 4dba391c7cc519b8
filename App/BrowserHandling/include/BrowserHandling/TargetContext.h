#pragma once

#include "Intents/AppEntity.h"
#include "PropertyWrappers/Lowercased.h"
#include "Workspace/Workspace.h"

#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace navorel {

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
    void setName(std::string name) { name_ = std::move(name); }

    // The frontmost application for `focussed`; otherwise the first running
    // application whose lower-cased bundle identifier is `id`.
    std::shared_ptr<RunningApplication> runningApplication() const;

    // Launches or brings forward the application and waits, up to about five
    // seconds, until it has finished launching. Blocks the calling thread.
    // Null when the application was neither launched nor found; an
    // application still launching when the wait runs out is returned as is.
    std::shared_ptr<RunningApplication> activateApp() const;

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
