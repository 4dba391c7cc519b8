/*
 * Turns a nlohmann JSON value into text by walking it recursively in Writer, which appends to one
 * string. Objects and arrays get commas and, when pretty-printed, a newline plus two spaces per
 * nesting level. Strings are quoted by the library and then have each solidus escaped unless asked
 * not to, and integral doubles lose their fraction. encodeWith runs the walk and turns a library
 * exception into a JSONEncodingError, so both encode overloads return the whole text or an error.
 */
#include "CodableExtensions/JSONEncoder.h"

#include "CodableExtensions/CodableExtensions.h"
#include "Logging/SystemLog.h"

#include <cmath>

namespace navorel {

namespace {
template <class Json>
class Writer {
public:
    explicit Writer(const JSONOutputFormatting& formatting) : formatting_(formatting) {}

    // depth is the nesting level of value and sets the indentation of its members; null, booleans
    // and integers are written by the library as they are.
    void write(const Json& value, int depth) {
        switch (value.type()) {
        case nlohmann::detail::value_t::object: writeObject(value, depth); break;
        case nlohmann::detail::value_t::array: writeArray(value, depth); break;
        case nlohmann::detail::value_t::string: writeString(value.template get_ref<const std::string&>()); break;
        case nlohmann::detail::value_t::number_float: writeDouble(value.template get<double>()); break;
        default: out_ += value.dump(); break;
        }
    }

    std::string take() { return std::move(out_); }

private:
    void newline(int depth) {
        if (!formatting_.prettyPrinted) return;
        out_ += '\n';
        out_.append(static_cast<std::size_t>(depth) * 2, ' ');
    }

    // An empty object is written as {} with no line break inside; otherwise each member goes on
    // its own line one level deeper, and the closing brace goes back to depth.
    void writeObject(const Json& value, int depth) {
        if (value.empty()) {
            out_ += "{}";
            return;
        }
        out_ += '{';
        bool first = true;
        for (const auto& [key, member] : value.items()) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            writeString(key);
            out_ += formatting_.prettyPrinted ? " : " : ":";
            write(member, depth + 1);
        }
        newline(depth);
        out_ += '}';
    }

    void writeArray(const Json& value, int depth) {
        if (value.empty()) {
            out_ += "[]";
            return;
        }
        out_ += '[';
        bool first = true;
        for (const auto& element : value) {
            if (!first) out_ += ',';
            first = false;
            newline(depth + 1);
            write(element, depth + 1);
        }
        newline(depth);
        out_ += ']';
    }

    void writeString(const std::string& text) {
        // Throws on invalid UTF-8; the encoder turns that into its error.
        const std::string quoted = nlohmann::json(text).dump();
        if (formatting_.withoutEscapingSlashes) {
            out_ += quoted;
            return;
        }
        // The library's quoting leaves a solidus unescaped, so each / in the quoted text is a
        // literal one: "1/2" becomes "1\/2".
        for (char c : quoted) {
            if (c == '/') out_ += '\\';
            out_ += c;
        }
    }

    void writeDouble(double number) {
        // Below 2^53 each integral double is exact and fits a long long, so 3.0 is written as 3;
        // fractional, larger or non-finite values take the library's own form.
        if (std::isfinite(number) && number == std::trunc(number) && std::fabs(number) < 9007199254740992.0) {
            out_ += std::to_string(static_cast<long long>(number));
            return;
        }
        out_ += nlohmann::json(number).dump();
    }

    // A reference: the Writer lives only inside encodeWith, while the formatting it reads belongs
    // to the encoder.
    const JSONOutputFormatting& formatting_;
    std::string out_;
};

template <class Json>
std::expected<std::string, JSONEncodingError> encodeWith(const JSONOutputFormatting& formatting, const Json& value) {
    // On an exception the writer and its partly written text are dropped, so no partial output
    // escapes.
    try {
        Writer<Json> writer(formatting);
        writer.write(value, 0);
        return writer.take();
    } catch (const nlohmann::json::exception& error) {
        return std::unexpected(JSONEncodingError{error.what()});
    }
}
} // namespace

std::expected<std::string, JSONEncodingError> JSONEncoder::encode(const nlohmann::json& value) const {
    return encodeWith(outputFormatting, value);
}

std::expected<std::string, JSONEncodingError> JSONEncoder::encode(const nlohmann::ordered_json& value) const {
    return encodeWith(outputFormatting, value);
}

namespace codable_detail {
void logEncodingFailure(const JSONEncodingError& error) {
    // The log is created once, on the first failure.
    static const SystemLog log("CodableExtensions");
    log.error("Error encoding to JSON: " + error.message);
}
} // namespace codable_detail

} // namespace navorel
