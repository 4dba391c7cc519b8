#pragma once

// The DevTools protocol's commands and events that we use, with their
// parameters and results as types, named as the protocol's own description
// names them (a generated binding would look the same). A command is called
// by its type, so a misspelt method or field does not compile; the JSON
// names come from the member names.

#include "DevTools/DevToolsConnection.h"

#include <nlohmann/json.hpp>

#include <chrono>
#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

// An absent optional field is left out; null reads as absent. An optional
// JSON value itself is left to the library, because other code may already
// have converted one before this header is read.
template <class T>
    requires(!std::is_same_v<T, nlohmann::json>)
struct nlohmann::adl_serializer<std::optional<T>> {
    static void to_json(json& j, const std::optional<T>& value) {
        if (value) j = *value;
        else j = nullptr;
    }
    static void from_json(const json& j, std::optional<T>& value) {
        if (j.is_null()) value.reset();
        else value = j.get<T>();
    }
};

namespace navorel::devtools {

using json = nlohmann::json;

// A command or event without parameters or result fields.
struct Empty {};
inline void to_json(json& j, const Empty&) { j = json::object(); }
inline void from_json(const json&, Empty&) {}

// Parameters or results that name one target, one browser context or one frame.
struct TargetID {
    std::string targetId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetID, targetId)

struct BrowserContextID {
    std::string browserContextId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BrowserContextID, browserContextId)

struct FrameID {
    std::string frameId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(FrameID, frameId)

// ---------------------------------------------------------------------------
// Browser

struct Bounds {
    std::string windowState;  // "normal", "minimized", "maximized" or "fullscreen"
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(Bounds, windowState)

struct BrowserGetVersion {
    static constexpr std::string_view method = "Browser.getVersion";
    using Params = Empty;
    struct Result {
        std::string product;  // "Chrome/156.0.8078.149"
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BrowserGetVersion::Result, product)

struct BrowserGetWindowForTarget {
    static constexpr std::string_view method = "Browser.getWindowForTarget";
    using Params = TargetID;
    struct Result {
        std::int64_t windowId = 0;
        Bounds bounds;
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(BrowserGetWindowForTarget::Result, windowId, bounds)

struct BrowserGetWindowBounds {
    static constexpr std::string_view method = "Browser.getWindowBounds";
    struct Params {
        std::int64_t windowId = 0;
    };
    struct Result {
        Bounds bounds;
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BrowserGetWindowBounds::Params, windowId)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(BrowserGetWindowBounds::Result, bounds)

// ---------------------------------------------------------------------------
// Target

// What the browser adds about a tab target: its place in its window's tab
// strip and whether it is the window's active tab.
struct EmbedderData {
    std::optional<int> tabStripIndex;
    bool tabActive = false;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(EmbedderData, tabStripIndex, tabActive)

struct TargetInfo {
    std::string targetId;
    std::string type;  // "tab", "page", …
    std::string title;
    std::string url;
    std::string browserContextId;
    EmbedderData embedderData;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetInfo, targetId, type, title, url, browserContextId, embedderData)

struct TargetFilterEntry {
    std::string type;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetFilterEntry, type)

struct TargetGetTargets {
    static constexpr std::string_view method = "Target.getTargets";
    struct Params {
        std::vector<TargetFilterEntry> filter;
    };
    struct Result {
        std::vector<TargetInfo> targetInfos;
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetGetTargets::Params, filter)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetGetTargets::Result, targetInfos)

struct TargetSetDiscoverTargets {
    static constexpr std::string_view method = "Target.setDiscoverTargets";
    struct Params {
        bool discover = true;
        std::vector<TargetFilterEntry> filter;
    };
    using Result = Empty;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetSetDiscoverTargets::Params, discover, filter)

struct TargetGetBrowserContexts {
    static constexpr std::string_view method = "Target.getBrowserContexts";
    using Params = Empty;
    struct Result {
        std::string defaultBrowserContextId;
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetGetBrowserContexts::Result, defaultBrowserContextId)

struct TargetCreateBrowserContext {
    static constexpr std::string_view method = "Target.createBrowserContext";
    struct Params {
        bool disposeOnDetach = false;
    };
    using Result = BrowserContextID;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetCreateBrowserContext::Params, disposeOnDetach)

struct TargetDisposeBrowserContext {
    static constexpr std::string_view method = "Target.disposeBrowserContext";
    using Params = BrowserContextID;
    using Result = Empty;
};

struct TargetCreateTarget {
    static constexpr std::string_view method = "Target.createTarget";
    struct Params {
        std::string url;
        bool newWindow = false;
        std::optional<std::string> browserContextId;
        // The answer names the new tab's target (type "tab") rather than its page's.
        bool forTab = false;
    };
    using Result = TargetID;
};
inline void to_json(json& j, const TargetCreateTarget::Params& params) {
    j = {{"url", params.url}, {"newWindow", params.newWindow}};
    if (params.browserContextId) j["browserContextId"] = *params.browserContextId;
    if (params.forTab) j["forTab"] = true;
}

struct TargetCloseTarget {
    static constexpr std::string_view method = "Target.closeTarget";
    using Params = TargetID;
    using Result = Empty;
};

struct TargetActivateTarget {
    static constexpr std::string_view method = "Target.activateTarget";
    using Params = TargetID;
    using Result = Empty;
};

struct TargetAttachToTarget {
    static constexpr std::string_view method = "Target.attachToTarget";
    struct Params {
        std::string targetId;
        bool flatten = true;  // sessions share this connection, addressed by session id
    };
    struct Result {
        std::string sessionId;
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetAttachToTarget::Params, targetId, flatten)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetAttachToTarget::Result, sessionId)

struct TargetSetAutoAttach {
    static constexpr std::string_view method = "Target.setAutoAttach";
    struct Params {
        bool autoAttach = true;
        bool waitForDebuggerOnStart = false;
        bool flatten = true;
    };
    using Result = Empty;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetSetAutoAttach::Params, autoAttach, waitForDebuggerOnStart, flatten)

struct TargetTargetCreated {
    static constexpr std::string_view method = "Target.targetCreated";
    TargetInfo targetInfo;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetTargetCreated, targetInfo)

struct TargetAttachedToTarget {
    static constexpr std::string_view method = "Target.attachedToTarget";
    std::string sessionId;
    TargetInfo targetInfo;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetAttachedToTarget, sessionId, targetInfo)

struct TargetDetachedFromTarget {
    static constexpr std::string_view method = "Target.detachedFromTarget";
    std::string sessionId;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(TargetDetachedFromTarget, sessionId)

// ---------------------------------------------------------------------------
// Page

struct PageEnable {
    static constexpr std::string_view method = "Page.enable";
    using Params = Empty;
    using Result = Empty;
};

struct PageSetLifecycleEventsEnabled {
    static constexpr std::string_view method = "Page.setLifecycleEventsEnabled";
    struct Params {
        bool enabled = false;
    };
    using Result = Empty;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PageSetLifecycleEventsEnabled::Params, enabled)

struct PageNavigate {
    static constexpr std::string_view method = "Page.navigate";
    struct Params {
        std::string url;
    };
    using Result = Empty;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PageNavigate::Params, url)

struct PageCreateIsolatedWorld {
    static constexpr std::string_view method = "Page.createIsolatedWorld";
    struct Params {
        std::string frameId;
        std::string worldName;
    };
    struct Result {
        std::int64_t executionContextId = 0;
    };
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PageCreateIsolatedWorld::Params, frameId, worldName)
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE(PageCreateIsolatedWorld::Result, executionContextId)

// A frame's load starting or ending; a page target's id is its main frame's.
struct PageFrameStartedLoading : FrameID {
    static constexpr std::string_view method = "Page.frameStartedLoading";
};

struct PageFrameStoppedLoading : FrameID {
    static constexpr std::string_view method = "Page.frameStoppedLoading";
};

// A navigation of a frame has begun; a page whose events are enabled while
// one is under way hears of it then.
struct PageFrameStartedNavigating {
    static constexpr std::string_view method = "Page.frameStartedNavigating";
    std::string frameId;
    std::string navigationType;  // "differentDocument", "sameDocument", "reload", …

    // Whether the frame is to hold another document (a move within the
    // page, to an anchor or through its history, keeps the one it has).
    bool replacesDocument() const { return navigationType != "sameDocument" && navigationType != "historySameDocument"; }
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PageFrameStartedNavigating, frameId, navigationType)

struct PageLifecycleEvent {
    static constexpr std::string_view method = "Page.lifecycleEvent";
    std::string frameId;
    std::string name;  // "load", "networkIdle", …
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(PageLifecycleEvent, frameId, name)

// ---------------------------------------------------------------------------
// Runtime

struct RemoteObject {
    std::string type;  // "undefined", "string", "object", …
    json value;        // by value: the plain JSON of the result
    std::optional<std::string> unserializableValue;  // "NaN", "-0", "Infinity", "10n", …
    std::string description;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RemoteObject, type, value, unserializableValue, description)

struct ExceptionDetails {
    std::string text;
    std::optional<RemoteObject> exception;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(ExceptionDetails, text, exception)

struct RuntimeEvaluate {
    static constexpr std::string_view method = "Runtime.evaluate";
    struct Params {
        std::string expression;
        bool returnByValue = true;
        bool awaitPromise = false;
        bool userGesture = false;
        std::optional<std::string> objectGroup;
        std::optional<std::int64_t> contextId;
    };
    struct Result {
        RemoteObject result;
        std::optional<ExceptionDetails> exceptionDetails;
    };
};
inline void to_json(json& j, const RuntimeEvaluate::Params& params) {
    j = {{"expression", params.expression},
         {"returnByValue", params.returnByValue},
         {"awaitPromise", params.awaitPromise},
         {"userGesture", params.userGesture}};
    if (params.objectGroup) j["objectGroup"] = *params.objectGroup;
    if (params.contextId) j["contextId"] = *params.contextId;
}
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RuntimeEvaluate::Result, result, exceptionDetails)

struct RuntimeReleaseObjectGroup {
    static constexpr std::string_view method = "Runtime.releaseObjectGroup";
    struct Params {
        std::string objectGroup;
    };
    using Result = Empty;
};
NLOHMANN_DEFINE_TYPE_NON_INTRUSIVE_WITH_DEFAULT(RuntimeReleaseObjectGroup::Params, objectGroup)

// ---------------------------------------------------------------------------
// Calls

template <class Command>
using Answer = std::expected<typename Command::Result, DevToolsError>;

// Reads an answer or event strictly: a field of another type than the
// protocol's makes it unreadable.
template <class T>
std::expected<T, DevToolsError> decode(const json& message, std::string_view what) {
    try {
        return message.get<T>();
    } catch (const json::exception& error) {
        return std::unexpected(DevToolsError{DevToolsError::Kind::protocolError,
                                             "The browser's answer to " + std::string(what) + " could not be read: " + error.what()});
    }
}

// A command on its way; several sent before any is awaited travel together.
template <class Command>
struct Pending {
    DevToolsConnection::PendingCall call;
};

template <class Command>
Pending<Command> send(DevToolsConnection& connection, const typename Command::Params& params,
                      const std::string& sessionId = {}) {
    return {connection.send(std::string(Command::method), json(params), sessionId)};
}

// Sends a command whose answer nobody waits for.
template <class Command>
void post(DevToolsConnection& connection, const typename Command::Params& params, const std::string& sessionId = {}) {
    connection.abandon(connection.send(std::string(Command::method), json(params), sessionId).id);
}

template <class Command>
Answer<Command> await(DevToolsConnection& connection, Pending<Command>& pending,
                      std::chrono::steady_clock::time_point deadline) {
    auto answer = connection.await(pending.call, deadline, std::string(Command::method));
    if (!answer) return std::unexpected(answer.error());
    return decode<typename Command::Result>(*answer, Command::method);
}

template <class Command>
Answer<Command> call(DevToolsConnection& connection, const typename Command::Params& params,
                     const std::string& sessionId, std::chrono::milliseconds timeout) {
    auto pending = send<Command>(connection, params, sessionId);
    return await(connection, pending, std::chrono::steady_clock::now() + timeout);
}

// The event's fields when `method` names it and they can be read.
template <class Event>
std::optional<Event> eventAs(const std::string& method, const json& params) {
    if (method != Event::method) return std::nullopt;
    auto event = decode<Event>(params, Event::method);
    if (!event) return std::nullopt;
    return std::move(*event);
}

} // namespace navorel::devtools
