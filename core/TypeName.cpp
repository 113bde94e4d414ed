#include "core/TypeName.h"

namespace Korvane::Core {

namespace detail {

std::string TypeNameFromSignature(std::string_view signature) {
    // GCC writes "[with T = X; ...]", clang "[T = X]".
    std::size_t start = signature.find("T = ");
    if (start == std::string_view::npos) return std::string(signature);
    start += 4;
    std::size_t end = start;
    int depth = 0;
    for (; end < signature.size(); ++end) {
        char c = signature[end];
        if (c == '<' || c == '(' || c == '{') ++depth;
        if (c == '>' || c == ')' || c == '}') --depth;
        if (depth == 0 && (c == ';' || c == ']')) break;
    }
    std::string out;
    std::string_view name = signature.substr(start, end - start);
    for (std::size_t i = 0; i < name.size(); ++i) {
        if (name[i] == ':' && i + 1 < name.size() && name[i + 1] == ':') {
            out += '.';
            ++i;
        } else {
            out += name[i];
        }
    }
    return out;
}

}  // namespace detail

std::string WithoutNamespace(std::string_view fullName) {
    // Dots inside template arguments belong to the arguments, not to the class's namespaces.
    std::size_t cut = fullName.find('<');
    std::string_view head = fullName.substr(0, cut);
    std::size_t dot = head.rfind('.');
    return std::string(dot == std::string_view::npos ? fullName : fullName.substr(dot + 1));
}

}  // namespace Korvane::Core
