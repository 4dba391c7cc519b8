#include "NavorelActions/ActionDescription.h"

#include <sstream>

namespace navorel {

namespace {

std::string shown(const nlohmann::json& json) {
    if (json.is_string()) return json.get<std::string>();
    if (json.is_object() && json.contains("text") && json["text"].is_string()) return json["text"].get<std::string>();
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "text", "an integer", "a TabEntity" ...
std::string typeOf(const nlohmann::json& kind) {
    const std::string name = kind.value("kind", "value");
    if (name == "enum" || name == "entity") return name + " " + kind.value("type", "");
    if (name == "list" && kind.contains("element")) return "list of " + typeOf(kind["element"]);
    return name;
}

// An entity's choice shows itself by identifier, as it is passed on a command line.
std::string choice(const nlohmann::json& item) {
    const auto& value = item.value("value", nlohmann::json());
    std::string text = value.is_object() && value.contains("id") ? shown(value["id"]) : shown(value);
    const std::string title = shown(item.value("title", nlohmann::json("")));
    if (!title.empty() && title != text) text += " (" + title + ")";
    return text;
}

// The menu and key actions also work on programs that are no browsers.
constexpr std::string_view programTargetHint =
    "      the menu and key actions also take any running program by its desktop-file id in lower case,\n"
    "      e.g. featherpad or org.xfce.mousepad\n";

// `text` broken into lines of at most `width` characters (a longer word
// stands alone), each after `indent`; its own line breaks are kept.
std::string wrapped(const std::string& text, const std::string& indent, std::size_t width = 78) {
    std::string out;
    std::istringstream paragraphs(text);
    for (std::string paragraph; std::getline(paragraphs, paragraph);) {
        std::istringstream words(paragraph);
        std::string line;
        for (std::string word; words >> word;) {
            if (!line.empty() && indent.size() + line.size() + 1 + word.size() > width) {
                out += indent + line + "\n";
                line.clear();
            }
            line += (line.empty() ? "" : " ") + word;
        }
        out += line.empty() ? "\n" : indent + line + "\n";
    }
    return out;
}

} // namespace

std::string describedAction(const nlohmann::json& action) {
    std::ostringstream out;
    out << action.value("name", "") << ": " << shown(action.value("title", nlohmann::json(""))) << "\n";
    const auto parameters = action.value("parameters", nlohmann::json::array());
    if (parameters.empty()) {
        out << "no parameters\n";
        return out.str();
    }
    out << "parameters:\n";
    for (const auto& parameter : parameters) {
        out << "  " << parameter.value("name", "") << "  " << typeOf(parameter) << ", "
            << (parameter.value("optional", false) ? "optional" : "required");
        if (parameter.contains("default") && !parameter["default"].is_null()) {
            const auto& byDefault = parameter["default"];
            out << ", default " << (byDefault.is_object() && byDefault.contains("id") ? shown(byDefault["id"]) : byDefault.dump());
        }
        out << "\n      " << shown(parameter.value("title", nlohmann::json(""))) << "\n";
        if (const auto description = parameter.find("description"); description != parameter.end()) {
            out << wrapped(shown(*description), "      ");
        }
        if (const auto options = parameter.find("options"); options != parameter.end() && options->is_object()) {
            std::string allowed;
            for (const auto& section : options->value("sections", nlohmann::json::array())) {
                for (const auto& item : section.value("items", nlohmann::json::array())) {
                    allowed += (allowed.empty() ? "" : ", ") + choice(item);
                }
            }
            if (!allowed.empty()) {
                out << (parameter.value("kind", "") == "enum" ? "      allowed: " : "      choices now: ") << allowed << "\n";
            }
        }
        if (parameter.value("kind", "") == "entity" && parameter.value("type", "") == "TargetContext") out << programTargetHint;
    }
    return out.str();
}

} // namespace navorel
