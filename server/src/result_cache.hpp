// A bounded cache of computed replies, shared by the worker threads: a
// request for the same endpoint with the same parameters (an explicit
// date among them) gets the same bytes, so the reply computed once is
// kept, the least recently used dropped first once the entries' bytes
// exceed the bound.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <list>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <unordered_map>

#include "ebbon_server/query.hpp"
#include "ebbon_server/service.hpp"

namespace ebbon_server {

class ResultCache {
public:
    // max_bytes: the keys', bodies' and bookkeeping's bytes kept at most; 0
    // keeps nothing.
    explicit ResultCache(std::size_t max_bytes) : max_bytes_(max_bytes) {}

    // The reply kept under the key, or null (a miss).
    std::shared_ptr<const Reply> find(const std::string& key);
    // Keeps a reply under the key (replacing one there), dropping the least
    // recently used entries past the bound; a reply larger than the bound
    // alone is not kept.
    void insert(const std::string& key, Reply reply);

    std::size_t entries() const;
    std::size_t bytes() const;
    std::uint64_t hits() const { return hits_; }
    std::uint64_t misses() const { return misses_; }

    // An entry's bytes as counted against the bound.
    static std::size_t cost(const std::string& key, const Reply& reply);

private:
    struct Entry {
        std::string key;
        std::shared_ptr<const Reply> reply;
        std::size_t cost;
    };
    void drop_oldest();  // with mutex_ held

    const std::size_t max_bytes_;
    mutable std::mutex mutex_;
    std::list<Entry> order_;                                                   // most recently used first
    std::unordered_map<std::string_view, std::list<Entry>::iterator> by_key_;  // views of the entries' keys
    std::size_t bytes_ = 0;
    std::atomic<std::uint64_t> hits_{0}, misses_{0};
};

// The cache key of a request: its path and every parameter, each name and
// value with its length before it, so that no two requests share a key.
// Empty (not to be cached) unless the request names its date (`begin`):
// without it the answer is today's, which changes at the zone's midnight.
std::string result_key(std::string_view path, const Params& params);

}  // namespace ebbon_server
