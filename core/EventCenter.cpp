/*
 * Keeps listener lists by event name and calls them synchronously on the sender's stack. The
 * public overloads turn enum names into text and pack either callback form into an EventStruct,
 * then go through Add or Set. Listeners may add, remove or send while being called, so a depth
 * counter tells when lists are being walked: removals then only mark entries dead, and the
 * outermost send compacts the lists as it ends.
 */
#include "core/EventCenter.h"

#include <array>
#include <exception>
#include <map>
#include <vector>

#include "core/RunLocal.h"
#include "platform/engine/log.h"

namespace Korvane::Core {
namespace {

// Indexed by the enum's numeric value, so the order must match EventCenterName. A new member needs
// its name at the same position.
constexpr std::array<const char*, 21> kNames = {
    "PlayVideoName",
    "PlayInterstitialName",
    "RewardComplete",
    "RewardClose",
    "RewardFail",
    "InterstitialClose",
    "AdClose",
    "PlayAd",
    "TopOnEcpm",
    "UserInfo",
    "LoginOut",
    "SwitchAccount",
    "IDFA",
    "LanguageChanged",
    "OnUserDataSignError",
    "AdRevenue",
    "AdPlayInfo",
    "IAPInitOk",
    "InstallReferrer",
    "InstallReferrer_gp",
    "RestartGame",
};

struct Entry {
    EventStruct event;
    // Removed while a send was walking; erased once the outermost send is over, so that no
    // walk sees its list shift under it.
    bool dead = false;
};

struct State {
    // The transparent comparator lets find take a string_view without building a std::string.
    std::map<std::string, std::vector<Entry>, std::less<>> notifyDic;
    // Depth of nested sends, not a flag: a listener that sends another event raises it to 2, and
    // compaction waits until it is back to 0.
    int sending = 0;
    bool anyDead = false;
};

State& state() {
    static RunLocal<State> perRun;
    return perRun.get();
}

// Creates the list on first use. Names are never erased from the map, so a reference to a list
// stays valid while other names are added.
std::vector<Entry>& ListOf(State& s, std::string_view name) {
    auto it = s.notifyDic.find(name);
    if (it == s.notifyDic.end())
        it = s.notifyDic.emplace(std::string(name), std::vector<Entry>{}).first;
    return it->second;
}

void Kill(State& s, Entry& e) {
    e.dead = true;
    s.anyDead = true;
}

void Add(const void* owner, std::string_view name, EventStruct event) {
    if (!owner) {
        engine::LogError("EventCenter ->A callback function cannot be a static function.");
        return;
    }
    // Callers leave the owner null in the struct they pass; it is filled in here.
    event.regTaget = owner;
    ListOf(state(), name).push_back({std::move(event)});
}

void Set(const void* owner, std::string_view name, EventStruct event) {
    State& s = state();
    std::vector<Entry>& list = ListOf(s, name);
    // During a send the old entries are marked, not cleared, because a walk may be inside this
    // list. With two listeners, a Set from the first marks indexes 0 and 1 dead and appends at 2;
    // that same walk skips 1 and calls 2.
    if (s.sending > 0) {
        for (Entry& e : list)
            Kill(s, e);
    } else {
        list.clear();
    }
    event.regTaget = owner;
    list.push_back({std::move(event)});
}

// Must run with no send in progress, since erasing shifts the positions a walk relies on. Emptied
// lists keep their map key.
void Compact(State& s) {
    for (auto& [name, list] : s.notifyDic)
        std::erase_if(list, [](const Entry& e) { return e.dead; });
    s.anyDead = false;
}

}  // namespace

std::string ToString(EventCenterName name) {
    const auto value = static_cast<std::int32_t>(name);
    // The sign is checked before the cast to size_t. With 21 names, 20 gives "RestartGame" and 21
    // gives "21".
    if (value >= 0 && static_cast<std::size_t>(value) < kNames.size())
        return kNames[static_cast<std::size_t>(value)];
    return std::to_string(value);
}

void EventCenter::AddEvent(const void* regTaget, std::string_view Name, Action action) {
    Add(regTaget, Name, {nullptr, std::move(action), nullptr});
}
void EventCenter::AddEvent(const void* regTaget, std::string_view Name, Action0 action) {
    Add(regTaget, Name, {nullptr, nullptr, std::move(action)});
}
void EventCenter::AddEvent(const void* regTaget, EventCenterName Name, Action action) {
    AddEvent(regTaget, ToString(Name), std::move(action));
}
void EventCenter::AddEvent(const void* regTaget, EventCenterName Name, Action0 action) {
    AddEvent(regTaget, ToString(Name), std::move(action));
}

void EventCenter::SetEvent(const void* regTaget, std::string_view Name, Action action) {
    Set(regTaget, Name, {nullptr, std::move(action), nullptr});
}
void EventCenter::SetEvent(const void* regTaget, std::string_view Name, Action0 action) {
    Set(regTaget, Name, {nullptr, nullptr, std::move(action)});
}
void EventCenter::SetEvent(const void* regTaget, EventCenterName Name, Action action) {
    SetEvent(regTaget, ToString(Name), std::move(action));
}
void EventCenter::SetEvent(const void* regTaget, EventCenterName Name, Action0 action) {
    SetEvent(regTaget, ToString(Name), std::move(action));
}

// Searches the lists of all names, so its cost grows with the total number of listeners. An
// unknown owner changes nothing.
void EventCenter::RemoveEvent(const void* regTaget) {
    State& s = state();
    for (auto& [name, list] : s.notifyDic) {
        if (s.sending > 0) {
            for (Entry& e : list)
                if (e.event.regTaget == regTaget) Kill(s, e);
        } else {
            std::erase_if(list, [&](const Entry& e) { return e.event.regTaget == regTaget; });
        }
    }
}

void EventCenter::SendEvent(std::string_view Name, const std::any& args) {
    State& s = state();
    // The iterator stays valid through the loop: listeners may insert new names, but map insertion
    // doesn't move existing nodes.
    auto it = s.notifyDic.find(Name);
    if (it == s.notifyDic.end()) return;
    ++s.sending;
    // By position, reading the length anew: listeners appended during the send run in it.
    for (std::size_t i = 0; i < it->second.size(); ++i) {
        // This reference is good only until a callback runs, as an append can reallocate the
        // vector; nothing below the copies uses it.
        Entry& entry = it->second[i];
        if (entry.dead) continue;
        // An entry with no owner or no callback can't be called, so it is marked for the
        // compaction below.
        if (!entry.event.regTaget || (!entry.event.action && !entry.event.action2)) {
            Kill(s, entry);
            continue;
        }
        // Copies: a listener may add to this list and move the entry while it runs.
        Action action = entry.event.action;
        Action0 action2 = entry.event.action2;
        // No exception leaves the loop, which keeps the depth counter balanced.
        try {
            if (action) action(args);
            if (action2) action2();
        } catch (const std::exception& e) {
            engine::LogError(e.what());
        } catch (...) {
            engine::LogError("unknown error");
        }
    }
    // The decrement comes first, so it happens even when nothing is dead. The anyDead test spares
    // ordinary sends a sweep over all lists.
    if (--s.sending == 0 && s.anyDead) Compact(s);
}

void EventCenter::SendEvent(EventCenterName Name, const std::any& args) {
    SendEvent(ToString(Name), args);
}

}  // namespace Korvane::Core
