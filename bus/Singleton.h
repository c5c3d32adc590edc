#pragma once

// Process-wide object whose constructor publishes it and whose destructor
// withdraws it. Not copyable: there is one of each at a time. The one
// singleton of the program (the scene port's Daz::Singleton builds on it).
// Header-only.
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

    // The published base; cast to T only once T exists (getInstance).
    inline static Singleton* instance_ = nullptr;
};
