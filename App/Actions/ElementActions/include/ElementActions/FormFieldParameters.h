#pragma once

// The parameters that the form field actions share.

#include "ElementActions/FormFieldSelectionOption.h"
#include "Intents/Parameter.h"

#include <string>

namespace navorel {

// Defaults to the `name` attribute.
ParameterDefinition<FormFieldSelectionOption> formFieldSelectionParameter();
// The field's name, id or CSS selector.
ParameterDefinition<std::string> targetFieldParameter();
// Off by default.
ParameterDefinition<bool> shouldFireChangeEventParameter();
ParameterDefinition<bool> shouldSubmitParentFormParameter();

} // namespace navorel
