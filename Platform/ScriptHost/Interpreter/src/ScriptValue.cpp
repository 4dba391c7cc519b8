/*
 * Implements the interpreter's values: how they are released, compared, ordered, coerced between
 * types, joined and converted to and from JSON. Every function that walks into lists, records or
 * bridged payloads opens a `NestingGuard` at each container. The guard keeps, per thread, the
 * containers on the current path and a count of values visited since the outermost one, and it
 * ends cycles, deep nesting and oversized walks with a catchable script error. Release runs
 * through a work list instead of recursion, so deep nesting cannot exhaust the native stack while
 * a value is freed. Record labels match without regard to case, and text comparisons use full case
 * folding.
 */
#include "ScriptInterpreter/ScriptValue.h"

#include "ScriptInterpreter/ScriptError.h"
#include "ScriptInterpreter/ScriptableApplication.h"

#include <unicode/unistr.h>

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <limits>
#include <utility>
#include <vector>

namespace navorel {

namespace {

// Lists and records can hold themselves (`set end of L to L`) and can nest
// without end, so every function here that walks into them goes through this
// guard: a container already on the way down, or a way down deeper than any
// value a script or a page sensibly builds, ends the walk as AppleScript ends
// runaway recursion, with a stack overflow the script can catch.
// A list may also hold one other list many times (`set L to {L, L}` in a
// loop): shallow, yet twice as large to walk at every level, and the walks
// run outside the run's time limit (the reply is made after it). One walk,
// from its outermost container down, therefore visits a bounded number of
// values (far more than a reply or a message holds; a reply's JSON of that
// many is already some hundred megabytes) and ends with "Out of memory."
// beyond.
class NestingGuard {
public:
    // Containers open at once on one path; the 201st nested one overflows.
    static constexpr std::size_t maximumDepth = 200;
    // 4 << 20 is 4,194,304 values counted across one whole walk.
    static constexpr std::size_t maximumValuesPerWalk = 4u << 20;

    // `heldValues` is how many values this container adds to the walk's count. Each throw below
    // happens before `push_back`, and a constructor that throws runs no destructor, so the path
    // stays balanced.
    NestingGuard(const void* container, std::size_t heldValues) {
        auto& path = containersOnTheWay();
        auto& visited = valuesVisited();
        // Only the outermost guard of a walk resets the count; nested guards add to it.
        if (path.empty()) visited = 0;
        if (path.size() >= maximumDepth) overflow();
        for (const void* seen : path)
            if (seen == container) overflow();
        visited += heldValues;
        if (visited > maximumValuesPerWalk) throw ScriptError(-108, "Out of memory.");
        path.push_back(container);
    }
    // Pops the container this guard pushed, so guards must end in reverse order of creation, which
    // scoping provides.
    ~NestingGuard() { containersOnTheWay().pop_back(); }
    // A copy would pop the path a second time.
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;

private:
    [[noreturn]] static void overflow() { throw ScriptError(ScriptErrorNumber::stackOverflow, "Stack overflow."); }
    static std::vector<const void*>& containersOnTheWay() {
        // Per thread, so walks on different threads never see each other's containers.
        thread_local std::vector<const void*> path;
        return path;
    }
    static std::size_t& valuesVisited() {
        thread_local std::size_t visited = 0;
        return visited;
    }
};

std::string folded(const std::string& text) {
    std::string out;
    // Full case folding, used only to compare texts, never to show them.
    icu::UnicodeString::fromUTF8(text).foldCase().toUTF8String(out);
    return out;
}

[[noreturn]] void cantMake(const ScriptValue& value, const std::string& type) {
    throw ScriptError(ScriptErrorNumber::cantMakeInto, "Can’t make " + describeValue(value) + " into type " + type + ".");
}

// Escapes only quotes and backslashes: a"b becomes "a\"b".
std::string quoted(const std::string& text) {
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\') out += '\\';
        out += c;
    }
    return out + "\"";
}

// Surrounding whitespace is ignored, but the rest must parse in full: " 3.5 " gives 3.5, while
// "12abc", "" and all-blank text give nothing.
std::optional<double> parseNumber(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t\r\n");
    std::size_t end = text.find_last_not_of(" \t\r\n");
    if (begin == std::string::npos) return std::nullopt;
    std::string trimmed = text.substr(begin, end - begin + 1);
    double value = 0;
    auto [ptr, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), value);
    if (ec != std::errc() || ptr != trimmed.data() + trimmed.size()) return std::nullopt;
    return value;
}

ScriptValue numberValue(double value) {
    // A whole number below 9.0e15 in magnitude becomes an integer (3.0 becomes 3), and is exactly
    // representable there; 2.5, NaN and infinities stay reals.
    if (std::nearbyint(value) == value && std::fabs(value) < 9.0e15) return static_cast<std::int64_t>(value);
    return value;
}

// Moves out what a container holds when `value` is its last owner, so that
// the caller releases those values itself instead of the container releasing
// them inside its own release. A container shared with another owner stays
// as it is: that owner releases it later, through this same path.
void takeHeldValues(ScriptValue& value, std::vector<ScriptValue>& pending) {
    // After its contents are moved out, the container is cleared so that its own release has
    // nothing left to free.
    if (auto* list = std::get_if<ScriptListPointer>(&value.storage)) {
        if (*list && list->use_count() == 1) {
            for (auto& item : **list) pending.push_back(std::move(item));
            (*list)->clear();
        }
    } else if (auto* record = std::get_if<ScriptRecordPointer>(&value.storage)) {
        if (*record && record->use_count() == 1) {
            for (auto& field : (*record)->fields) pending.push_back(std::move(field.second));
            (*record)->fields.clear();
        }
    } else if (auto* object = std::get_if<BridgedObject>(&value.storage)) {
        // The bridged object keeps its payload pointer; only the value inside is moved out.
        if (object->payload && object->payload.use_count() == 1) pending.push_back(std::move(*object->payload));
    }
}

bool mayHoldValues(const ScriptValue& value) {
    return value.isList() || value.isRecord() || value.is<BridgedObject>();
}

// Whether letting `value` go releases nothing that holds further values: it
// is shared, or all it holds is plain (texts, numbers). Such a value is
// released in one level, with no list of pending values.
bool releasesOneLevel(const ScriptValue& value) {
    if (const auto* list = std::get_if<ScriptListPointer>(&value.storage)) {
        return !*list || list->use_count() > 1 || std::none_of((*list)->begin(), (*list)->end(), mayHoldValues);
    }
    if (const auto* record = std::get_if<ScriptRecordPointer>(&value.storage)) {
        return !*record || record->use_count() > 1 ||
               std::none_of((*record)->fields.begin(), (*record)->fields.end(),
                            [](const auto& field) { return mayHoldValues(field.second); });
    }
    if (const auto* object = std::get_if<BridgedObject>(&value.storage)) {
        return !object->payload || object->payload.use_count() > 1 || !mayHoldValues(*object->payload);
    }
    return true;
}


} // namespace

// The common case of plain or shared contents returns here with no work list. Otherwise contents
// go onto `pending` and are released one at a time, each first handing its own contents to the
// list, so nesting depth never becomes native recursion depth.
ScriptValue::~ScriptValue() {
    if (releasesOneLevel(*this)) return;
    std::vector<ScriptValue> pending;
    takeHeldValues(*this, pending);
    while (!pending.empty()) {
        ScriptValue next = std::move(pending.back());
        pending.pop_back();
        // When `next` is destroyed at the end of this iteration its destructor runs again, finds
        // its container emptied, and returns at once.
        if (!releasesOneLevel(next)) takeHeldValues(next, pending);
        // `next` goes here, holding plain values at most.
    }
}

ScriptValue ScriptValue::list(ScriptList items) { return std::make_shared<ScriptList>(std::move(items)); }

// Going through `set` collapses labels that differ only in case: {"Name": 1, "name": 2} gives one
// field spelled "Name" that holds 2.
ScriptValue ScriptValue::record(std::vector<std::pair<std::string, ScriptValue>> fields) {
    auto record = std::make_shared<ScriptRecord>();
    record->fields.reserve(fields.size());
    for (auto& [label, value] : fields) record->set(label, std::move(value));
    return record;
}

// Linear search; the first label matching without regard to case is returned.
const ScriptValue* ScriptRecord::find(const std::string& label) const {
    for (const auto& [name, value] : fields)
        if (sameLabel(name, label)) return &value;
    return nullptr;
}

// An existing label keeps its place and spelling and takes the new value; a new label goes at the
// end.
void ScriptRecord::set(const std::string& label, ScriptValue value) {
    for (auto& [name, existing] : fields) {
        if (sameLabel(name, label)) {
            existing = std::move(value);
            return;
        }
    }
    fields.emplace_back(label, std::move(value));
}

bool sameLabel(const std::string& a, const std::string& b) {
    const auto isASCII = [](const std::string& text) {
        return std::all_of(text.begin(), text.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    };
    // Pure ASCII compares byte by byte with A–Z folded, which avoids ICU; any other byte sends
    // both texts through `lowercased`.
    if (isASCII(a) && isASCII(b)) {
        const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [&](char x, char y) { return lower(x) == lower(y); });
    }
    return lowercased(a) == lowercased(b);
}

std::string lowercased(const std::string& text) {
    bool ascii = true;
    std::string out = text;
    for (char& c : out) {
        if (static_cast<unsigned char>(c) >= 0x80) ascii = false;
        else if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    // Any byte of 0x80 or above means the copy is only partly lowered, so ICU lowers the original
    // text instead.
    if (ascii) return out;
    out.clear();
    icu::UnicodeString::fromUTF8(text).toLower().toUTF8String(out);
    return out;
}

std::string formatReal(double value) {
    if (std::isnan(value)) return "NaN";
    if (std::isinf(value)) return value > 0 ? "Infinity" : "-Infinity";
    // Magnitudes from 1e15 up, and nonzero ones below 1e-4, use exponent form; zero always uses
    // the plain form below.
    if (std::fabs(value) >= 1e15 || (value != 0 && std::fabs(value) < 1e-4)) {
        char buffer[64];
        std::snprintf(buffer, sizeof buffer, "%.15E", value);
        // AppleScript writes 1.0E+20: trim the mantissa's trailing zeros.
        std::string text = buffer;
        auto e = text.find('E');
        // Trailing zeros are trimmed, but one digit is kept after the point. For 1e20,
        // "1.000000000000000E+20" gives mantissa "1.0" and exponent 20, and so "1.0E+20". For
        // 1.5e-5 the result is "1.5E-05", since exponents below 10 get a leading zero.
        std::string mantissa = text.substr(0, e), exponent = text.substr(e + 1);
        while (mantissa.size() > 2 && mantissa.back() == '0' && mantissa[mantissa.size() - 2] != '.') mantissa.pop_back();
        int exp = std::stoi(exponent);
        return mantissa + "E" + (exp < 0 ? "-" : "+") + (std::abs(exp) < 10 ? "0" : "") + std::to_string(std::abs(exp));
    }
    char buffer[64];
    // Up to 15 significant digits; a result without a point gets ".0", so 3 gives "3.0" and 0
    // gives "0.0".
    std::snprintf(buffer, sizeof buffer, "%.15g", value);
    std::string text = buffer;
    if (text.find('.') == std::string::npos) text += ".0";
    return text;
}

std::string classNameOf(const ScriptValue& value) {
    return std::visit(
        [](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            // An object specifier reports its reference's class, and every other alternative not
            // listed is read through its `className`.
            if constexpr (std::is_same_v<T, MissingValue>) return "missing value";
            else if constexpr (std::is_same_v<T, NullValue>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return "boolean";
            else if constexpr (std::is_same_v<T, std::int64_t>) return "integer";
            else if constexpr (std::is_same_v<T, double>) return "real";
            else if constexpr (std::is_same_v<T, ScriptText>) return "text";
            else if constexpr (std::is_same_v<T, ScriptListPointer>) return "list";
            else if constexpr (std::is_same_v<T, ScriptRecordPointer>) return "record";
            else if constexpr (std::is_same_v<T, ClassValue>) return "class";
            else if constexpr (std::is_same_v<T, ObjectSpecifier>) return v.reference.className;
            else return v.className;
        },
        value.storage);
}

// Texts are quoted, and lists and records are written in braces with ", " between items, so {1,
// "a"} and {x:1} print as script literals.
std::string describeValue(const ScriptValue& value) {
    return std::visit(
        [&](const auto& v) -> std::string {
            using T = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<T, MissingValue>) return "missing value";
            else if constexpr (std::is_same_v<T, NullValue>) return "null";
            else if constexpr (std::is_same_v<T, bool>) return v ? "true" : "false";
            else if constexpr (std::is_same_v<T, std::int64_t>) return std::to_string(v);
            else if constexpr (std::is_same_v<T, double>) return formatReal(v);
            else if constexpr (std::is_same_v<T, ScriptText>) return quoted(v.get());
            else if constexpr (std::is_same_v<T, ScriptListPointer>) {
                NestingGuard guard(v.get(), v->size());
                std::string out = "{";
                for (std::size_t i = 0; i < v->size(); ++i) out += (i ? ", " : "") + describeValue((*v)[i]);
                return out + "}";
            } else if constexpr (std::is_same_v<T, ScriptRecordPointer>) {
                NestingGuard guard(v.get(), v->fields.size());
                std::string out = "{";
                for (std::size_t i = 0; i < v->fields.size(); ++i)
                    out += (i ? ", " : "") + v->fields[i].first + ":" + describeValue(v->fields[i].second);
                return out + "}";
            } else if constexpr (std::is_same_v<T, ClassValue>) return v.name;
            else if constexpr (std::is_same_v<T, ObjectSpecifier>) {
                // An application specifier prints the application's own description; any other
                // goes through `describe` below.
                if (v.reference.className == "application") return v.application->description();
                return v.application->describe(v.reference);
            } else {
                if (v.isClass) return v.className;
                // A bridged class prints as its class name; an instance prints with a «class ocid»
                // prefix.
                return "«class ocid» " + v.className;
            }
        },
        value.storage);
}

std::string coerceToText(const ScriptValue& value) {
    if (value.isText()) return value.text();
    if (value.is<std::int64_t>()) return std::to_string(value.as<std::int64_t>());
    if (value.is<double>()) return formatReal(value.as<double>());
    if (value.is<bool>()) return value.as<bool>() ? "true" : "false";
    if (value.isNull()) return "null";
    if (value.isMissing()) return "missing value";
    if (value.is<ClassValue>()) return value.as<ClassValue>().name;
    // Items join with no separator: {1, "a", 2.5} gives "1a2.5". Records have no case here and
    // fail.
    if (value.isList()) {
        NestingGuard guard(&value.items(), value.items().size());
        std::string out;
        for (const auto& item : value.items()) out += coerceToText(item);
        return out;
    }
    if (value.is<BridgedObject>()) {
        const auto& object = value.as<BridgedObject>();
        // Only a bridged NSString instance with a payload becomes text, by coercing that payload.
        if (!object.isClass && object.payload && object.className == "NSString") {
            NestingGuard guard(object.payload.get(), 1);
            return coerceToText(*object.payload);
        }
    }
    cantMake(value, "text");
}

double coerceToNumber(const ScriptValue& value) {
    // Booleans are not numbers here and fail.
    if (value.is<std::int64_t>()) return static_cast<double>(value.as<std::int64_t>());
    if (value.is<double>()) return value.as<double>();
    if (value.isText()) {
        if (auto number = parseNumber(value.text())) return *number;
    }
    // A one-item list stands for its item: {"3"} gives 3.0.
    if (value.isList() && value.items().size() == 1) {
        NestingGuard guard(&value.items(), 1);
        return coerceToNumber(value.items()[0]);
    }
    cantMake(value, "number");
}

std::int64_t coerceToInteger(const ScriptValue& value) {
    if (value.is<std::int64_t>()) return value.as<std::int64_t>();
    double number = 0;
    // Any failure is reported as a failure to make an integer, naming the original value.
    try {
        number = coerceToNumber(value);
    } catch (const ScriptError&) {
        cantMake(value, "integer");
    }
    // The 9.0e15 bound keeps the result exactly representable; "2.5" ends as 2.
    if (!std::isfinite(number) || std::fabs(number) > 9.0e15) cantMake(value, "integer");
    // AppleScript rounds half to even when it makes a real into an integer.
    return static_cast<std::int64_t>(std::nearbyint(number));
}

bool coerceToBoolean(const ScriptValue& value) {
    if (value.is<bool>()) return value.as<bool>();
    // Case does not matter: "TRUE" gives true.
    if (value.isText()) {
        std::string text = lowercased(value.text());
        if (text == "true") return true;
        if (text == "false") return false;
    }
    // Only 1 and 0 convert; 2 fails.
    if (value.is<std::int64_t>()) {
        if (value.as<std::int64_t>() == 1) return true;
        if (value.as<std::int64_t>() == 0) return false;
    }
    if (value.isList() && value.items().size() == 1) {
        NestingGuard guard(&value.items(), 1);
        return coerceToBoolean(value.items()[0]);
    }
    cantMake(value, "boolean");
}

ScriptValue coerceToList(const ScriptValue& value) {
    // A record gives its values in field order with labels dropped, and any other value that is
    // not a bridged NSArray gives a one-item list holding it.
    if (value.isList()) return value;
    if (value.isRecord()) {
        ScriptList items;
        for (const auto& [label, item] : value.fields().fields) items.push_back(item);
        return ScriptValue::list(std::move(items));
    }
    if (value.is<BridgedObject>()) {
        const auto& object = value.as<BridgedObject>();
        if (!object.isClass && object.payload && object.className == "NSArray") {
            ScriptList items;
            for (const auto& item : object.payload->items()) {
                // Foundation strings inside an array come back as texts.
                if (item.is<BridgedObject>() && item.as<BridgedObject>().className == "NSString")
                    items.push_back(coerceToText(item));
                else
                    items.push_back(item);
            }
            return ScriptValue::list(std::move(items));
        }
    }
    return ScriptValue::list({value});
}

ScriptValue coerceToRecord(const ScriptValue& value) {
    if (value.isRecord()) return value;
    if (value.is<BridgedObject>()) {
        const auto& object = value.as<BridgedObject>();
        // A bridged NSMutableDictionary's fields are copied into a new record, so later changes to
        // either one do not reach the other.
        if (!object.isClass && object.payload && object.className == "NSMutableDictionary") {
            auto copy = std::make_shared<ScriptRecord>(object.payload->fields());
            return copy;
        }
    }
    // Only the empty list converts to a record.
    if (value.isList() && value.items().empty()) return ScriptValue::record();
    cantMake(value, "record");
}

// Type names are matched exactly, so they must arrive lowercase.
ScriptValue coerce(const ScriptValue& value, const std::string& typeName) {
    if (typeName == "text" || typeName == "string" || typeName == "unicode text" || typeName == "utf8") {
        // A text, or a Foundation string holding one, stays the text it is
        // rather than becoming a copy of it.
        if (value.isText()) return value;
        if (value.is<BridgedObject>()) {
            const auto& object = value.as<BridgedObject>();
            if (!object.isClass && object.payload && object.className == "NSString" && object.payload->isText())
                return *object.payload;
        }
        return coerceToText(value);
    }
    if (typeName == "list") return coerceToList(value);
    if (typeName == "record") return coerceToRecord(value);
    if (typeName == "integer") return coerceToInteger(value);
    if (typeName == "real") return coerceToNumber(value);
    if (typeName == "number") {
        // An integer or real is kept as it is; otherwise "3" gives integer 3 and "2.5" gives real
        // 2.5.
        if (value.isNumber()) return value;
        return numberValue(coerceToNumber(value));
    }
    if (typeName == "boolean") return coerceToBoolean(value);
    // "class" accepts only a value that is already a class; any other type name fails.
    if (typeName == "class" && value.is<ClassValue>()) return value;
    cantMake(value, typeName);
}

bool valuesEqual(const ScriptValue& a, const ScriptValue& b) {
    // Numbers compare by value, so 1 equals 1.0, and texts without regard to case. A text and a
    // number are different alternatives and never equal: "1" is not 1.
    if (a.isNumber() && b.isNumber()) return coerceToNumber(a) == coerceToNumber(b);
    if (a.isText() && b.isText()) return folded(a.text()) == folded(b.text());
    if (a.storage.index() != b.storage.index()) return false;
    if (a.is<bool>()) return a.as<bool>() == b.as<bool>();
    if (a.isMissing() || a.isNull()) return true;
    if (a.is<ClassValue>()) return a.as<ClassValue>().name == b.as<ClassValue>().name;
    if (a.isList()) {
        const auto& x = a.items();
        const auto& y = b.items();
        // The same container is equal to itself without a walk, which also settles a self-holding
        // list compared with itself.
        if (&x == &y) return true;
        if (x.size() != y.size()) return false;
        NestingGuard guard(&x, x.size());
        for (std::size_t i = 0; i < x.size(); ++i)
            if (!valuesEqual(x[i], y[i])) return false;
        return true;
    }
    // Records need the same number of fields, each label found in the other with an equal value;
    // field order does not matter.
    if (a.isRecord()) {
        const auto& x = a.fields().fields;
        const auto& y = b.fields();
        if (&x == &y.fields) return true;
        if (x.size() != y.fields.size()) return false;
        NestingGuard guard(&x, x.size());
        for (const auto& [label, value] : x) {
            const ScriptValue* other = y.find(label);
            if (!other || !valuesEqual(value, *other)) return false;
        }
        return true;
    }
    if (a.isObject()) {
        const auto& x = a.as<ObjectSpecifier>();
        const auto& y = b.as<ObjectSpecifier>();
        // Specifiers are equal only for the same application object and equal references.
        return x.application == y.application && x.reference == y.reference;
    }
    const auto& x = a.as<BridgedObject>();
    const auto& y = b.as<BridgedObject>();
    if (x.className != y.className || x.isClass != y.isClass) return false;
    if (x.isClass) return true;
    if (!x.payload || !y.payload) return false;
    NestingGuard guard(x.payload.get(), 1);
    return valuesEqual(*x.payload, *y.payload);
}

int compareValues(const ScriptValue& a, const ScriptValue& b) {
    // The left side decides the kind: a number forces the right side to a number, which may throw,
    // and a text forces it to text. Texts order by folded bytes, so "10" comes before "9".
    if (a.isNumber()) {
        double x = coerceToNumber(a), y = coerceToNumber(b);
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    if (a.isText()) {
        std::string x = folded(a.text()), y = folded(coerceToText(b));
        return x < y ? -1 : (x > y ? 1 : 0);
    }
    throw ScriptError(ScriptErrorNumber::cantMakeInto,
                      "Can’t make " + describeValue(a) + " into type number, date or text.");
}

bool valueContains(const ScriptValue& container, const ScriptValue& part) {
    // A list part must appear as a contiguous run: {1, 2, 3} contains {2, 3} but not {1, 3}, and
    // every list contains {}.
    if (container.isList()) {
        const auto& items = container.items();
        if (part.isList()) {
            const auto& sub = part.items();
            if (sub.empty()) return true;
            for (std::size_t i = 0; i + sub.size() <= items.size(); ++i) {
                bool all = true;
                for (std::size_t j = 0; j < sub.size() && all; ++j) all = valuesEqual(items[i + j], sub[j]);
                if (all) return true;
            }
            return false;
        }
        for (const auto& item : items)
            if (valuesEqual(item, part)) return true;
        return false;
    }
    // Case-folded substring search on the part made text: "abc123" contains 12.
    if (container.isText()) return folded(container.text()).find(folded(coerceToText(part))) != std::string::npos;
    // Each field of the part must be present in the container with an equal value.
    if (container.isRecord() && part.isRecord()) {
        for (const auto& [label, value] : part.fields().fields) {
            const ScriptValue* mine = container.fields().find(label);
            if (!mine || !valuesEqual(*mine, value)) return false;
        }
        return true;
    }
    throw ScriptError(ScriptErrorNumber::cantMakeInto, "Can’t make " + describeValue(container) + " into type list.");
}

ScriptValue concatenate(const ScriptValue& a, const ScriptValue& b) {
    // A text on the left makes text: "a" & 1 gives "a1". If the right side cannot be text, as with
    // a record, the result falls through to a list.
    if (a.isText() || (a.is<BridgedObject>() && a.as<BridgedObject>().className == "NSString")) {
        try {
            return coerceToText(a) + coerceToText(b);
        } catch (const ScriptError&) {
            // A value that cannot be text makes a list, as in AppleScript.
        }
    }
    // Fields from the right are added only under labels the left lacks, so the left's values win.
    if (a.isRecord() && b.isRecord()) {
        auto merged = std::make_shared<ScriptRecord>(a.fields());
        for (const auto& [label, value] : b.fields().fields)
            if (!merged->find(label)) merged->fields.emplace_back(label, value);
        return merged;
    }
    // Everything else becomes one list: 1 & 2 gives {1, 2} and {1} & {2} gives {1, 2}.
    ScriptList items;
    appendJoinedItems(items, a);
    appendJoinedItems(items, b);
    return ScriptValue::list(std::move(items));
}

// Flattens one level only: a list item that is itself a list stays one item.
void appendJoinedItems(ScriptList& items, const ScriptValue& value) {
    if (value.isList())
        items.insert(items.end(), value.items().begin(), value.items().end());
    else if (value.isRecord())
        for (const auto& [label, item] : value.fields().fields) items.push_back(item);
    else
        items.push_back(value);
}

// Agrees with how many items `appendJoinedItems` adds for the same value.
std::size_t joinedItemCount(const ScriptValue& value) {
    return value.isList() ? value.items().size() : value.isRecord() ? value.fields().fields.size() : 1;
}

ScriptValue arithmetic(char op, const ScriptValue& a, const ScriptValue& b) {
    double x = coerceToNumber(a), y = coerceToNumber(b);
    // The result is an integer only if neither operand is a real and no text operand has a point
    // or exponent: "3" + 4 gives 7, while "3.0" + 4 gives 7.0.
    bool integers = !a.is<double>() && !b.is<double>() &&
                    !(a.isText() && a.text().find_first_of(".eE") != std::string::npos) &&
                    !(b.isText() && b.text().find_first_of(".eE") != std::string::npos);
    double result = 0;
    switch (op) {
    case '+': result = x + y; break;
    case '-': result = x - y; break;
    case '*': result = x * y; break;
    case '/':
        if (y == 0) throw ScriptError(ScriptErrorNumber::divideByZero, "Can’t divide " + describeValue(a) + " by zero.");
        // Division always yields a real: 6 / 3 gives 2.0.
        return x / y;
    default: break;
    }
    // Integer results of 9.0e15 or more in magnitude stay reals.
    if (integers && std::fabs(result) < 9.0e15) return static_cast<std::int64_t>(result);
    return result;
}

std::string ScriptText::take() && {
    // A sole owner gives up its characters without a copy; shared characters are copied.
    if (characters_.use_count() == 1) return std::move(*characters_);
    return *characters_;
}

namespace {

// Reply texts can be a page's contents: from a value the reply may keep
// (`Value` not const), a text or list that nothing else shares is taken over.
template <class Value>
nlohmann::json replyJSON(Value& value) {
    constexpr bool mayTake = !std::is_const_v<Value>;
    return std::visit(
        [&](auto& v) -> nlohmann::json {
            using T = std::decay_t<decltype(v)>;
            // Both missing value and null become JSON null.
            if constexpr (std::is_same_v<T, MissingValue> || std::is_same_v<T, NullValue>) return nullptr;
            else if constexpr (std::is_same_v<T, bool> || std::is_same_v<T, std::int64_t> || std::is_same_v<T, double>)
                return v;
            else if constexpr (std::is_same_v<T, ScriptText>) {
                if constexpr (mayTake) return std::move(v).take();
                else return v.get();
            } else if constexpr (std::is_same_v<T, ScriptListPointer>) {
                NestingGuard guard(v.get(), v->size());
                auto array = nlohmann::json::array();
                if constexpr (mayTake) {
                    // Only a list that nothing else shares passes its items on as takeable, so
                    // texts inside it are moved into the reply.
                    if (v.use_count() == 1) {
                        for (auto& item : *v) array.push_back(replyJSON(item));
                        return array;
                    }
                }
                for (const auto& item : *v) array.push_back(replyJSON(item));
                return array;
            } else if constexpr (std::is_same_v<T, ScriptRecordPointer>) {
                NestingGuard guard(v.get(), v->fields.size());
                auto object = nlohmann::json::object();
                // Record items are passed on as const, so their texts are always copied.
                for (const auto& [label, item] : v->fields) object[label] = replyJSON(item);
                return object;
            } else if constexpr (std::is_same_v<T, BridgedObject>) {
                if (!v.isClass && v.payload) {
                    NestingGuard guard(v.payload.get(), 1);
                    // A bridged instance is replaced by its payload, which is always read as
                    // const.
                    return replyJSON(std::as_const(*v.payload));
                }
                // A bridged class, or an instance without payload, becomes its class name.
                return v.className;
            } else {
                // Class values and object specifiers become their printed description.
                return describeValue(value);
            }
        },
        value.storage);
}

} // namespace

// The const overload never moves anything out; the rvalue overload may leave the value's unshared
// texts emptied.
nlohmann::json toReplyJSON(const ScriptValue& value) { return replyJSON(value); }
nlohmann::json toReplyJSON(ScriptValue&& value) { return replyJSON(value); }

ScriptValue fromJSON(nlohmann::json&& json) {
    // Only a top-level string is moved; nested strings are copied by the const overload.
    if (json.is_string()) return std::move(json.get_ref<std::string&>());
    return fromJSON(std::as_const(json));
}

ScriptValue fromJSON(const nlohmann::json& json) {
    switch (json.type()) {
    case nlohmann::json::value_t::null:
    // Null, a discarded value and binary data all give missing value.
    case nlohmann::json::value_t::discarded: return MissingValue{};
    case nlohmann::json::value_t::boolean: return json.get<bool>();
    case nlohmann::json::value_t::number_integer: return json.get<std::int64_t>();
    case nlohmann::json::value_t::number_unsigned: {
        auto number = json.get<std::uint64_t>();
        // Unsigned numbers above the largest int64 become reals.
        if (number > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return static_cast<double>(number);
        return static_cast<std::int64_t>(number);
    }
    // Whole-valued floats become integers, so 2.0 arrives as 2.
    case nlohmann::json::value_t::number_float: return numberValue(json.get<double>());
    case nlohmann::json::value_t::string: return json.get_ref<const std::string&>();
    case nlohmann::json::value_t::array: {
        // The guard is keyed on the address of the JSON node, since no script container exists
        // yet.
        NestingGuard guard(&json, json.size());
        ScriptList items;
        for (const auto& item : json) items.push_back(fromJSON(item));
        return ScriptValue::list(std::move(items));
    }
    case nlohmann::json::value_t::object: {
        NestingGuard guard(&json, json.size());
        std::vector<std::pair<std::string, ScriptValue>> fields;
        for (const auto& [key, item] : json.items()) fields.emplace_back(key, fromJSON(item));
        // Through `ScriptValue::record`, so keys differing only in case collapse into one field
        // holding the later value.
        return ScriptValue::record(std::move(fields));
    }
    case nlohmann::json::value_t::binary: break;
    }
    return MissingValue{};
}

std::string ScriptableApplication::describe(const ObjectReference& reference) const {
    std::string out = reference.className;
    // Keys follow the class name with spaces: class "window" with key "1" gives "window 1 of " and
    // then the application's description.
    for (const auto& key : reference.keys) out += " " + key;
    return out + " of " + description();
}

} // namespace navorel
