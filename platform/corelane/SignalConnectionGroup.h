#pragma once

#include <boost/signals2/connection.hpp>

#include <vector>

namespace yake {

// Keeps signal connections and disconnects them all when cleared or destroyed,
// so a subscriber cannot outlive its subscriptions.
class SignalConnectionGroup
{
public:
    SignalConnectionGroup() = default;
    ~SignalConnectionGroup() { clear(); }

    SignalConnectionGroup(const SignalConnectionGroup&) = delete;
    SignalConnectionGroup& operator=(const SignalConnectionGroup&) = delete;

    void add(const boost::signals2::connection& c) { mConnections.push_back(c); }
    SignalConnectionGroup& operator+=(const boost::signals2::connection& c)
    {
        add(c);
        return *this;
    }

    // Disconnects every held connection and forgets them.
    void clear()
    {
        for (auto& c : mConnections)
            c.disconnect();
        mConnections.clear();
    }

    std::size_t size() const { return mConnections.size(); }
    bool empty() const { return mConnections.empty(); }

private:
    std::vector<boost::signals2::connection> mConnections;
};

} // namespace yake
