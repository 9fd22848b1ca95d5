#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "ebbon_host/json_writer.hpp"

using namespace ebbon_host;

namespace {

// nlohmann's JSON with float numbers, as the commands wrote it before the
// writer: what the writer must reproduce byte for byte.
using Json =
    nlohmann::basic_json<nlohmann::ordered_map, std::vector, std::string, bool, std::int64_t, std::uint64_t, float>;

std::string dumped(const Json& j) { return j.dump(-1, ' ', false, Json::error_handler_t::replace); }

}  // namespace

TEST(JsonWriter, DocumentsMatchNlohmannsDump) {
    // Text that needs escapes, text outside ASCII and invalid UTF-8 (which
    // becomes U+FFFD), nested containers, empty ones, doubles and integers.
    const std::string odd[] = {"plain",
                               "quote \" and \\ backslash",
                               "tab\tline\nbell\x07 del\x7f",
                               "Qu\xc3\xa9"
                               "bec \xe2\x80\x94 caf\xc3\xa9",
                               "cut \xc3",
                               "bad \xff\xfe end",
                               ""};
    fmt::memory_buffer out;
    JsonWriter w(out);
    Json want = Json::object();
    w.begin_object();
    w.key("texts");
    w.begin_array();
    for (const std::string& s : odd) w.value(s);
    w.end_array();
    want["texts"] = Json::array();
    for (const std::string& s : odd) want["texts"].push_back(s);
    w.key("nested");
    w.begin_object();
    w.member("count", 1440);
    w.member("negative", std::int64_t(-3));
    w.key("none");
    w.null();
    w.key("empty");
    w.begin_array();
    w.end_array();
    w.key("inner");
    w.begin_object();
    w.end_object();
    w.end_object();
    want["nested"] = {
        {"count", 1440}, {"negative", -3}, {"none", nullptr}, {"empty", Json::array()}, {"inner", Json::object()}};
    const float heights[] = {1.5f, -0.25f, 47.0f, 6.64f, 1e-5f, 3.3554488e7f, 0.0f};
    w.key("heights");
    w.float_array(heights, 2);
    want["heights"] = {1.5f, 47.0f, 1e-5f, 0.0f};
    w.key("all");
    w.float_array(heights, 1);
    want["all"] = Json::array();
    for (const float h : heights) want["all"].push_back(h);
    w.key("none at all");
    w.float_array({}, 1);
    want["none at all"] = Json::array();
    w.member("\"key\"", 0.1f);
    want["\"key\""] = 0.1f;
    w.end_object();
    // Doubles as nlohmann's double JSON writes them (positions, distances).
    EXPECT_EQ(std::string(out.data(), out.size()), dumped(want));
    fmt::memory_buffer doubles;
    JsonWriter d(doubles);
    d.begin_array();
    for (const double x : {47.6026, -122.3393, 0.0, 12.3, 1e300}) d.value(x);
    d.end_array();
    EXPECT_EQ(std::string(doubles.data(), doubles.size()),
              nlohmann::ordered_json({47.6026, -122.3393, 0.0, 12.3, 1e300}).dump());
}
