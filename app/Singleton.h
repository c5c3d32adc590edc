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
    static T* getInstance() { return instance_; }

protected:
    Singleton() { instance_ = static_cast<T*>(this); }
    ~Singleton()
    {
        if (instance_ == static_cast<T*>(this))
            instance_ = nullptr;
    }

private:
    inline static T* instance_ = nullptr;
};
