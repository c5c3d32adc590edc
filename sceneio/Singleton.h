#pragma once

#include <boost/noncopyable.hpp>

namespace Daz {

// Process-wide single instance: the constructor of T registers the object,
// its destructor clears the registration.
template <class T>
class Singleton : private boost::noncopyable
{
public:
    static T* mSingleton;

    Singleton() { mSingleton = static_cast<T*>(this); }
    virtual ~Singleton() { mSingleton = nullptr; }

    static T& getSingleton() { return *mSingleton; }
    static T* getSingletonPtr() { return mSingleton; }
};

template <class T>
T* Singleton<T>::mSingleton = nullptr;

} // namespace Daz
