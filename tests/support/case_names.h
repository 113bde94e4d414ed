// Readable names for the cases of table-driven tests, so a failing case reads as what it is
// rather than as the bytes of its row.
#pragma once

#include <gtest/gtest.h>

#include <cctype>
#include <cmath>
#include <cstdint>
#include <string>
#include <string_view>
#include <type_traits>

namespace test_support {

// A name gtest accepts, built from free text: letters and digits stay, a minus before a digit
// reads "Minus", a point between digits reads "p", and every other run becomes one '_'.
inline std::string CaseName(std::string_view text) {
    std::string out;
    auto digit = [&](std::size_t i) {
        return i < text.size() && std::isdigit(static_cast<unsigned char>(text[i]));
    };
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (std::isalnum(static_cast<unsigned char>(c))) {
            out += c;
        } else if (c == '-' && digit(i + 1)) {
            if (!out.empty() && out.back() != '_') out += '_';
            out += "Minus";
        } else if (c == '.' && i > 0 && digit(i - 1) && digit(i + 1)) {
            out += 'p';
        } else if (!out.empty() && out.back() != '_') {
            out += '_';
        }
    }
    while (!out.empty() && out.back() == '_')
        out.pop_back();
    return out.empty() ? "Empty" : out;
}

// A number as a name part: whole numbers plainly, others with up to three decimals.
template <class N>
std::string Number(N value) {
    if constexpr (std::is_floating_point_v<N>) {
        const double rounded = std::round(static_cast<double>(value) * 1000) / 1000;
        std::string text = std::to_string(rounded);
        while (!text.empty() && text.back() == '0')
            text.pop_back();
        if (!text.empty() && text.back() == '.') text.pop_back();
        return CaseName(text);
    } else {
        return CaseName(std::to_string(value));
    }
}

inline std::string Flag(bool value, std::string_view yes, std::string_view no) {
    return std::string(value ? yes : no);
}

// A name generator that reads the row's own name field.
template <auto Field>
struct NamedBy {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return CaseName(info.param.*Field);
    }
};

// A name generator that reads the row as gtest prints it (the row type's own PrintTo).
struct PrintedName {
    template <class Row>
    std::string operator()(const ::testing::TestParamInfo<Row>& info) const {
        return CaseName(::testing::PrintToString(info.param));
    }
};

// A name generator for plain values (levels, seeds): the value after a word.
struct ValueName {
    std::string_view word;
    template <class V>
    std::string operator()(const ::testing::TestParamInfo<V>& info) const {
        return CaseName(std::string(word) + "_" + Number(info.param));
    }
};

}  // namespace test_support
