// Names of C++ types as the singletons' object paths and error texts show them.
#pragma once

#include <string>
#include <string_view>

namespace Korvane::Core {

namespace detail {
template <class T>
constexpr std::string_view TypeSignature() {
    return __PRETTY_FUNCTION__;
}
// The "T = ..." part of a compiler's function signature, namespaces joined by dots.
std::string TypeNameFromSignature(std::string_view signature);
}  // namespace detail

// "Korvane.Core.SqlMgr": namespaces and class, joined by dots.
template <class T>
std::string FullTypeName() {
    return detail::TypeNameFromSignature(detail::TypeSignature<T>());
}

// "SqlMgr": the class name without its namespaces.
std::string WithoutNamespace(std::string_view fullName);

template <class T>
std::string ShortTypeName() {
    return WithoutNamespace(FullTypeName<T>());
}

}  // namespace Korvane::Core
