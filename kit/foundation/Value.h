#pragma once
// A small property-list value: null, bool, integer, double, text, bytes, date (seconds
// since 1970), array and dictionary. User defaults, archives and property lists hold it.
#include <cstdint>
#include <initializer_list>
#include <iosfwd>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

namespace kit {

class Value;
using ValueArray = std::vector<Value>;
using ValueDict = std::map<std::string, Value>;
using Bytes = std::vector<uint8_t>;

class Value {
public:
    enum class Type { Null, Bool, Int, Double, String, Data, Date, Array, Dict };
    struct Date {
        double seconds = 0;
        bool operator==(const Date&) const = default;
    };

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : v_(b) {}
    Value(int n) : v_(static_cast<long long>(n)) {}
    Value(long n) : v_(static_cast<long long>(n)) {}
    Value(long long n) : v_(n) {}
    Value(unsigned n) : v_(static_cast<long long>(n)) {}
    Value(unsigned long n) : Value(static_cast<unsigned long long>(n)) {}
    Value(unsigned long long n);  // a double when it does not fit an integer
    Value(double d) : v_(d) {}
    Value(const char* s) : v_(std::string(s)) {}
    Value(std::string s) : v_(std::move(s)) {}
    Value(std::string_view s) : v_(std::string(s)) {}
    Value(Bytes data) : v_(std::move(data)) {}
    Value(Date d) : v_(d) {}
    Value(ValueArray a);
    Value(ValueDict d);
    static Value date(double secondsSince1970) { return Value(Date{secondsSince1970}); }
    static Value array(std::initializer_list<Value> items);
    static Value dict(std::initializer_list<std::pair<const std::string, Value>> items);

    Value(const Value& o);
    Value(Value&& o) noexcept = default;
    // Both are safe when `o` lives inside this value (v = v.asArray()->at(0)).
    Value& operator=(const Value& o);
    Value& operator=(Value&& o) noexcept;
    ~Value();

    Type type() const { return static_cast<Type>(v_.index()); }
    bool isNull() const { return type() == Type::Null; }
    bool isNumber() const { return type() == Type::Int || type() == Type::Double; }

    // Each answers nothing when the value is of another type. Integers and doubles are
    // both numbers: asInt truncates a double, asDouble widens an integer.
    std::optional<bool> asBool() const;
    std::optional<long long> asInt() const;
    std::optional<double> asDouble() const;
    std::optional<double> asDate() const;
    const std::string* asString() const;
    const Bytes* asData() const;
    const ValueArray* asArray() const;
    const ValueDict* asDict() const;
    ValueArray* asArray();
    ValueDict* asDict();

    // Dictionary member, or nullptr (also when this is no dictionary).
    const Value* find(const std::string& key) const;
    // Stores a dictionary member (a null value becomes a dictionary first); false when
    // this is some other type.
    bool set(const std::string& key, Value value);

    bool operator==(const Value& o) const;

    // JSON text. Bytes, dates and non-finite doubles are written as one-member objects
    // ("$data" Base64, "$date" seconds, "$double" text); a dictionary whose only key
    // begins with "$" is wrapped in "$dict", so every value reads back as itself.
    std::string toJson(bool pretty = false) const;
    // Nothing when the text is not JSON, nests deeper than 256, or a tagged member is malformed.
    static std::optional<Value> fromJson(std::string_view text);

private:
    // Arrays and dictionaries live behind a pointer: the type is incomplete here.
    template <typename T>
    struct Box {
        std::unique_ptr<T> p;
        bool operator==(const Box& o) const { return *p == *o.p; }
    };
    std::variant<std::monostate, bool, long long, double, std::string, Bytes, Date, Box<ValueArray>, Box<ValueDict>>
        v_;
};

// Its JSON text (test failure messages, log lines).
std::ostream& operator<<(std::ostream& os, const Value& v);

}  // namespace kit
