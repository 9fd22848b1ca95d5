// The server's cache of replies: keys, the bound and its eviction order,
// and several threads at once.
#include "result_cache.hpp"

#include <fmt/format.h>
#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

namespace ebbon_server {
namespace {

Reply reply_of(const std::string& body) { return {200, "application/json; charset=utf-8", body}; }

TEST(ResultKey, DistinctRequestsHaveDistinctKeys) {
    const Params a{{"station", "9447130"}, {"begin", "2025-01-15"}};
    // Each pair below differs from `a` or from one another; a key made by
    // joining the names and values without their lengths would merge some.
    const std::vector<std::pair<std::string, Params>> requests = {
        {"/api/v1/predictions", a},
        {"/api/v1/plot", a},
        {"/api/v1/predictions", {{"station", "9447130"}, {"begin", "2025-01-16"}}},
        {"/api/v1/predictions", {{"station", "9447130"}, {"begin", "2025-01-15"}, {"units", "m"}}},
        {"/api/v1/predictions", {{"station", "9447130&begin=2025-01-15"}, {"begin", "x"}}},
        {"/api/v1/predictions", {{"station", "9447130:"}, {"begin", "2025-01-15"}}},
        {"/api/v1/predictions", {{"station", "9447130"}, {"begin", "2025-01-15"}, {"zone", ""}}},
        {"/api/v1/predictions", {{"station", "9447130"}, {"begin", "2025-01-15"}, {"end", "2025-01-15"}}},
    };
    std::vector<std::string> keys;
    for (const auto& [path, params] : requests) keys.push_back(result_key(path, params));
    for (std::size_t i = 0; i < keys.size(); ++i) {
        EXPECT_FALSE(keys[i].empty()) << i;
        for (std::size_t j = i + 1; j < keys.size(); ++j) EXPECT_NE(keys[i], keys[j]) << i << " and " << j;
    }
    // The same parameters given in another order: the same request.
    Params b;
    b.emplace("begin", "2025-01-15");
    b.emplace("station", "9447130");
    EXPECT_EQ(result_key("/api/v1/predictions", a), result_key("/api/v1/predictions", b));
    // No date: today's answer, never kept.
    EXPECT_EQ(result_key("/api/v1/predictions", {{"station", "9447130"}}), "");
}

TEST(ResultCache, KeepsTheMostRecentlyUsedWithinItsBound) {
    const std::string body(1000, 'x');
    const std::size_t each = ResultCache::cost("k0", reply_of(body));
    ResultCache cache(3 * each);
    for (const char* k : {"k0", "k1", "k2"}) cache.insert(k, reply_of(body));
    EXPECT_EQ(cache.entries(), 3u);
    EXPECT_EQ(cache.bytes(), 3 * each);
    ASSERT_NE(cache.find("k0"), nullptr);  // k0 now the most recent, k1 the oldest
    cache.insert("k3", reply_of(body));
    EXPECT_EQ(cache.find("k1"), nullptr);
    for (const char* k : {"k0", "k2", "k3"}) {
        const auto r = cache.find(k);
        ASSERT_NE(r, nullptr) << k;
        EXPECT_EQ(r->body, body);
    }
    EXPECT_LE(cache.bytes(), 3 * each);
    // Replacing an entry keeps one, with the new reply.
    cache.insert("k2", reply_of("new"));
    EXPECT_EQ(cache.entries(), 3u);
    EXPECT_EQ(cache.find("k2")->body, "new");
    // A reply larger than the whole bound is not kept, and drops nothing.
    cache.insert("big", reply_of(std::string(4 * each, 'y')));
    EXPECT_EQ(cache.find("big"), nullptr);
    EXPECT_EQ(cache.entries(), 3u);
    EXPECT_EQ(cache.hits(), 5u);
    EXPECT_EQ(cache.misses(), 2u);
    // Nothing is kept with a bound of 0.
    ResultCache none(0);
    none.insert("k0", reply_of(body));
    EXPECT_EQ(none.find("k0"), nullptr);
}

TEST(ResultCache, SeveralThreadsAtOnce) {
    // Eight threads insert and look up 200 keys each, half of them shared,
    // in a cache that holds about 100: every reply found is the one kept
    // under its key, and the bound holds throughout.
    const std::size_t each = ResultCache::cost("t0 k000", reply_of("t0 k000 body"));
    ResultCache cache(100 * each);
    std::vector<std::thread> threads;
    std::vector<int> wrong(8, 0);
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            for (int round = 0; round < 20; ++round)
                for (int i = 0; i < 200; ++i) {
                    const std::string key = fmt::format("t{} k{:03}", i % 2 ? std::to_string(t) : std::string("*"), i);
                    if (const auto r = cache.find(key)) {
                        if (r->body != key + " body") ++wrong[std::size_t(t)];
                    } else
                        cache.insert(key, reply_of(key + " body"));
                    if (cache.bytes() > 100 * each) ++wrong[std::size_t(t)];
                }
        });
    for (std::thread& th : threads) th.join();
    for (int t = 0; t < 8; ++t) EXPECT_EQ(wrong[std::size_t(t)], 0) << "thread " << t;
    EXPECT_EQ(cache.hits() + cache.misses(), 8u * 20 * 200);
    EXPECT_GT(cache.hits(), 0u);
    EXPECT_LE(cache.bytes(), 100 * each);
    EXPECT_LE(cache.entries(), 100u);
}

}  // namespace
}  // namespace ebbon_server
