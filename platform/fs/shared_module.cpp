/*
 * Finds the program's own folder through Linux's /proc and loads modules with dlopen, turning the
 * loader's failures into text.
 */
#include "platform/fs/shared_module.h"

#include <dlfcn.h>

#include <filesystem>
#include <system_error>

namespace platform_fs {

std::string ExecutableFolder() {
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::string() : self.parent_path().string();
}

void* OpenModuleSymbol(const std::string& path, const char* symbol, std::string& why) {
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* e = ::dlerror();
        why = e ? e : "can't open " + path;
        return nullptr;
    }
    ::dlerror();
    // The dlerror call before this clears any older message, so the text read after a failed
    // lookup belongs to this symbol. An address of null counts as missing.
    void* address = ::dlsym(handle, symbol);
    if (!address) {
        const char* e = ::dlerror();
        why = e ? e : std::string(symbol) + " is not in " + path;
        return nullptr;
    }
    return address;
}

}  // namespace platform_fs
