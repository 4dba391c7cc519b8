#include "NavorelActions/PrettyAnswer.h"

#include "BoundedJSON/BoundedJSON.h"

#include <nlohmann/json.hpp>

#include <vector>

namespace navorel {

namespace {

using json = nlohmann::json;

// Receives the parser's events in reading order and writes each value as it
// comes. Numbers and texts are written by the library itself, so they read
// exactly as in `dump`; only the layout around them is ours.
class PrettyWriter final : public nlohmann::json_sax<json> {
public:
    explicit PrettyWriter(std::string& out) : out_(out) {}

    bool null() override { return scalar("null"); }
    bool boolean(bool value) override { return scalar(value ? "true" : "false"); }
    bool number_integer(number_integer_t value) override { return scalar(json(value).dump()); }
    bool number_unsigned(number_unsigned_t value) override { return scalar(json(value).dump()); }
    bool number_float(number_float_t value, const string_t&) override { return scalar(json(value).dump()); }
    bool string(string_t& value) override { return scalar(quoted(value)); }
    bool binary(binary_t&) override { return false; }

    bool start_object(std::size_t) override { return open('{', true); }
    bool end_object() override { return close('}'); }
    bool start_array(std::size_t) override { return open('[', false); }
    bool end_array() override { return close(']'); }

    bool key(string_t& name) override {
        Level& level = levels_.back();
        if (level.members > 0 && !(level.lastName < name)) return false;
        if (levels_.size() == 1 && name == "error") return false;
        startLine(level);
        out_ += quoted(name);
        out_ += ": ";
        level.lastName = name;
        return true;
    }

    bool parse_error(std::size_t, const std::string&, const nlohmann::detail::exception&) override { return false; }

private:
    struct Level {
        bool object = false;
        std::size_t members = 0;
        std::string lastName;
    };

    static std::string quoted(const std::string& text) {
        return json(text).dump(-1, ' ', false, json::error_handler_t::replace);
    }

    // A member or an item starts a line of its own, indented by its depth.
    void startLine(Level& level) {
        out_ += level.members++ ? ",\n" : "\n";
        out_.append(2 * levels_.size(), ' ');
    }

    // Where a value may start: the answer itself is one object; in an array
    // each item starts its line; in an object the member's name did.
    bool beforeValue(bool isObject) {
        if (levels_.empty()) {
            if (!isObject || started_) return false;
            started_ = true;
            return true;
        }
        if (!levels_.back().object) startLine(levels_.back());
        return true;
    }

    bool scalar(const std::string& text) {
        if (!beforeValue(false)) return false;
        out_ += text;
        return true;
    }

    // Deeper than any answer is read whole, so it is refused as before.
    bool open(char bracket, bool isObject) {
        if (levels_.size() >= maximumJSONDepth || !beforeValue(isObject)) return false;
        out_ += bracket;
        levels_.push_back({isObject});
        return true;
    }

    bool close(char bracket) {
        const bool empty = levels_.back().members == 0;
        levels_.pop_back();
        if (!empty) {
            out_ += '\n';
            out_.append(2 * levels_.size(), ' ');
        }
        out_ += bracket;
        return true;
    }

    std::string& out_;
    std::vector<Level> levels_;
    bool started_ = false;
};

} // namespace

std::optional<std::string> prettyPrintedSuccess(const std::string& answerText) {
    std::string printed;
    printed.reserve(answerText.size() + answerText.size() / 2);
    PrettyWriter writer(printed);
    if (!json::sax_parse(answerText, &writer)) return std::nullopt;
    return printed;
}

} // namespace navorel
