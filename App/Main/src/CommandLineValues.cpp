#include "Main/CommandLineValues.h"

#include "BoundedJSON/BoundedJSON.h"
#include "Intents/IntentFile.h"

#include <charconv>
#include <fstream>
#include <iterator>

namespace navorel {

namespace {

std::expected<nlohmann::json, std::string> parsedJSON(const std::string& text) {
    auto value = parseBoundedJSON(text);
    if (value.is_discarded()) return std::unexpected("\"" + text + "\" is not JSON");
    return value;
}

template <class Number>
bool parsesWhole(const std::string& text, Number& out) {
    const char* end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, out);
    return error == std::errc() && stop == end && !text.empty();
}

} // namespace

std::expected<nlohmann::json, std::string> commandLineValue(const ParameterBase& parameter, const std::string& text,
                                                            const std::filesystem::path& workingDirectory) {
    const std::string kind = parameter.kind().value("kind", "");
    if (kind == "text" || kind == "enum") return nlohmann::json(text);
    if (kind == "boolean") {
        if (text == "true") return true;
        if (text == "false") return false;
        return std::unexpected("expected true or false, got \"" + text + "\"");
    }
    if (kind == "integer") {
        long long value = 0;
        if (!parsesWhole(text, value)) return std::unexpected("expected an integer, got \"" + text + "\"");
        return value;
    }
    if (kind == "number") {
        double value = 0;
        if (!parsesWhole(text, value)) return std::unexpected("expected a number, got \"" + text + "\"");
        return value;
    }
    if (kind == "entity") return text.starts_with('{') ? parsedJSON(text) : nlohmann::json(text);
    if (kind == "file") {
        if (text.starts_with('{')) return parsedJSON(text);
        const std::filesystem::path path = workingDirectory / text;
        std::ifstream in(path, std::ios::binary);
        if (!in) return std::unexpected("cannot read the file " + text);
        std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        const std::string filename = path.filename().string();
        return IntentFile{filename, typeIdentifierForFilename(filename), std::move(bytes)}.toJSON();
    }
    return parsedJSON(text);
}

std::expected<void, std::string> checkAllowedValue(const ParameterBase& parameter, const nlohmann::json& value) {
    // Only fixed lists: dynamic choices (running browsers, entities) may be
    // found by identifier beyond what a picker offers.
    if (parameter.kind().value("kind", "") != "enum" || value.is_null()) return {};
    const auto options = parameter.optionsJSON();
    if (!options.is_object()) return {};
    std::string allowed;
    for (const auto& section : options.value("sections", nlohmann::json::array())) {
        for (const auto& item : section.value("items", nlohmann::json::array())) {
            if (item.value("value", nlohmann::json()) == value) return {};
            const auto& choice = item["value"];
            allowed += (allowed.empty() ? "" : ", ") + (choice.is_string() ? choice.get<std::string>() : choice.dump());
        }
    }
    return std::unexpected(value.dump() + " is not one of the allowed values: " + allowed);
}

} // namespace navorel
