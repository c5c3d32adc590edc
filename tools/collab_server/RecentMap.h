#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <utility>

namespace collab_server {

/// Names with a value, at most a given number of them: past it the oldest
/// (by their last `put`) are dropped first, except those the caller keeps.
template <class Value>
class RecentMap {
public:
    /// Says whether a name must stay although it is among the oldest.
    using Keep = std::function<bool(const std::string&)>;

    explicit RecentMap(std::size_t limit) : limit_(limit) {}

    void setLimit(std::size_t limit) { limit_ = limit; }

    /// Stores `value` under `name` as the newest; returns how many older
    /// names were dropped to stay within the limit.
    std::size_t put(const std::string& name, Value value, const Keep& keep = nullptr)
    {
        erase(name);
        const std::uint64_t at = next_++;
        entries_[name] = {at, std::move(value)};
        order_[at] = name;
        std::size_t dropped = 0;
        for (auto it = order_.begin(); entries_.size() > limit_ && it != order_.end();) {
            if (it->first == at || (keep && keep(it->second))) {
                ++it;
                continue;
            }
            entries_.erase(it->second);
            it = order_.erase(it);
            ++dropped;
        }
        return dropped;
    }
    bool erase(const std::string& name)
    {
        auto it = entries_.find(name);
        if (it == entries_.end())
            return false;
        order_.erase(it->second.first);
        entries_.erase(it);
        return true;
    }
    bool contains(const std::string& name) const { return entries_.count(name) != 0; }
    /// The value of `name`; nullptr when it is not here.
    const Value* find(const std::string& name) const
    {
        auto it = entries_.find(name);
        return it == entries_.end() ? nullptr : &it->second.second;
    }
    std::size_t size() const { return entries_.size(); }
    bool empty() const { return entries_.empty(); }

private:
    std::size_t limit_;
    std::uint64_t next_ = 0;
    std::map<std::string, std::pair<std::uint64_t, Value>> entries_;
    std::map<std::uint64_t, std::string> order_; // oldest first
};

} // namespace collab_server
