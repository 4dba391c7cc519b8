/*
 * Interprets a parsed script by walking its syntax tree. run fixes the deadline, evaluates the
 * script's properties and calls the named handler, and each handler call gets a fresh Frame of
 * locals, tell targets and last result. The execute overloads return a Flow that carries return
 * and exit repeat outward, while the evaluate overloads produce values; both pick the overload for
 * a node through std::visit. Script properties, opened applications, open files, call depth and
 * the last budget check are held by the evaluator and shared by every frame of a run. Application
 * objects are answered by their ScriptableApplication, and bridged selectors by callFoundation.
 */
#include "ScriptInterpreter/ScriptEvaluator.h"

#include "ScriptInterpreter/FoundationBridge.h"

#include <algorithm>
#include <cmath>
#include <ctime>
#include <functional>
#include <optional>
#include <random>
#include <variant>

namespace navorel {

namespace {

// Caps of 256 MiB of text and 16 Mi list items; checkSize, the in-place append and readFile
// enforce them.
constexpr std::size_t maximumTextBytes = 256u << 20;
constexpr std::size_t maximumListItems = 16u << 20;

// A clock that is cheap to read and a few milliseconds coarse, in its ticks.
std::int64_t coarseTicks() {
    timespec now{};
    ::clock_gettime(CLOCK_MONOTONIC_COARSE, &now);
    // Nanoseconds from the coarse monotonic clock, as one integer.
    return static_cast<std::int64_t>(now.tv_sec) * 1'000'000'000 + now.tv_nsec;
}

// The value standing for the script itself, returned by me and used as the target outside any tell
// block.
const ScriptValue scriptItself = ClassValue{"script"};

// Recognised by its class name; no variable can hold another value of class script made by this
// file.
bool isScript(const ScriptValue& value) { return value.is<ClassValue>() && value.as<ClassValue>().name == "script"; }

bool isCurrentApplication(const ScriptValue& value) {
    // Matches only the class object evaluate gives for current application.
    return value.is<BridgedObject>() && value.as<BridgedObject>().isClass &&
           value.as<BridgedObject>().className == "current application";
}

// What a value past the limits above, or a file read past its limit, ends with.
[[noreturn]] void outOfMemory() { throw ScriptError(-108, "Out of memory."); }

void checkSize(const ScriptValue& value) {
    // Only text and lists are measured; every other value passes.
    if ((value.isText() && value.text().size() > maximumTextBytes) ||
        (value.isList() && value.items().size() > maximumListItems))
        outOfMemory();
}

// `a & b`, within the limits.
ScriptValue joined(const ScriptValue& a, const ScriptValue& b) {
    ScriptValue result = concatenate(a, b);
    checkSize(result);
    return result;
}

// Index into a sequence of `count` things, 1-based, negative from the end.
std::optional<std::size_t> position(std::int64_t index, std::size_t count) {
    // With a count of 3, index 1 gives 0, -1 gives 2, -3 gives 0, and 0, 4 or -4 give none.
    std::int64_t n = static_cast<std::int64_t>(count);
    if (index > 0 && index <= n) return static_cast<std::size_t>(index - 1);
    if (index < 0 && index >= -n) return static_cast<std::size_t>(n + index);
    return std::nullopt;
}

// Names an element form in error messages; index, name, id and the other forms read as every.
std::string formName(const syntax::Element& e) {
    switch (e.form) {
    case ElementForm::first: return "first " + e.className;
    case ElementForm::last: return "last " + e.className;
    case ElementForm::middle: return "middle " + e.className;
    case ElementForm::some: return "some " + e.className;
    default: return "every " + e.className;
    }
}

// Identifiers compare across the integer/text divide the way the
// application's event handler coerces a key to the property's type.
bool keysMatch(const ScriptValue& property, const ScriptValue& key) {
    // Values of the same kind, or two numbers, compare by value; otherwise both sides compare as
    // text, so an id of 42 matches the key "42", and a side that can't become text never matches.
    if (property.storage.index() == key.storage.index() || (property.isNumber() && key.isNumber()))
        return valuesEqual(property, key);
    try {
        return coerceToText(property) == coerceToText(key);
    } catch (const ScriptError&) {
        return false;
    }
}


// `starts with` / `ends with`: a list by its items, anything else as text
// whose letter case does not matter.
bool hasEnd(const ScriptValue& whole, const ScriptValue& part, bool atStart) {
    if (whole.isList()) {
        // A part that is not a list counts as a one-item list, so {1, 2, 3} starts with 1 and ends
        // with {2, 3}.
        ScriptValue partList = part.isList() ? part : ScriptValue::list({part});
        const auto& x = whole.items();
        const auto& y = partList.items();
        if (y.size() > x.size()) return false;
        for (std::size_t i = 0; i < y.size(); ++i)
            if (!valuesEqual(x[atStart ? i : x.size() - y.size() + i], y[i])) return false;
        return true;
    }
    // Other values compare as lowercased text, so "Hello" starts with "he".
    std::string x = lowercased(coerceToText(whole)), y = lowercased(coerceToText(part));
    if (y.size() > x.size()) return false;
    return atStart ? x.compare(0, y.size(), y) == 0 : x.compare(x.size() - y.size(), y.size(), y) == 0;
}

// `div` and `mod`.
ScriptValue integerDivision(syntax::BinaryOperator op, const ScriptValue& a, const ScriptValue& b) {
    // Both sides are taken as doubles; a zero divisor throws before either operator.
    double x = coerceToNumber(a), y = coerceToNumber(b);
    if (y == 0) throw ScriptError(ScriptErrorNumber::divideByZero, "Can’t divide " + describeValue(a) + " by zero.");
    if (op == syntax::BinaryOperator::integerDivide) {
        // A quotient outside the integers is an error, never a wrapped value.
        const double quotient = std::trunc(x / y);
        // 9e15 stays below 2^53, where every integer is still exact as a double; the quotient is
        // truncated, so 7 div 2 is 3 and -7 div 2 is -3.
        if (!std::isfinite(quotient) || std::fabs(quotient) >= 9.0e15)
            throw ScriptError(ScriptErrorNumber::numericOverflow, "The result of a numeric operation was too large.");
        return static_cast<std::int64_t>(quotient);
    }
    // The remainder keeps the dividend's sign as fmod does, so -7 mod 3 is -1; two integer
    // operands give an integer, anything else a real.
    double r = std::fmod(x, y);
    if (a.is<std::int64_t>() && b.is<std::int64_t>()) return static_cast<std::int64_t>(r);
    return r;
}

// An item of a list (or of a Foundation array) picked by an element
// specifier; none where the specifier asks for elements of a class among the
// list's objects (`first window of L`).
std::optional<ScriptValue> itemOfList(const syntax::Element& e, const ScriptValue& list,
                                      const std::optional<ScriptValue>& key) {
    const auto& items = list.items();
    auto cantGet = [&](const std::string& what) {
        return ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + what + " of " + describeValue(list) + ".");
    };
    switch (e.form) {
    case ElementForm::every:
        // every item gives the list itself; every element of another class is left to the code
        // below.
        if (e.className == "item") return list;
        break;
    case ElementForm::index:
    case ElementForm::indexOrName: {
        // Both forms read the key as an integer, with 1-based and negative positions as position
        // allows.
        std::int64_t index = coerceToInteger(*key);
        if (auto at = position(index, items.size())) return items[*at];
        throw cantGet(e.className + " " + std::to_string(index));
    }
    case ElementForm::first:
    case ElementForm::end:
        if (items.empty()) throw cantGet("item 1");
        // first gives the front item and end the back one.
        return e.form == ElementForm::first ? items.front() : items.back();
    case ElementForm::last:
        if (items.empty()) throw cantGet("item -1");
        return items.back();
    case ElementForm::beginning:
        if (items.empty()) throw cantGet("item 1");
        return items.front();
    case ElementForm::middle:
        if (items.empty()) throw cantGet("middle item");
        // An even count takes the lower middle: 4 items give the second.
        return items[(items.size() - 1) / 2];
    case ElementForm::some: {
        if (items.empty()) throw cantGet("some item");
        // One generator per thread, seeded once from random_device.
        static thread_local std::mt19937 random{std::random_device{}()};
        return items[std::uniform_int_distribution<std::size_t>(0, items.size() - 1)(random)];
    }
    default: break;
    }
    // Any other form asked of item throws; other classes, or item with a whose test, give none,
    // and the caller then reports its own error.
    if (e.className == "item" && !e.test) throw cantGet(e.className);
    return std::nullopt;
}

} // namespace

ScriptEvaluator::ScriptEvaluator(const ScriptProgram& program, const ScriptApplications& applications,
                                 std::shared_ptr<ScriptClock> clock, ScriptRunLimits limits)
    : program_(program), applications_(applications), clock_(std::move(clock)), limits_(limits) {
    // Handlers are indexed by lowercased name, so calls match without regard to case; of two
    // handlers with one name, the later replaces the earlier.
    for (const auto& handler : program_.handlers) handlers_[lowercased(handler.name)] = &handler;
}

ScriptEvaluator::~ScriptEvaluator() {
    // Files the script left open are closed when the evaluator goes.
    for (auto& [reference, file] : openFiles_) std::fclose(file);
}

ScriptValue ScriptEvaluator::run(const std::string& handlerName, std::vector<ScriptValue> arguments) {
    // The deadline is fixed once per run from the script's clock.
    deadline_ = clock_->now() + limits_.timeLimitSeconds;
    Frame frame;
    for (const auto& property : program_.properties)
        properties_[lowercased(property.name)] = evaluate(*property.initial, frame);
    // The lowercased key finds the handler; the name as written is kept for the error message.
    return callHandler(lowercased(handlerName), handlerName, std::move(arguments), 0);
}

void ScriptEvaluator::checkBudget() {
    // Every step checks; the script's clock is read again only once the
    // coarse clock has moved on, since a listing takes tens of thousands of
    // steps within a few of its ticks.
    const std::int64_t ticks = coarseTicks();
    // Repeated checks within one coarse tick skip reading the script's clock.
    if (ticks == budgetCheckedAt_) return;
    budgetCheckedAt_ = ticks;
    if (clock_->now() >= deadline_) {
        ScriptError error(ScriptErrorNumber::timedOut, "AppleEvent timed out.");
        // uncatchable lets the timeout pass through every try block, so a script can't swallow it
        // and run on.
        error.uncatchable = true;
        throw error;
    }
}

void ScriptEvaluator::delay(double seconds) {
    // Zero, negative and NaN delays return at once.
    if (!(seconds > 0)) return;
    // The script's clock may move on without the coarse one (a test's clock
    // sleeps in no time), so the next check reads it.
    budgetCheckedAt_ = -1;
    double remaining = deadline_ - clock_->now();
    // A delay reaching the deadline sleeps only up to it, then checkBudget throws the timeout:
    // with 10 seconds left, delay 30 sleeps 10 and ends the run.
    if (seconds >= remaining) {
        clock_->sleep(std::max(remaining, 0.0));
        checkBudget();
    }
    clock_->sleep(seconds);
}

ScriptValue ScriptEvaluator::callHandler(const std::string& key, const std::string& written,
                                         std::vector<ScriptValue> arguments, int line) {
    auto it = handlers_.find(key);
    if (it == handlers_.end()) {
        throw ScriptError(ScriptErrorNumber::notUnderstood,
                          "«script» doesn’t understand the “" + written + "” message." +
                              (line ? " (line " + std::to_string(line) + ")" : std::string()));
    }
    const ScriptHandlerDefinition& handler = *it->second;
    // The argument count must equal the parameter count exactly; the error lists the parameters
    // as, for example, {a, b}.
    if (handler.parameters.size() != arguments.size()) {
        std::string parameters;
        for (const auto& p : handler.parameters) parameters += (parameters.empty() ? "" : ", ") + p;
        throw ScriptError(-1721, describeValue(ScriptValue::list(std::move(arguments))) +
                                     " doesn’t match the parameters {" + parameters + "} for " + handler.name + ".");
    }
    // Depth is checked before entering, so at most maximumCallDepth handler calls nest.
    if (depth_ >= limits_.maximumCallDepth) throw ScriptError(ScriptErrorNumber::stackOverflow, "Stack overflow.");
    checkBudget();
    ++depth_;
    // Leave undoes the depth increment however the body ends, by a throw as well.
    struct Leave {
        int& depth;
        ~Leave() { --depth; }
    } leave{depth_};
    Frame frame;
    // Arguments become locals by parameter name; the handler answers with its frame's last result,
    // which return sets and every other statement leaves.
    for (std::size_t i = 0; i < arguments.size(); ++i) frame.locals[handler.parameters[i]] = std::move(arguments[i]);
    execute(handler.body, frame);
    return std::move(frame.result);
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const ScriptBlock& block, Frame& frame) {
    for (const auto& statement : block) {
        Flow flow = execute(*statement, frame);
        // return and exit repeat stop the block at once and pass outward.
        if (flow != Flow::normal) return flow;
    }
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const ScriptStatement& statement, Frame& frame) {
    // Every statement checks the time budget before it runs.
    checkBudget();
    return std::visit([&](const auto& node) { return execute(node, frame); }, statement.node);
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::ExpressionStatement& s, Frame& frame) {
    // An expression's value becomes the last result, which the handler returns if nothing follows
    // it.
    frame.result = evaluate(*s.expression, frame);
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::Set& s, Frame& frame) {
    if (appendedInPlace(s, frame)) return Flow::normal;
    ScriptValue value = evaluate(*s.value, frame);
    assign(*s.target, value, frame);
    frame.result = std::move(value);
    return Flow::normal;
}

ScriptValue* ScriptEvaluator::variableSlot(const syntax::Variable& variable, Frame& frame) {
    // Script-scope variables skip the locals; other names try the locals, then the script
    // properties, and give null when neither has the name.
    if (!variable.scriptScope) {
        if (ScriptValue* local = frame.locals.find(variable.key)) return local;
    }
    return properties_.find(variable.key);
}

// `set theList to theList & more` makes a new list, so a loop that grows a
// list this way copies the whole list on every pass. When the variable is
// the list's only holder, nobody can tell the new list from the old one
// grown in place, so it is grown in place. Anything else (another variable
// sharing the list, or the right side replacing it) takes the usual path.
bool ScriptEvaluator::appendedInPlace(const syntax::Set& s, Frame& frame) {
    const auto* target = std::get_if<syntax::Variable>(&s.target->node);
    const auto* join = std::get_if<syntax::Binary>(&s.value->node);
    if (!target || !join || join->op != syntax::BinaryOperator::concatenate) return false;
    const auto* left = std::get_if<syntax::Variable>(&join->left->node);
    if (!left || left->key != target->key || left->scriptScope != target->scriptScope) return false;
    const ScriptValue* slot = variableSlot(*left, frame);
    if (!slot || !slot->isList()) return false;

    // before holds its own reference to the list while the right side is evaluated, so anything
    // the right side keeps of the list adds to the count checked below.
    const ScriptValue before = *slot;
    const ScriptValue more = evaluate(*join->right, frame);
    // Looked up again because evaluating the right side can add locals, which may move the slot
    // found before.
    slot = variableSlot(*left, frame);
    // The last statement's result may hold the list too; this statement
    // replaces it anyway.
    const ScriptListPointer& list = before.as<ScriptListPointer>();
    if (frame.result.isList() && frame.result.as<ScriptListPointer>() == list) frame.result = MissingValue{};
    // Exactly two holders, the variable and before, with the variable still holding this same
    // list.
    const bool onlyHolder = slot && slot->isList() && slot->as<ScriptListPointer>() == list && list.use_count() == 2;
    if (!onlyHolder) {
        ScriptValue value = joined(before, more);
        assignVariable(target->key, target->scriptScope, value, frame);
        frame.result = std::move(value);
        return true;
    }

    // `more` holds no part of the list here, or it would not be the only holder.
    // The limit is checked first, so that a failed join leaves the list as it was.
    if (list->size() + joinedItemCount(more) > maximumListItems) outOfMemory();
    // Appends in place, so no other holder exists to see the list change.
    appendJoinedItems(*list, more);
    // The statement's result is the grown list, as the usual path gives.
    frame.result = before;
    return true;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::SetPattern& s, Frame& frame) {
    ScriptValue value = evaluate(*s.value, frame);
    // A non-list value is coerced to a list, whose items must be at least as many as the
    // variables; extra items are ignored, so set {a, b} to {1, 2, 3} gives a 1 and b 2.
    ScriptValue list = value.isList() ? value : coerceToList(value);
    const auto& items = list.items();
    if (items.size() < s.variables.size()) {
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get item " + std::to_string(items.size() + 1) + " of " +
                                                          describeValue(list) + ".");
    }
    std::vector<ScriptValue> values(items.begin(), items.begin() + static_cast<std::ptrdiff_t>(s.variables.size()));
    for (std::size_t i = 0; i < s.variables.size(); ++i) assignVariable(s.variables[i], false, values[i], frame);
    // The statement's result is the whole value, not only the items assigned.
    frame.result = value;
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::Return& s, Frame& frame) {
    // return with no value gives missing value.
    frame.result = s.value ? evaluate(*s.value, frame) : ScriptValue(MissingValue{});
    return Flow::returned;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::If& s, Frame& frame) {
    for (const auto& [condition, body] : s.branches)
        if (coerceToBoolean(evaluate(*condition, frame))) return execute(body, frame);
    return execute(s.otherwise, frame);
}

// One pass of a loop body: return ends the loop and passes on, exit repeat ends only this loop as
// a normal finish, and anything else gives none so the loop goes on.
std::optional<ScriptEvaluator::Flow> ScriptEvaluator::loopPass(const ScriptBlock& body, Frame& frame) {
    checkBudget();
    Flow flow = execute(body, frame);
    if (flow == Flow::returned) return Flow::returned;
    if (flow == Flow::exitRepeat) return Flow::normal;
    return std::nullopt;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::RepeatForever& s, Frame& frame) {
    for (;;)
        if (auto flow = loopPass(s.body, frame)) return *flow;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::RepeatTimes& s, Frame& frame) {
    // The count is read once; zero or a negative count runs no pass.
    std::int64_t times = coerceToInteger(evaluate(*s.count, frame));
    for (std::int64_t i = 0; i < times; ++i)
        if (auto flow = loopPass(s.body, frame)) return *flow;
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::RepeatWhile& s, Frame& frame) {
    while (coerceToBoolean(evaluate(*s.condition, frame)))
        if (auto flow = loopPass(s.body, frame)) return *flow;
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::RepeatUntil& s, Frame& frame) {
    while (!coerceToBoolean(evaluate(*s.condition, frame)))
        if (auto flow = loopPass(s.body, frame)) return *flow;
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::RepeatIn& s, Frame& frame) {
    ScriptValue source = evaluate(*s.list, frame);
    ScriptValue list = source.isList() ? source : coerceToList(source);
    // The count is taken once, and the list is read again each pass: the
    // body may shorten it.
    std::size_t count = list.items().size();
    for (std::size_t i = 0; i < count && i < list.items().size(); ++i) {
        // The loop variable is a local holding the item itself, set afresh each pass.
        frame.locals[s.variable] = list.items()[i];
        if (auto flow = loopPass(s.body, frame)) return *flow;
    }
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::RepeatFromTo& s, Frame& frame) {
    ScriptValue from = evaluate(*s.from, frame), to = evaluate(*s.to, frame);
    ScriptValue step = s.step ? evaluate(*s.step, frame) : ScriptValue(std::int64_t{1});
    // The variable holds integers unless from, to or step is a real; the bounds and step are read
    // once, so repeat with i from 1 to 3 gives 1, 2, 3 whatever the body does to them.
    bool integers = !from.is<double>() && !to.is<double>() && !step.is<double>();
    double current = coerceToNumber(from), last = coerceToNumber(to), by = coerceToNumber(step);
    if (by == 0) throw ScriptError(ScriptErrorNumber::cantMakeInto, "A repeat step of 0 never ends.");
    // A negative step counts down while the value is at least the last one: from 3 to 1 by -1
    // gives 3, 2, 1.
    for (; by > 0 ? current <= last : current >= last; current += by) {
        frame.locals[s.variable] = integers ? ScriptValue(static_cast<std::int64_t>(current)) : ScriptValue(current);
        if (auto flow = loopPass(s.body, frame)) return *flow;
    }
    return Flow::normal;
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::ExitRepeat&, Frame&) { return Flow::exitRepeat; }

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::Try& s, Frame& frame) {
    // The target stack goes back to its size at entry before the on error block runs.
    std::size_t targets = frame.targets.size();
    try {
        return execute(s.body, frame);
    } catch (const ScriptError& error) {
        // The timeout passes every try block untouched.
        if (error.uncatchable) throw;
        frame.targets.resize(targets);
        // An empty name means the on error clause names no such variable.
        if (!s.messageVariable.empty()) frame.locals[s.messageVariable] = error.message;
        if (!s.numberVariable.empty()) frame.locals[s.numberVariable] = static_cast<std::int64_t>(error.number);
        return execute(s.onError, frame);
    }
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::Raise& s, Frame& frame) {
    // Without a message or number, the error has the default text and the user error number.
    std::string message = s.message ? coerceToText(evaluate(*s.message, frame)) : "An error has occurred.";
    int number = s.number ? static_cast<int>(coerceToInteger(evaluate(*s.number, frame))) : ScriptErrorNumber::userError;
    throw ScriptError(number, std::move(message));
}

ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::Tell& s, Frame& frame) {
    // The target is evaluated in the outer scope, then pushed; Pop removes it however the body
    // ends.
    frame.targets.push_back(evaluate(*s.target, frame));
    struct Pop {
        std::vector<ScriptValue>& targets;
        ~Pop() { targets.pop_back(); }
    } pop{frame.targets};
    return execute(s.body, frame);
}

// Declarations only name variables; assignment makes them.
ScriptEvaluator::Flow ScriptEvaluator::execute(const syntax::Declare&, Frame&) { return Flow::normal; }

void ScriptEvaluator::assignVariable(const std::string& key, bool scriptScope, const ScriptValue& value, Frame& frame) {
    // Size limits apply to every assignment. Script scope always writes the property, creating it;
    // otherwise an existing local, then an existing property, then a new local, so setting a name
    // that a script property has changes that property.
    checkSize(value);
    if (scriptScope) {
        properties_[key] = value;
        return;
    }
    if (ScriptValue* local = frame.locals.find(key)) {
        *local = value;
    } else if (ScriptValue* property = properties_.find(key)) {
        *property = value;
    } else {
        frame.locals[key] = value;
    }
}

void ScriptEvaluator::assign(const ScriptExpression& target, const ScriptValue& value, Frame& frame) {
    // Variables, properties of objects or records, record labels and list items can be set; any
    // other expression is a syntax error.
    if (const auto* variable = std::get_if<syntax::Variable>(&target.node)) {
        assignVariable(variable->key, variable->scriptScope, value, frame);
    } else if (const auto* property = std::get_if<syntax::Property>(&target.node)) {
        ScriptValue owner = property->container ? evaluate(*property->container, frame) : implicitTarget(frame);
        if (owner.isObject()) {
            const auto& object = owner.as<ObjectSpecifier>();
            // Properties of application objects are set by their application.
            object.application->setProperty(object.reference, property->name, value);
            return;
        }
        if (owner.isRecord()) {
            // owner is a copy of the value but shares its record, so the change is seen by every
            // holder of the record.
            owner.fields().set(property->name, value);
            return;
        }
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t set " + property->name + " of " + describeValue(owner) +
                                                          " to " + describeValue(value) + ".");
    } else if (const auto* label = std::get_if<syntax::Label>(&target.node)) {
        ScriptValue owner = evaluate(*label->container, frame);
        if (owner.isRecord()) {
            owner.fields().set(label->name, value);
            return;
        }
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t set " + label->name + " of " + describeValue(owner) +
                                                          " to " + describeValue(value) + ".");
    } else if (const auto* element = std::get_if<syntax::Element>(&target.node)) {
        assignItem(*element, value, frame);
    } else {
        throw ScriptError(ScriptErrorNumber::syntax, "Can’t set this expression.");
    }
}

void ScriptEvaluator::assignItem(const syntax::Element& target, const ScriptValue& value, Frame& frame) {
    ScriptValue owner = target.container ? evaluate(*target.container, frame) : implicitTarget(frame);
    // Only item elements of a list can be set.
    if (!owner.isList() || target.className != "item")
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t set " + target.className + " of " + describeValue(owner) + ".");
    auto& items = owner.items();
    // end appends and beginning inserts before the first item; the list is changed in place, so
    // every holder of it sees the change.
    if (target.form == ElementForm::end) {
        items.push_back(value);
        checkSize(owner);
        return;
    }
    if (target.form == ElementForm::beginning) {
        items.insert(items.begin(), value);
        return;
    }
    // first is index 1 and last index -1; any other form reads its key as an integer.
    std::int64_t index = target.form == ElementForm::first  ? 1
                         : target.form == ElementForm::last ? -1
                                                            : coerceToInteger(evaluate(*target.key, frame));
    if (auto at = position(index, items.size())) {
        items[*at] = value;
        return;
    }
    throw ScriptError(ScriptErrorNumber::cantGet,
                      "Can’t set item " + std::to_string(index) + " of " + describeValue(owner) + ".");
}

const ScriptValue& ScriptEvaluator::implicitTarget(const Frame& frame) const {
    // Outside any tell block the target is the script itself.
    if (frame.targets.empty()) return scriptItself;
    return frame.targets.back();
}

bool ScriptEvaluator::insideApplicationTell(const Frame& frame) const {
    // True only when the innermost tell addresses an application object.
    return !frame.targets.empty() && frame.targets.back().isObject();
}

ScriptValue ScriptEvaluator::openApplication(const std::string& key, bool byID) {
    // The cache key keeps names and identifiers apart, as id:… and name:…, lowercased, so each
    // application is opened at most once per run and later tells reuse it.
    std::string cacheKey = (byID ? "id:" : "name:") + lowercased(key);
    if (auto it = openedApplications_.find(cacheKey); it != openedApplications_.end())
        return it->second->applicationObject();
    auto application = applications_.open(key, byID);
    if (!application) {
        throw ScriptError(ScriptErrorNumber::cantGet,
                          std::string("Can’t get application ") + (byID ? "id " : "") + "\"" + key + "\".");
    }
    openedApplications_[cacheKey] = application;
    return application->applicationObject();
}

ScriptValue ScriptEvaluator::evaluate(const ScriptExpression& expression, Frame& frame) {
    return std::visit([&](const auto& node) { return evaluate(node, frame); }, expression.node);
}

std::vector<ScriptValue> ScriptEvaluator::evaluateAll(const ScriptExpressionList& expressions, Frame& frame) {
    std::vector<ScriptValue> values;
    values.reserve(expressions.size());
    for (const auto& expression : expressions) values.push_back(evaluate(*expression, frame));
    return values;
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Literal& e, Frame&) { return e.value; }

ScriptValue ScriptEvaluator::evaluate(const syntax::ListConstructor& e, Frame& frame) {
    return ScriptValue::list(evaluateAll(e.items, frame));
}

ScriptValue ScriptEvaluator::evaluate(const syntax::RecordConstructor& e, Frame& frame) {
    auto record = std::make_shared<ScriptRecord>();
    record->fields.reserve(e.fields.size());
    for (const auto& field : e.fields) record->set(field.label, evaluate(*field.value, frame));
    return record;
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Variable& e, Frame& frame) {
    if (const ScriptValue* slot = variableSlot(e, frame)) return *slot;
    if (e.scriptScope) throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + e.name + " of «script».");
    throw ScriptError(ScriptErrorNumber::variableNotDefined, "The variable " + e.name + " is not defined.");
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Me&, Frame&) { return scriptItself; }

ScriptValue ScriptEvaluator::evaluate(const syntax::It&, Frame& frame) { return implicitTarget(frame); }

ScriptValue ScriptEvaluator::evaluate(const syntax::CurrentApplication&, Frame&) {
    // A class object with no payload; labels read from it go to foundationName.
    return BridgedObject{"current application", true, nullptr};
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Application& e, Frame& frame) {
    ScriptValue key = evaluate(*e.nameOrIdentifier, frame);
    return openApplication(coerceToText(key), e.byID);
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Negation& e, Frame& frame) {
    // Negation is 0 minus the operand, so the operand's kind decides the result's as subtraction
    // does.
    return arithmetic('-', std::int64_t{0}, evaluate(*e.operand, frame));
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Not& e, Frame& frame) {
    return !coerceToBoolean(evaluate(*e.operand, frame));
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Coercion& e, Frame& frame) {
    return coerce(evaluate(*e.operand, frame), e.typeName);
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Binary& e, Frame& frame) {
    using Op = syntax::BinaryOperator;
    // `and` and `or` evaluate their right operand only when the left one does not decide.
    if (e.op == Op::logicalAnd) {
        if (!coerceToBoolean(evaluate(*e.left, frame))) return false;
        return coerceToBoolean(evaluate(*e.right, frame));
    }
    if (e.op == Op::logicalOr) {
        if (coerceToBoolean(evaluate(*e.left, frame))) return true;
        return coerceToBoolean(evaluate(*e.right, frame));
    }
    // Both operands are evaluated, left first, before any other operator applies.
    ScriptValue a = evaluate(*e.left, frame);
    ScriptValue b = evaluate(*e.right, frame);
    switch (e.op) {
    case Op::logicalAnd:
    case Op::logicalOr: break;
    case Op::equal: return valuesEqual(a, b);
    case Op::notEqual: return !valuesEqual(a, b);
    case Op::less: return compareValues(a, b) < 0;
    case Op::greater: return compareValues(a, b) > 0;
    case Op::lessOrEqual: return compareValues(a, b) <= 0;
    case Op::greaterOrEqual: return compareValues(a, b) >= 0;
    // a is in b asks whether b contains a, so the operands are swapped.
    case Op::isIn: return valueContains(b, a);
    case Op::isNotIn: return !valueContains(b, a);
    case Op::contains: return valueContains(a, b);
    case Op::doesNotContain: return !valueContains(a, b);
    case Op::startsWith: return hasEnd(a, b, true);
    case Op::endsWith: return hasEnd(a, b, false);
    case Op::concatenate: return joined(a, b);
    case Op::add: return arithmetic('+', a, b);
    case Op::subtract: return arithmetic('-', a, b);
    case Op::multiply: return arithmetic('*', a, b);
    case Op::divide: return arithmetic('/', a, b);
    case Op::integerDivide:
    case Op::remainder: return integerDivision(e.op, a, b);
    // Power is always a real, even for two integers.
    case Op::power: return std::pow(coerceToNumber(a), coerceToNumber(b));
    }
    return MissingValue{};
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Property& e, Frame& frame) {
    // Inside a tell block most reads name no owner (`URL`, `loading`): they
    // read the addressed object where it is.
    if (!e.container) return propertyOf(implicitTarget(frame), e.name);
    return propertyOf(evaluate(*e.container, frame), e.name);
}

ScriptValue ScriptEvaluator::propertyOf(const ScriptValue& owner, const std::string& name) {
    // class works on any owner and gives the class classNameOf names.
    if (name == "class") return ClassValue{classNameOf(owner)};
    if (owner.isObject()) {
        const auto& object = owner.as<ObjectSpecifier>();
        // Application objects ask their application for the property.
        return object.application->property(object.reference, name);
    }
    if (owner.isList()) {
        const auto& items = owner.items();
        if (name == "length") return static_cast<std::int64_t>(items.size());
        // Lists answer length, rest and reverse themselves; rest of an empty list is empty.
        if (name == "rest") return ScriptValue::list(items.empty() ? ScriptList{} : ScriptList(items.begin() + 1, items.end()));
        if (name == "reverse") return ScriptValue::list(ScriptList(items.rbegin(), items.rend()));
        // A property of every element: `name of windows`.
        ScriptList values;
        for (const auto& item : items) values.push_back(propertyOf(item, name));
        return ScriptValue::list(std::move(values));
    }
    if (owner.isRecord()) {
        // A record's field comes before length, so a field named length hides the field count.
        if (const ScriptValue* value = owner.fields().find(name)) return *value;
        if (name == "length") return static_cast<std::int64_t>(owner.fields().fields.size());
    }
    if (owner.isText() && name == "length") {
        std::int64_t count = 0;
        // Text length counts characters by skipping UTF-8 continuation bytes: é is two bytes but
        // counts 1.
        for (unsigned char c : owner.text()) count += (c & 0xC0) != 0x80;
        return count;
    }
    // An owner of class script gets an error that names only the property.
    if (isScript(owner)) throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + name + ".");
    throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + name + " of " + describeValue(owner) + ".");
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Label& e, Frame& frame) {
    ScriptValue owner = evaluate(*e.container, frame);
    if (owner.isRecord()) {
        if (const ScriptValue* value = owner.fields().find(e.name)) return *value;
    } else if (isCurrentApplication(owner)) {
        return foundationName(e.name);
    } else if (owner.isList()) {
        // A label of a list reads that field from every item, only when the list is not empty and
        // every item is a record with the field: a of {{a:1}, {a:2}} gives {1, 2}.
        ScriptList values;
        for (const auto& item : owner.items()) {
            if (!item.isRecord() || !item.fields().find(e.name)) break;
            values.push_back(*item.fields().find(e.name));
        }
        if (values.size() == owner.items().size() && !values.empty()) return ScriptValue::list(std::move(values));
    }
    throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + e.name + " of " + describeValue(owner) + ".");
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Element& e, Frame& frame) {
    ScriptValue owner = e.container ? evaluate(*e.container, frame) : implicitTarget(frame);
    std::optional<ScriptValue> key;
    // The key, when there is one, is evaluated once after the owner.
    if (e.key) key = evaluate(*e.key, frame);

    if (owner.isList() || (owner.is<BridgedObject>() && owner.as<BridgedObject>().className == "NSArray")) {
        // An NSArray is coerced to a list so its items can be indexed like a list's.
        ScriptValue list = owner.isList() ? owner : coerceToList(owner);
        if (auto item = itemOfList(e, list, key)) return *item;
    }
    // Lists that could not answer, and other non-object owners, throw with the form in the
    // message.
    if (!owner.isObject()) {
        if (isScript(owner)) throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + formName(e) + ".");
        throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + formName(e) + " of " + describeValue(owner) + ".");
    }
    return applicationElement(e, owner, key, frame);
}

// Lists every element of the class in the container, narrows them by any whose test, then picks by
// form. Lookups by id or name compare through keysMatch and return the first match in list order.
ScriptValue ScriptEvaluator::applicationElement(const syntax::Element& e, const ScriptValue& owner,
                                                const std::optional<ScriptValue>& key, Frame& frame) {
    const auto& container = owner.as<ObjectSpecifier>();
    auto application = container.application;
    auto all = application->elements(container.reference, e.className);
    auto describeIn = [&](const std::string& what) {
        return what + (container.reference.className == "application" ? std::string()
                                                                        : " of " + application->describe(container.reference));
    };
    auto missing = [&](const std::string& what) {
        return ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + describeIn(what) + ".");
    };
    auto matching = [&](const std::function<bool(const ObjectReference&)>& predicate) {
        std::vector<ObjectReference> found;
        for (const auto& reference : all)
            if (predicate(reference)) found.push_back(reference);
        return found;
    };
    auto propertyMatches = [&](const std::string& property, const ScriptValue& wanted) {
        // The property name is copied into the predicate because the parameter ends with this
        // call.
        return [&, property](const ObjectReference& reference) {
            return keysMatch(application->property(reference, property), wanted);
        };
    };
    // The test runs with each element pushed as the tell target, so bare property names in it read
    // that element; Pop removes it even when the test throws.
    auto passesTest = [&](const ObjectReference& reference) {
        frame.targets.push_back(application->object(reference));
        struct Pop {
            std::vector<ScriptValue>& targets;
            ~Pop() { targets.pop_back(); }
        } pop{frame.targets};
        return coerceToBoolean(evaluate(*e.test, frame));
    };
    if (e.test) all = matching(passesTest);

    switch (e.form) {
    case ElementForm::every: {
        ScriptList objects;
        for (const auto& reference : all) objects.push_back(application->object(reference));
        return ScriptValue::list(std::move(objects));
    }
    case ElementForm::id: {
        auto found = matching(propertyMatches("id", *key));
        if (found.empty()) throw missing(e.className + " id " + describeValue(*key));
        return application->object(found.front());
    }
    case ElementForm::name: {
        auto found = matching(propertyMatches("name", *key));
        if (found.empty()) throw missing(e.className + " " + describeValue(*key));
        return application->object(found.front());
    }
    case ElementForm::indexOrName:
        // Text keys look the element up by name; other keys fall through to the index form.
        if (key->isText()) {
            auto found = matching(propertyMatches("name", *key));
            if (found.empty()) throw missing(e.className + " " + describeValue(*key));
            return application->object(found.front());
        }
        [[fallthrough]];
    case ElementForm::index: {
        std::int64_t index = coerceToInteger(*key);
        if (auto at = position(index, all.size())) return application->object(all[*at]);
        throw missing(e.className + " " + std::to_string(index));
    }
    case ElementForm::first:
    case ElementForm::last:
    case ElementForm::middle:
    case ElementForm::some:
        // These forms throw on no elements, the message marking a whose test; some picks the same
        // element as middle.
        if (all.empty()) throw missing(formName(e) + (e.test ? " whose …" : ""));
        if (e.form == ElementForm::first) return application->object(all.front());
        if (e.form == ElementForm::last) return application->object(all.back());
        return application->object(all[(all.size() - 1) / 2]);
    case ElementForm::end:
    case ElementForm::beginning: break;
    }
    // end and beginning, and forms the switch does not return for, have no element to give.
    throw missing(e.className);
}

ScriptValue ScriptEvaluator::evaluate(const syntax::HandlerCall& e, Frame& frame) {
    // Arguments are evaluated before deciding where the call goes.
    std::vector<ScriptValue> arguments = evaluateAll(e.arguments, frame);
    if (!e.viaMy && insideApplicationTell(frame)) {
        // Without “my”, a call inside a tell block goes to the application.
        const auto& object = frame.targets.back().as<ObjectSpecifier>();
        throw ScriptError(ScriptErrorNumber::notUnderstood,
                          object.application->description() + " got an error: " + describeValue(frame.targets.back()) +
                              " doesn’t understand the “" + e.name + "” message.");
    }
    return callHandler(e.key, e.name, std::move(arguments), e.line);
}

ScriptValue ScriptEvaluator::evaluate(const syntax::BridgeCall& e, Frame& frame) {
    ScriptValue receiver = evaluate(*e.receiver, frame);
    // The receiver is evaluated first, then the arguments in order.
    return callFoundation(receiver, e.selector, evaluateAll(e.arguments, frame));
}

ScriptValue ScriptEvaluator::evaluate(const syntax::Command& e, Frame& frame) {
    std::optional<ScriptValue> direct;
    if (e.direct) direct = evaluate(*e.direct, frame);
    std::vector<std::pair<std::string, ScriptValue>> named;
    // The direct parameter, then the named ones in order, are evaluated before deciding who
    // answers.
    for (const auto& argument : e.named) named.emplace_back(argument.label, evaluate(*argument.value, frame));
    // Commands the script answers itself come first, whatever the tell block addresses.
    if (auto answer = scriptingAddition(e.name, direct, named, frame)) return *answer;

    // An application command: to the application of its direct object, else
    // to the application the tell block addresses.
    std::optional<ObjectSpecifier> receiver;
    if (direct && direct->isObject()) receiver = direct->as<ObjectSpecifier>();
    else if (insideApplicationTell(frame)) receiver = frame.targets.back().as<ObjectSpecifier>();
    if (!receiver) {
        // With no application to answer, activate and quit without a direct parameter do nothing.
        if ((e.name == "activate" || e.name == "quit") && !direct) return MissingValue{};
        throw ScriptError(ScriptErrorNumber::notUnderstood, "«script» doesn’t understand the “" + e.name + "” message.");
    }
    CommandArguments arguments;
    arguments.direct = direct;
    arguments.named = std::move(named);
    // The tell target is passed on only when it is an object of the same application below the
    // application itself, such as a tab, so commands like close can act on it.
    if (insideApplicationTell(frame)) {
        const auto& target = frame.targets.back().as<ObjectSpecifier>();
        if (target.application == receiver->application && target.reference.className != "application")
            arguments.tellTarget = target.reference;
    }
    return receiver->application->command(e.name, arguments);
}

// The commands the script itself answers, whatever it addresses: none for
// an application's command.
std::optional<ScriptValue> ScriptEvaluator::scriptingAddition(const std::string& name,
                                                              const std::optional<ScriptValue>& direct,
                                                              const std::vector<std::pair<std::string, ScriptValue>>& named,
                                                              const Frame& frame) {
    if (name == "delay") {
        // delay with no direct parameter waits zero seconds, which returns at once.
        delay(direct ? coerceToNumber(*direct) : 0);
        return MissingValue{};
    }
    // get gives its direct parameter back, or missing value without one.
    if (name == "get") return direct ? *direct : MissingValue{};
    if (name == "count") {
        // count counts text in characters, records in fields and anything else as a list.
        ScriptValue value = direct ? *direct : implicitTarget(frame);
        if (value.isText()) return propertyOf(value, "length");
        if (value.isRecord()) return static_cast<std::int64_t>(value.fields().fields.size());
        return static_cast<std::int64_t>(coerceToList(value).items().size());
    }
    if (name == "open for access") {
        if (!direct) throw ScriptError(ScriptErrorNumber::parameterMissing, "open for access needs a file.");
        return openForAccess(*direct);
    }
    if (name == "read") {
        if (!direct) throw ScriptError(ScriptErrorNumber::parameterMissing, "read needs a file.");
        // The first as label decides; only utf8, text or string are accepted, and the data comes
        // back as text either way.
        for (const auto& [label, type] : named) {
            if (label != "as") continue;
            const std::string& typeName = type.as<ClassValue>().name;
            if (typeName != "utf8" && typeName != "text" && typeName != "string")
                throw ScriptError(ScriptErrorNumber::cantMakeInto, "Can’t make the file’s data into type " + typeName + ".");
            break;
        }
        return readFile(*direct);
    }
    if (name == "close access") {
        if (!direct) throw ScriptError(ScriptErrorNumber::parameterMissing, "close access needs a file.");
        closeAccess(*direct);
        return MissingValue{};
    }
    // None means the command goes to an application.
    return std::nullopt;
}

ScriptValue ScriptEvaluator::openForAccess(const ScriptValue& file) {
    std::string path = coerceToText(file);
    // Opens the file for reading in binary; references count up from nextFileReference_, so none
    // is reused within one evaluator.
    std::FILE* handle = std::fopen(path.c_str(), "rb");
    if (!handle) throw ScriptError(-43, "File " + path + " wasn’t found.");
    std::int64_t reference = nextFileReference_++;
    openFiles_[reference] = handle;
    return reference;
}

ScriptValue ScriptEvaluator::readFile(const ScriptValue& reference) {
    auto it = openFiles_.find(coerceToInteger(reference));
    if (it == openFiles_.end()) throw ScriptError(-38, "File " + describeValue(reference) + " is not open.");
    // limit is the smaller of the run's read limit and the text cap. Each read asks for at most
    // limit + 1 - size bytes, so a file one byte over is caught without reading far beyond it:
    // with a limit of 10 an 11-byte file reads 11 bytes and throws.
    const std::size_t limit = std::min(limits_.maximumReadBytes, maximumTextBytes);
    std::string content;
    char buffer[65536];
    std::size_t read = 0;
    while ((read = std::fread(buffer, 1, std::min(sizeof buffer, limit + 1 - content.size()), it->second)) > 0) {
        content.append(buffer, read);
        if (content.size() > limit) outOfMemory();
    }
    // An empty read, including a second read of a file already read to its end, gives an
    // end-of-file error.
    if (content.empty()) throw ScriptError(-39, "End of file error.");
    return content;
}

void ScriptEvaluator::closeAccess(const ScriptValue& reference) {
    auto it = openFiles_.find(coerceToInteger(reference));
    if (it == openFiles_.end()) throw ScriptError(-38, "File " + describeValue(reference) + " is not open.");
    // The handle is closed and its reference forgotten, so later reads or closes with it say the
    // file is not open.
    std::fclose(it->second);
    openFiles_.erase(it);
}

} // namespace navorel
