#pragma once

// Reference counting and interface queries for the emulated host's objects.
// A class lists its faces once (RefCounted<Self, IFirst, ISecond...>); the
// first face also answers FUnknown. Counts start at 1 and the object deletes
// itself when the last reference goes.

#include "extension/host/Host.h"

#include <atomic>
#include <cstring>
#include <tuple>

namespace hostemu {

using namespace cantor;

// Interfaces a face derives from, which a query must answer as well.
template <class Face>
struct InheritedFaces {
  using type = std::tuple<>;
};
template <>
struct InheritedFaces<IPlatform2> {
  using type = std::tuple<IPlatform>;
};
template <>
struct InheritedFaces<IDeviceList2> {
  using type = std::tuple<IDeviceList>;
};
template <>
struct InheritedFaces<IValue2> {
  using type = std::tuple<IValue>;
};
template <>
struct InheritedFaces<IHWRemote> {
  using type = std::tuple<IPluginBase>;
};

template <class... Faces>
class RefCounted : public Faces... {
public:
  RefCounted() = default;
  RefCounted(const RefCounted&) = delete;
  RefCounted& operator=(const RefCounted&) = delete;

  tresult queryInterface(const TUID iid, void** obj) override {
    if (obj == nullptr) return kInvalidArgument;
    *obj = nullptr;
    if (iid == nullptr) return kNoInterface;
    if (::cantor::FUnknown::iid.Equals(iid)) {
      *obj = static_cast<::cantor::FUnknown*>(firstFace());
    } else {
      (void)(match<Faces>(iid, obj) || ...);
    }
    if (*obj == nullptr) return kNoInterface;
    addRef();
    return kResultOk;
  }
  uint32 addRef() override { return m_count.fetch_add(1, std::memory_order_relaxed) + 1; }
  uint32 release() override {
    const uint32 left = m_count.fetch_sub(1, std::memory_order_acq_rel) - 1;
    if (left == 0) delete this;
    return left;
  }
  uint32 referenceCount() const { return m_count.load(); }

protected:
  virtual ~RefCounted() = default;

private:
  template <class Face>
  bool match(const TUID iid, void** obj) {
    if (Face::iid.Equals(iid)) {
      *obj = static_cast<Face*>(this);
      return true;
    }
    return matchInherited<Face>(iid, obj, static_cast<typename InheritedFaces<Face>::type*>(nullptr));
  }
  template <class Face, class... Bases>
  bool matchInherited([[maybe_unused]] const TUID iid, [[maybe_unused]] void** obj, std::tuple<Bases...>*) {
    return ((Bases::iid.Equals(iid) ? (*obj = static_cast<Bases*>(static_cast<Face*>(this)), true) : false) ||
            ...);
  }
  template <class First, class...>
  struct FirstOf {
    using type = First;
  };
  auto* firstFace() { return static_cast<typename FirstOf<Faces...>::type*>(this); }

  std::atomic<uint32> m_count{1};
};

// Holds the host's own reference to an object it made.
template <class T>
struct Owned {
  T* object = nullptr;
  Owned() = default;
  explicit Owned(T* o) : object(o) {}
  Owned(Owned&& other) noexcept : object(other.object) { other.object = nullptr; }
  Owned& operator=(Owned&& other) noexcept {
    if (this != &other) {
      reset();
      object = other.object;
      other.object = nullptr;
    }
    return *this;
  }
  ~Owned() { reset(); }
  void reset() {
    if (object) object->release();
    object = nullptr;
  }
  T* operator->() const { return object; }
  T& operator*() const { return *object; }
  T* get() const { return object; }
  explicit operator bool() const { return object != nullptr; }
};

}  // namespace hostemu
