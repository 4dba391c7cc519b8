#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace navorel {

class ScriptableApplication;
struct ScriptValue;

// AppleScript's `missing value` and `null`: two distinct constants. Only the
// first can be written as JSON.
struct MissingValue {
    bool operator==(const MissingValue&) const = default;
};
struct NullValue {
    bool operator==(const NullValue&) const = default;
};

// A class or type name used as a value: `list`, `record`, `text`, `window`.
struct ClassValue {
    std::string name;
};

// Lists and records are shared, as in AppleScript: `set end of L to x` and
// `set label of R to x` change the one list or record every variable holding
// it sees.
using ScriptList = std::vector<ScriptValue>;
struct ScriptRecord;
using ScriptListPointer = std::shared_ptr<ScriptList>;
using ScriptRecordPointer = std::shared_ptr<ScriptRecord>;

// Where an application object lives, in the terms of the dictionary that made
// it: its class and the keys that dictionary needs to find it again (for a
// Chromium tab, its identifier; for a Safari tab, its window and position).
struct ObjectReference {
    std::string className;
    std::vector<std::string> keys;
    bool operator==(const ObjectReference&) const = default;
};

// An object of an application (the application itself has no keys and the
// class "application").
struct ObjectSpecifier {
    std::shared_ptr<ScriptableApplication> application;
    ObjectReference reference;
};

// An object of the Foundation bridge: a class (`NSString`) or an instance
// (`NSString` holding a text, `NSMutableDictionary` holding a record, `NSArray`
// holding a list, `NSData` holding bytes). The payload is the AppleScript value
// it carries.
struct BridgedObject {
    std::string className;
    bool isClass = false;
    std::shared_ptr<ScriptValue> payload;
};

// A text. No operation changes a text in place (each makes a new one), so
// the copies of one share its characters: a page's text read into a record,
// copied into a dictionary and made back into text is held once.
class ScriptText {
public:
    explicit ScriptText(std::string text) : characters_(std::make_shared<std::string>(std::move(text))) {}
    const std::string& get() const { return *characters_; }
    // The characters themselves when no other value shares them, else a copy.
    std::string take() &&;

private:
    std::shared_ptr<std::string> characters_;
};

struct ScriptValue {
    using Storage = std::variant<MissingValue, NullValue, bool, std::int64_t, double, ScriptText, ScriptListPointer,
                                 ScriptRecordPointer, ClassValue, ObjectSpecifier, BridgedObject>;
    Storage storage;

    ScriptValue() : storage(MissingValue{}) {}
    ScriptValue(MissingValue v) : storage(v) {}
    ScriptValue(NullValue v) : storage(v) {}
    ScriptValue(bool v) : storage(v) {}
    ScriptValue(int v) : storage(std::int64_t{v}) {}
    ScriptValue(std::int64_t v) : storage(v) {}
    ScriptValue(double v) : storage(v) {}
    ScriptValue(std::string v) : storage(ScriptText(std::move(v))) {}
    ScriptValue(const char* v) : storage(ScriptText(v)) {}
    ScriptValue(ScriptListPointer v) : storage(std::move(v)) {}
    ScriptValue(ScriptRecordPointer v) : storage(std::move(v)) {}
    ScriptValue(ClassValue v) : storage(std::move(v)) {}
    ScriptValue(ObjectSpecifier v) : storage(std::move(v)) {}
    ScriptValue(BridgedObject v) : storage(std::move(v)) {}

    ScriptValue(const ScriptValue&) = default;
    ScriptValue(ScriptValue&&) noexcept = default;
    ScriptValue& operator=(const ScriptValue&) = default;
    ScriptValue& operator=(ScriptValue&&) noexcept = default;
    // A script can nest lists, records and bridged objects as deep as it
    // likes (`set L to {L}` in a loop); releasing such a value one level per
    // stack frame would overflow the stack, so the last owner of a container
    // releases what it holds level by level instead.
    ~ScriptValue();

    static ScriptValue list(ScriptList items = {});
    static ScriptValue record(std::vector<std::pair<std::string, ScriptValue>> fields = {});

    template <class T> bool is() const { return std::holds_alternative<T>(storage); }
    template <class T> const T& as() const { return std::get<T>(storage); }
    template <class T> T& as() { return std::get<T>(storage); }

    bool isMissing() const { return is<MissingValue>(); }
    bool isNull() const { return is<NullValue>(); }
    bool isText() const { return is<ScriptText>(); }
    bool isList() const { return is<ScriptListPointer>(); }
    bool isRecord() const { return is<ScriptRecordPointer>(); }
    bool isObject() const { return is<ObjectSpecifier>(); }
    bool isNumber() const { return is<std::int64_t>() || is<double>(); }

    const std::string& text() const { return as<ScriptText>().get(); }
    ScriptList& items() const { return *as<ScriptListPointer>(); }
    ScriptRecord& fields() const { return *as<ScriptRecordPointer>(); }
};

struct ScriptRecord {
    std::vector<std::pair<std::string, ScriptValue>> fields;

    // Labels are identifiers: found whatever their case, kept as first spelt.
    const ScriptValue* find(const std::string& label) const;
    void set(const std::string& label, ScriptValue value);
};

// The class name `class of` answers.
std::string classNameOf(const ScriptValue& value);

// AppleScript's source form of a value, used in error messages
// ("Can’t make {1, 2} into type record.").
std::string describeValue(const ScriptValue& value);

// Coercions; each throws a -1700 ScriptError when the value cannot be made
// into the type.
std::string coerceToText(const ScriptValue& value);
double coerceToNumber(const ScriptValue& value);
std::int64_t coerceToInteger(const ScriptValue& value);
bool coerceToBoolean(const ScriptValue& value);
ScriptValue coerceToList(const ScriptValue& value);
ScriptValue coerceToRecord(const ScriptValue& value);
// `as <type>` for a type name (`text`, `string`, `list`, `record`,
// `integer`, `real`, `number`, `boolean`, `utf8`).
ScriptValue coerce(const ScriptValue& value, const std::string& typeName);

// `is`: integers and texts are never equal; texts compare ignoring case, as
// AppleScript does by default.
bool valuesEqual(const ScriptValue& a, const ScriptValue& b);
// `<`, `>`: numbers or texts; throws -1700 otherwise. Answers a<0, 0, >0.
int compareValues(const ScriptValue& a, const ScriptValue& b);
// `a contains b`.
bool valueContains(const ScriptValue& container, const ScriptValue& part);
// `a & b`.
ScriptValue concatenate(const ScriptValue& a, const ScriptValue& b);
// What a value adds to a list it is joined to: a list's items, a record's
// values, or else the value itself; and how many items that is.
void appendJoinedItems(ScriptList& items, const ScriptValue& value);
std::size_t joinedItemCount(const ScriptValue& value);
// `a + b`, `a - b`, `a * b`, `a / b`.
ScriptValue arithmetic(char op, const ScriptValue& a, const ScriptValue& b);

// The reply a host hands back: what an Apple-event descriptor carries. Given
// the value to keep, it moves in the texts that nothing else holds.
nlohmann::json toReplyJSON(const ScriptValue& value);
nlohmann::json toReplyJSON(ScriptValue&& value);
// JavaScript results and other JSON into AppleScript values (null becomes
// missing value, integral numbers integers).
ScriptValue fromJSON(const nlohmann::json& json);
// The same, taking a text over rather than copying it.
ScriptValue fromJSON(nlohmann::json&& json);

// Text helpers shared by the interpreter.
std::string lowercased(const std::string& text);
// Whether two record labels or dictionary terms are the same word, whatever
// their case. Records and dictionaries are searched this way on every read,
// so ASCII words (nearly all) are compared in place, without new strings.
bool sameLabel(const std::string& a, const std::string& b);
std::string formatReal(double value);

} // namespace navorel
