#pragma once

#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptTerminology.h"
#include "ScriptInterpreter/ScriptValue.h"

#include <expected>
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace navorel {

// What a binding answers: a value or an AppleScript error (number and message).
template <class T>
using BindingResult = std::expected<T, ScriptError>;

inline std::unexpected<ScriptError> bindingError(int number, std::string message) {
    return std::unexpected(ScriptError(number, std::move(message)));
}

// The arguments of an application command as the script gave them.
struct CommandArguments {
    std::optional<ScriptValue> direct;
    // Named parameters by their dictionary label ("in", "with properties").
    std::vector<std::pair<std::string, ScriptValue>> named;
    // The object the enclosing tell block addresses, when it is one of this
    // application's objects rather than the application itself.
    std::optional<ObjectReference> tellTarget;

    const ScriptValue* parameter(const std::string& label) const {
        for (const auto& [name, value] : named)
            if (name == label) return &value;
        return nullptr;
    }
};

// An application as scripts see it: the evaluator's one way into a scripting
// dictionary. Each application's dictionary implements it over its own binding
// (see DictionaryTable.h); terms are named in lower case, words joined by
// single spaces ("active tab index").
class ScriptableApplication : public std::enable_shared_from_this<ScriptableApplication> {
public:
    virtual ~ScriptableApplication() = default;

    // The source form of the application: application "Google Chrome".
    virtual std::string description() const = 0;
    virtual const ScriptTerminology& terminology() const = 0;

    // Every element of a class inside a container (the application itself
    // is the reference of class "application"), in the application's order.
    virtual std::vector<ObjectReference> elements(const ObjectReference& container, const std::string& className) = 0;
    virtual ScriptValue property(const ObjectReference& object, const std::string& name) = 0;
    virtual void setProperty(const ObjectReference& object, const std::string& name, const ScriptValue& value) = 0;
    virtual ScriptValue command(const std::string& name, const CommandArguments& arguments) = 0;

    // The source form of one of its objects: tab id "7" of window id 3.
    virtual std::string describe(const ObjectReference& reference) const;

    ScriptValue object(ObjectReference reference) {
        return ObjectSpecifier{shared_from_this(), std::move(reference)};
    }
    ScriptValue applicationObject() { return object({"application", {}}); }
};

} // namespace navorel
