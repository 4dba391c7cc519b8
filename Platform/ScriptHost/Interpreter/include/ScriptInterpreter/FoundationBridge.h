#pragma once

#include "ScriptInterpreter/ScriptValue.h"

#include <string>
#include <vector>

namespace navorel {

// The few Foundation classes and methods scripts reach through
// `current application's …`: NSJSONSerialization, NSString,
// NSMutableDictionary, and the constant NSUTF8StringEncoding. A name or
// method outside them fails as an unknown one does.

// `current application's <name>`.
ScriptValue foundationName(const std::string& name);

// `receiver's selector:argument …` or `receiver's method()`; the selector
// joins the labels with their colons ("initWithData:encoding:").
ScriptValue callFoundation(const ScriptValue& receiver, const std::string& selector,
                           const std::vector<ScriptValue>& arguments);

} // namespace navorel
