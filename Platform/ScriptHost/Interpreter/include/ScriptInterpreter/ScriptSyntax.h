#pragma once

#include "ScriptInterpreter/ScriptValue.h"

#include <memory>
#include <string>
#include <variant>
#include <vector>

namespace navorel {

struct ScriptExpression;
struct ScriptStatement;
using ScriptExpressionPointer = std::shared_ptr<const ScriptExpression>;
using ScriptStatementPointer = std::shared_ptr<const ScriptStatement>;
using ScriptExpressionList = std::vector<ScriptExpressionPointer>;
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

// The syntax tree: one small type per kind of expression and statement,
// holding only what that kind has. An optional part is a null pointer.
namespace syntax {

// ----- expressions

struct Literal {
    ScriptValue value;
};

// {1, "a"}
struct ListConstructor {
    ScriptExpressionList items;
};

// {name: "x", |class|: 1}: a label as written, or the dictionary term's name.
struct RecordField {
    std::string label;
    ScriptExpressionPointer value;
};
struct RecordConstructor {
    std::vector<RecordField> fields;
};

struct Variable {
    std::string name;  // as written
    std::string key;   // lower case
    bool scriptScope = false;  // `my name`: the script's property, never a local
};

struct Me {};
struct It {};
struct CurrentApplication {};

// application "Google Chrome", application id "com.google.chrome"
struct Application {
    ScriptExpressionPointer nameOrIdentifier;
    bool byID = false;
};

// -x
struct Negation {
    ScriptExpressionPointer operand;
};

// not x
struct Not {
    ScriptExpressionPointer operand;
};

// Every spelling of an operator ("is equal to", "=", "equals") reads as one of these.
enum class BinaryOperator {
    logicalAnd,
    logicalOr,
    equal,
    notEqual,
    less,
    greater,
    lessOrEqual,
    greaterOrEqual,
    isIn,
    isNotIn,
    contains,
    doesNotContain,
    startsWith,
    endsWith,
    concatenate,
    add,
    subtract,
    multiply,
    divide,
    integerDivide,  // div
    remainder,      // mod
    power,
};
struct Binary {
    BinaryOperator op;
    ScriptExpressionPointer left;
    ScriptExpressionPointer right;
};

// x as text
struct Coercion {
    ScriptExpressionPointer operand;
    std::string typeName;
};

// A dictionary property: `title of tab 1`, `URL` (of the tell target).
struct Property {
    std::string name;
    ScriptExpressionPointer container;  // null: the tell target
};

// A record label or a name the Foundation bridge knows: `x of R`, `R's x`.
struct Label {
    std::string name;  // as written
    ScriptExpressionPointer container;
};

// window 1 of application "x", every tab whose URL contains "a", end of L
struct Element {
    std::string className;
    ElementForm form = ElementForm::every;
    ScriptExpressionPointer key;        // index, identifier or name; for `second` and the like, its number
    ScriptExpressionPointer test;       // whose clause
    ScriptExpressionPointer container;  // null: the tell target
};

// f(x), my f(x)
struct HandlerCall {
    std::string name;  // as written
    std::string key;   // lower case
    ScriptExpressionList arguments;
    bool viaMy = false;
    int line = 0;  // for the error of a handler the script lacks
};

// A Foundation call: NSString's alloc(), x's initWithData:d encoding:4
struct BridgeCall {
    ScriptExpressionPointer receiver;
    std::string selector;  // "alloc", "initWithData:encoding:"
    ScriptExpressionList arguments;
};

// A command of the vocabulary: its direct parameter and its labelled ones.
struct NamedArgument {
    std::string label;
    ScriptExpressionPointer value;
};
struct Command {
    std::string name;
    ScriptExpressionPointer direct;  // null when it has none
    std::vector<NamedArgument> named;
};

// ----- statements

// An expression on its own line (or after `log`): its value becomes the result.
struct ExpressionStatement {
    ScriptExpressionPointer expression;
};

// set target to value, copy value to target
struct Set {
    ScriptExpressionPointer target;  // a variable, property, label or item
    ScriptExpressionPointer value;
};

// set {a, b} to value
struct SetPattern {
    std::vector<std::string> variables;  // lower case
    ScriptExpressionPointer value;
};

struct Return {
    ScriptExpressionPointer value;  // null: `return` alone
};

struct Branch {
    ScriptExpressionPointer condition;
    ScriptBlock body;
};
// if … else if … else … end if
struct If {
    std::vector<Branch> branches;
    ScriptBlock otherwise;
};

struct RepeatForever {
    ScriptBlock body;
};
struct RepeatTimes {
    ScriptExpressionPointer count;
    ScriptBlock body;
};
struct RepeatWhile {
    ScriptExpressionPointer condition;
    ScriptBlock body;
};
struct RepeatUntil {
    ScriptExpressionPointer condition;
    ScriptBlock body;
};
// repeat with x in list
struct RepeatIn {
    std::string variable;  // lower case
    ScriptExpressionPointer list;
    ScriptBlock body;
};
// repeat with i from a to b [by step]
struct RepeatFromTo {
    std::string variable;  // lower case
    ScriptExpressionPointer from;
    ScriptExpressionPointer to;
    ScriptExpressionPointer step;  // null: 1
    ScriptBlock body;
};

struct ExitRepeat {};

// try … on error [message] [number n] … end try
struct Try {
    ScriptBlock body;
    std::string messageVariable;  // lower case; empty: not kept
    std::string numberVariable;   // lower case; empty: not kept
    ScriptBlock onError;
};

// error [message] [number n]
struct Raise {
    ScriptExpressionPointer message;  // null: the default message
    ScriptExpressionPointer number;   // null: the user error number
};

// tell target … end tell, tell target to statement
struct Tell {
    ScriptExpressionPointer target;
    ScriptBlock body;
};

// global a, b / local a, b
struct Declare {
    std::vector<std::string> variables;  // lower case
    bool local = false;
};

} // namespace syntax

struct ScriptExpression {
    using Node = std::variant<syntax::Literal, syntax::ListConstructor, syntax::RecordConstructor, syntax::Variable,
                              syntax::Me, syntax::It, syntax::CurrentApplication, syntax::Application, syntax::Negation,
                              syntax::Not, syntax::Binary, syntax::Coercion, syntax::Property, syntax::Label,
                              syntax::Element, syntax::HandlerCall, syntax::BridgeCall, syntax::Command>;
    Node node;
};

struct ScriptStatement {
    using Node = std::variant<syntax::ExpressionStatement, syntax::Set, syntax::SetPattern, syntax::Return, syntax::If,
                              syntax::RepeatForever, syntax::RepeatTimes, syntax::RepeatWhile, syntax::RepeatUntil,
                              syntax::RepeatIn, syntax::RepeatFromTo, syntax::ExitRepeat, syntax::Try, syntax::Raise,
                              syntax::Tell, syntax::Declare>;
    Node node;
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
