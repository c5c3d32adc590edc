#include "app/UiThreadWake.h"

#include "app/MessageService.h"

#include <QCoreApplication>
#include <QEvent>

namespace {

class WakeEvent : public QEvent
{
public:
    explicit WakeEvent(QObject* window)
        : QEvent(static_cast<QEvent::Type>(UiThreadWake::eventType())), window(window)
    {
    }
    QObject* window;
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
    bus_.setWakeFunction([this](QObject* window) { QCoreApplication::postEvent(this, new WakeEvent(window)); });
}

UiThreadWake::~UiThreadWake()
{
    bus_.setWakeFunction(nullptr);
}

bool UiThreadWake::event(QEvent* event)
{
    if (event->type() == eventType()) {
        if (onWake_)
            onWake_(static_cast<WakeEvent*>(event)->window);
        return true;
    }
    return QObject::event(event);
}
