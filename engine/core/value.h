#pragma once
// A small document value (null, bool, number, string, array, object) that scene data is read into.
// Field descriptions decode from it, so component headers never see the JSON library.

#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace si {

class Value {
public:
    using Array = std::vector<Value>;
    using Member = std::pair<std::string, Value>;
    using Object = std::vector<Member>;  // keeps the file's order

    enum class Kind { Null, Bool, Number, String, Array, Object };

    Value() = default;
    Value(bool b) : data_(b) {}
    Value(double d) : data_(d) {}
    Value(int i) : data_(double(i)) {}
    Value(std::string s) : data_(std::move(s)) {}
    Value(const char* s) : data_(std::string(s)) {}
    Value(Array a) : data_(std::move(a)) {}
    Value(Object o) : data_(std::move(o)) {}

    Kind kind() const { return Kind(data_.index()); }
    bool is_null() const { return kind() == Kind::Null; }
    bool is_bool() const { return kind() == Kind::Bool; }
    bool is_number() const { return kind() == Kind::Number; }
    bool is_string() const { return kind() == Kind::String; }
    bool is_array() const { return kind() == Kind::Array; }
    bool is_object() const { return kind() == Kind::Object; }

    bool as_bool() const { return std::get<bool>(data_); }
    double as_number() const { return std::get<double>(data_); }
    const std::string& as_string() const { return std::get<std::string>(data_); }
    const Array& as_array() const { return std::get<Array>(data_); }
    Array& as_array() { return std::get<Array>(data_); }
    const Object& as_object() const { return std::get<Object>(data_); }
    Object& as_object() { return std::get<Object>(data_); }

    // Member of an object, or nullptr when absent (or when this is no object).
    const Value* find(std::string_view key) const;
    void set(std::string key, Value v);  // turns a null into an object

    // "number", "string", ... for error messages.
    static const char* kind_name(Kind k);
    const char* kind_name() const { return kind_name(kind()); }

private:
    std::variant<std::monostate, bool, double, std::string, Array, Object> data_;
};

}  // namespace si
