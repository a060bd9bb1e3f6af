/*
 * Implements the tagged value type behind user defaults: a variant of null, bool, integer, double,
 * string, bytes, date, and boxed arrays and dictionaries. Arrays and dictionaries sit behind
 * unique_ptr boxes, so copying is a deep copy written by hand. Assignment copies or moves out
 * first because the source may live inside the target. JSON output maps the kinds JSON lacks
 * (bytes, dates, non-finite doubles) to one-key objects tagged with "$", and fromJson reverses
 * that. Genuine one-key "$" dictionaries are wrapped in "$dict" so they survive the round trip.
 */
#include "kit/foundation/Value.h"

#include <cmath>
#include <limits>
#include <ostream>
#include <nlohmann/json.hpp>

#include "kit/foundation/Digest.h"

namespace kit {

using Json = nlohmann::json;

// The box lets the variant hold collections of its own type; the collection is moved into a new
// heap allocation.
Value::Value(ValueArray a) : v_(Box<ValueArray>{std::make_unique<ValueArray>(std::move(a))}) {}
Value::Value(ValueDict d) : v_(Box<ValueDict>{std::make_unique<ValueDict>(std::move(d))}) {}
Value::~Value() = default;

// Values above the long long maximum become doubles and lose low digits; 2^64-1 reads back as
// 1.8446744073709552e19.
Value::Value(unsigned long long n) {
    if (n > static_cast<unsigned long long>(std::numeric_limits<long long>::max())) v_ = static_cast<double>(n);
    else v_ = static_cast<long long>(n);
}

Value Value::array(std::initializer_list<Value> items) { return Value(ValueArray(items)); }
Value Value::dict(std::initializer_list<std::pair<const std::string, Value>> items) { return Value(ValueDict(items)); }

// Collections are copied element by element into new boxes. Every other kind is copied by plain
// assignment in the visitor.
Value::Value(const Value& o) {
    if (auto a = o.asArray()) {
        v_ = Box<ValueArray>{std::make_unique<ValueArray>(*a)};
    } else if (auto d = o.asDict()) {
        v_ = Box<ValueDict>{std::make_unique<ValueDict>(*d)};
    } else {
        std::visit(
            [this](const auto& x) {
                using T = std::decay_t<decltype(x)>;
                // The compile-time guard keeps the box branches out, since a box holding a
                // unique_ptr cannot be copy-assigned.
                if constexpr (!std::is_same_v<T, Box<ValueArray>> && !std::is_same_v<T, Box<ValueDict>>) v_ = x;
            },
            o.v_);
    }
}

// Copy (or move out) first: `o` may be a member of the array or dictionary being replaced.
Value& Value::operator=(const Value& o) {
    if (this != &o) {
        // For example, v = (*v.asArray())[0]: the copy is taken before v_ is replaced, because
        // replacing it frees the array that holds o.
        Value copy(o);
        v_ = std::move(copy.v_);
    }
    return *this;
}

Value& Value::operator=(Value&& o) noexcept {
    if (this != &o) {
        // Moving into a local first keeps the moved state intact while v_ is replaced, for the
        // same reason as in copy assignment.
        auto taken = std::move(o.v_);
        v_ = std::move(taken);
    }
    return *this;
}

std::optional<bool> Value::asBool() const {
    // No conversion is done: an integer 1 gives nothing.
    if (auto p = std::get_if<bool>(&v_)) return *p;
    return std::nullopt;
}

std::optional<long long> Value::asInt() const {
    if (auto p = std::get_if<long long>(&v_)) return *p;
    if (auto p = std::get_if<double>(&v_)) {
        // Out of range (or NaN) has no integer form.
        if (!(*p > -9.2233720368547758e18 && *p < 9.2233720368547758e18)) return std::nullopt;
        // The bounds are the range of long long. The strict comparisons also reject NaN, since
        // every comparison with NaN is false. The cast truncates toward zero, so -2.9 gives -2.
        return static_cast<long long>(*p);
    }
    return std::nullopt;
}

std::optional<double> Value::asDouble() const {
    if (auto p = std::get_if<double>(&v_)) return *p;
    // Integers widen to double and lose precision beyond 2^53.
    if (auto p = std::get_if<long long>(&v_)) return static_cast<double>(*p);
    return std::nullopt;
}

std::optional<double> Value::asDate() const {
    if (auto p = std::get_if<Date>(&v_)) return p->seconds;
    return std::nullopt;
}

const std::string* Value::asString() const { return std::get_if<std::string>(&v_); }
const Bytes* Value::asData() const { return std::get_if<Bytes>(&v_); }

const ValueArray* Value::asArray() const {
    auto p = std::get_if<Box<ValueArray>>(&v_);
    return p ? p->p.get() : nullptr;
}
const ValueDict* Value::asDict() const {
    auto p = std::get_if<Box<ValueDict>>(&v_);
    return p ? p->p.get() : nullptr;
}
ValueArray* Value::asArray() {
    auto p = std::get_if<Box<ValueArray>>(&v_);
    return p ? p->p.get() : nullptr;
}
ValueDict* Value::asDict() {
    auto p = std::get_if<Box<ValueDict>>(&v_);
    return p ? p->p.get() : nullptr;
}

const Value* Value::find(const std::string& key) const {
    auto d = asDict();
    if (!d) return nullptr;
    auto it = d->find(key);
    return it == d->end() ? nullptr : &it->second;
}

bool Value::set(const std::string& key, Value value) {
    // A null value becomes an empty dictionary first, so set on a fresh Value builds one. Any
    // other non-dictionary kind stays unchanged and gives false.
    if (isNull()) *this = Value(ValueDict{});
    auto d = asDict();
    if (!d) return false;
    (*d)[key] = std::move(value);
    return true;
}

bool Value::operator==(const Value& o) const {
    // Int 1 and double 1.0 have different types and so compare unequal.
    if (type() != o.type()) return false;
    if (auto x = std::get_if<double>(&v_)) {
        double y = std::get<double>(o.v_);
        // Unlike IEEE comparison, two NaNs are equal here, so a NaN decoded from {"$double":"nan"}
        // equals the one that was encoded.
        return *x == y || (std::isnan(*x) && std::isnan(y));
    }
    return v_ == o.v_;
}

namespace {

Json encode(const Value& v) {
    switch (v.type()) {
        case Value::Type::Null: return nullptr;
        case Value::Type::Bool: return *v.asBool();
        case Value::Type::Int: return *v.asInt();
        case Value::Type::Double: {
            double d = *v.asDouble();
            // JSON has no infinity or NaN, so these become a tagged object such as
            // {"$double":"-inf"}.
            if (std::isfinite(d)) return d;
            return Json{{"$double", std::isnan(d) ? "nan" : (d > 0 ? "inf" : "-inf")}};
        }
        case Value::Type::String: return *v.asString();
        // Bytes are written as base64 text under "$data", and dates as seconds under "$date".
        case Value::Type::Data: return Json{{"$data", Digest::base64Encode(*v.asData())}};
        case Value::Type::Date: return Json{{"$date", *v.asDate()}};
        case Value::Type::Array: {
            Json out = Json::array();
            for (auto& item : *v.asArray()) out.push_back(encode(item));
            return out;
        }
        case Value::Type::Dict: {
            Json out = Json::object();
            for (auto& [k, item] : *v.asDict()) out[k] = encode(item);
            // A real dictionary with a single "$" key would read back as a tag, so it is wrapped:
            // {"$date":5} is written as {"$dict":{"$date":5}}.
            if (out.size() == 1 && out.begin().key().starts_with("$")) return Json{{"$dict", std::move(out)}};
            return out;
        }
    }
    return nullptr;
}

// Deeper nesting than any real file has is refused rather than recursed into.
constexpr int kMaxDepth = 256;

std::optional<Value> decode(const Json& j, int depth = 0) {
    // Depth counts the arrays and objects entered; past kMaxDepth the whole decode fails rather
    // than being cut short.
    if (depth > kMaxDepth) return std::nullopt;
    switch (j.type()) {
        case Json::value_t::null: return Value();
        case Json::value_t::boolean: return Value(j.get<bool>());
        case Json::value_t::number_integer: return Value(j.get<long long>());
        // Non-negative integers arrive as unsigned; those above the long long maximum become
        // doubles, as in the unsigned constructor.
        case Json::value_t::number_unsigned: {
            auto u = j.get<unsigned long long>();
            if (u > static_cast<unsigned long long>(std::numeric_limits<long long>::max()))
                return Value(static_cast<double>(u));
            return Value(static_cast<long long>(u));
        }
        case Json::value_t::number_float: return Value(j.get<double>());
        case Json::value_t::string: return Value(j.get<std::string>());
        case Json::value_t::array: {
            ValueArray out;
            out.reserve(j.size());
            for (auto& item : j) {
                auto v = decode(item, depth + 1);
                // One undecodable element fails the whole array, and so the whole file.
                if (!v) return std::nullopt;
                out.push_back(std::move(*v));
            }
            return Value(std::move(out));
        }
        case Json::value_t::object: {
            // Only one-key objects can be tags. A known tag with a wrong body, such as
            // {"$date":"x"}, fails the decode instead of becoming a plain dictionary.
            if (j.size() == 1) {
                const std::string& tag = j.begin().key();
                const Json& body = j.begin().value();
                if (tag == "$data") {
                    if (!body.is_string()) return std::nullopt;
                    auto bytes = Digest::base64Decode(body.get<std::string>());
                    if (!bytes) return std::nullopt;
                    return Value(Bytes(bytes->begin(), bytes->end()));
                }
                if (tag == "$date") {
                    if (!body.is_number()) return std::nullopt;
                    return Value::date(body.get<double>());
                }
                if (tag == "$double") {
                    if (!body.is_string()) return std::nullopt;
                    auto s = body.get<std::string>();
                    // Only these three exact spellings are accepted; any other text under
                    // "$double" fails.
                    if (s == "nan") return Value(std::numeric_limits<double>::quiet_NaN());
                    if (s == "inf") return Value(std::numeric_limits<double>::infinity());
                    if (s == "-inf") return Value(-std::numeric_limits<double>::infinity());
                    return std::nullopt;
                }
                // "$dict" unwraps one level and its contents decode as ordinary entries, so
                // {"$dict":{"$date":1}} is a dictionary whose key is "$date".
                if (tag == "$dict") {
                    if (!body.is_object()) return std::nullopt;
                    ValueDict out;
                    for (auto& [k, item] : body.items()) {
                        auto v = decode(item, depth + 1);
                        if (!v) return std::nullopt;
                        out.emplace(k, std::move(*v));
                    }
                    return Value(std::move(out));
                }
            }
            // Any other object is a plain dictionary, including a one-key object with an unknown
            // "$" tag.
            ValueDict out;
            for (auto& [k, item] : j.items()) {
                auto v = decode(item, depth + 1);
                if (!v) return std::nullopt;
                out.emplace(k, std::move(*v));
            }
            return Value(std::move(out));
        }
        default: return std::nullopt;  // binary and discarded have no place here
    }
}

}  // namespace

std::string Value::toJson(bool pretty) const {
    // Invalid UTF-8 in a text is replaced rather than making the whole write fail.
    return encode(*this).dump(pretty ? 2 : -1, ' ', false, Json::error_handler_t::replace);
}

std::ostream& operator<<(std::ostream& os, const Value& v) { return os << v.toJson(); }

std::optional<Value> Value::fromJson(std::string_view text) {
    // Exceptions are off, so malformed text gives a discarded value and then nothing, instead of
    // throwing.
    Json j = Json::parse(text.begin(), text.end(), nullptr, false);
    if (j.is_discarded()) return std::nullopt;
    return decode(j);
}

}  // namespace kit
