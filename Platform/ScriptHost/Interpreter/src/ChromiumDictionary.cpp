/*
 * Builds the Chromium scripting dictionary as one static table of element lists, property getters
 * and setters, commands and a describe function, each a lambda over a ChromiumBinding. Every
 * lookup takes a fresh snapshot of the browser and finds its window or tab by id: windows carry
 * their numeric id as decimal text in their first key, tabs their text id. Each binding failure
 * passes through unwrap, which throws it as the script error that scriptError picks.
 * chromiumTerminology derives its terms from that same table once, and makeChromiumApplication
 * wraps the table, those terms and one binding in a TableApplication.
 */
#include "ScriptInterpreter/ChromiumDictionary.h"

#include "ScriptInterpreter/DictionaryTable.h"

namespace navorel {

namespace {

using Table = DictionaryTable<ChromiumBinding>;
using BrowserFailure = ChromiumBrowserError::Kind;

// What AppleScript reports when the application it talks to went away.
constexpr int connectionInvalid = -609;

// Unwraps what the browser answered, raising its failure as the script's error.
template <class T>
T unwrap(ChromiumBinding::Result<T> result) {
    // A failed result is raised here, so every caller can use the value without checking it again.
    if (!result) throw scriptError(result.error());
    // Needed because a void result has no value to move out; for void the function just returns
    // once no error was raised.
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// Window references keep their id as text in the first key, so {"window", {"3"}} gives 3;
// std::stoll throws on non-numeric text and at(0) on an empty key list.
std::int64_t windowKey(const ObjectReference& window) { return std::stoll(window.keys.at(0)); }

// A window or tab of one look at the browser, which keeps it alive.
struct FoundWindow {
    // The window is a reference into this snapshot, so the snapshot pointer is held beside it;
    // dropping it while the reference is used would leave the reference dangling.
    ChromiumBinding::SnapshotPointer look;
    const ChromiumWindow& window;
};

struct FoundTab {
    ChromiumBinding::SnapshotPointer look;
    const ChromiumTab& tab;
};

// Each call takes a new snapshot, so two property reads of one window may see different browser
// states.
FoundWindow findWindow(ChromiumBinding& browser, std::int64_t id) {
    auto look = unwrap(browser.snapshot());
    if (const ChromiumWindow* window = look->window(id)) return {look, *window};
    // A missing id becomes a cantGet error through scriptError, for example "Can’t get window id
    // 7.".
    throw scriptError({BrowserFailure::windowNotFound, std::to_string(id)});
}

FoundTab findTab(ChromiumBinding& browser, const std::string& id) {
    auto look = unwrap(browser.snapshot());
    // The tab search answers an optional place whose tab pointer refers into the same snapshot
    // held in look.
    if (auto place = look->tab(id)) return {look, *place->tab};
    throw scriptError({BrowserFailure::tabNotFound, id});
}

// Writes the id back as decimal text, so windowKey reads this reference's id back unchanged.
ObjectReference windowReference(std::int64_t id) { return {"window", {std::to_string(id)}}; }
ObjectReference tabReference(const std::string& id) { return {"tab", {id}}; }

// The object a command acts on: its direct parameter, else the tell block's.
std::optional<ObjectReference> commandObject(const CommandArguments& arguments) {
    // An object given as direct parameter wins over the tell target; a direct value that is not an
    // object, such as a text, falls through to the tell block's object.
    if (arguments.direct && arguments.direct->isObject()) return arguments.direct->as<ObjectSpecifier>().reference;
    return arguments.tellTarget;
}

// Answers the fallback when there is no properties record or it has no such field; a present field
// is coerced to text and may throw -1700.
std::string textProperty(const ScriptValue* properties, const char* name, const std::string& fallback) {
    if (!properties || !properties->isRecord()) return fallback;
    const ScriptValue* value = properties->fields().find(name);
    return value ? coerceToText(*value) : fallback;
}

const Table& table() {
    // Built once on first use and shared by every Chromium application made from it.
    static const Table t{
        .elements =
            {
                {"window", "windows", "application",
                 [](ChromiumBinding& b, const ObjectReference&) {
                     std::vector<ObjectReference> references;
                     // The snapshot lists windows in its own order, and elements keep that order
                     // for index-based access.
                     const auto look = unwrap(b.snapshot());
                     for (const auto& window : look->windows) references.push_back(windowReference(window.id));
                     return references;
                 }},
                {"tab", "tabs", "window",
                 [](ChromiumBinding& b, const ObjectReference& window) {
                     std::vector<ObjectReference> references;
                     // A window that is gone raises cantGet instead of answering an empty list of
                     // tabs.
                     const auto found = findWindow(b, windowKey(window));
                     for (const auto& tab : found.window.tabs) references.push_back(tabReference(tab.id));
                     return references;
                 }},
            },
        .properties =
            {
                {"name", "application", [](ChromiumBinding&, ScriptableApplication&, const ObjectReference&) -> ScriptValue { return "Chromium"; }},
                {"id", "window",
                 [](ChromiumBinding&, ScriptableApplication&, const ObjectReference& w) -> ScriptValue { return windowKey(w); }},
                {"index", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).window.index;
                 },
                 [](ChromiumBinding& b, const ObjectReference& w, const ScriptValue& v) {
                     // The value must coerce to an integer; a position the browser rejects comes
                     // back as indexOutOfRange, reported as "Invalid index N.".
                     unwrap(b.setWindowIndex(windowKey(w), coerceToInteger(v)));
                 }},
                {"title", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).window.title;
                 }},
                {"name", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     // A window's name answers the same text as its title.
                     return findWindow(b, windowKey(w)).window.title;
                 }},
                {"given name", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).window.givenName;
                 },
                 [](ChromiumBinding& b, const ObjectReference& w, const ScriptValue& v) {
                     // Any value coercible to text is accepted as the given name.
                     unwrap(b.setGivenName(windowKey(w), coerceToText(v)));
                 }},
                {"mode", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).window.mode();
                 }},
                {"visible", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).window.visible;
                 }},
                {"active tab index", "window",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).window.activeTabIndex;
                 },
                 [](ChromiumBinding& b, const ObjectReference& w, const ScriptValue& v) {
                     unwrap(b.setActiveTabIndex(windowKey(w), coerceToInteger(v)));
                 }},
                {"active tab", "window",
                 [](ChromiumBinding& b, ScriptableApplication& app, const ObjectReference& w) -> ScriptValue {
                     // found is kept in a local so its snapshot outlives the window reference used
                     // below.
                     const auto found = findWindow(b, windowKey(w));
                     const ChromiumWindow& window = found.window;
                     std::int64_t index = window.activeTabIndex;
                     // The active tab index is 1-based: with 3 tabs, index 2 picks tabs[1], while
                     // 0 or 4 raises cantGet.
                     if (index < 1 || index > static_cast<std::int64_t>(window.tabs.size()))
                         throw ScriptError(ScriptErrorNumber::cantGet,
                                           "Can’t get active tab of window id " + std::to_string(window.id) + ".");
                     // Answers an object specifier for the tab, not its properties, so later reads
                     // look the tab up again.
                     return app.object(tabReference(window.tabs[static_cast<std::size_t>(index - 1)].id));
                 }},
                {"id", "tab", [](ChromiumBinding&, ScriptableApplication&, const ObjectReference& t) -> ScriptValue { return t.keys.at(0); }},
                {"name", "tab",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue { return findTab(b, t.keys.at(0)).tab.title; }},
                {"title", "tab",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue { return findTab(b, t.keys.at(0)).tab.title; }},
                {"URL", "tab",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue { return findTab(b, t.keys.at(0)).tab.url; },
                 [](ChromiumBinding& b, const ObjectReference& t, const ScriptValue& v) {
                     unwrap(b.setURL(t.keys.at(0), coerceToText(v)));
                 }},
                {"loading", "tab",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue {
                     const std::string& id = t.keys.at(0);
                     // Called only for its check: an unknown id raises the usual tab error before
                     // the loading state is asked.
                     findTab(b, id);
                     auto loading = b.isLoading(id);
                     // A tab closed since the look is still listed by it; it
                     // loads nothing any more.
                     if (!loading && loading.error().kind == BrowserFailure::tabNotFound) return false;
                     return unwrap(std::move(loading));
                 }},
                {"index", "tab",
                 [](ChromiumBinding& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue { return findTab(b, t.keys.at(0)).tab.index; }},
            },
        .commands =
            {
                {"make",
                 {"at", "in", "with properties"},
                 [](ChromiumBinding& b, ScriptableApplication& app, const CommandArguments& a) -> ScriptValue {
                     // The direct parameter names the class to make, such as tab or window.
                     std::string className = a.direct->as<ClassValue>().name;
                     const ScriptValue* properties = a.parameter("with properties");
                     if (className == "tab") {
                         const ScriptValue* place = a.parameter("in");
                         // "in" is taken over "at" when a script gives both.
                         if (!place) place = a.parameter("at");
                         // A tab can only be made inside a window object; any other place or none
                         // is refused.
                         if (!place || !place->isObject() || place->as<ObjectSpecifier>().reference.className != "window")
                             throw ScriptError(ScriptErrorNumber::cantGet, "Can’t make a tab without its window.");
                         // The URL is set after the tab exists, and only when the properties give
                         // a non-empty one.
                         auto id = unwrap(b.makeTab(windowKey(place->as<ObjectSpecifier>().reference)));
                         std::string url = textProperty(properties, "URL", "");
                         if (!url.empty()) unwrap(b.setURL(id, url));
                         return app.object(tabReference(id));
                     }
                     // A document is made as a window.
                     if (className == "window" || className == "document") {
                         // Only the exact text "incognito" makes an incognito window; a missing
                         // mode or any other text gives a normal one.
                         auto id = unwrap(b.makeWindow({.incognito = textProperty(properties, "mode", "normal") == "incognito",
                                                        .givenName = textProperty(properties, "given name", "")}));
                         std::string url = textProperty(properties, "URL", "");
                         if (!url.empty()) {
                             // A new snapshot is taken after the window is made so its first tab
                             // can receive the URL; a window without tabs ignores it.
                             const auto found = findWindow(b, id);
                             if (!found.window.tabs.empty()) unwrap(b.setURL(found.window.tabs.front().id, url));
                         }
                         return app.object(windowReference(id));
                     }
                     // Any class other than tab, window or document is refused as not understood.
                     throw ScriptError(ScriptErrorNumber::notUnderstood, "Can’t make class " + className + ".");
                 }},
                {"close",
                 {},
                 [](ChromiumBinding& b, ScriptableApplication&, const CommandArguments& a) -> ScriptValue {
                     auto object = commandObject(a);
                     // A tab is closed by its text id, a window by its numeric key.
                     if (object && object->className == "tab") unwrap(b.closeTab(object->keys.at(0)));
                     else if (object && object->className == "window") unwrap(b.closeWindow(windowKey(*object)));
                     else throw ScriptError(ScriptErrorNumber::notUnderstood, "close needs a window or a tab.");
                     // close answers missing value once the browser reports success.
                     return MissingValue{};
                 }},
                {"execute",
                 {"javascript"},
                 [](ChromiumBinding& b, ScriptableApplication&, const CommandArguments& a) -> ScriptValue {
                     auto object = commandObject(a);
                     const ScriptValue* source = a.parameter("javascript");
                     // Both a tab (direct or from the tell block) and the javascript parameter are
                     // required.
                     if (!object || object->className != "tab" || !source)
                         throw ScriptError(ScriptErrorNumber::parameterMissing,
                                           "execute needs a tab and the javascript parameter.");
                     // The source is coerced to text, so a number or list given as script source
                     // is converted first.
                     auto value = b.executeJavascript(object->keys.at(0), coerceToText(*source));
                     // The browser answers missing value for a script that
                     // threw, and for one whose page went away under it: the
                     // run's own liveness check then sees the page's globals
                     // gone.
                     if (!value && (value.error().kind == BrowserFailure::javascriptException ||
                                    value.error().kind == BrowserFailure::navigatedAway))
                         return MissingValue{};
                     // Other failures are raised; a result turns into an AppleScript value, JSON
                     // null into missing value and integral numbers into integers.
                     return fromJSON(unwrap(std::move(value)));
                 }},
                {"activate", {}, [](ChromiumBinding& b, ScriptableApplication&, const CommandArguments&) -> ScriptValue {
                     // Failures raise the browser's error; success answers missing value.
                     unwrap(b.activate());
                     return MissingValue{};
                 }},
                {"quit", {}, [](ChromiumBinding& b, ScriptableApplication&, const CommandArguments&) -> ScriptValue {
                     // As with activate, a failure raises and success answers missing value.
                     unwrap(b.quit());
                     return MissingValue{};
                 }},
            },
        .describe =
            [](const ObjectReference& r) {
                // Gives source forms like window id 3 and tab id "abc"; any other class, the
                // application included, is described by its class name alone.
                if (r.className == "window") return "window id " + r.keys.at(0);
                if (r.className == "tab") return "tab id \"" + r.keys.at(0) + "\"";
                return r.className;
            },
    };
    return t;
}

} // namespace

// Maps each browser failure to the AppleScript error number and message a script sees.
ScriptError scriptError(const ChromiumBrowserError& error) {
    switch (error.kind) {
    case BrowserFailure::tabNotFound: return {ScriptErrorNumber::cantGet, "Can’t get tab id \"" + error.detail + "\"."};
    case BrowserFailure::windowNotFound: return {ScriptErrorNumber::cantGet, "Can’t get window id " + error.detail + "."};
    // The detail carries the rejected position, for example "Invalid index 9.".
    case BrowserFailure::indexOutOfRange: return {ScriptErrorNumber::foreign, "Invalid index " + error.detail + "."};
    // A browser that went away reports -609, as for an application whose connection is lost.
    case BrowserFailure::browserGone: return {connectionInvalid, "Connection is invalid."};
    // A time-out, as for an application that does not answer its events, in
    // the model's words, which name the browser.
    case BrowserFailure::timedOut: return {ScriptErrorNumber::timedOut, error.message()};
    case BrowserFailure::navigatedAway:
    case BrowserFailure::javascriptException:
    // These kinds fall through to the generic foreign error that uses the failure's own message.
    case BrowserFailure::protocolError: break;
    }
    return {ScriptErrorNumber::foreign, error.message()};
}

const ScriptTerminology& chromiumTerminology() {
    // Derived once from the same table, so the parser's terms always match what the table can
    // answer.
    static const ScriptTerminology terms = table().terminology();
    return terms;
}

std::shared_ptr<ScriptableApplication> makeChromiumApplication(const std::string& name,
                                                               std::shared_ptr<ChromiumBinding> browser) {
    // The description quotes the given name, so "Google Chrome" gives application "Google Chrome";
    // the table and terms are shared, while each application keeps its own binding.
    return std::make_shared<TableApplication<ChromiumBinding>>("application \"" + name + "\"", table(),
                                                               chromiumTerminology(), std::move(browser));
}

} // namespace navorel
