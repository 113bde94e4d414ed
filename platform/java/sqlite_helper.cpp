/*
 * Keeps one process-wide factory behind a lock and makes helpers through it.
 */
#include "platform/java/sqlite_helper.h"

#include <mutex>

namespace java {
namespace {

struct FactorySlot {
    std::mutex lock;
    SQLiteHelperJava::Factory factory;
};

FactorySlot& slot() {
    static FactorySlot s;
    return s;
}

}  // namespace

void SQLiteHelperJava::SetFactory(Factory factory) {
    std::lock_guard guard(slot().lock);
    slot().factory = std::move(factory);
}

std::shared_ptr<SQLiteHelperJava> SQLiteHelperJava::Create() {
    Factory factory;
    {
        std::lock_guard guard(slot().lock);
        // Copied under the lock but called outside it, so a factory that calls SetFactory or
        // Create doesn't deadlock.
        factory = slot().factory;
    }
    return factory ? factory() : nullptr;
}

}  // namespace java
