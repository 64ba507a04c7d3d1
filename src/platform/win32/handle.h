// One move-only owner for everything Windows hands out: kernel handles, icons,
// fonts, windows, global memory and its locks, the open clipboard, BSTRs,
// SAFEARRAYs and COM pointers. The traits say what "none" is and how to let go.
#pragma once

#include "platform/win32/windows_include.h"

#include <oleauto.h>

#include <utility>

namespace qv::win {

template <typename Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value) : value_(value) {}
  ~UniqueHandle() { Reset(); }

  UniqueHandle(UniqueHandle&& other) noexcept : value_(other.Release()) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) Reset(other.Release());
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  [[nodiscard]] Value Get() const { return value_; }
  [[nodiscard]] bool Valid() const { return Traits::IsValid(value_); }
  explicit operator bool() const { return Valid(); }

  // Gives up ownership without closing.
  [[nodiscard]] Value Release() { return std::exchange(value_, Traits::Invalid()); }

  void Reset(Value value = Traits::Invalid()) {
    Value old = std::exchange(value_, value);
    if (Traits::IsValid(old)) Traits::Close(old);
  }

  // For out-parameters: closes what is held and hands out the slot.
  [[nodiscard]] Value* Put() {
    Reset();
    return &value_;
  }

 private:
  Value value_ = Traits::Invalid();
};

// Traits whose "none" is a null value.
template <typename T, auto CloseFunction>
struct NullIsNone {
  using Value = T;
  static constexpr Value Invalid() { return nullptr; }
  static bool IsValid(Value value) { return value != nullptr; }
  static void Close(Value value) { CloseFunction(value); }
};

// Kernel objects; both null and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
  using Value = HANDLE;
  static Value Invalid() { return nullptr; }
  static bool IsValid(Value value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
  static void Close(Value value) { ::CloseHandle(value); }
};

struct IconTraits : NullIsNone<HICON, ::DestroyIcon> {};
struct FontTraits : NullIsNone<HFONT, ::DeleteObject> {};
struct WindowTraits : NullIsNone<HWND, ::DestroyWindow> {};
struct GlobalMemoryTraits : NullIsNone<HGLOBAL, ::GlobalFree> {};
struct GlobalUnlockTraits : NullIsNone<HGLOBAL, ::GlobalUnlock> {};
struct BstrTraits : NullIsNone<BSTR, ::SysFreeString> {};
struct SafeArrayTraits : NullIsNone<SAFEARRAY*, ::SafeArrayDestroy> {};
struct MappedViewTraits : NullIsNone<void*, ::UnmapViewOfFile> {};

// Holds "the clipboard is open"; closing it is the release.
struct ClipboardTraits {
  using Value = bool;
  static constexpr Value Invalid() { return false; }
  static bool IsValid(Value value) { return value; }
  static void Close(Value) { ::CloseClipboard(); }
};

template <typename Interface>
struct ComTraits {
  using Value = Interface*;
  static constexpr Value Invalid() { return nullptr; }
  static bool IsValid(Value value) { return value != nullptr; }
  static void Close(Value value) { value->Release(); }
};

using KernelHandle = UniqueHandle<KernelHandleTraits>;
using IconHandle = UniqueHandle<IconTraits>;
using FontHandle = UniqueHandle<FontTraits>;
using WindowHandle = UniqueHandle<WindowTraits>;
using GlobalMemory = UniqueHandle<GlobalMemoryTraits>;
using Bstr = UniqueHandle<BstrTraits>;
using SafeArray = UniqueHandle<SafeArrayTraits>;
using MappedView = UniqueHandle<MappedViewTraits>;
using OpenClipboardScope = UniqueHandle<ClipboardTraits>;
template <typename Interface>
using ComPtr = UniqueHandle<ComTraits<Interface>>;

// A held reference to an interface pointer someone else gave us.
template <typename Interface>
[[nodiscard]] ComPtr<Interface> AddRefed(Interface* pointer) {
  if (pointer != nullptr) pointer->AddRef();
  return ComPtr<Interface>(pointer);
}

// QueryInterface into an owner; empty when the object lacks the interface.
template <typename Wanted, typename Interface>
[[nodiscard]] ComPtr<Wanted> QueryAs(Interface* pointer) {
  ComPtr<Wanted> result;
  if (pointer != nullptr) {
    pointer->QueryInterface(__uuidof(Wanted), reinterpret_cast<void**>(result.Put()));
  }
  return result;
}

// A locked global memory block; unlocked when it goes.
class GlobalLockScope {
 public:
  explicit GlobalLockScope(HGLOBAL memory)
      : data_(memory != nullptr ? ::GlobalLock(memory) : nullptr),
        lock_(data_ != nullptr ? memory : nullptr) {}
  [[nodiscard]] void* Data() const { return data_; }
  [[nodiscard]] SIZE_T Size() const { return lock_ ? ::GlobalSize(lock_.Get()) : 0; }

 private:
  void* data_;
  UniqueHandle<GlobalUnlockTraits> lock_;
};

}  // namespace qv::win
