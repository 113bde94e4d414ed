// Base of everything the engine owns, and the weak handles user code keeps to it.
#pragma once

#include <concepts>
#include <cstddef>
#include <cstdint>
#include <string>

namespace engine {

// Engine-owned thing with a name. Each live object holds a slot in a table; the slot's
// generation moves on when the object dies, so old handles read as null.
class Object {
  public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    virtual const std::string& name() const { return name_; }
    virtual void set_name(std::string name) { name_ = std::move(name); }

    std::uint32_t slot() const { return slot_; }
    std::uint32_t generation() const { return generation_; }
    // Unique for the whole run; never reused.
    std::uint64_t instanceId() const { return (std::uint64_t{generation_} << 32) | slot_; }

    static Object* Lookup(std::uint32_t slot, std::uint32_t generation);
    static std::size_t LiveCount();

  protected:
    std::string name_;

  private:
    std::uint32_t slot_;
    std::uint32_t generation_;
};

// Weak, generation-checked handle. Reads as null once the object is gone.
template <class T>
class Ref {
  public:
    Ref() = default;
    Ref(std::nullptr_t) {}  // NOLINT
    Ref(T* p) {             // NOLINT: implicit, so a T* can be stored in a field directly
        if (p) {
            slot_ = p->slot();
            generation_ = p->generation();
        }
    }
    template <class U>
    requires std::convertible_to<U*, T*> Ref(const Ref<U>& other)
        : Ref(static_cast<T*>(other.get())) {}  // NOLINT

    T* get() const {
        return slot_ ? static_cast<T*>(static_cast<Object*>(Object::Lookup(slot_, generation_)))
                     : nullptr;
    }
    T* operator->() const { return get(); }
    T& operator*() const { return *get(); }
    explicit operator bool() const { return get() != nullptr; }
    operator T*() const { return get(); }  // NOLINT

    bool operator==(const Ref& o) const { return get() == o.get(); }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }
    void reset() { slot_ = generation_ = 0; }

  private:
    std::uint32_t slot_ = 0;
    std::uint32_t generation_ = 0;
};

}  // namespace engine
