/*
 * Guards JSON parsing from outside against deep nesting. A single scan counts brackets outside
 * strings, and any text that goes past the limit is refused before nlohmann's recursive parser
 * sees it. The plain and ordered parses share one template and return a discarded value on
 * refusal, while the variant with a reason returns a message instead. jsonPreview writes a value
 * with an explicit stack instead of recursion and stops once the output passes the limit.
 */
#include "BoundedJSON/BoundedJSON.h"

#include <utility>
#include <vector>

namespace navorel {

// Each bracket outside a string counts whether or not it is matched, so text that is not JSON is
// answered too.
bool jsonNestingWithin(std::string_view text, std::size_t maximumDepth) {
    std::size_t depth = 0;
    bool inString = false;
    bool escaped = false;
    for (char c : text) {
        if (inString) {
            if (escaped) escaped = false;
            else if (c == '\\') escaped = true;
            else if (c == '"') inString = false;
            continue;
        }
        switch (c) {
        case '"': inString = true; break;
        case '[':
        case '{':
            // Refuses as soon as the depth passes the limit. With the default of 256, 256 nested
            // "[" pass and a 257th fails.
            if (++depth > maximumDepth) return false;
            break;
        case ']':
        case '}':
            // A stray closing bracket at depth zero is ignored, so the count cannot wrap below
            // zero.
            if (depth > 0) --depth;
            break;
        default: break;
        }
    }
    return true;
}

namespace {
template <class Json>
Json parseBounded(std::string_view text, std::size_t maximumDepth) {
    // A discarded value is the same answer that parse gives, with allow_exceptions off, for text
    // that is not JSON.
    if (!jsonNestingWithin(text, maximumDepth)) return Json(Json::value_t::discarded);
    return Json::parse(text, nullptr, false);
}
} // namespace

nlohmann::json parseBoundedJSON(std::string_view text, std::size_t maximumDepth) {
    return parseBounded<nlohmann::json>(text, maximumDepth);
}

nlohmann::ordered_json parseBoundedOrderedJSON(std::string_view text, std::size_t maximumDepth) {
    return parseBounded<nlohmann::ordered_json>(text, maximumDepth);
}

std::expected<nlohmann::json, std::string> parseBoundedJSONWithReason(std::string_view text, std::size_t maximumDepth) {
    if (!jsonNestingWithin(text, maximumDepth)) return std::unexpected("It nests too deeply.");
    try {
        // Unlike the other parses, this one throws on bad input, so the parser's own message can
        // be kept as the reason.
        return nlohmann::json::parse(text);
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(error.what());
    }
}

namespace {

// Writes a value piece by piece from an explicit stack and stops once the
// preview is full.
class PreviewWriter {
public:
    explicit PreviewWriter(std::size_t limit) : limit_(limit) {}

    std::string write(const nlohmann::json& root) {
        pending_.push_back({&root, {}, 0, true});
        while (!pending_.empty() && !full()) step();
        if (full()) {
            // Cuts to three below the limit and adds "...". With the limit of 60, the preview is
            // 57 characters and then "...", 60 in all. A limit of three or less gives "..." alone.
            out_.resize(limit_ > 3 ? limit_ - 3 : 0);
            out_ += "...";
        }
        return std::move(out_);
    }

private:
    struct Item {
        const nlohmann::json* value;
        std::string key;  // written before the value when not empty (object members)
        // The position of the next child to write, which also says whether a comma goes before it.
        std::size_t nextChild;
        // True until the key and the opening bracket, or the whole scalar, have been written.
        bool fresh;
    };

    // Full only past the limit, so a value whose writing is exactly the limit long is shown whole,
    // without "...".
    bool full() const { return out_.size() > limit_; }

    void step() {
        Item& item = pending_.back();
        const nlohmann::json& value = *item.value;
        if (item.fresh) {
            item.fresh = false;
            if (!item.key.empty()) out_ += item.key;
            // Scalars are written in one piece, with broken UTF-8 replaced instead of throwing.
            if (!value.is_structured()) {
                out_ += value.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
                pending_.pop_back();
                return;
            }
            out_ += value.is_array() ? '[' : '{';
        }
        // Once every child is written the container closes and leaves the stack, and its parent
        // resumes at its own next child.
        if (item.nextChild == value.size()) {
            out_ += value.is_array() ? ']' : '}';
            pending_.pop_back();
            return;
        }
        if (item.nextChild > 0) out_ += ',';
        // Walking by position keeps the item valid while the stack grows.
        auto child = std::next(value.begin(), static_cast<std::ptrdiff_t>(item.nextChild++));
        std::string key;
        // An object key is written as a quoted JSON string followed by a colon, with the same
        // replacement of broken UTF-8.
        if (value.is_object()) key = nlohmann::json(child.key()).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) + ":";
        pending_.push_back({&*child, std::move(key), 0, true});
    }

    std::size_t limit_;
    std::string out_;
    std::vector<Item> pending_;
};

} // namespace

std::string jsonPreview(const nlohmann::json& value, std::size_t maximumCharacters) {
    return PreviewWriter(maximumCharacters).write(value);
}

} // namespace navorel
