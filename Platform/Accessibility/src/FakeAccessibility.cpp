/*
 * An in-memory accessibility tree for tests. FakeAccessibility::make creates every element and
 * keeps it in elements_, so the weak child and parent links between FakeElements stay valid for
 * the desktop's life. Each element call first passes refusal, which reads the
 * FakeApplicationProcess shared by one application's elements to fail calls once it has quit or
 * stopped answering, and to count calls. quit, stopAnswering and calls act on that shared record,
 * found through process(pid).
 */
#include "Accessibility/FakeAccessibility.h"

#include <cstdint>

namespace navorel {

FakeElement::FakeElement(FakeAccessibility& owner, std::shared_ptr<FakeApplicationProcess> process, std::string role,
                         std::string title)
    : owner_(owner), process_(std::move(process)) {
    // Role and title start as ordinary attributes, so set can change them and remove can make them
    // unsupported.
    attributes_.emplace(kAXRoleAttribute, std::move(role));
    attributes_.emplace(kAXTitleAttribute, std::move(title));
}

std::shared_ptr<FakeElement> FakeElement::addChild(std::string_view role, std::string_view title) {
    auto child = owner_.make(process_, role, title);
    // shared_from_this needs this element to be owned by a shared_ptr already, which make ensures.
    child->setParent(shared_from_this());
    appendChild(child);
    return child;
}

void FakeElement::appendChild(const std::shared_ptr<FakeElement>& child) {
    std::lock_guard lock(mutex_);
    children_.push_back(child);
}

void FakeElement::setParent(const std::shared_ptr<FakeElement>& parent) {
    std::lock_guard lock(mutex_);
    parent_ = parent;
}

void FakeElement::set(std::string_view attribute, AXValue value) {
    std::lock_guard lock(mutex_);
    attributes_.insert_or_assign(std::string(attribute), std::move(value));
}

void FakeElement::remove(std::string_view attribute) {
    std::lock_guard lock(mutex_);
    if (auto it = attributes_.find(attribute); it != attributes_.end()) attributes_.erase(it);
}

void FakeElement::onAction(std::string_view action, std::function<void()> handler) {
    std::lock_guard lock(mutex_);
    actions_.insert_or_assign(std::string(action), std::move(handler));
}

std::vector<std::string> FakeElement::performedActions() const {
    std::lock_guard lock(mutex_);
    return performed_;
}

// A quit process is refused before a silent one, and neither refusal is counted. Example with
// callsBeforeExit 2: the first two calls are answered (2→1→0), and the third finds 0, marks the
// process quit and fails with invalidUIElement, though it has been counted.
std::optional<AXError> FakeElement::refusal() {
    if (!process_) return std::nullopt;
    if (!process_->running) return AXError::invalidUIElement;
    if (!process_->answering) return AXError::cannotComplete;
    process_->calls++;
    long left = process_->callsBeforeExit.load();
    // The compare-exchange loop lets concurrent callers each take one remaining call; when it
    // fails, `left` is reloaded and checked again.
    while (left >= 0) {
        if (left == 0) {
            process_->running = false;
            return AXError::invalidUIElement;
        }
        if (process_->callsBeforeExit.compare_exchange_weak(left, left - 1)) break;
    }
    return std::nullopt;
}

std::expected<AXValue, AXError> FakeElement::copyAttributeValue(std::string_view attribute) {
    if (const auto refused = refusal()) return std::unexpected(*refused);
    std::lock_guard lock(mutex_);
    // Children and parent are not stored attributes: they come from the weak links, and a child
    // whose element is gone is skipped.
    if (attribute == kAXChildrenAttribute) {
        std::vector<AXUIElement> children;
        for (const auto& child : children_) {
            if (auto element = child.lock()) children.push_back(element);
        }
        return children;
    }
    if (attribute == kAXParentAttribute) {
        if (auto parent = parent_.lock()) return AXUIElement(parent);
        return std::unexpected(AXError::noValue);
    }
    if (auto it = attributes_.find(attribute); it != attributes_.end()) return it->second;
    return std::unexpected(AXError::attributeUnsupported);
}

std::expected<void, AXError> FakeElement::setAttributeValue(std::string_view attribute, const AXValue& value) {
    if (const auto refused = refusal()) return std::unexpected(*refused);
    std::lock_guard lock(mutex_);
    auto it = attributes_.find(attribute);
    // Only an attribute already present can be written; writing never adds one.
    if (it == attributes_.end()) return std::unexpected(AXError::attributeUnsupported);
    it->second = value;
    return {};
}

std::expected<void, AXError> FakeElement::performAction(std::string_view action) {
    if (const auto refused = refusal()) return std::unexpected(*refused);
    std::function<void()> handler;
    {
        std::lock_guard lock(mutex_);
        auto it = actions_.find(action);
        if (it == actions_.end()) return std::unexpected(AXError::actionUnsupported);
        // The action is recorded before its handler runs, so the handler already finds it in
        // performedActions.
        performed_.emplace_back(action);
        handler = it->second;
    }
    // Outside the lock: a handler may change this element.
    if (handler) handler();
    return {};
}

std::expected<std::vector<std::string>, AXError> FakeElement::copyAttributeNames() {
    if (const auto refused = refusal()) return std::unexpected(*refused);
    std::lock_guard lock(mutex_);
    // Children are always listed, the parent only while one is linked, then the stored attributes
    // in key order.
    std::vector<std::string> names{std::string(kAXChildrenAttribute)};
    if (parent_.lock()) names.emplace_back(kAXParentAttribute);
    for (const auto& [name, value] : attributes_) names.push_back(name);
    return names;
}

// The fake answers at once, so a messaging timeout has nothing to bound.
void FakeElement::setMessagingTimeout(float) {}

std::expected<int, AXError> FakeElement::processIdentifier() {
    // Without a process record there is no identifier, and this check comes before refusal.
    if (!process_) return std::unexpected(AXError::illegalArgument);
    if (const auto refused = refusal()) return std::unexpected(*refused);
    return process_->pid;
}

std::string FakeElement::identity() const { return "fake:" + std::to_string(reinterpret_cast<std::uintptr_t>(this)); }

std::shared_ptr<FakeElement> FakeAccessibility::make(std::shared_ptr<FakeApplicationProcess> process, std::string_view role,
                                                     std::string_view title) {
    auto element = std::make_shared<FakeElement>(*this, std::move(process), std::string(role), std::string(title));
    std::lock_guard lock(mutex_);
    // The element never leaves elements_, so it lives as long as this desktop.
    elements_.push_back(element);
    return element;
}

std::shared_ptr<FakeElement> FakeAccessibility::addApplication(int pid, std::string_view title) {
    auto element = make(std::make_shared<FakeApplicationProcess>(pid), kAXApplicationRole, title);
    std::lock_guard lock(mutex_);
    // Adding a pid again points the lookup at a new element and process; the old ones stay alive
    // in elements_.
    applications_.insert_or_assign(pid, element);
    return element;
}

std::shared_ptr<FakeApplicationProcess> FakeAccessibility::process(int pid) const {
    std::lock_guard lock(mutex_);
    auto it = applications_.find(pid);
    return it == applications_.end() ? nullptr : it->second->process();
}

void FakeAccessibility::quit(int pid, long afterCalls) {
    // With afterCalls 0 the next call fails; an unknown pid is ignored.
    if (auto state = process(pid)) state->callsBeforeExit = afterCalls;
}

void FakeAccessibility::stopAnswering(int pid) {
    if (auto state = process(pid)) state->answering = false;
}

long FakeAccessibility::calls(int pid) const {
    auto state = process(pid);
    return state ? state->calls.load() : 0;
}

AXUIElement FakeAccessibility::createApplication(int processIdentifier) {
    {
        std::lock_guard lock(mutex_);
        if (auto it = applications_.find(processIdentifier); it != applications_.end()) return it->second;
    }
    // Like the platform: a handle whose every call fails.
    auto gone = std::make_shared<FakeApplicationProcess>(processIdentifier);
    gone->running = false;
    return make(std::move(gone), kAXApplicationRole, "");
}

void FakeAccessibility::setGlobalMessagingTimeout(float) {}

} // namespace navorel
