/*
 * Emulates a small part of Foundation's Objective-C classes for scripts. foundationName turns a
 * name read off current application into a class object or a constant, and callFoundation answers
 * a selector sent to a class or an instance. A BridgedObject carries a class name, an isClass flag
 * and a shared pointer to the ScriptValue it wraps; the class objects made here carry no payload.
 * Class selectors go to classMethod, where dataWithJSONObject:options:error: builds NSData from
 * JSON text written by JSONWriter; instance selectors read the payload directly. A selector whose
 * argument count is wrong, or that the receiver does not handle, ends in an error worded like
 * Foundation's unrecognized-selector message.
 */
#include "ScriptInterpreter/FoundationBridge.h"

#include "ScriptInterpreter/ScriptError.h"

#include <charconv>
#include <cmath>
#include <cstdio>

namespace navorel {

namespace {

// Option bits tested with & against the options argument of dataWithJSONObject:options:error:;
// option bits other than these two have no effect here.
constexpr std::int64_t prettyPrinted = 1;
constexpr std::int64_t fragmentsAllowed = 4;
// The value foundationName gives for NSUTF8StringEncoding, and the only encoding that
// initWithData:encoding: accepts.
constexpr std::int64_t utf8Encoding = 4;

// Wraps a value as an instance (isClass false) of className. The payload is moved into a new
// shared value, so copies of the returned object all share that one payload.
BridgedObject instance(const std::string& className, ScriptValue payload) {
    return BridgedObject{className, false, std::make_shared<ScriptValue>(std::move(payload))};
}

// True only for an instance, not a class object, whose class name matches exactly and which has a
// payload; initWithData:encoding: relies on this before reading the data's payload.
bool isInstanceOf(const ScriptValue& value, const char* className) {
    return value.is<BridgedObject>() && !value.as<BridgedObject>().isClass &&
           value.as<BridgedObject>().className == className && value.as<BridgedObject>().payload;
}

// Throws a foreign error in the wording of Foundation's unrecognized-selector message, naming the
// receiver and saying class or instance from its isClass flag; a receiver that is not bridged
// counts as an instance.
[[noreturn]] void unrecognised(const ScriptValue& receiver, const std::string& selector) {
    throw ScriptError(ScriptErrorNumber::foreign,
                      "-[" + describeValue(receiver) + " " + selector + "]: unrecognized selector sent to " +
                          (receiver.is<BridgedObject>() && receiver.as<BridgedObject>().isClass ? "class" : "instance"));
}

// An AppleScript value as Foundation sees it: bridged objects unwrap to the
// value they carry, which lives as long as the object does.
const ScriptValue& unwrapped(const ScriptValue& value) {
    if (value.is<BridgedObject>()) {
        const auto& object = value.as<BridgedObject>();
        // Class objects have no payload, so they come back unchanged, as does any value that is
        // not bridged.
        if (!object.isClass && object.payload) return *object.payload;
    }
    return value;
}

// Text of a value after unwrapping, so an NSString argument coerces exactly like the plain text it
// carries.
std::string text(const ScriptValue& value) { return coerceToText(unwrapped(value)); }

// Writes s as a quoted JSON string. Bytes below 0x20, the quote, the backslash and the slash are
// escaped; bytes 0x80 and up pass through unchanged, so UTF-8 text stays UTF-8. For example x/y
// comes out as "x\/y", quotes included.
void appendEscaped(std::string& out, const std::string& s) {
    out += '"';
    std::size_t plainFrom = 0;
    for (std::size_t i = 0; i < s.size(); ++i) {
        const auto c = static_cast<unsigned char>(s[i]);
        // The unsigned char keeps bytes 0x80 and above out of the escape path, where a signed char
        // would read them as negative and below 0x20.
        if (c >= 0x20 && c != '"' && c != '\\' && c != '/') continue;
        // Runs of characters written as they are go out in one piece.
        out.append(s, plainFrom, i - plainFrom);
        // The next plain run starts after the escaped character, so that character is not also
        // copied as it is.
        plainFrom = i + 1;
        switch (c) {
        case '"': out += "\\\""; break;
        case '\\': out += "\\\\"; break;
        case '/': out += "\\/"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        case '\b': out += "\\b"; break;
        case '\f': out += "\\f"; break;
        default: {
            char buffer[8];
            std::snprintf(buffer, sizeof buffer, "\\u%04x", c);
            out += buffer;
        }
        }
    }
    // Flushes the run after the last escaped character, or the whole string when nothing needed
    // escaping.
    out.append(s, plainFrom, std::string::npos);
    out += '"';
}

// Formats a double for JSON. NaN and infinities throw in NSJSONSerialization's wording. Whole
// values under 1e15 in magnitude print with no fraction (3.0 gives 3), and anything else uses
// to_chars' shortest form that reads back to the same double (0.1 gives 0.1).
std::string jsonNumber(double value) {
    if (!std::isfinite(value))
        throw ScriptError(ScriptErrorNumber::foreign,
                          "*** +[NSJSONSerialization dataWithJSONObject:options:error:]: Invalid number value "
                          "(NaN or infinity) in JSON write");
    // The 1e15 bound keeps the cast to int64 in range and exact, so 2.0 prints as 2 rather than
    // 2.0.
    if (std::nearbyint(value) == value && std::fabs(value) < 1e15) return std::to_string(static_cast<std::int64_t>(value));
    char buffer[32];
    auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, end);
}

// Turns a script value into JSON text, collected in out, recursing through lists and records.
// Pretty mode puts each item on its own line, indented two spaces per nesting level; compact mode
// adds no whitespace at all.
class JSONWriter {
public:
    explicit JSONWriter(bool pretty) : pretty_(pretty) {}

    // depth is the nesting level of raw, 0 at the top, used for indentation and to stop past 512
    // levels. Bridged objects are unwrapped first, so an NSString or NSMutableDictionary writes as
    // its payload. Missing value writes null, and values of kinds JSON cannot hold throw an
    // invalid-type error.
    void write(const ScriptValue& raw, int depth) {
        if (depth > 512) invalid("deeply nested value");
        const ScriptValue& value = unwrapped(raw);
        if (value.isMissing()) {
            out += "null";
        } else if (value.is<bool>()) {
            out += value.as<bool>() ? "true" : "false";
        } else if (value.is<std::int64_t>()) {
            out += std::to_string(value.as<std::int64_t>());
        } else if (value.is<double>()) {
            out += jsonNumber(value.as<double>());
        } else if (value.isText()) {
            appendEscaped(out, value.text());
        } else if (value.isList()) {
            const auto& items = value.items();
            out += '[';
            if (pretty_) {
                out += '\n';
                // An empty list in pretty mode gets a second newline before its closing bracket:
                // at depth 0 it reads [ then a blank line then ].
                if (items.empty()) out += '\n';
            }
            for (std::size_t i = 0; i < items.size(); ++i) {
                indent(depth + 1);
                write(items[i], depth + 1);
                // Commas go only between items, and in pretty mode each item's newline comes after
                // its comma.
                if (i + 1 < items.size()) out += ',';
                if (pretty_) out += '\n';
            }
            // The closing bracket is indented to the list's own depth; indent adds nothing in
            // compact mode.
            indent(depth);
            out += ']';
        } else if (value.isRecord()) {
            // Fields are written in their stored order, each label escaped as a JSON string; a
            // record with fields a then b writes a first.
            const auto& fields = value.fields().fields;
            out += '{';
            if (pretty_) {
                out += '\n';
                if (fields.empty()) out += '\n';
            }
            for (std::size_t i = 0; i < fields.size(); ++i) {
                indent(depth + 1);
                appendEscaped(out, fields[i].first);
                out += pretty_ ? " : " : ":";
                write(fields[i].second, depth + 1);
                if (i + 1 < fields.size()) out += ',';
                if (pretty_) out += '\n';
            }
            indent(depth);
            out += '}';
        } else {
            // A null value is named NSAppleEventDescriptor in the message; any other unsupported
            // value is named by classNameOf.
            invalid(value.isNull() ? "NSAppleEventDescriptor" : classNameOf(value));
        }
    }

    // The JSON built so far; the caller takes it once write returns.
    std::string out;

private:
    void indent(int depth) {
        // Two spaces per level, only in pretty mode: depth 3 gives six spaces.
        if (pretty_) out.append(static_cast<std::size_t>(depth) * 2, ' ');
    }
    // Raises a foreign error in NSJSONSerialization's wording, naming the offending type or the
    // reason given.
    [[noreturn]] static void invalid(const std::string& type) {
        throw ScriptError(ScriptErrorNumber::foreign,
                          "*** +[NSJSONSerialization dataWithJSONObject:options:error:]: Invalid type in JSON write (" +
                              type + ")");
    }
    bool pretty_;
};

// Answers a selector sent to a class object. Arguments are indexed without further checks because
// callFoundation has already matched their count to the selector's colons. The receiver is passed
// only so an unknown selector can name it in its error.
ScriptValue classMethod(const std::string& className, const std::string& selector,
                        const std::vector<ScriptValue>& arguments, const ScriptValue& receiver) {
    if (className == "NSJSONSerialization" && selector == "dataWithJSONObject:options:error:") {
        // Options come from argument 1 and the object from argument 0, both unwrapped; the error
        // argument is never read.
        std::int64_t options = coerceToInteger(unwrapped(arguments[1]));
        ScriptValue object = unwrapped(arguments[0]);
        // Without the fragments bit the top level must be a list or a record: options 0 with the
        // text "a" throws, while options 4 writes "a" with its quotes.
        if (!(options & fragmentsAllowed) && !object.isList() && !object.isRecord()) {
            throw ScriptError(ScriptErrorNumber::foreign,
                              "*** +[NSJSONSerialization dataWithJSONObject:options:error:]: Invalid top-level type "
                              "in JSON write");
        }
        JSONWriter writer((options & prettyPrinted) != 0);
        writer.write(object, 0);
        // The JSON text becomes the payload of an NSData instance, which initWithData:encoding:
        // can then share as an NSString.
        return instance("NSData", std::move(writer.out));
    }
    // alloc gives an NSString of empty text; initWithData:encoding: sent to it answers with a new
    // object rather than filling this one.
    if (className == "NSString" && selector == "alloc") return instance("NSString", std::string());
    if (className == "NSString" && selector == "stringWithString:") return instance("NSString", text(arguments[0]));
    if (className == "NSMutableDictionary" && selector == "dictionaryWithDictionary:") {
        ScriptValue source = unwrapped(arguments[0]);
        // Values that are not records are coerced to a record first, so the coercion's errors
        // surface here.
        if (!source.isRecord()) source = coerceToRecord(source);
        // make_shared copies the fields into a new record, so later setValue:forKey: calls on the
        // dictionary leave the source record untouched.
        return instance("NSMutableDictionary", std::make_shared<ScriptRecord>(source.fields()));
    }
    if (className == "NSMutableDictionary" && selector == "dictionary")
        return instance("NSMutableDictionary", ScriptValue::record());
    unrecognised(receiver, selector);
}

} // namespace

// Resolves a name read from current application: each of the three bridged class names gives a
// class object with no payload, NSUTF8StringEncoding gives its integer, and any other name throws
// a cantGet error.
ScriptValue foundationName(const std::string& name) {
    static const char* const classes[] = {"NSJSONSerialization", "NSString", "NSMutableDictionary"};
    for (const char* className : classes)
        if (name == className) return BridgedObject{className, true, nullptr};
    if (name == "NSUTF8StringEncoding") return utf8Encoding;
    throw ScriptError(ScriptErrorNumber::cantGet, "Can’t get " + name + " of current application.");
}

ScriptValue callFoundation(const ScriptValue& receiver, const std::string& selector,
                           const std::vector<ScriptValue>& arguments) {
    std::size_t colons = 0;
    // A selector takes one argument per colon: setValue:forKey: needs two and count needs none,
    // and any other count is an unrecognized selector.
    for (char c : selector) colons += c == ':';
    if (colons != arguments.size() && !(colons == 0 && arguments.empty())) unrecognised(receiver, selector);
    // Only bridged objects take selectors; any other value gets the script's own not-understood
    // error.
    if (!receiver.is<BridgedObject>()) {
        throw ScriptError(ScriptErrorNumber::notUnderstood,
                          describeValue(receiver) + " doesn’t understand the “" + selector + "” message.");
    }
    const auto& object = receiver.as<BridgedObject>();
    // Class objects are answered by classMethod; the code below is for instances only.
    if (object.isClass) return classMethod(object.className, selector, arguments, receiver);

    // Instances made in this file always carry a payload, and class objects have already been
    // handled above.
    const ScriptValue& payload = *object.payload;
    if (object.className == "NSString") {
        if (selector == "initWithData:encoding:") {
            ScriptValue data = arguments[0];
            // A non-NSData argument, or any encoding other than UTF-8, gives missing value as a
            // failed init would, rather than an error.
            if (!isInstanceOf(data, "NSData")) return MissingValue{};
            if (coerceToInteger(unwrapped(arguments[1])) != utf8Encoding) return MissingValue{};
            // Neither object changes once made, so the string shares the
            // data's bytes: a listing's JSON runs to hundreds of kilobytes.
            return BridgedObject{"NSString", false, data.as<BridgedObject>().payload};
        }
        // Splits on every occurrence of the separator and keeps empty pieces: "a,,b" split on ","
        // gives a, an empty piece, then b. Text without the separator, or an empty separator,
        // gives one piece holding the whole text.
        if (selector == "componentsSeparatedByString:") {
            std::string whole = payload.text(), separator = text(arguments[0]);
            ScriptList parts;
            if (separator.empty()) {
                parts.push_back(instance("NSString", whole));
            } else {
                std::size_t start = 0;
                for (;;) {
                    std::size_t found = whole.find(separator, start);
                    // When found is npos the length found - start runs past the end, so substr
                    // takes the rest of the text as the last piece.
                    parts.push_back(instance("NSString", whole.substr(start, found - start)));
                    if (found == std::string::npos) break;
                    start = found + separator.size();
                }
            }
            return instance("NSArray", ScriptValue::list(std::move(parts)));
        }
        if (selector == "lowercaseString") return instance("NSString", lowercased(payload.text()));
        // length is the payload's size in bytes, so a two-byte UTF-8 letter counts as 2.
        if (selector == "length") return static_cast<std::int64_t>(payload.text().size());
    }
    if (object.className == "NSMutableDictionary") {
        // The record is changed in place through the shared payload, so every copy of this
        // dictionary object sees the change.
        auto& record = payload.fields();
        // Keys come back in stored order, which is the order they were first set, each as an
        // NSString.
        if (selector == "allKeys") {
            ScriptList keys;
            for (const auto& [label, value] : record.fields) keys.push_back(instance("NSString", label));
            return instance("NSArray", ScriptValue::list(std::move(keys)));
        }
        // Lookup compares labels exactly, so case matters; a missing key gives missing value
        // rather than an error.
        if (selector == "valueForKey:") {
            std::string key = text(arguments[0]);
            for (const auto& [label, value] : record.fields)
                if (label == key) return value;
            return MissingValue{};
        }
        // The value is argument 0 and the key argument 1. An existing label is overwritten where
        // it stands and a new one appended, and values are stored unwrapped so a later read gives
        // plain values.
        if (selector == "setValue:forKey:") {
            std::string key = text(arguments[1]);
            for (auto& [label, value] : record.fields) {
                if (label == key) {
                    value = unwrapped(arguments[0]);
                    return MissingValue{};
                }
            }
            record.fields.emplace_back(key, unwrapped(arguments[0]));
            return MissingValue{};
        }
        if (selector == "count") return static_cast<std::int64_t>(record.fields.size());
    }
    if (object.className == "NSArray" && selector == "count")
        return static_cast<std::int64_t>(payload.items().size());
    unrecognised(receiver, selector);
}

} // namespace navorel
