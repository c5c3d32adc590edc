#pragma once

#include "bus/MessageData.h"
#include "bus/Singleton.h"

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

class QObject;

// The in-process message bus. Objects subscribe member functions to message
// ids; a send calls every subscriber of the id at once, on the sender's
// thread. Other threads post into a locked queue and may wake the UI thread,
// which delivers the queued messages in a processing pass, newest first.
//
// Everything but postMessage and setWakeFunction belongs to the UI thread.
class MessageService : public Singleton<MessageService>
{
public:
    using Handler = std::function<int(MessagePtr)>;
    using DeferredCall = std::function<void()>;
    // Identifies a subscriber: its address. A negative owner stands for all.
    using Owner = std::intptr_t;
    // Carries a wake over to the UI thread; called under the bus lock, from
    // whichever thread posts, with the registered wake window.
    using WakeFunction = std::function<void(QObject* window)>;

    explicit MessageService(std::thread::id uiThread = std::this_thread::get_id());
    ~MessageService();

    std::thread::id uiThreadId() const { return uiThread_; }

    // Adds a handler for an id, called after the id's earlier subscribers.
    // A second handler of the same owner for the same id is dropped.
    bool registerHandler(int id, Owner owner, Handler handler);
    // Removes the first handler of the owner for the id; a negative owner
    // removes every handler of the id.
    void unregisterHandler(int id, Owner owner);
    void unregisterHandler(int id, const void* owner) { unregisterHandler(id, ownerOf(owner)); }

    // Queues a one-shot call that the next send runs before it delivers.
    void addDeferredCall(DeferredCall call);

    template <class T>
    bool subscribe(T* object, int id, int (T::*member)(MessagePtr))
    {
        return registerHandler(id, ownerOf(object),
                               [object, member](MessagePtr m) { return (object->*member)(std::move(m)); });
    }
    template <class T>
    bool subscribe(T* object, int id, int (T::*member)(const MessagePtr&))
    {
        return registerHandler(id, ownerOf(object),
                               [object, member](MessagePtr m) { return (object->*member)(m); });
    }
    template <class T>
    void deferCall(T* object, void (T::*member)())
    {
        addDeferredCall([object, member] { (object->*member)(); });
    }

    // Runs the deferred calls, then calls every subscriber of the message's
    // id in subscription order. Returns 1, or -1 for a null message or an id
    // without subscribers.
    int sendMessage(const MessagePtr& message);
    // Appends the message to the incoming queue; with wake, the UI thread is
    // woken. Any thread. A null message is not queued and gives -1.
    int postMessage(MessagePtr message, bool wake);
    // Delivers everything posted since the last pass, newest first, skipping
    // cancelled messages. A pass started from a handler delivers its own
    // batch; the outer pass then goes on with the rest of its batch.
    void processMessages();

    // The handler of 1004: the message's window becomes the wake window.
    int onWakeWindow(MessagePtr message);
    QObject* wakeWindow() const;

    // Sets how a wake reaches the UI thread; empty turns waking off.
    void setWakeFunction(WakeFunction wake);

    static Owner ownerOf(const void* object) { return reinterpret_cast<Owner>(object); }

private:
    struct Entry
    {
        Owner owner;
        Handler handler;
        bool removed = false;
    };
    struct HandlerList
    {
        // Entries stay at one address while a send calls them.
        std::vector<std::unique_ptr<Entry>> entries;
        int live = 0;
    };

    void runDeferredCalls();
    void purgeRemoved();

    std::thread::id uiThread_;

    mutable std::mutex lock_;
    std::vector<MessagePtr> incoming_;   // guarded by lock_
    WakeFunction wake_;                  // guarded by lock_
    QObject* wakeWindow_ = nullptr;      // guarded by lock_

    // UI thread only from here.
    std::vector<MessagePtr> processing_; // delivered from the back
    std::vector<MessagePtr> spare_;      // empty between passes; swapped with incoming_
    int passDepth_ = 0;

    std::map<int, HandlerList> handlers_;
    std::vector<DeferredCall> deferred_;
    int sendDepth_ = 0;
    // Ids whose lists hold entries removed during a send, purged after it.
    std::vector<int> dirtyIds_;
};
