// The SDK tools' device id, hashing, ciphers, random strings, colours and duration texts.
#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "core/RunLocal.h"
#include "core/hooks.h"
#include "core/log.h"
#include "core/sdk_file_util.h"
#include "core/tools.h"
#include "platform/crypto/crypto.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/text.h"

namespace K_SDK {
namespace {

using Korvane::Core::CoreHooks;

// An empty setting alone is enough for GetDeviceID to make a new id, so changing this key gives
// installed devices a new identity.
constexpr const char* kDeviceKey = "korvane_device";
constexpr const char* kDeviceFile = "device";

// An empty result means there is no internal copy to read or write, and GetDeviceID tests for that
// before each use.
std::string InternalDevicePath() {
    const auto& hook = CoreHooks::Get().java.GetInternalPath;
    const std::string folder = hook ? hook() : std::string();
    // Without a folder the copy would land at the filesystem root.
    return folder.empty() ? std::string() : folder + "/" + kDeviceFile;
}

// .NET's "D2": at least two digits, the sign in front.
std::string D2(int value) {
    char buffer[16];
    // The minus is written apart because "%02d" counts it as part of the width: -5 would come out
    // as "-5" instead of "-05".
    std::snprintf(buffer, sizeof buffer, value < 0 ? "-%02d" : "%02d", value < 0 ? -value : value);
    return buffer;
}

}  // namespace

// The id lives in three places: a stored setting, a file of the app and a file in the internal
// folder. It is kept only while the setting exists and the file copy is missing or agrees with it;
// otherwise a new id replaces all of them.
std::string Tools::GetDeviceID() {
    const std::string stored = Korvane::Core::StoredString(kDeviceKey);
    const std::string appCopy = FileUtil::ReadFile(kDeviceFile);
    const std::string internalPath = InternalDevicePath();
    const std::string internalCopy =
        internalPath.empty() ? std::string() : FileUtil::ReadFileByPath(internalPath);
    // The app's file is preferred, and the internal one counts only when the app's is empty. Both
    // strings are named locals, so the reference stays valid.
    const std::string& fileCopy = appCopy.empty() ? internalCopy : appCopy;

    // An id found only in a file isn't taken over: an empty setting leads to a new id. So does a
    // setting "a" beside a file that holds "b".
    if (stored.empty() || (!fileCopy.empty() && fileCopy != stored)) {
        // The 24 random letters are only the seed; the id itself is their MD5 as 32 hex digits.
        const std::string id = md5(RandomString(24, true));
        FileUtil::WriteFile(kDeviceFile, id);
        Korvane::Core::SetStoredString(kDeviceKey, id);
        if (!internalPath.empty()) FileUtil::WriteFileByPath(internalPath, id);
        return id;
    }
    // Both files were missing, so they are written again from the setting and the id stays the
    // same.
    if (fileCopy.empty()) {
        FileUtil::WriteFile(kDeviceFile, stored);
        if (!internalPath.empty()) FileUtil::WriteFileByPath(internalPath, stored);
    }
    return stored;
}

std::string Tools::GetTkID() {
    const auto& hook = CoreHooks::Get().analyticsDeviceId;
    // The analytics id is hashed once and the engine's id twice. Changing either count would give
    // known devices another id.
    if (hook) return md5(hook());
    const std::string unique =
        engine::Engine::Current() ? engine::Application::deviceUniqueIdentifier() : std::string();
    // Without an engine the text is empty, and since md5 returns an empty text unchanged, the
    // result is empty too.
    return md5(md5(unique));
}

std::string Tools::GetIdfa() {
    const auto& hook = CoreHooks::Get().java.GetUUID;
    return hook ? hook() : std::string();
}

namespace {
Korvane::Core::RunLocal<std::optional<std::string>> iosAdfa;
}

// Holds no value until SetIOSADFA has stored one; an empty text stored there still counts as a
// value.
std::optional<std::string> Tools::IOSADFA() {
    return iosAdfa.get();
}
void Tools::SetIOSADFA(std::string idfa) {
    iosAdfa.get() = std::move(idfa);
}

std::string Tools::md5(const std::string& source) {
    // An empty text is handed back with a warning, not hashed, so callers can get "" where they
    // expect 32 hex digits.
    if (source.empty()) {
        Log::w("需要 MD5 的字符串为空");
        return source;
    }
    return crypto::HexEncode(crypto::Md5(crypto::AsBytes(source)));
}

std::string Tools::md5file(const std::string& file) {
    // Binary mode keeps line ends as they are on disk; translating them would change the hash.
    std::ifstream in(file, std::ios::binary);
    if (!in) {
        throw std::runtime_error(
            "md5file() fail, error:" +
            std::make_error_code(std::errc::no_such_file_or_directory).message() + ": " + file);
    }
    // The whole file is held in memory while it is hashed. An empty file gets the MD5 of zero
    // bytes, unlike an empty text given to md5().
    const std::string bytes{std::istreambuf_iterator<char>(in), {}};
    if (in.bad()) throw std::runtime_error("md5file() fail, error:read failed: " + file);
    return crypto::HexEncode(crypto::Md5(crypto::AsBytes(bytes)));
}

std::string Tools::Base64Encode(const std::string& message) {
    return crypto::Base64Encode(crypto::AsBytes(message));
}

// Text that isn't Base64 gives an empty string and a warning, so a caller can't tell it from valid
// input that decodes to nothing.
std::string Tools::Base64Decode(const std::string& message) {
    auto bytes = crypto::Base64Decode(message);
    if (!bytes) {
        Log::w("Base64Decode: not Base64");
        return {};
    }
    return crypto::ToText(*bytes);
}

std::optional<std::string> Tools::AesEncrypt(const std::string& str, const std::string& key,
                                             CipherMode mode) {
    // No value means nothing was encrypted: empty input, another mode than ECB, or a refusal by
    // the cipher. On success the bytes come back as Base64 text.
    if (str.empty() || key.empty()) return std::nullopt;
    if (mode != CipherMode::ECB) {
        Log::w("AesEncrypt: only the ECB mode is served");
        return std::nullopt;
    }
    auto cipher = crypto::AesEcbEncrypt(crypto::AsBytes(key), crypto::AsBytes(str));
    if (!cipher) return std::nullopt;
    return crypto::Base64Encode(*cipher);
}

std::optional<std::string> Tools::AesDecrypt(const std::string& str, const std::string& key,
                                             CipherMode mode) {
    if (str.empty()) return std::nullopt;
    if (mode != CipherMode::ECB) {
        Log::w("AesDecrypt: only the ECB mode is served");
        return std::nullopt;
    }
    // Undoes AesEncrypt in reverse order: first the Base64, then the cipher. Failure of either
    // step gives no value.
    auto bytes = crypto::Base64Decode(str);
    if (!bytes) return std::nullopt;
    auto plain = crypto::AesEcbDecrypt(crypto::AsBytes(key), *bytes);
    if (!plain) return std::nullopt;
    return crypto::ToText(*plain);
}

std::string Tools::RandomString(int size, bool lowerCase) {
    std::string out;
    // This also guards the cast below: -1 as an unsigned size would ask for a huge reserve.
    if (size <= 0) return out;
    out.reserve(static_cast<std::size_t>(size));
    const char first = lowerCase ? 'a' : 'A';
    for (int i = 0; i < size; ++i)
        out += static_cast<char>(first + Korvane::Core::SharedRandom::Range(0, 25));
    return out;
}

// Failure gives 0, the same as the text "0". There is no cut at a dot here, so "12.5" gives 0,
// while " +7 " gives 7.
int Tools::Str2Int(const std::string& str) {
    std::string_view text(str);
    // std::isspace is undefined for negative values, hence the cast; bytes of UTF-8 text can be
    // negative as char.
    auto blank = [](char c) { return std::isspace(static_cast<unsigned char>(c)) != 0; };
    while (!text.empty() && blank(text.front()))
        text.remove_prefix(1);
    while (!text.empty() && blank(text.back()))
        text.remove_suffix(1);
    if (!text.empty() && text.front() == '+') text.remove_prefix(1);
    int value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return text.empty() || ec != std::errc() || ptr != end ? 0 : value;
}

bool Tools::IsChinese() {
    // Without an engine there is no language to ask for, and the answer is false.
    if (!engine::Engine::Current()) return false;
    const engine::SystemLanguage language = engine::Application::systemLanguage();
    return language == engine::SystemLanguage::Chinese ||
           language == engine::SystemLanguage::ChineseSimplified ||
           language == engine::SystemLanguage::ChineseTraditional;
}

engine::Color Tools::GetColorHex(const std::string& strHexColor) {
    // A text that can't be read as a colour gives black with alpha 0, which is invisible when
    // drawn with blending.
    return engine::ParseHtmlColor(strHexColor).value_or(engine::Color{0, 0, 0, 0});
}

engine::Color Tools::GetColor255(int r, int g, int b, int a) {
    // The divisor is a float because integer division would turn each value from 0 to 254 into 0.
    // Values aren't clamped: 510 gives 2.
    return {r / 255.f, g / 255.f, b / 255.f, a / 255.f};
}

// Larger units appear only when needed, and hours don't roll over into days. 3725 gives "01:02:05"
// with isShow0 and "1:2:5" without; 59 gives just "59", and 90000 gives hours of 25.
std::string Tools::FormatTime(int time, bool isShow0) {
    auto part = [isShow0](int v) { return isShow0 ? D2(v) : std::to_string(v); };
    if (time < 60) return part(time);
    if (time < 3600) return part(time / 60) + ":" + part(time % 60);
    return part(time / 3600) + ":" + part(time % 3600 / 60) + ":" + part(time % 60);
}

// Builds the text from left to right, so whether out is still empty tells whether a larger unit
// stands in front. With isHMSFomart, 65 gives "00:01:05"; without it, "01:05". Hours aren't
// padded: 3725 with isHMSFomart gives "1:02:05".
std::string Tools::FormatTime1(int value, bool isHMSFomart) {
    if (value <= 0) return isHMSFomart ? "00:00:00" : "00:00";
    const int hours = value / 3600;
    const int minutes = value % 3600 / 60;
    const int seconds = value % 60;
    std::string out;
    if (hours > 0) {
        out = std::to_string(hours);
    } else if (isHMSFomart) {
        out = "00";
    }
    if (minutes > 0) {
        out += (out.empty() ? "" : ":") + D2(minutes);
    } else if (isHMSFomart) {
        out += ":00";
    }
    if (seconds > 0) {
        // With no larger unit in front, the minutes are filled in here, so 45 gives "00:45".
        out += (out.empty() ? "00:" : ":") + D2(seconds);
    } else if (!out.empty() || isHMSFomart) {
        // A whole minute still needs its seconds: 120 has "02" so far and becomes "02:00".
        out += ":00";
    } else {
        out = "00:00";
    }
    return out;
}

}  // namespace K_SDK
