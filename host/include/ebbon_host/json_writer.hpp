// A JSON text written piece by piece into a buffer, in the compact form of
// nlohmann's dump(): no spaces, floats in the shortest form that reads back
// to the same float or double (nlohmann's own conversion, so "47.0" and
// "1.234567e+06" as it writes them), non-finite numbers as null, strings
// escaped as it escapes them with text outside ASCII kept and invalid UTF-8
// replaced.  A document can be written in parts (an opening, one element
// at a time, a closing) and sent on between them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include <fmt/format.h>

namespace ebbon_host {

class JsonWriter {
public:
    explicit JsonWriter(fmt::memory_buffer& out) : out_(out) {}

    void begin_object() { open('{'); }
    void end_object() { close('}'); }
    void begin_array() { open('['); }
    void end_array() { close(']'); }

    // A member's name; its value is the next thing written.
    void key(std::string_view name);

    void value(std::string_view text);
    void value(const char* text) { value(std::string_view(text)); }
    void value(float number);
    void value(double number);
    void value(std::int64_t number);
    void value(int number) { value(std::int64_t(number)); }
    void null();
    void boolean(bool b);  // true or false
    // An array of every `step`-th of `values`, written in place.
    void float_array(std::span<const float> values, std::size_t step);

    template <class T>
    void member(std::string_view name, const T& v) {
        key(name);
        value(v);
    }

private:
    void open(char bracket);
    void close(char bracket);
    void separate();  // the comma before an element or a member, but the first
    void put(std::string_view s) { out_.append(s.data(), s.data() + s.size()); }

    fmt::memory_buffer& out_;
    // One bit a level of nesting: whether the container has an element yet.
    std::uint64_t started_ = 0;
    int depth_ = 0;
    bool after_key_ = false;
};

}  // namespace ebbon_host
