#include "LiveElement.h"

#include "LiveWindow.h"

#include "Concurrency/ContinuousClock.h"
#include "Workspace/DesktopTies.h"
#include "Workspace/ProcessStat.h"

#include <algorithm>
#include <cctype>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace navorel {

namespace {

bool isMenuItemRole(AtspiRole role) {
    switch (role) {
    case ATSPI_ROLE_MENU_ITEM:
    case ATSPI_ROLE_CHECK_MENU_ITEM:
    case ATSPI_ROLE_RADIO_MENU_ITEM:
    case ATSPI_ROLE_TEAROFF_MENU_ITEM:
    case ATSPI_ROLE_SEPARATOR:
        return true;
    default:
        return false;
    }
}

bool isWindowRole(AtspiRole role) {
    return role == ATSPI_ROLE_FRAME || role == ATSPI_ROLE_WINDOW || role == ATSPI_ROLE_DIALOG;
}

// The menu bar lies a few containers below its window; a hostile tree must
// not make finding it expensive.
constexpr int menuBarSearchDepth = 8;
constexpr int menuBarSearchElements = 4000;
// An application may claim any number of children; reading them costs a
// round trip each, so no list is read beyond this.
constexpr gint maximumChildren = 20000;

void clear(GError*& error) { g_clear_error(&error); }

// The index of the first action whose name (either form) is one of `names`.
std::optional<gint> actionIndex(AtspiAction* action, std::initializer_list<std::string_view> names) {
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action, &error);
    if (error) {
        clear(error);
        return std::nullopt;
    }
    for (gint i = 0; i < count; ++i) {
        for (auto* read : {&atspi_action_get_action_name, &atspi_action_get_name}) {
            gchar* name = read(action, i, &error);
            if (error) clear(error);
            const std::string text = lowercasedASCII(name ? name : "");
            g_free(name);
            if (std::ranges::find(names, text) != names.end()) return i;
        }
    }
    return std::nullopt;
}

gint actionCount(AtspiAction* action) {
    GError* error = nullptr;
    const gint count = atspi_action_get_n_actions(action, &error);
    if (error) {
        clear(error);
        return 0;
    }
    return count;
}

// Asks the application to perform its action number `index` without waiting
// for its answer: an action needs none, and a toolkit may give it only once
// what the action opened has closed again (Qt answers a press that opens a
// modal dialog when the dialog ends).
bool requestAction(AtspiAccessible* accessible, gint index) {
    const AtspiObject* object = ATSPI_OBJECT(accessible);
    if (!object->app || !object->app->bus || !object->path) return false;
    DBusMessage* message =
        dbus_message_new_method_call(object->app->bus_name, object->path, ATSPI_DBUS_INTERFACE_ACTION, "DoAction");
    if (!message) return false;
    const dbus_int32_t number = index;
    dbus_message_append_args(message, DBUS_TYPE_INT32, &number, DBUS_TYPE_INVALID);
    dbus_message_set_no_reply(message, TRUE);
    const bool sent = dbus_connection_send(object->app->bus, message, nullptr);
    dbus_connection_flush(object->app->bus);
    dbus_message_unref(message);
    return sent;
}

// Whether a read that failed waited out its time-out: the program did not
// answer, rather than answer that the element is gone. libatspi gives most
// reads that time out back as an empty answer without an error (a child
// count of -1, no child), which would pass for a program with nothing to
// show; the time the read took is what tells them apart.
bool waitedOutItsTimeout(double startedAt) {
    return ContinuousClock::now() - startedAt >= AtspiSession::callTimeoutSeconds * 0.9;
}

// The process as /proc tells it: none once it has ended (or waits to be reaped).
std::optional<ProcessStat> runningProcess(int pid) {
    auto process = readProcessStat(pid);
    if (!process || process->hasEnded()) return std::nullopt;
    return process;
}

// Whether the process has ended or ends within a moment: a program that
// quits leaves the accessibility bus a little before its process ends.
bool processEnds(int pid) {
    constexpr double grace = 0.5;
    const double deadline = ContinuousClock::now() + grace;
    while (runningProcess(pid)) {
        if (ContinuousClock::now() >= deadline) return false;
        ContinuousClock::sleep(0.02);
    }
    return true;
}

// How long after its start a program may still be joining the accessibility
// bus, and how often it is looked for meanwhile. Toolkits join a while after
// the process starts; Qt only once it has found the bus, which may be after
// its first window shows.
constexpr double joiningTime = 10.0;
constexpr double joiningPause = 0.1;

bool mayBeJoining(int pid) {
    const auto process = runningProcess(pid);
    return process && ContinuousClock::now() - process->startedAtSeconds() < joiningTime;
}

std::string identityOf(AtspiAccessible* accessible) {
    const AtspiObject* object = ATSPI_OBJECT(accessible);
    const char* bus = object->app && object->app->bus_name ? object->app->bus_name : "";
    return std::string(bus) + (object->path ? object->path : "");
}

bool hasState(AtspiStateSet* states, AtspiStateType state) { return states && atspi_state_set_contains(states, state); }

// The focused element lies among what a window shows; a program's tree may
// hold far more (closed menus, hidden pages), which the walk for it passes
// over. Enough for any window a person works in, small enough that a look
// stays well within a second.
constexpr int focusSearchElements = 1500;

// The program's own search of its tree below `root` for the element with the
// keyboard focus, in one call. `searched` is false when the program offers
// no such search or refused it (Qt's bridge has none; GTK's has).
std::expected<AtspiHandle, AXError> searchedFocus(AtspiAccessible* root, bool& searched) {
    searched = false;
    AtspiCollection* collection = atspi_accessible_get_collection_iface(root);
    if (!collection) return nullptr;
    AtspiStateSet* focused = atspi_state_set_new(nullptr);
    atspi_state_set_add(focused, ATSPI_STATE_FOCUSED);
    AtspiMatchRule* rule = atspi_match_rule_new(focused, ATSPI_Collection_MATCH_ALL, nullptr, ATSPI_Collection_MATCH_NONE,
                                                nullptr, ATSPI_Collection_MATCH_NONE, nullptr, ATSPI_Collection_MATCH_NONE,
                                                FALSE);
    g_object_unref(focused);
    GError* error = nullptr;
    const double startedAt = ContinuousClock::now();
    GArray* matches = atspi_collection_get_matches(collection, rule, ATSPI_Collection_SORT_ORDER_CANONICAL, 1, TRUE, &error);
    g_object_unref(rule);
    g_object_unref(collection);
    if (error || !matches) {
        clear(error);
        if (matches) g_array_free(matches, TRUE);
        if (waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
        return nullptr;
    }
    searched = true;
    AtspiHandle found;
    for (guint i = 0; i < matches->len; ++i) {
        AtspiHandle match = adopt(g_array_index(matches, AtspiAccessible*, i));
        if (!found) found = std::move(match);
    }
    g_array_free(matches, TRUE);
    return found;
}

// The children of `element`, at most `room` of them, each read within the
// calls' time-out. A child that cannot be read ends the list; a read that
// waited out its time-out (the program stopped answering, and every further
// read would wait as long) ends the search.
std::expected<std::vector<AtspiHandle>, AXError> childrenWithin(AtspiAccessible* element, int room) {
    std::vector<AtspiHandle> children;
    GError* error = nullptr;
    double startedAt = ContinuousClock::now();
    const gint count = atspi_accessible_get_child_count(element, &error);
    if (error || count < 0) {
        clear(error);
        if (waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
        return children;
    }
    for (gint i = 0; i < count && static_cast<int>(children.size()) < room; ++i) {
        startedAt = ContinuousClock::now();
        AtspiHandle child = adopt(atspi_accessible_get_child_at_index(element, i, &error));
        if (error || !child) {
            const bool failed = error != nullptr;
            clear(error);
            if (waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
            if (failed) break;
            continue;
        }
        children.push_back(std::move(child));
    }
    return children;
}

// The element with the keyboard focus at or below `root`, walked to through
// what shows. A container that manages its descendants (a long list or
// table) holds the focus itself while one of its items has it.
std::expected<AtspiHandle, AXError> walkedFocus(AtspiAccessible* root) {
    std::deque<AtspiHandle> queue{adopt(ATSPI_ACCESSIBLE(g_object_ref(root)))};
    for (int visited = 0; !queue.empty() && visited < focusSearchElements; ++visited) {
        AtspiHandle element = std::move(queue.front());
        queue.pop_front();
        double startedAt = ContinuousClock::now();
        AtspiStateSet* states = atspi_accessible_get_state_set(element.get());
        if (!states && waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
        const bool focused = hasState(states, ATSPI_STATE_FOCUSED);
        const bool shown = hasState(states, ATSPI_STATE_SHOWING) && !hasState(states, ATSPI_STATE_MANAGES_DESCENDANTS);
        if (states) g_object_unref(states);
        if (focused) return element;
        if (!shown) continue;
        auto children = childrenWithin(element.get(), focusSearchElements - visited - static_cast<int>(queue.size()));
        if (!children) return std::unexpected(children.error());
        for (AtspiHandle& child : *children) queue.push_back(std::move(child));
    }
    return nullptr;
}

} // namespace

ElementShape shapeFor(AtspiRole role, std::optional<AtspiRole> parentRole) {
    if (role == ATSPI_ROLE_MENU && parentRole && (*parentRole == ATSPI_ROLE_MENU_BAR || *parentRole == ATSPI_ROLE_MENU))
        return ElementShape::itemWithInlineMenu;
    return ElementShape::plain;
}

std::string_view mappedRole(AtspiRole role, std::optional<AtspiRole> parentRole, ElementShape shape) {
    const bool underMenuBar = parentRole && *parentRole == ATSPI_ROLE_MENU_BAR;
    switch (shape) {
    case ElementShape::inlineMenu:
        return kAXMenuRole;
    case ElementShape::itemWithInlineMenu:
        return underMenuBar ? kAXMenuBarItemRole : kAXMenuItemRole;
    case ElementShape::plain:
        break;
    }
    if (role == ATSPI_ROLE_MENU_BAR) return kAXMenuBarRole;
    if (isMenuItemRole(role)) return underMenuBar ? kAXMenuBarItemRole : kAXMenuItemRole;
    if (role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU) return kAXMenuRole;
    if (isWindowRole(role)) return kAXWindowRole;
    if (role == ATSPI_ROLE_PUSH_BUTTON || role == ATSPI_ROLE_TOGGLE_BUTTON) return kAXButtonRole;
    if (role == ATSPI_ROLE_APPLICATION) return kAXApplicationRole;
    return kAXUnknownRole;
}

LiveElement::LiveElement(std::shared_ptr<AtspiSession> session, AtspiHandle accessible, ElementShape shape, AXUIElement parent,
                         std::optional<AtspiRole> parentRole, std::optional<AtspiRole> role)
    : session_(std::move(session)), accessible_(std::move(accessible)), shape_(shape), parent_(std::move(parent)), role_(role) {
    if (parentRole) parentRole_ = parentRole;
}

LiveElement::LiveElement(std::shared_ptr<AtspiSession> session, AtspiHandle accessible, ElementShape shape, AXUIElement parent,
                         std::optional<AtspiRole> parentRole, const ElementSummary& summary)
    : LiveElement(std::move(session), std::move(accessible), shape, std::move(parent), parentRole, summary.role) {
    name_ = summary.name;
    childCount_ = summary.childCount;
}

std::optional<AtspiRole> LiveElement::rawRole() {
    if (!role_) role_ = roleOf(accessible_.get());
    return role_;
}

std::optional<AtspiRole> LiveElement::parentRawRole() {
    if (!parentRole_) {
        GError* error = nullptr;
        AtspiHandle parent = adopt(atspi_accessible_get_parent(accessible_.get(), &error));
        if (error) clear(error);
        parentRole_ = roleOf(parent.get());
    }
    return *parentRole_;
}

std::expected<std::vector<AXUIElement>, AXError> LiveElement::children() {
    auto self = shared_from_this();
    if (shape_ == ElementShape::itemWithInlineMenu) {
        // The menu is the same object: what was read of the item holds for it.
        const ElementSummary menu{.role = rawRole(), .name = name_, .childCount = childCount_};
        return std::vector<AXUIElement>{
            std::make_shared<LiveElement>(session_, accessible_, ElementShape::inlineMenu, self, rawRole(), menu)};
    }
    const auto role = rawRole();
    if (!role) return std::unexpected(AXError::invalidUIElement);
    GError* error = nullptr;
    gint count = childCount_.value_or(0);
    if (!childCount_) {
        count = atspi_accessible_get_child_count(accessible_.get(), &error);
        if (error) {
            clear(error);
            return std::unexpected(AXError::invalidUIElement);
        }
    }
    const gint read = std::clamp(count, 0, maximumChildren);
    std::vector<AtspiHandle> children;
    children.reserve(static_cast<std::size_t>(read));
    for (gint i = 0; i < read; ++i) {
        AtspiHandle child = adopt(atspi_accessible_get_child_at_index(accessible_.get(), i, &error));
        if (error) {
            // The application went away or changed under us: what was read is
            // no answer either.
            clear(error);
            return std::unexpected(AXError::cannotComplete);
        }
        if (child) children.push_back(std::move(child));
    }
    // The walk through the menus reads every item's role, title and
    // children: read for all of them at once.
    std::vector<AtspiAccessible*> objects;
    objects.reserve(children.size());
    for (const auto& child : children) objects.push_back(child.get());
    auto summaries = readSummaries(objects);
    std::vector<AXUIElement> out;
    out.reserve(children.size());
    for (std::size_t i = 0; i < children.size(); ++i) {
        ElementSummary& summary = summaries[i];
        if (!summary.role) summary.role = roleOf(children[i].get());
        const ElementShape shape = summary.role ? shapeFor(*summary.role, role) : ElementShape::plain;
        out.push_back(std::make_shared<LiveElement>(session_, std::move(children[i]), shape, self, role, summary));
    }
    return out;
}

std::expected<AXUIElement, AXError> LiveElement::parent() {
    if (parent_) return parent_;
    GError* error = nullptr;
    AtspiHandle parent = adopt(atspi_accessible_get_parent(accessible_.get(), &error));
    if (error) {
        clear(error);
        return std::unexpected(AXError::invalidUIElement);
    }
    if (!parent) return std::unexpected(AXError::noValue);
    const auto role = roleOf(parent.get());
    AtspiHandle grandparent = adopt(atspi_accessible_get_parent(parent.get(), &error));
    if (error) clear(error);
    const auto grandparentRole = roleOf(grandparent.get());
    const ElementShape shape = role ? shapeFor(*role, grandparentRole) : ElementShape::plain;
    auto element = std::make_shared<LiveElement>(session_, parent, shape, nullptr, grandparentRole);
    // Below a GTK item with a submenu lies the menu the adapter supplies.
    if (shape == ElementShape::itemWithInlineMenu)
        return std::make_shared<LiveElement>(session_, parent, ElementShape::inlineMenu, element, role);
    return element;
}

std::expected<bool, AXError> LiveElement::isEnabled() {
    // Toolkits disagree on whether a separator is enabled; it can never be
    // chosen, so it never is.
    if (shape_ == ElementShape::plain && rawRole() == ATSPI_ROLE_SEPARATOR) return false;
    // The state is read afresh, never from what libatspi remembers.
    atspi_accessible_clear_cache(accessible_.get());
    AtspiStateSet* states = atspi_accessible_get_state_set(accessible_.get());
    if (!states) return std::unexpected(AXError::cannotComplete);
    const bool defunct = atspi_state_set_contains(states, ATSPI_STATE_DEFUNCT);
    const bool enabled = atspi_state_set_contains(states, ATSPI_STATE_ENABLED);
    g_object_unref(states);
    if (defunct) return std::unexpected(AXError::invalidUIElement);
    return enabled;
}

std::expected<AXValue, AXError> LiveElement::copyAttributeValue(std::string_view attribute) {
    return session_->call([&] { return readAttribute(attribute); });
}

std::expected<AXValue, AXError> LiveElement::readAttribute(std::string_view attribute) {
    if (attribute == kAXRoleAttribute) {
        const auto role = rawRole();
        if (!role) return std::unexpected(AXError::invalidUIElement);
        // Only an item's role depends on its parent: under the menu bar it
        // is a menu bar item.
        const std::optional<AtspiRole> parentRole =
            shape_ != ElementShape::plain || isMenuItemRole(*role) ? parentRawRole() : std::nullopt;
        return std::string(mappedRole(*role, parentRole, shape_));
    }
    if (attribute == kAXTitleAttribute) {
        // A menu has no title of its own (its item has it), whatever the
        // toolkit says: otherwise paths would name the menu twice.
        if (shape_ == ElementShape::inlineMenu) return std::string();
        if (shape_ == ElementShape::plain) {
            const auto role = rawRole();
            if (role == ATSPI_ROLE_MENU || role == ATSPI_ROLE_POPUP_MENU) return std::string();
        }
        if (name_) return *name_;
        auto name = nameOf(accessible_.get());
        if (!name) return std::unexpected(AXError::invalidUIElement);
        return *name;
    }
    if (attribute == kAXChildrenAttribute) {
        auto list = children();
        if (!list) return std::unexpected(list.error());
        return std::move(*list);
    }
    if (attribute == kAXParentAttribute) {
        auto element = parent();
        if (!element) return std::unexpected(element.error());
        return *element;
    }
    if (attribute == kAXEnabledAttribute) {
        auto enabled = isEnabled();
        if (!enabled) return std::unexpected(enabled.error());
        return *enabled;
    }
    if (attribute == kAXDescriptionAttribute && shape_ == ElementShape::plain) {
        GError* error = nullptr;
        gchar* description = atspi_accessible_get_description(accessible_.get(), &error);
        if (error) {
            clear(error);
            return std::unexpected(AXError::invalidUIElement);
        }
        std::string text = description ? description : "";
        g_free(description);
        return text;
    }
    if (isWindow() && LiveWindow::handles(attribute)) return LiveWindow(accessible_.get()).copyAttributeValue(attribute);
    return std::unexpected(AXError::attributeUnsupported);
}

bool LiveElement::isWindow() {
    const auto role = rawRole();
    return shape_ == ElementShape::plain && role && isWindowRole(*role);
}

std::expected<void, AXError> LiveElement::setAttributeValue(std::string_view attribute, const AXValue& value) {
    return session_->call([&]() -> std::expected<void, AXError> {
        if (isWindow() && LiveWindow::handles(attribute)) return LiveWindow(accessible_.get()).setAttributeValue(attribute, value);
        return std::unexpected(AXError::attributeUnsupported);
    });
}

std::expected<void, AXError> LiveElement::performAction(std::string_view action) {
    if (shape_ == ElementShape::inlineMenu) return std::unexpected(AXError::actionUnsupported);
    return session_->call([&] { return perform(action); });
}

std::expected<void, AXError> LiveElement::perform(std::string_view action) {
    if (action == kAXRaiseAction && isWindow()) return LiveWindow(accessible_.get()).raise();
    AtspiAction* actions = atspi_accessible_get_action_iface(accessible_.get());
    if (!actions) return std::unexpected(AXError::actionUnsupported);
    std::optional<gint> index;
    if (action == kAXPressAction) {
        // GTK calls it "click", Qt "Press"; other toolkits put it first.
        index = actionIndex(actions, {"click", "press"});
        if (!index && actionCount(actions) > 0) index = 0;
    } else if (action == kAXPickAction) {
        index = actionIndex(actions, {"showmenu", "show menu"});
    } else {
        index = actionIndex(actions, {lowercasedASCII(action.starts_with("AX") ? action.substr(2) : action)});
    }
    g_object_unref(actions);
    if (!index) return std::unexpected(AXError::actionUnsupported);
    if (!requestAction(accessible_.get(), *index)) return std::unexpected(AXError::cannotComplete);
    return {};
}

std::expected<int, AXError> LiveElement::processIdentifier() {
    return session_->call([&]() -> std::expected<int, AXError> {
        GError* error = nullptr;
        const guint pid = atspi_accessible_get_process_id(accessible_.get(), &error);
        if (error) {
            clear(error);
            return std::unexpected(AXError::invalidUIElement);
        }
        return static_cast<int>(pid);
    });
}

std::string LiveElement::identity() const {
    return identityOf(accessible_.get()) + (shape_ == ElementShape::inlineMenu ? "#menu" : "");
}

LiveApplicationElement::LiveApplicationElement(std::shared_ptr<AtspiSession> session, int pid)
    : session_(std::move(session)), pid_(pid) {}

AtspiHandle LiveApplicationElement::application() {
    if (!application_) {
        session_->drainEvents();
        unanswered_ = false;
        application_ = session_->application(pid_, &unanswered_);
        // What libatspi remembers of the tree may be older than the events it
        // has not seen: a lookup starts from what the application says now.
        if (application_) atspi_accessible_clear_cache(application_.get());
    }
    return application_;
}

std::expected<std::vector<AtspiHandle>, AXError> LiveApplicationElement::windows(AtspiAccessible* application) {
    GError* error = nullptr;
    const gint count = atspi_accessible_get_child_count(application, &error);
    // The application object answers for the program itself: a count it
    // could not give means the program did not answer.
    if (error || count < 0) {
        clear(error);
        return std::unexpected(AXError::cannotComplete);
    }
    std::vector<AtspiHandle> active;
    std::vector<AtspiHandle> others;
    for (gint i = 0; i < std::min(count, maximumChildren); ++i) {
        const double startedAt = ContinuousClock::now();
        AtspiHandle child = adopt(atspi_accessible_get_child_at_index(application, i, &error));
        if (error) {
            clear(error);
            return std::unexpected(AXError::cannotComplete);
        }
        if (!child) {
            if (waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
            continue;
        }
        AtspiStateSet* states = atspi_accessible_get_state_set(child.get());
        const bool isActive = states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
        if (states) g_object_unref(states);
        (isActive ? active : others).push_back(std::move(child));
    }
    active.insert(active.end(), others.begin(), others.end());
    return active;
}

std::vector<AXUIElement> LiveApplicationElement::windowElements(AtspiAccessible* application) {
    std::vector<AXUIElement> out;
    for (AtspiHandle& window : windows(application).value_or(std::vector<AtspiHandle>())) {
        const auto role = roleOf(window.get());
        out.push_back(std::make_shared<LiveElement>(session_, std::move(window), ElementShape::plain, nullptr,
                                                    ATSPI_ROLE_APPLICATION, role));
    }
    return out;
}

std::expected<AXUIElement, AXError> LiveApplicationElement::menuBar(AtspiAccessible* application) {
    // The active window's menu bar first, then the others' in order.
    int visited = 0;
    const auto allWindows = windows(application);
    if (!allWindows) return std::unexpected(allWindows.error());
    for (const AtspiHandle& window : *allWindows) {
        std::deque<std::pair<AtspiHandle, int>> queue{{window, 0}};
        while (!queue.empty() && visited < menuBarSearchElements) {
            auto [element, depth] = std::move(queue.front());
            queue.pop_front();
            ++visited;
            // A program that stopped answering would make every further read
            // wait out its time-out too: the first such read ends the search.
            double startedAt = ContinuousClock::now();
            const auto elementRole = roleOf(element.get());
            if (!elementRole && waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
            if (elementRole == ATSPI_ROLE_MENU_BAR)
                return std::make_shared<LiveElement>(session_, element, ElementShape::plain, nullptr, std::nullopt);
            if (depth >= menuBarSearchDepth) continue;
            auto children = childrenWithin(element.get(), menuBarSearchElements - visited - static_cast<int>(queue.size()));
            if (!children) return std::unexpected(children.error());
            for (AtspiHandle& child : *children) {
                startedAt = ContinuousClock::now();
                const auto role = roleOf(child.get());
                if (!role && waitedOutItsTimeout(startedAt)) return std::unexpected(AXError::cannotComplete);
                // Menus and their items hold no menu bar; skipping them keeps
                // a big menu from costing the search.
                if (!role || *role == ATSPI_ROLE_MENU || *role == ATSPI_ROLE_POPUP_MENU || isMenuItemRole(*role))
                    continue;
                queue.emplace_back(std::move(child), depth + 1);
            }
        }
    }
    return nullptr;
}

std::expected<AXUIElement, AXError> LiveApplicationElement::focusedElement(AtspiAccessible* application) {
    // The active window comes first; the focus lies in it, or nowhere yet.
    const auto all = windows(application);
    if (!all) return std::unexpected(all.error());
    if (all->empty()) return nullptr;
    AtspiAccessible* window = all->front().get();
    AtspiStateSet* states = atspi_accessible_get_state_set(window);
    const bool active = hasState(states, ATSPI_STATE_ACTIVE);
    const bool focused = hasState(states, ATSPI_STATE_FOCUSED);
    if (states) g_object_unref(states);
    if (!active) return nullptr;
    AtspiHandle found;
    if (focused) {
        found = adopt(ATSPI_ACCESSIBLE(g_object_ref(window)));
    } else {
        bool searched = false;
        auto search = searchedFocus(window, searched);
        if (!search) return std::unexpected(search.error());
        if (!searched) search = walkedFocus(window);
        if (!search) return std::unexpected(search.error());
        found = std::move(*search);
    }
    if (!found) return nullptr;
    return std::make_shared<LiveElement>(session_, std::move(found), ElementShape::plain, nullptr, std::nullopt);
}

std::expected<AXValue, AXError> LiveApplicationElement::copyAttributeValue(std::string_view attribute) {
    // A program started moments ago is waited for until it has joined the
    // bus, between looks so that other programs' lookups go on meanwhile.
    while (session_->connected() && !session_->call([&] { return application() != nullptr; }) && mayBeJoining(pid_))
        ContinuousClock::sleep(joiningPause);
    return session_->call([&] { return readAttribute(attribute); });
}

std::expected<AXValue, AXError> LiveApplicationElement::readAttribute(std::string_view attribute) {
    AtspiHandle app = application();
    if (!app) {
        // A program that runs without taking part in accessibility shows no
        // menu bar; one that ended is gone.
        if (attribute == kAXMenuBarAttribute && !processEnds(pid_))
            return std::unexpected(unanswered_ ? AXError::cannotComplete : AXError::noValue);
        return std::unexpected(AXError::invalidUIElement);
    }
    if (attribute == kAXRoleAttribute) return std::string(kAXApplicationRole);
    if (attribute == kAXTitleAttribute) {
        auto name = nameOf(app.get());
        if (!name) return std::unexpected(AXError::invalidUIElement);
        return *name;
    }
    if (attribute == kAXChildrenAttribute || attribute == kAXWindowsAttribute) return windowElements(app.get());
    if (attribute == kAXMenuBarAttribute) {
        auto bar = menuBar(app.get());
        if (!bar) return std::unexpected(processEnds(pid_) ? AXError::invalidUIElement : AXError::cannotComplete);
        if (*bar) return *bar;
        return std::unexpected(AXError::noValue);
    }
    if (attribute == kAXMainWindowAttribute || attribute == kAXFocusedWindowAttribute) {
        // The window manager marks one window active; the toolkit reports it.
        for (AtspiHandle& window : windows(app.get()).value_or(std::vector<AtspiHandle>())) {
            AtspiStateSet* states = atspi_accessible_get_state_set(window.get());
            const bool isActive = states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
            if (states) g_object_unref(states);
            if (!isActive) break;
            const auto role = roleOf(window.get());
            return AXUIElement(std::make_shared<LiveElement>(session_, std::move(window), ElementShape::plain, nullptr,
                                                             ATSPI_ROLE_APPLICATION, role));
        }
        return std::unexpected(AXError::noValue);
    }
    if (attribute == kAXFocusedUIElementAttribute) {
        auto focused = focusedElement(app.get());
        if (!focused) return std::unexpected(focused.error());
        if (!*focused) return std::unexpected(AXError::noValue);
        return *focused;
    }
    if (attribute == kAXFrontmostAttribute) {
        auto all = windows(app.get()).value_or(std::vector<AtspiHandle>());
        if (all.empty()) return false;
        AtspiStateSet* states = atspi_accessible_get_state_set(all.front().get());
        const bool isActive = states && atspi_state_set_contains(states, ATSPI_STATE_ACTIVE);
        if (states) g_object_unref(states);
        return isActive;
    }
    return std::unexpected(AXError::attributeUnsupported);
}

std::expected<void, AXError> LiveApplicationElement::setAttributeValue(std::string_view, const AXValue&) {
    return std::unexpected(AXError::attributeUnsupported);
}

std::expected<void, AXError> LiveApplicationElement::performAction(std::string_view) {
    return std::unexpected(AXError::actionUnsupported);
}

std::expected<int, AXError> LiveApplicationElement::processIdentifier() { return pid_; }

std::string LiveApplicationElement::identity() const { return "application:" + std::to_string(pid_); }

} // namespace navorel
