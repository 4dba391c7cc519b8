#pragma once

#include "ScriptInterpreter/ScriptSyntax.h"
#include "ScriptInterpreter/ScriptTerminology.h"

#include <functional>
#include <string>

namespace navorel {

// Which dictionary an application named in the text brings: by its name
// (byID false) or its bundle identifier. Null: none beyond the base vocabulary.
using ScriptTerminologyLookup = std::function<const ScriptTerminology*(const std::string& application, bool byID)>;

// Parses a whole script into its program. Anything outside the language the
// interpreter speaks is a syntax error: a -2741 ScriptError.
ScriptProgram parseScript(const std::string& source, const ScriptTerminologyLookup& terminologies);

} // namespace navorel
