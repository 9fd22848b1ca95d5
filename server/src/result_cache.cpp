/*
 * Keeps computed replies in a recency list that owns them, with a hash map whose keys are views of
 * the strings in the list's nodes, all under one mutex. A hit moves its node to the front, and an
 * insert evicts from the back until the new cost fits. The string from result_key is what callers
 * look up and insert under, and an empty one tells them to bypass the cache.
 */
#include "result_cache.hpp"

#include <fmt/format.h>

namespace ebbon_server {

// The list node, the map's slot and the shared reply's control block,
// roughly, beside the strings.
constexpr std::size_t entry_overhead = 160;

std::size_t ResultCache::cost(const std::string& key, const Reply& reply) {
    return key.size() + reply.body.size() + reply.content_type.size() + entry_overhead;
}

std::shared_ptr<const Reply> ResultCache::find(const std::string& key) {
    const std::lock_guard lock(mutex_);
    const auto it = by_key_.find(key);
    if (it == by_key_.end()) {
        ++misses_;
        return nullptr;
    }
    ++hits_;
    // Splicing relinks the node without moving it, so the map's iterator and key view stay valid.
    order_.splice(order_.begin(), order_, it->second);
    return it->second->reply;
}

void ResultCache::insert(const std::string& key, Reply reply) {
    const std::size_t c = cost(key, reply);
    if (c > max_bytes_) return;
    auto shared = std::make_shared<const Reply>(std::move(reply));
    const std::lock_guard lock(mutex_);
    if (const auto it = by_key_.find(key); it != by_key_.end()) {
        const auto node = it->second;
        // The slot goes before its node, whose string its key views.
        by_key_.erase(it);
        bytes_ -= node->cost;
        order_.erase(node);
    }
    while (!order_.empty() && bytes_ + c > max_bytes_) drop_oldest();
    order_.push_front({key, std::move(shared), c});
    by_key_.emplace(order_.front().key, order_.begin());
    bytes_ += c;
}

void ResultCache::drop_oldest() {
    const Entry& e = order_.back();
    bytes_ -= e.cost;
    by_key_.erase(e.key);
    order_.pop_back();
}

std::size_t ResultCache::entries() const {
    const std::lock_guard lock(mutex_);
    return order_.size();
}

std::size_t ResultCache::bytes() const {
    const std::lock_guard lock(mutex_);
    return bytes_;
}

std::string result_key(std::string_view path, const Params& params) {
    if (params.find("begin") == params.end()) return {};
    // Path /a with begin=1 gives 2:/a5:begin1:1.
    std::string key = fmt::format("{}:{}", path.size(), path);
    // Params is ordered by name, so the same parameters in any order give
    // the same key.
    for (const auto& [name, value] : params)
        fmt::format_to(std::back_inserter(key), "{}:{}{}:{}", name.size(), name, value.size(), value);
    return key;
}

}  // namespace ebbon_server
