#pragma once

#include "ScriptInterpreter/ScriptableApplication.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace navorel {

// A scripting dictionary written as one table over a binding: every class,
// property and command a script may use, with what it does. The table is
// both the parser's vocabulary and the evaluator's dispatch, so adding a
// term means adding one row.
template <class Binding>
struct DictionaryTable {
    // Elements of `className` inside objects of `containerClass`
    // ("application" for the application itself).
    struct Elements {
        std::string className;
        std::string plural;
        std::string containerClass;
        std::function<std::vector<ObjectReference>(Binding&, const ObjectReference& container)> list;
    };
    struct Property {
        std::string name;
        std::string ofClass;
        // The application lets a getter answer objects of its own.
        std::function<ScriptValue(Binding&, ScriptableApplication& application, const ObjectReference& object)> get;
        // Empty for a read-only property.
        std::function<void(Binding&, const ObjectReference& object, const ScriptValue& value)> set;
    };
    struct Command {
        std::string name;
        std::vector<std::string> parameterLabels;
        std::function<ScriptValue(Binding&, ScriptableApplication& application, const CommandArguments& arguments)> run;
    };

    std::vector<Elements> elements;
    std::vector<Property> properties;
    std::vector<Command> commands;
    // The source form of one object: window id 3, tab 2 of window id 812.
    std::function<std::string(const ObjectReference&)> describe;

    ScriptTerminology terminology() const {
        ScriptTerminology terms;
        for (const auto& entry : elements) terms.add({entry.className, ScriptTerm::Kind::className, entry.plural});
        for (const auto& entry : properties) terms.add({entry.name, ScriptTerm::Kind::property});
        for (const auto& entry : commands)
            terms.add({entry.name, ScriptTerm::Kind::command, "", entry.parameterLabels});
        return terms;
    }
};

// Unwraps what a binding answered, raising its error in the script.
template <class T>
T unwrap(BindingResult<T> result) {
    if (!result) throw result.error();
    if constexpr (!std::is_void_v<T>) return std::move(*result);
}

// A scriptable application served by a dictionary table and a binding.
template <class Binding>
class TableApplication final : public ScriptableApplication {
public:
    TableApplication(std::string description, const DictionaryTable<Binding>& table,
                     const ScriptTerminology& terminology, std::shared_ptr<Binding> binding)
        : description_(std::move(description)), table_(table), terminology_(terminology), binding_(std::move(binding)) {}

    std::string description() const override { return description_; }
    const ScriptTerminology& terminology() const override { return terminology_; }

    std::vector<ObjectReference> elements(const ObjectReference& owner, const std::string& className) override {
        for (const auto& entry : table_.elements)
            if (entry.className == className && entry.containerClass == owner.className)
                return entry.list(*binding_, owner);
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get every " + className + " of " + name(owner) + ".");
    }

    ScriptValue property(const ObjectReference& target, const std::string& propertyName) override {
        if (const auto* entry = find(target, propertyName)) return entry->get(*binding_, *this, target);
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + propertyName + " of " + name(target) + ".");
    }

    void setProperty(const ObjectReference& target, const std::string& propertyName, const ScriptValue& value) override {
        const auto* entry = find(target, propertyName);
        if (!entry) {
            throw ScriptError(ScriptErrorNumber::cantGet, "Can’t set " + propertyName + " of " + name(target) + " to " +
                                                              describeValue(value) + ".");
        }
        if (!entry->set) {
            throw ScriptError(ScriptErrorNumber::accessNotAllowed,
                              "Access not allowed: " + propertyName + " of " + name(target) + ".");
        }
        entry->set(*binding_, target, value);
    }

    ScriptValue command(const std::string& commandName, const CommandArguments& arguments) override {
        for (const auto& entry : table_.commands)
            if (entry.name == commandName) return entry.run(*binding_, *this, arguments);
        throw ScriptError(ScriptErrorNumber::notUnderstood,
                          description_ + " got an error: " + name(arguments.tellTarget.value_or(ObjectReference{
                                                                 "application", {}})) +
                              " doesn’t understand the “" + commandName + "” message.");
    }

    std::string describe(const ObjectReference& reference) const override {
        if (reference.className == "application") return description_;
        return table_.describe ? table_.describe(reference) : ScriptableApplication::describe(reference);
    }

    Binding& binding() { return *binding_; }

private:
    // The table spells some terms with capitals ("URL"); every property read
    // of a listing searches here.
    const typename DictionaryTable<Binding>::Property* find(const ObjectReference& target, const std::string& n) const {
        for (const auto& entry : table_.properties)
            if (sameLabel(entry.name, n) && (entry.ofClass == target.className || entry.ofClass.empty())) return &entry;
        return nullptr;
    }
    std::string name(const ObjectReference& reference) const { return describe(reference); }

    std::string description_;
    const DictionaryTable<Binding>& table_;
    const ScriptTerminology& terminology_;
    std::shared_ptr<Binding> binding_;
};

} // namespace navorel
