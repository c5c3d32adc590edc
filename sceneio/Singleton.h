#pragma once

#include "bus/Singleton.h"

namespace Daz {

// The scene port's single instance, under the names its callers use: the
// program's one Singleton (bus/Singleton.h). The constructor of T registers
// the object, its destructor clears the registration; T is reached only once
// it exists.
template <class T>
class Singleton : public ::Singleton<T>
{
public:
    // The registration slot (the published base of the live instance, or null).
    inline static ::Singleton<T>*& mSingleton = ::Singleton<T>::instance_;

    virtual ~Singleton() = default;

    static T& getSingleton() { return *::Singleton<T>::getInstance(); }
    static T* getSingletonPtr() { return ::Singleton<T>::getInstance(); }
};

} // namespace Daz
