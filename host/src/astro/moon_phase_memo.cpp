#include "ebbon_host/moon_phase_memo.hpp"

#include <map>
#include <mutex>
#include <utility>

namespace ebbon_host {
namespace {

// A few hundred bytes each (a few events and the map's node).
constexpr std::size_t max_spans = 32768;

std::mutex memo_mutex;
std::map<std::pair<std::int64_t, std::int64_t>, std::shared_ptr<const std::vector<MoonEvent>>> memo;

}  // namespace

std::shared_ptr<const std::vector<MoonEvent>> kept_moon_phases(std::int64_t from, std::int64_t to) {
    const std::pair span{from, to};
    {
        const std::lock_guard lock(memo_mutex);
        if (const auto it = memo.find(span); it != memo.end()) return it->second;
    }
    // Searched without the lock; two threads asking at once find the same.
    auto found = std::make_shared<const std::vector<MoonEvent>>(moon_phases(from, to));
    const std::lock_guard lock(memo_mutex);
    if (memo.size() >= max_spans) memo.clear();
    memo.emplace(span, found);
    return found;
}

}  // namespace ebbon_host
