#pragma once

#include <QObject>

#include <atomic>
#include <functional>

class MessageService;

// Carries the bus's wake over to the Qt main thread. While it lives, a post
// with wake from any thread becomes a queued event on this object, and the
// main thread's event loop calls the handler with the wake window as it is
// then (the program repaints that window, which processes the bus queue).
// Wakes posted before the handler has run are one wake: that one pass
// delivers all of their messages, so a busy worker cannot flood the event
// queue. Create it on the main thread; it must not outlive the bus.
class UiThreadWake : public QObject
{
public:
    using Handler = std::function<void(QObject* window)>;

    UiThreadWake(MessageService& bus, Handler onWake, QObject* parent = nullptr);
    ~UiThreadWake() override;

    // The event type a wake is posted as.
    static int eventType();

protected:
    bool event(QEvent* event) override;

private:
    MessageService& bus_;
    Handler onWake_;
    std::atomic<bool> pending_{false};
};
