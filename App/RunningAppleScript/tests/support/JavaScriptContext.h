#pragma once

#include <JavaScriptCore/JavaScript.h>

#include <expected>
#include <optional>
#include <string>
#include <string_view>

namespace navorel::testing {

// A fresh JavaScriptCore global context; no DOM, just the language.
class JavaScriptContext {
public:
    JavaScriptContext();
    ~JavaScriptContext();
    JavaScriptContext(const JavaScriptContext&) = delete;
    JavaScriptContext& operator=(const JavaScriptContext&) = delete;

    // The syntax error's text, or none when the script parses.
    std::optional<std::string> syntaxError(std::string_view script);

    // The script's completion value as text, or the thrown exception's text.
    std::expected<std::string, std::string> evaluate(std::string_view script);

private:
    JSGlobalContextRef context_;
};

}  // namespace navorel::testing
