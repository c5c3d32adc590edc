/*
 * Keeps creators in a map for lookup and their names in a vector in first-added order. The default
 * is the name given to setDefault, or else the first name in that order. getRegistry returns a
 * function-local static built on its first call.
 */
#include "platform/corelane/IGraphicsSystem.h"

#include <algorithm>

namespace yake {
namespace graphics {

IGraphicsSystem::Registry& IGraphicsSystem::getRegistry()
{
    static Registry registry;
    return registry;
}

void IGraphicsSystem::Registry::addCreator(const std::string& name, Creator creator)
{
    // An empty creator is never stored, so a lookup that succeeds returns a callable function.
    if (!creator)
        return;
    // Adding a name again replaces its creator but keeps its first position in order_.
    if (creators_.find(name) == creators_.end())
        order_.push_back(name);
    creators_[name] = std::move(creator);
}

void IGraphicsSystem::Registry::removeCreator(const std::string& name)
{
    creators_.erase(name);
    order_.erase(std::remove(order_.begin(), order_.end(), name), order_.end());
    // With the default cleared, the first remaining name becomes the default.
    if (default_ == name)
        default_.clear();
}

IGraphicsSystem::Creator IGraphicsSystem::Registry::getCreator(const std::string& name) const
{
    auto it = creators_.find(name);
    return it == creators_.end() ? Creator() : it->second;
}

IGraphicsSystem::Creator IGraphicsSystem::Registry::getDefaultCreator() const
{
    // setDefault does not check the name, so a default naming no registered creator yields an
    // empty Creator rather than falling back.
    if (!default_.empty())
        return getCreator(default_);
    return order_.empty() ? Creator() : getCreator(order_.front());
}

void IGraphicsSystem::Registry::setDefault(const std::string& name)
{
    default_ = name;
}

std::vector<std::string> IGraphicsSystem::Registry::names() const
{
    return order_;
}

} // namespace graphics
} // namespace yake
