// A shared module opened at run time, for the parts of the program that only some runs need
// (their libraries are loaded with the module, not at launch).
#pragma once

#include <string>

namespace platform_fs {

// The folder the running executable lies in; empty when it can't be told.
std::string ExecutableFolder();

// Opens the module (resolving all its symbols now, so a missing one fails here and not
// mid-run) and answers the address of `symbol` in it. The module stays open for the rest of
// the process. Null, with the reason in `why`, when the module or the symbol is missing.
void* OpenModuleSymbol(const std::string& path, const char* symbol, std::string& why);

}  // namespace platform_fs
