/*
 * Keeps the table that turns a slot and generation pair into a live object or null. Construction
 * takes a freed slot or appends one, destruction frees it for a later object, and lookups compare
 * generations. The table has no lock.
 */
#include "platform/engine/object.h"

#include <vector>

namespace engine {
namespace {

struct Slot {
    Object* object = nullptr;
    std::uint32_t generation = 1;
};

// Objects are made and destroyed on the main thread only.
struct SlotTable {
    std::vector<Slot> slots = std::vector<Slot>(1);  // slot 0 is the null handle
    std::vector<std::uint32_t> free;
    std::size_t live = 0;
};

// The Object constructor calls this, so the table is complete before any static Object is and
// outlives it.
SlotTable& table() {
    static SlotTable t;
    return t;
}

}  // namespace

Object::Object() {
    SlotTable& t = table();
    if (t.free.empty()) {
        slot_ = static_cast<std::uint32_t>(t.slots.size());
        t.slots.emplace_back();
    } else {
        slot_ = t.free.back();
        t.free.pop_back();
    }
    Slot& s = t.slots[slot_];
    s.object = this;
    generation_ = s.generation;
    ++t.live;
}

Object::~Object() {
    SlotTable& t = table();
    Slot& s = t.slots[slot_];
    s.object = nullptr;
    // A handle holding (5, 1) stops matching once slot 5 is at generation 2, even after a new
    // object moves in.
    ++s.generation;
    t.free.push_back(slot_);
    --t.live;
}

Object* Object::Lookup(std::uint32_t slot, std::uint32_t generation) {
    SlotTable& t = table();
    if (slot >= t.slots.size()) return nullptr;
    const Slot& s = t.slots[slot];
    return s.generation == generation ? s.object : nullptr;
}

std::size_t Object::LiveCount() {
    return table().live;
}

}  // namespace engine
