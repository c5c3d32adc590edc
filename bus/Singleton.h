#pragma once

// Process-wide object whose constructor publishes it and whose destructor
// withdraws it. Not copyable: there is one of each at a time.
template <class T>
class Singleton
{
public:
    Singleton(const Singleton&) = delete;
    Singleton& operator=(const Singleton&) = delete;

    // The live instance, or null when none exists.
    static T* getInstance() { return static_cast<T*>(instance_); }

protected:
    // The base is published: T is not constructed yet, so no cast to T here.
    Singleton() { instance_ = this; }
    ~Singleton()
    {
        if (instance_ == this)
            instance_ = nullptr;
    }

private:
    inline static Singleton* instance_ = nullptr;
};
