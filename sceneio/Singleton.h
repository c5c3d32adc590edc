#pragma once

#include <boost/noncopyable.hpp>

#include <cstddef>

namespace Daz {

// Process-wide single instance: the constructor of T registers the object,
// its destructor clears the registration.
template <class T>
class Singleton : private boost::noncopyable
{
public:
    static T* mSingleton;

    // T is not constructed yet, so `this` is not cast down to T (that is
    // undefined here): T's address is this base's minus the base's offset in T.
    Singleton()
    {
        T* const probe = reinterpret_cast<T*>(alignof(T) * 16);
        const std::ptrdiff_t offset =
            reinterpret_cast<char*>(static_cast<Singleton<T>*>(probe)) - reinterpret_cast<char*>(probe);
        mSingleton = reinterpret_cast<T*>(reinterpret_cast<char*>(this) - offset);
    }
    virtual ~Singleton() { mSingleton = nullptr; }

    static T& getSingleton() { return *mSingleton; }
    static T* getSingletonPtr() { return mSingleton; }
};

template <class T>
T* Singleton<T>::mSingleton = nullptr;

} // namespace Daz
