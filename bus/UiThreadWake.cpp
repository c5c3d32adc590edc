#include "bus/UiThreadWake.h"

#include "bus/MessageService.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class WakeEvent : public QEvent
{
public:
    WakeEvent() : QEvent(static_cast<QEvent::Type>(UiThreadWake::eventType())) {}
};

} // namespace

int UiThreadWake::eventType()
{
    static const int type = QEvent::registerEventType();
    return type;
}

UiThreadWake::UiThreadWake(MessageService& bus, Handler onWake, QObject* parent)
    : QObject(parent), bus_(bus), onWake_(std::move(onWake))
{
    eventType();
    // postEvent is safe from any thread; the bus calls this under its lock,
    // so once the destructor has cleared it no poster can still reach us.
    bus_.setWakeFunction([this](QObject*) {
        if (!pending_.exchange(true))
            QCoreApplication::postEvent(this, new WakeEvent);
    });
}

UiThreadWake::~UiThreadWake()
{
    bus_.setWakeFunction(nullptr);
}

bool UiThreadWake::event(QEvent* event)
{
    if (event->type() == eventType()) {
        // Cleared first: a post during the handler wakes again.
        pending_.store(false);
        if (onWake_)
            onWake_(bus_.wakeWindow());
        return true;
    }
    return QObject::event(event);
}
