#include "NavorelActions/ActionDescription.h"

#include <set>
#include <sstream>

namespace navorel {

namespace {

std::string shown(const nlohmann::json& json) {
    if (json.is_string()) return json.get<std::string>();
    if (json.is_object() && json.contains("text") && json["text"].is_string()) return json["text"].get<std::string>();
    return json.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

// "text", "an integer", "a TabEntity" ...
std::string typeOf(const ActionProtocol::KindDescription& kind) {
    if (kind.kind == "enum" || kind.kind == "entity") return kind.kind + " " + kind.type;
    if (kind.kind == "list" && !kind.element.empty()) return "list of " + typeOf(kind.element.front());
    return kind.kind;
}

// An entity's choice shows itself by identifier, as it is passed on a command line.
std::string choice(const ActionProtocol::Choice& item) {
    const auto& value = item.value;
    std::string text = value.is_object() && value.contains("id") ? shown(value["id"]) : shown(value);
    const std::string title = shown(item.title);
    if (!title.empty() && title != text) text += " (" + title + ")";
    return text;
}

// The menu and key actions also work on programs that are no browsers.
constexpr std::string_view programTargetHint =
    "      the menu and key actions also take any installed program by its desktop-file id in lower case,\n"
    "      e.g. featherpad or org.xfce.mousepad, and start it when it does not run\n";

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

std::string describedAction(const ActionProtocol::ActionDescription& action) {
    std::ostringstream out;
    out << action.name << ": " << shown(action.title) << "\n";
    if (action.parameters.empty()) {
        out << "no parameters\n";
        return out.str();
    }
    out << "parameters:\n";
    for (const auto& parameter : action.parameters) {
        out << "  " << parameter.name << "  " << typeOf(parameter.kind) << ", "
            << (parameter.optional ? "optional" : "required");
        if (const auto& byDefault = parameter.byDefault; !byDefault.is_null()) {
            out << ", default " << (byDefault.is_object() && byDefault.contains("id") ? shown(byDefault["id"]) : byDefault.dump());
        }
        out << "\n      " << shown(parameter.title) << "\n";
        if (parameter.description) out << wrapped(shown(*parameter.description), "      ");
        // A choice may stand in more than one section (a browser that runs
        // is also installed); the flat list names it once.
        std::string allowed;
        std::set<std::string> listed;
        for (const auto& item : parameter.choices) {
            auto shownChoice = choice(item);
            if (!listed.insert(shownChoice).second) continue;
            allowed += (allowed.empty() ? "" : ", ") + shownChoice;
        }
        if (!allowed.empty()) {
            out << (parameter.kind.kind == "enum" ? "      allowed: " : "      choices now: ") << allowed << "\n";
        }
        if (parameter.kind.kind == "entity" && parameter.kind.type == "TargetContext") out << programTargetHint;
    }
    return out.str();
}

} // namespace navorel
