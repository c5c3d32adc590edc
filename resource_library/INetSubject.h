#pragma once

// One-call change notification: the library calls it after a resource was
// added and after a package was registered; panels refresh themselves in it.
class INetSubject {
public:
    virtual ~INetSubject() = default;
    virtual void update() = 0;
};
