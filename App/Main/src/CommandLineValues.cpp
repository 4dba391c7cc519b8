/*
 * Turns the text a user gave for one action parameter into a JSON value, picking the conversion by
 * the parameter's kind, and checks an enumeration value against the options it offers. Text and
 * enumeration values pass through as strings, and booleans and numbers must parse as a whole.
 * Entities and files take inline JSON when the text starts with a brace; otherwise an entity stays
 * a string, and a file is read from a path under the working directory. Lists and any kind not
 * handled are parsed as JSON. Failures come back as readable messages in the unexpected branch.
 */
#include "Main/CommandLineValues.h"

#include "BoundedJSON/BoundedJSON.h"
#include "Intents/IntentFile.h"

#include <algorithm>
#include <charconv>
#include <fstream>
#include <iterator>

namespace navorel {

namespace {

// The bounded parser marks bad input by returning a discarded value. The message then quotes the
// whole text.
std::expected<nlohmann::json, std::string> parsedJSON(const std::string& text) {
    auto value = parseBoundedJSON(text);
    if (value.is_discarded()) return std::unexpected("\"" + text + "\" is not JSON");
    return value;
}

template <class Number>
bool parsesWhole(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    // Every character must be consumed. "12x" stops before the "x" and fails, an empty string
    // fails, and a value out of range fails through the reported error.
    return error == std::errc() && stop == end && !text.empty();
}

} // namespace

std::expected<nlohmann::json, std::string> fileValueAt(const std::string& path,
                                                       const std::filesystem::path& workingDirectory) {
    // A relative path is joined onto the working directory. Under std::filesystem's operator/, an
    // absolute path replaces the directory entirely.
    const std::filesystem::path resolved = workingDirectory / path;
    std::ifstream in(resolved, std::ios::binary);
    if (!in) return std::unexpected("cannot read the file " + path);
    std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::string filename = resolved.filename().string();
    // The whole file is read in binary mode. The value is the JSON of an intent file built from
    // the file's name, a type chosen from that name, and its bytes.
    return IntentFile{filename, typeIdentifierForFilename(filename), std::move(bytes)}.toJSON();
}

std::expected<nlohmann::json, std::string> commandLineValue(const ParameterBase& parameter, const std::string& text,
                                                            const std::filesystem::path& workingDirectory) {
    switch (parameter.valueKind().kind) {
    case ParameterKind::text:
    case ParameterKind::enumeration: return nlohmann::json(text);
    case ParameterKind::boolean:
        if (text == "true") return true;
        if (text == "false") return false;
        return std::unexpected("expected true or false, got \"" + text + "\"");
    case ParameterKind::integer: {
        long long value = 0;
        if (!parsesWhole(text, value)) return std::unexpected("expected an integer, got \"" + text + "\"");
        return value;
    }
    case ParameterKind::number: {
        double value = 0;
        if (!parsesWhole(text, value)) return std::unexpected("expected a number, got \"" + text + "\"");
        return value;
    }
    // A leading brace means an inline JSON object. Any other text is kept as a plain string.
    case ParameterKind::entity: return text.starts_with('{') ? parsedJSON(text) : nlohmann::json(text);
    case ParameterKind::file: return text.starts_with('{') ? parsedJSON(text) : fileValueAt(text, workingDirectory);
    case ParameterKind::list: break;
    }
    // The list kind breaks out of the switch to reach this JSON parse.
    return parsedJSON(text);
}

std::expected<void, std::string> checkAllowedValue(const ParameterBase& parameter, const nlohmann::json& value) {
    // Only fixed lists: dynamic choices (running browsers, entities) may be
    // found by identifier beyond what a picker offers.
    if (parameter.valueKind().kind != ParameterKind::enumeration || value.is_null() || !parameter.hasOptions()) return {};
    const auto offered = parameter.optionValues();
    if (std::ranges::find(offered, value) != offered.end()) return {};
    std::string allowed;
    for (const auto& choice : offered) {
        // Choices are joined with ", ". Strings are shown bare and other values as JSON, e.g. "a,
        // b, 3".
        allowed += (allowed.empty() ? "" : ", ") + (choice.is_string() ? choice.get<std::string>() : choice.dump());
    }
    return std::unexpected(value.dump() + " is not one of the allowed values: " + allowed);
}

} // namespace navorel
