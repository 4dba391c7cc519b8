#pragma once

#include "ScriptInterpreter/ScriptApplications.h"
#include "ScriptInterpreter/ScriptClock.h"
#include "ScriptInterpreter/ScriptSyntax.h"

#include <cstdio>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

namespace navorel {

struct ScriptRunLimits {
    // Wall time a run may take, delays included; past it the run ends with
    // "AppleEvent timed out." (-1712), which no `try` in the script catches.
    double timeLimitSeconds = 120;
    // Nested handler calls before "Stack overflow." (-2706).
    int maximumCallDepth = 400;
    // Bytes one `read` may answer; a longer file (or an endless one such as a
    // device) ends the read with "Out of memory." (-108) instead of taking
    // the process's memory. As large as the largest request a script serves.
    std::size_t maximumReadBytes = 64u << 20;
};

// Runs handlers of one parsed script. One evaluator serves one run: it holds
// the script's properties, the applications the run has opened and the files
// it has open, and closes those files when it goes.
class ScriptEvaluator {
public:
    ScriptEvaluator(const ScriptProgram& program, const ScriptApplications& applications,
                    std::shared_ptr<ScriptClock> clock, ScriptRunLimits limits = {});
    ~ScriptEvaluator();
    ScriptEvaluator(const ScriptEvaluator&) = delete;
    ScriptEvaluator& operator=(const ScriptEvaluator&) = delete;

    // Evaluates the property declarations, then calls the handler. Throws
    // ScriptError for every failure of the script.
    ScriptValue run(const std::string& handlerName, std::vector<ScriptValue> arguments);

private:
    // Variables by their lowercased name. A handler has a handful, so a short
    // list searched in order beats hashing every name on every read.
    class Variables {
    public:
        ScriptValue* find(const std::string& key) {
            for (auto& [name, value] : entries_)
                if (name == key) return &value;
            return nullptr;
        }
        ScriptValue& operator[](const std::string& key) {
            if (ScriptValue* found = find(key)) return *found;
            return entries_.emplace_back(key, ScriptValue()).second;
        }

    private:
        std::vector<std::pair<std::string, ScriptValue>> entries_;
    };

    struct Frame {
        Variables locals;
        // The objects the enclosing tell blocks (and whose clauses) address,
        // innermost last; empty means the script itself.
        std::vector<ScriptValue> targets;
        ScriptValue result;
    };
    enum class Flow { normal, returned, exitRepeat };

    ScriptValue callHandler(const std::string& key, const std::string& written, std::vector<ScriptValue> arguments,
                            int line);

    // Statements: one `execute` for each kind.
    Flow execute(const ScriptBlock& block, Frame& frame);
    Flow execute(const ScriptStatement& statement, Frame& frame);
    Flow execute(const syntax::ExpressionStatement& statement, Frame& frame);
    Flow execute(const syntax::Set& statement, Frame& frame);
    Flow execute(const syntax::SetPattern& statement, Frame& frame);
    Flow execute(const syntax::Return& statement, Frame& frame);
    Flow execute(const syntax::If& statement, Frame& frame);
    Flow execute(const syntax::RepeatForever& statement, Frame& frame);
    Flow execute(const syntax::RepeatTimes& statement, Frame& frame);
    Flow execute(const syntax::RepeatWhile& statement, Frame& frame);
    Flow execute(const syntax::RepeatUntil& statement, Frame& frame);
    Flow execute(const syntax::RepeatIn& statement, Frame& frame);
    Flow execute(const syntax::RepeatFromTo& statement, Frame& frame);
    Flow execute(const syntax::ExitRepeat& statement, Frame& frame);
    Flow execute(const syntax::Try& statement, Frame& frame);
    Flow execute(const syntax::Raise& statement, Frame& frame);
    Flow execute(const syntax::Tell& statement, Frame& frame);
    Flow execute(const syntax::Declare& statement, Frame& frame);
    // One pass through a loop's body: how the loop ends, or nothing to go on.
    std::optional<Flow> loopPass(const ScriptBlock& body, Frame& frame);

    // Expressions: one `evaluate` for each kind.
    ScriptValue evaluate(const ScriptExpression& expression, Frame& frame);
    ScriptValue evaluate(const syntax::Literal& literal, Frame& frame);
    ScriptValue evaluate(const syntax::ListConstructor& list, Frame& frame);
    ScriptValue evaluate(const syntax::RecordConstructor& record, Frame& frame);
    ScriptValue evaluate(const syntax::Variable& variable, Frame& frame);
    ScriptValue evaluate(const syntax::Me& me, Frame& frame);
    ScriptValue evaluate(const syntax::It& it, Frame& frame);
    ScriptValue evaluate(const syntax::CurrentApplication& currentApplication, Frame& frame);
    ScriptValue evaluate(const syntax::Application& application, Frame& frame);
    ScriptValue evaluate(const syntax::Negation& negation, Frame& frame);
    ScriptValue evaluate(const syntax::Not& negation, Frame& frame);
    ScriptValue evaluate(const syntax::Binary& binary, Frame& frame);
    ScriptValue evaluate(const syntax::Coercion& coercion, Frame& frame);
    ScriptValue evaluate(const syntax::Property& property, Frame& frame);
    ScriptValue evaluate(const syntax::Label& label, Frame& frame);
    ScriptValue evaluate(const syntax::Element& element, Frame& frame);
    ScriptValue evaluate(const syntax::HandlerCall& call, Frame& frame);
    ScriptValue evaluate(const syntax::BridgeCall& call, Frame& frame);
    ScriptValue evaluate(const syntax::Command& command, Frame& frame);
    std::vector<ScriptValue> evaluateAll(const ScriptExpressionList& expressions, Frame& frame);
    ScriptValue propertyOf(const ScriptValue& owner, const std::string& name);
    ScriptValue applicationElement(const syntax::Element& element, const ScriptValue& owner,
                                   const std::optional<ScriptValue>& key, Frame& frame);
    std::optional<ScriptValue> scriptingAddition(const std::string& name, const std::optional<ScriptValue>& direct,
                                                 const std::vector<std::pair<std::string, ScriptValue>>& named,
                                                 const Frame& frame);
    ScriptValue openApplication(const std::string& key, bool byID);
    const ScriptValue& implicitTarget(const Frame& frame) const;
    bool insideApplicationTell(const Frame& frame) const;
    void assign(const ScriptExpression& target, const ScriptValue& value, Frame& frame);
    void assignItem(const syntax::Element& target, const ScriptValue& value, Frame& frame);
    void assignVariable(const std::string& key, bool scriptScope, const ScriptValue& value, Frame& frame);
    void checkBudget();
    ScriptValue* variableSlot(const syntax::Variable& variable, Frame& frame);
    bool appendedInPlace(const syntax::Set& s, Frame& frame);
    void delay(double seconds);

    // Scripting additions.
    ScriptValue openForAccess(const ScriptValue& file);
    ScriptValue readFile(const ScriptValue& reference);
    void closeAccess(const ScriptValue& reference);

    const ScriptProgram& program_;
    const ScriptApplications& applications_;
    std::shared_ptr<ScriptClock> clock_;
    ScriptRunLimits limits_;
    double deadline_ = 0;
    std::int64_t budgetCheckedAt_ = -1;  // the coarse clock's ticks at the last reading of the script's clock
    int depth_ = 0;
    Variables properties_;
    std::unordered_map<std::string, const ScriptHandlerDefinition*> handlers_;
    std::map<std::string, std::shared_ptr<ScriptableApplication>> openedApplications_;
    std::map<std::int64_t, std::FILE*> openFiles_;
    std::int64_t nextFileReference_ = 1001;
};

} // namespace navorel
