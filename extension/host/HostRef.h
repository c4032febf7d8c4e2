#pragma once

// A counted reference to a host or module object: releases what it holds,
// and queries interfaces by their `iid`.

#include <utility>

#include "extension/host/HostInterfaces.h"

namespace cantor {

template <class T>
class HostRef {
public:
  HostRef() = default;
  HostRef(std::nullptr_t) {}
  ~HostRef() { reset(); }

  // Takes over a reference the caller already owns.
  static HostRef adopt(T* object) {
    HostRef ref;
    ref.m_object = object;
    return ref;
  }
  // Adds a reference of its own.
  static HostRef retain(T* object) {
    if (object) object->addRef();
    return adopt(object);
  }
  // The object's T face (a counted reference), or an empty HostRef.
  template <class U>
  static HostRef query(U* object) {
    void* out = nullptr;
    if (object == nullptr || object->queryInterface(T::iid.data(), &out) != kResultOk)
      return {};
    return adopt(static_cast<T*>(out));
  }
  // The host's service offering T, or an empty HostRef.
  static HostRef service(IHostClasses* host) {
    void* out = nullptr;
    if (host == nullptr || host->getService(T::iid.data(), &out) != kResultOk) return {};
    return adopt(static_cast<T*>(out));
  }

  HostRef(const HostRef& other) : m_object(other.m_object) {
    if (m_object) m_object->addRef();
  }
  HostRef(HostRef&& other) noexcept : m_object(std::exchange(other.m_object, nullptr)) {}
  HostRef& operator=(HostRef other) noexcept {
    std::swap(m_object, other.m_object);
    return *this;
  }

  void reset() {
    if (T* object = std::exchange(m_object, nullptr)) object->release();
  }
  // Gives up the reference without releasing it.
  T* detach() { return std::exchange(m_object, nullptr); }

  T* get() const { return m_object; }
  T* operator->() const { return m_object; }
  explicit operator bool() const { return m_object != nullptr; }

private:
  T* m_object = nullptr;
};

}  // namespace cantor
