#pragma once
// The bytes of a decoded picture. A decoder writes every byte of its image, so growing the
// buffer leaves the new bytes as they are instead of zeroing them first: for an atlas that is
// megabytes of memory touched twice, on the way to the first frame.
#include <cstdint>
#include <memory>
#include <type_traits>
#include <utility>
#include <vector>

namespace engine {

// std::allocator, except that an element made without a value is left uninitialised.
template <class T>
struct UninitializedAllocator : std::allocator<T> {
  template <class U>
  struct rebind {
    using other = UninitializedAllocator<U>;
  };
  UninitializedAllocator() = default;
  template <class U>
  UninitializedAllocator(const UninitializedAllocator<U>&) noexcept {}
  // Bytes need no constructing: the allocation already made them (only their values are unset).
  template <class U>
  void construct(U* p) noexcept(std::is_nothrow_default_constructible_v<U>) {
    if constexpr (!std::is_trivially_default_constructible_v<U>) ::new (static_cast<void*>(p)) U;
  }
  template <class U, class... Args>
  void construct(U* p, Args&&... args) {
    ::new (static_cast<void*>(p)) U(std::forward<Args>(args)...);
  }
};

// resize(n) leaves the new bytes undefined; resize(n, 0) and assign(n, 0) clear them.
using PixelBytes = std::vector<uint8_t, UninitializedAllocator<uint8_t>>;

}  // namespace engine
