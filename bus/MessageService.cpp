/*
 * Keeps per-id lists of subscriber callbacks and delivers messages to them, either at once on the
 * calling thread or later from a queue that other threads fill under a mutex. Removal only marks
 * an entry and records its id; purgeRemoved erases marked entries once no send is running, so a
 * handler may unsubscribe itself or others mid-send without breaking the loop. processMessages
 * moves posted messages into processing_ and sends them from the back, so the last posted goes
 * first. The service subscribes itself to the wake-window message to learn which window the wake
 * function is given.
 */
#include "bus/MessageService.h"

#include "bus/MessageIds.h"
#include "bus/WakeWindowMessage.h"

#include <algorithm>
#include <iterator>

namespace {

// Counts nesting for the life of a scope, also when a handler throws.
class DepthGuard
{
public:
    explicit DepthGuard(int& depth) : depth_(depth) { ++depth_; }
    ~DepthGuard() { --depth_; }
    DepthGuard(const DepthGuard&) = delete;
    DepthGuard& operator=(const DepthGuard&) = delete;

private:
    int& depth_;
};

} // namespace

MessageService::MessageService(std::thread::id uiThread) : uiThread_(uiThread)
{
    subscribe(this, MSG_WAKE_WINDOW, &MessageService::onWakeWindow);
}

MessageService::~MessageService() = default;

// Registering the same owner twice for one id adds nothing and still reports success; a removed
// entry does not count, so re-registering after unregistering adds a fresh entry.
bool MessageService::registerHandler(int id, Owner owner, Handler handler)
{
    HandlerList& list = handlers_[id];
    for (const auto& e : list.entries)
        if (!e->removed && e->owner == owner)
            return true;
    list.entries.push_back(std::make_unique<Entry>(Entry{owner, std::move(handler)}));
    ++list.live;
    return true;
}

// A negative owner removes every live entry of the id; a non-negative one removes only its first
// match.
void MessageService::unregisterHandler(int id, Owner owner)
{
    auto it = handlers_.find(id);
    if (it == handlers_.end())
        return;
    HandlerList& list = it->second;
    for (auto& e : list.entries) {
        if (e->removed || (owner >= 0 && e->owner != owner))
            continue;
        e->removed = true;
        --list.live;
        if (owner >= 0)
            break;
    }
    // A send may be calling one of these entries: keep them until it ends.
    dirtyIds_.push_back(id);
    if (sendDepth_ == 0)
        purgeRemoved();
}

void MessageService::purgeRemoved()
{
    std::vector<int> ids;
    ids.swap(dirtyIds_);
    for (int id : ids) {
        auto it = handlers_.find(id);
        if (it == handlers_.end())
            continue;
        auto& entries = it->second.entries;
        entries.erase(std::remove_if(entries.begin(), entries.end(), [](const auto& e) { return e->removed; }),
                      entries.end());
        if (entries.empty())
            handlers_.erase(it);
    }
}

void MessageService::addDeferredCall(DeferredCall call)
{
    deferred_.push_back(std::move(call));
}

// Swapping the queue out first keeps a call that defers another from growing the vector being
// walked.
void MessageService::runDeferredCalls()
{
    if (deferred_.empty())
        return;
    std::vector<DeferredCall> calls;
    calls.swap(deferred_);
    for (auto& call : calls)
        if (call)
            call();
    // Calls deferred while these ran are dropped unrun.
    deferred_.clear();
}

int MessageService::sendMessage(const MessagePtr& message)
{
    // Deferred calls run before every send, even one with a null message or no handler.
    runDeferredCalls();
    if (!message)
        return -1;
    auto it = handlers_.find(message->id);
    // Returns -1 when no live handler listens and 1 otherwise, whatever the handlers do.
    if (it == handlers_.end() || it->second.live == 0)
        return -1;

    {
        DepthGuard depth(sendDepth_);
        // The map node stays put: lists are erased only when no send runs.
        HandlerList& list = it->second;
        // Walked live: entries appended by a handler are called in this send.
        for (std::size_t i = 0; i < list.entries.size(); ++i) {
            Entry* entry = list.entries[i].get();
            if (!entry->removed && entry->handler)
                entry->handler(message);
        }
    }
    // Only the outermost send purges, and only after its DepthGuard has dropped the depth back to
    // zero.
    if (sendDepth_ == 0 && !dirtyIds_.empty())
        purgeRemoved();
    return 1;
}

int MessageService::postMessage(MessagePtr message, bool wake)
{
    if (!message)
        return -1;
    std::lock_guard<std::mutex> guard(lock_);
    incoming_.push_back(std::move(message));
    // The wake function runs with lock_ held, so it must not call wakeWindow or setWakeFunction,
    // which would lock the same non-recursive mutex.
    if (wake && wake_)
        wake_(wakeWindow_);
    return 1;
}

void MessageService::processMessages()
{
    {
        std::lock_guard<std::mutex> guard(lock_);
        spare_.swap(incoming_);
    }
    // A nested pass delivers only its own batch; what the outer pass has not
    // delivered yet stays below it.
    const std::size_t floor = passDepth_ == 0 ? 0 : processing_.size();
    if (processing_.empty()) {
        processing_.swap(spare_);
    } else {
        processing_.insert(processing_.end(), std::make_move_iterator(spare_.begin()),
                           std::make_move_iterator(spare_.end()));
        spare_.clear();
    }

    DepthGuard depth(passDepth_);
    while (processing_.size() > floor) {
        MessagePtr message = std::move(processing_.back());
        processing_.pop_back();
        // The cancelled flag is checked only here; sendMessage itself delivers cancelled messages.
        if (!message->cancelled)
            sendMessage(message);
    }
}

int MessageService::onWakeWindow(MessagePtr message)
{
    auto named = std::dynamic_pointer_cast<WakeWindowMessage>(message);
    std::lock_guard<std::mutex> guard(lock_);
    // A message that is not a WakeWindowMessage clears the window instead of keeping the previous
    // one.
    wakeWindow_ = named ? named->window : nullptr;
    return 1;
}

QObject* MessageService::wakeWindow() const
{
    std::lock_guard<std::mutex> guard(lock_);
    return wakeWindow_;
}

void MessageService::setWakeFunction(WakeFunction wake)
{
    std::lock_guard<std::mutex> guard(lock_);
    wake_ = std::move(wake);
}
