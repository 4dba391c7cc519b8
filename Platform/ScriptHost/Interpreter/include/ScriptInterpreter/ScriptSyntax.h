#pragma once

#include "ScriptInterpreter/ScriptValue.h"

#include <memory>
#include <string>
#include <vector>

namespace navorel {

struct ScriptExpression;
struct ScriptStatement;
using ScriptExpressionPointer = std::shared_ptr<const ScriptExpression>;
using ScriptStatementPointer = std::shared_ptr<const ScriptStatement>;
using ScriptBlock = std::vector<ScriptStatementPointer>;

// How an element specifier picks its elements.
enum class ElementForm {
    every,        // windows, every window
    index,        // window 1, tab index 2, item 3
    id,           // window id 12
    name,         // process "Safari", window named "x"
    indexOrName,  // the key's type decides: integer → index, text → name
    first,        // first window, front window
    last,         // last window, back window
    middle,
    some,
    end,          // end of L (a place to append to)
    beginning,
};

struct ScriptExpression {
    enum class Kind {
        literal,            // value
        list,               // operands
        record,             // labels (kept as written, or the term's name) + operands
        variable,           // name; scriptScope for `my name`
        me,
        it,
        currentApplication,
        application,        // byID, operands[0] the name or identifier
        unary,              // name: "-" "not"; operands[0]
        binary,             // name: the operator; operands[0..1]
        coerce,             // operands[0] as name (a type name)
        property,           // name (a dictionary property); container or the tell target
        label,              // name as written: a record label or a bridged name; container
        element,            // name (class); form; key; test; container or the tell target
        handlerCall,        // name; operands; viaMy
        bridgeCall,         // container's selector name ("initWithData:encoding:"); operands
        command,            // name; direct (operands[0] when hasDirect); labels + named values
    };
    Kind kind = Kind::literal;
    int line = 0;
    ScriptValue value;
    std::string name;
    std::string key;  // `name` in lower case, for identifiers
    std::vector<ScriptExpressionPointer> operands;
    std::vector<std::string> labels;
    std::vector<ScriptExpressionPointer> namedValues;
    ScriptExpressionPointer container;
    ScriptExpressionPointer elementKey;
    ScriptExpressionPointer test;  // whose clause
    ElementForm form = ElementForm::every;
    bool viaMy = false;
    bool scriptScope = false;
    bool byID = false;
    bool hasDirect = false;
};

struct ScriptStatement {
    enum class Kind {
        expression,    // expression
        set,           // target (an assignable expression) to expression
        setPattern,    // names ← items of expression
        returnValue,   // expression (may be null)
        ifElse,        // branches; elseBody
        repeatForever, // body
        repeatTimes,   // expression; body
        repeatWhile,   // expression; body
        repeatUntil,   // expression; body
        repeatWithIn,  // names[0] in expression; body
        repeatFromTo,  // names[0] from expression to limit [by step]; body
        exitRepeat,
        tryBlock,      // body; on error: names (message, number variables, may be empty); elseBody
        raise,         // error [expression] [number limit]
        tell,          // target; body
        declare,       // global / local names
    };
    Kind kind = Kind::expression;
    int line = 0;
    ScriptExpressionPointer expression;
    ScriptExpressionPointer target;
    ScriptExpressionPointer limit;
    ScriptExpressionPointer step;
    std::vector<std::string> names;
    std::vector<std::pair<ScriptExpressionPointer, ScriptBlock>> branches;
    ScriptBlock body;
    ScriptBlock elseBody;
    bool isLocal = false;
};

struct ScriptHandlerDefinition {
    std::string name;                    // as written
    std::vector<std::string> parameters; // lower case
    ScriptBlock body;
    int line = 0;
};

struct ScriptPropertyDefinition {
    std::string name;
    ScriptExpressionPointer initial;
};

struct ScriptProgram {
    std::vector<ScriptPropertyDefinition> properties;
    std::vector<ScriptHandlerDefinition> handlers;
    ScriptBlock topLevel;
};

} // namespace navorel
