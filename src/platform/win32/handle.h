// One move-only owner for everything Windows hands out: kernel handles, icons,
// fonts, windows, global memory and its locks, the open clipboard, BSTRs,
// SAFEARRAYs and COM pointers. The traits say what "none" is and how to let go.
#pragma once

#include "platform/win32/windows_include.h"

#include <oleauto.h>

#include <atomic>
#include <utility>

#include "platform/win32/held_handles.h"

namespace qv::win {

// What the owners of one kind hold now: taken in minus let go. Wine answers 0 to
// every per-process handle and GDI count, so the leak checks read these instead.
inline std::atomic<long> heldByOwners[kHandleKindCount] = {};

[[nodiscard]] inline long HeldHandles(HandleKind kind) {
  return heldByOwners[static_cast<int>(kind)].load(std::memory_order_relaxed);
}

template <typename Traits>
class UniqueHandle {
 public:
  using Value = typename Traits::Value;

  UniqueHandle() = default;
  explicit UniqueHandle(Value value) : value_(value) { Tally(value_, +1); }
  ~UniqueHandle() { Reset(); }

  UniqueHandle(UniqueHandle&& other) noexcept
      : value_(std::exchange(other.value_, Traits::Invalid())) {}
  UniqueHandle& operator=(UniqueHandle&& other) noexcept {
    if (this != &other) {
      Reset();
      value_ = std::exchange(other.value_, Traits::Invalid());
    }
    return *this;
  }
  UniqueHandle(const UniqueHandle&) = delete;
  UniqueHandle& operator=(const UniqueHandle&) = delete;

  [[nodiscard]] Value Get() const { return value_; }
  [[nodiscard]] bool Valid() const { return Traits::IsValid(value_); }
  explicit operator bool() const { return Valid(); }

  // Gives up ownership without closing. The value stays counted as held: whoever
  // took it lets it go out of our sight.
  [[nodiscard]] Value Release() { return std::exchange(value_, Traits::Invalid()); }

  void Reset(Value value = Traits::Invalid()) {
    Value old = std::exchange(value_, value);
    Tally(value_, +1);
    if (Traits::IsValid(old)) {
      Traits::Close(old);
      Tally(old, -1);
    }
  }

  // For out-parameters: closes what is held and hands out the slot, which counts
  // what was written into it at the end of the call's full expression.
  class Slot {
   public:
    explicit Slot(UniqueHandle& owner) : owner_(owner) {}
    Slot(const Slot&) = delete;
    Slot& operator=(const Slot&) = delete;
    ~Slot() { Tally(owner_.value_, +1); }
    operator Value*() const { return &owner_.value_; }
    explicit operator void**() const { return reinterpret_cast<void**>(&owner_.value_); }

   private:
    UniqueHandle& owner_;
  };
  [[nodiscard]] Slot Put() {
    Reset();
    return Slot(*this);
  }

 private:
  static void Tally(Value value, long change) {
    if (Traits::IsValid(value)) {
      heldByOwners[static_cast<int>(Traits::kKind)].fetch_add(change, std::memory_order_relaxed);
    }
  }

  Value value_ = Traits::Invalid();
};

// Traits whose "none" is a null value.
template <typename T, auto CloseFunction, HandleKind Kind>
struct NullIsNone {
  using Value = T;
  static constexpr HandleKind kKind = Kind;
  static constexpr Value Invalid() { return nullptr; }
  static bool IsValid(Value value) { return value != nullptr; }
  static void Close(Value value) { CloseFunction(value); }
};

// Kernel objects; both null and INVALID_HANDLE_VALUE mean none.
struct KernelHandleTraits {
  using Value = HANDLE;
  static constexpr HandleKind kKind = HandleKind::Kernel;
  static Value Invalid() { return nullptr; }
  static bool IsValid(Value value) { return value != nullptr && value != INVALID_HANDLE_VALUE; }
  static void Close(Value value) { ::CloseHandle(value); }
};

struct IconTraits : NullIsNone<HICON, ::DestroyIcon, HandleKind::Icon> {};
struct FontTraits : NullIsNone<HFONT, ::DeleteObject, HandleKind::Font> {};
struct WindowTraits : NullIsNone<HWND, ::DestroyWindow, HandleKind::Window> {};
struct GlobalMemoryTraits : NullIsNone<HGLOBAL, ::GlobalFree, HandleKind::GlobalMemory> {};
struct GlobalUnlockTraits : NullIsNone<HGLOBAL, ::GlobalUnlock, HandleKind::GlobalLock> {};
struct BstrTraits : NullIsNone<BSTR, ::SysFreeString, HandleKind::Bstr> {};
struct SafeArrayTraits : NullIsNone<SAFEARRAY*, ::SafeArrayDestroy, HandleKind::SafeArray> {};
struct MappedViewTraits : NullIsNone<void*, ::UnmapViewOfFile, HandleKind::MappedView> {};

// Holds "the clipboard is open"; closing it is the release.
struct ClipboardTraits {
  using Value = bool;
  static constexpr HandleKind kKind = HandleKind::OpenClipboard;
  static constexpr Value Invalid() { return false; }
  static bool IsValid(Value value) { return value; }
  static void Close(Value) { ::CloseClipboard(); }
};

template <typename Interface>
struct ComTraits {
  using Value = Interface*;
  static constexpr HandleKind kKind = HandleKind::Com;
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
    pointer->QueryInterface(__uuidof(Wanted), static_cast<void**>(result.Put()));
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
