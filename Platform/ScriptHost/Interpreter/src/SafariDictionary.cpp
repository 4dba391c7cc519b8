/*
 * Describes the browser's scripting dictionary as a table of element classes, properties and
 * commands, and serves scripts from that table through a TableApplication. Objects are addressed
 * by ObjectReference keys held as text: a window by its id, a tab by its window's id and its
 * 1-based position. Each getter looks the object up again on the live browser through findWindow
 * or findTab, so a reference to a closed window or tab throws cantGet rather than returning old
 * data. Browser calls pass through unwrap, and the same static table also yields the terminology
 * given to the parser.
 */
#include "ScriptInterpreter/SafariBrowser.h"

#include "ScriptInterpreter/DictionaryTable.h"

namespace navorel {

namespace {

using Table = DictionaryTable<SafariBrowser>;

// Keys are kept as decimal text; stoll reads them back, and at throws when a reference lacks the
// key.
std::int64_t windowKey(const ObjectReference& r) { return std::stoll(r.keys.at(0)); }
std::int64_t tabKey(const ObjectReference& r) { return std::stoll(r.keys.at(1)); }

// References are built in the layout windowKey and tabKey read: key 0 is the window id and key 1
// the tab's position.
ObjectReference windowReference(std::int64_t id) { return {"window", {std::to_string(id)}}; }
ObjectReference tabReference(std::int64_t windowID, std::int64_t index) {
    return {"tab", {std::to_string(windowID), std::to_string(index)}};
}

// Finds a window by id in the browser's current window list. When index is given it receives the
// window's 1-based position, so the third window gives 3. An id no longer present throws cantGet.
SafariWindow findWindow(SafariBrowser& browser, std::int64_t id, std::int64_t* index = nullptr) {
    auto windows = unwrap(browser.windows());
    for (std::size_t i = 0; i < windows.size(); ++i) {
        if (windows[i].id == id) {
            if (index) *index = static_cast<std::int64_t>(i) + 1;
            return windows[i];
        }
    }
    throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get window id " + std::to_string(id) + ".");
}

// Checks the tab's position against the window's tab count as it is now: tab 4 of a window with 3
// tabs throws, as does tab 0.
SafariTab findTab(SafariBrowser& browser, const ObjectReference& tab) {
    auto window = findWindow(browser, windowKey(tab));
    std::int64_t index = tabKey(tab);
    if (index < 1 || index > static_cast<std::int64_t>(window.tabs.size()))
        throw ScriptError(ScriptErrorNumber::cantGet,
                          "Can’t get tab " + std::to_string(index) + " of window id " + tab.keys.at(0) + ".");
    // Positions are 1-based in references and 0-based in the tab list.
    return window.tabs[static_cast<std::size_t>(index - 1)];
}

// Picks the object a command acts on: the labelled parameter when it is an object, else the direct
// parameter when it is an object, else the tell block's target, which may be empty.
std::optional<ObjectReference> commandObject(const CommandArguments& arguments, const char* label = nullptr) {
    if (label) {
        if (const ScriptValue* value = arguments.parameter(label); value && value->isObject())
            return value->as<ObjectSpecifier>().reference;
    }
    if (arguments.direct && arguments.direct->isObject()) return arguments.direct->as<ObjectSpecifier>().reference;
    return arguments.tellTarget;
}

// Built once on first call and shared by the terminology and by every application made below.
const Table& table() {
    static const Table t{
        .elements =
            {
                {"window", "windows", "application",
                 [](SafariBrowser& b, const ObjectReference&) {
                     std::vector<ObjectReference> references;
                     for (const auto& window : unwrap(b.windows())) references.push_back(windowReference(window.id));
                     return references;
                 }},
                {"tab", "tabs", "window",
                 [](SafariBrowser& b, const ObjectReference& w) {
                     // Tabs are referenced by position as they stand now, so closing a tab shifts
                     // the references of the tabs after it.
                     std::vector<ObjectReference> references;
                     auto window = findWindow(b, windowKey(w));
                     for (std::size_t i = 0; i < window.tabs.size(); ++i)
                         references.push_back(tabReference(window.id, static_cast<std::int64_t>(i) + 1));
                     return references;
                 }},
            },
        .properties =
            {
                {"name", "application",
                 [](SafariBrowser&, ScriptableApplication&, const ObjectReference&) -> ScriptValue { return "Safari"; }},
                {"id", "window",
                 [](SafariBrowser&, ScriptableApplication&, const ObjectReference& w) -> ScriptValue { return windowKey(w); }},
                {"index", "window",
                 [](SafariBrowser& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     std::int64_t index = 0;
                     // The lookup also checks that the window still exists; index receives its
                     // 1-based position.
                     findWindow(b, windowKey(w), &index);
                     return index;
                 },
                 [](SafariBrowser& b, const ObjectReference& w, const ScriptValue& v) {
                     unwrap(b.setWindowIndex(windowKey(w), coerceToInteger(v)));
                 }},
                {"name", "window",
                 [](SafariBrowser& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).name;
                 }},
                {"visible", "window",
                 [](SafariBrowser& b, ScriptableApplication&, const ObjectReference& w) -> ScriptValue {
                     return findWindow(b, windowKey(w)).visible;
                 }},
                {"current tab", "window",
                 [](SafariBrowser& b, ScriptableApplication& app, const ObjectReference& w) -> ScriptValue {
                     auto window = findWindow(b, windowKey(w));
                     // A window with no current tab gives missing value.
                     if (!window.currentTabIndex) return MissingValue{};
                     return app.object(tabReference(window.id, *window.currentTabIndex));
                 },
                 [](SafariBrowser& b, const ObjectReference& w, const ScriptValue& v) {
                     // The new current tab must be a tab object, and its window id must match this
                     // window's.
                     if (!v.isObject() || v.as<ObjectSpecifier>().reference.className != "tab")
                         throw ScriptError(ScriptErrorNumber::cantMakeInto,
                                           "Can’t make " + describeValue(v) + " into type tab.");
                     const auto& tab = v.as<ObjectSpecifier>().reference;
                     if (windowKey(tab) != windowKey(w))
                         throw ScriptError(ScriptErrorNumber::foreign, "The tab is not in this window.");
                     unwrap(b.setCurrentTab(windowKey(w), tabKey(tab)));
                 }},
                {"index", "tab",
                 [](SafariBrowser& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue {
                     // findTab only checks that the tab still exists; the index comes from the
                     // reference itself.
                     findTab(b, t);
                     return tabKey(t);
                 }},
                {"name", "tab",
                 [](SafariBrowser& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue {
                     return findTab(b, t).name;
                 }},
                {"URL", "tab",
                 [](SafariBrowser& b, ScriptableApplication&, const ObjectReference& t) -> ScriptValue {
                     auto url = findTab(b, t).url;
                     // A tab with no URL gives missing value.
                     if (!url) return MissingValue{};
                     return *url;
                 },
                 [](SafariBrowser& b, const ObjectReference& t, const ScriptValue& v) {
                     // The new URL is coerced to text before it goes to the browser.
                     unwrap(b.setTabURL(windowKey(t), tabKey(t), coerceToText(v)));
                 }},
            },
        .commands =
            {
                {"make",
                 {"at", "in", "with properties"},
                 [](SafariBrowser& b, ScriptableApplication& app, const CommandArguments& a) -> ScriptValue {
                     // make expects its direct parameter to be a class value such as tab or
                     // window.
                     std::string className = a.direct->as<ClassValue>().name;
                     const ScriptValue* properties = a.parameter("with properties");
                     if (className == "tab") {
                         // The window for a new tab comes from an object in at, else an object in
                         // in, else the direct parameter or tell target; whatever is found must be
                         // a window.
                         auto window = commandObject(a, "in");
                         if (const ScriptValue* at = a.parameter("at"); at && at->isObject())
                             window = at->as<ObjectSpecifier>().reference;
                         if (!window || window->className != "window")
                             throw ScriptError(ScriptErrorNumber::cantGet, "Can’t make a tab without its window.");
                         // The browser answers with the new tab's position, from which its
                         // reference is built.
                         auto index = unwrap(b.makeTab(windowKey(*window)));
                         return app.object(tabReference(windowKey(*window), index));
                     }
                     // document and window both open a new browser window, at the URL field of
                     // with properties when that record has one; the window's id becomes its
                     // reference.
                     if (className == "document" || className == "window") {
                         std::optional<std::string> url;
                         if (properties && properties->isRecord() && properties->fields().find("URL"))
                             url = coerceToText(*properties->fields().find("URL"));
                         return app.object(windowReference(unwrap(b.makeDocument(url))));
                     }
                     throw ScriptError(ScriptErrorNumber::notUnderstood, "Can’t make class " + className + ".");
                 }},
                {"close",
                 {},
                 [](SafariBrowser& b, ScriptableApplication&, const CommandArguments& a) -> ScriptValue {
                     // close takes no label, so the direct object or the tell target decides
                     // between a tab and a window.
                     auto object = commandObject(a);
                     if (object && object->className == "tab") unwrap(b.closeTab(windowKey(*object), tabKey(*object)));
                     else if (object && object->className == "window") unwrap(b.closeWindow(windowKey(*object)));
                     else throw ScriptError(ScriptErrorNumber::notUnderstood, "close needs a window or a tab.");
                     return MissingValue{};
                 }},
                {"do javascript",
                 {"in"},
                 [](SafariBrowser& b, ScriptableApplication&, const CommandArguments& a) -> ScriptValue {
                     // The tab comes from an object in the in parameter, else the tell target; the
                     // direct parameter is the script text.
                     std::optional<ObjectReference> tab;
                     if (const ScriptValue* in = a.parameter("in"); in && in->isObject())
                         tab = in->as<ObjectSpecifier>().reference;
                     else
                         tab = a.tellTarget;
                     if (!tab || tab->className != "tab" || !a.direct)
                         throw ScriptError(ScriptErrorNumber::parameterMissing, "do JavaScript needs a tab.");
                     // The browser's answer goes through fromJSON, so the script gets script
                     // values back rather than raw text.
                     return fromJSON(unwrap(b.doJavascript(windowKey(*tab), tabKey(*tab), coerceToText(*a.direct))));
                 }},
                {"activate", {}, [](SafariBrowser& b, ScriptableApplication&, const CommandArguments&) -> ScriptValue {
                     unwrap(b.activate());
                     return MissingValue{};
                 }},
                {"quit", {}, [](SafariBrowser& b, ScriptableApplication&, const CommandArguments&) -> ScriptValue {
                     unwrap(b.quit());
                     return MissingValue{};
                 }},
            },
        .describe =
            [](const ObjectReference& r) {
                // The wording used in error messages, such as tab 2 of window id 7.
                if (r.className == "window") return "window id " + r.keys.at(0);
                if (r.className == "tab") return "tab " + r.keys.at(1) + " of window id " + r.keys.at(0);
                return r.className;
            },
    };
    return t;
}

} // namespace

const ScriptTerminology& safariTerminology() {
    // Built from the table once and kept for the life of the program.
    static const ScriptTerminology terms = table().terminology();
    return terms;
}

std::shared_ptr<ScriptableApplication> makeSafariApplication(std::shared_ptr<SafariBrowser> browser) {
    // Each call makes a new application object around the given browser, sharing the one table and
    // terminology.
    return std::make_shared<TableApplication<SafariBrowser>>("application \"Safari\"", table(), safariTerminology(),
                                                             std::move(browser));
}

} // namespace navorel
