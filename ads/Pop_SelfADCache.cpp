/*
 * Turns a picture address into a texture, from the disk or over the network. ReadCached tries the
 * file that CachePath names and Request downloads; both pass their bytes through Decode, so a
 * stored file meets the same checks as a fresh answer. Fetches under way sit in a map shared by
 * Request and its callback, which lets several callers wait on one Fetch. Request does not look at
 * the disk, so a caller that wants the stored copy calls ReadCached first.
 */
#include "ads/Pop_SelfADCache.h"

#include <algorithm>
#include <cctype>
#include <map>
#include <vector>

#include "core/RunLocal.h"
#include "core/file_util.h"
#include "core/hooks.h"
#include "net/HttpClient.h"
#include "platform/engine/decode.h"
#include "platform/engine/log.h"

namespace {

using FetchMap = std::map<std::string, std::shared_ptr<SelfADPictureCache::Fetch>>;

FetchMap& InFlight() {
    static Korvane::Core::RunLocal<FetchMap> perRun;
    return perRun.get();
}

// Joins four bytes with the highest first, the order PNG uses: 00 00 08 00 gives 2048. Nothing is
// checked here, so the caller must make sure that at + 3 is inside the span.
std::uint32_t BigEndian32(std::span<const std::uint8_t> b, std::size_t at) {
    return (std::uint32_t{b[at]} << 24) | (std::uint32_t{b[at + 1]} << 16) |
           (std::uint32_t{b[at + 2]} << 8) | std::uint32_t{b[at + 3]};
}

}  // namespace

std::int32_t SelfADPictureCache::UrlHash(std::string_view url) {
    std::uint32_t h = 2166136261u;
    for (char c : url) {
        // Without the cast, a byte of 0x80 or more would be sign-extended where char is signed,
        // and the same address would hash differently across platforms.
        h ^= static_cast<unsigned char>(c);
        h *= 16777619u;
    }
    return static_cast<std::int32_t>(h);
}

// The hash is signed, so a file name can begin with a minus sign. A change to UrlHash or to this
// pattern leaves pictures already stored under names that are no longer looked up.
std::string SelfADPictureCache::CachePath(const std::string& url) {
    return Korvane::Core::PersistentDataPath() + "/" + std::to_string(UrlHash(url)) + ".png";
}

bool SelfADPictureCache::IsHttpsUrl(std::string_view url) {
    constexpr std::string_view kScheme = "https://";
    // Refuses the bare scheme of eight characters too, and keeps url[i] in range in the loop
    // below.
    if (url.size() <= kScheme.size()) return false;
    for (std::size_t i = 0; i < kScheme.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(url[i])) != kScheme[i]) return false;
    for (char c : url)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    return true;
}

std::shared_ptr<engine::Texture2D> SelfADPictureCache::Decode(std::span<const std::uint8_t> bytes,
                                                              std::string* error) {
    if (bytes.size() > kMaxPictureBytes) {
        *error = "picture of " + std::to_string(bytes.size()) + " bytes is over the cap";
        return nullptr;
    }
    // Signature (8), IHDR length and type (8), then width and height.
    static constexpr std::uint8_t kSignature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    // The height field ends at byte 24 (8 + 4 + 4 + 4 + 4), so this length test covers the reads
    // at 16 and 20 as well as the signature comparison.
    if (bytes.size() < 24 || !std::equal(kSignature, kSignature + 8, bytes.begin())) {
        *error = "not a PNG picture";
        return nullptr;
    }
    const std::uint32_t width = BigEndian32(bytes, 16);
    const std::uint32_t height = BigEndian32(bytes, 20);
    // Both sides are unsigned, so a header value such as 0x80000000 compares as huge, not as
    // negative. A side of exactly 2048 passes.
    if (width > kMaxPictureSide || height > kMaxPictureSide) {
        *error = "picture of " + std::to_string(width) + " x " + std::to_string(height) +
                 " pixels is over the cap";
        return nullptr;
    }
    return engine::DecodePng(bytes, error);
}

std::shared_ptr<engine::Texture2D> SelfADPictureCache::ReadCached(const std::string& url) {
    const std::string path = CachePath(url);
    auto bytes = Korvane::Core::FileUtil::ReadFileByPathToByte(path);
    // No stored file is the ordinary first-time case and gets no warning here.
    if (!bytes) return nullptr;
    std::string error;
    auto texture = Decode(*bytes, &error);
    if (!texture) {
        engine::LogWarning("Pop_SelfAD: cached picture " + path + " is damaged (" + error +
                           "); fetched again");
        Korvane::Core::FileUtil::DeleteFileByPath(path);
    }
    return texture;
}

std::shared_ptr<SelfADPictureCache::Fetch> SelfADPictureCache::Request(const std::string& url) {
    FetchMap& inFlight = InFlight();
    if (auto it = inFlight.find(url); it != inFlight.end()) return it->second;
    auto fetch = std::make_shared<Fetch>();
    if (!IsHttpsUrl(url)) {
        engine::LogError("Pop_SelfAD: picture address refused, https only");
        // Finished without a texture, so a caller waiting on done does not wait forever. It stays
        // out of the map because no callback would remove it.
        fetch->done = true;
        return fetch;
    }
    // Entered before the request starts: a callback that ran during Get would otherwise erase
    // nothing, and the finished fetch would stay in the map.
    inFlight[url] = fetch;
    Korvane::Core::HttpClient::Get(url, [fetch, url](Korvane::Core::HttpRet& ret) {
        // The entry goes and done is set ahead of the early returns, so a failure also ends the
        // wait and the address can be requested again.
        InFlight().erase(url);
        fetch->done = true;
        if (!ret.isOk()) {
            engine::LogError(ret.ErrorMsg());
            return;
        }
        std::vector<std::uint8_t> bytes;
        if (ret.downloadHandler) bytes = ret.downloadHandler->data();
        std::string error;
        auto texture = Decode(bytes, &error);
        if (!texture) {
            engine::LogError("Pop_SelfAD: picture not taken: " + error);
            return;
        }
        fetch->texture = texture;
        // Stores the decoded pixels encoded anew, not the downloaded bytes, and only after Decode
        // has accepted them.
        Korvane::Core::FileUtil::WriteFileToByte(
            CachePath(url), engine::EncodePng(texture->width, texture->height, texture->pixels()));
    });
    return fetch;
}
