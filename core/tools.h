// Static utilities of the service layer: the channel model, a clock on server time with
// calendar helpers, the persistent device id and install day, hashing and text ciphers,
// random strings and shuffles, colours, duration texts, and forwards to the Java bridge.
//
// The channel is worked out once per run from the build settings' channel name or, when that
// names no specific channel, from the app's package name. "Now" is the server-time base plus
// the whole seconds since start-up; day numbers count whole days from 1970-01-01.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/channel_id.h"
#include "core/date_time.h"
#include "core/random.h"
#include "platform/engine/math.h"

namespace K_SDK {

class Tools {
  public:
    // The run's channel: the build settings' "channelName" when it is a member name or value
    // other than None and Other, else the package-name rules. An empty setting gives Other
    // without filling the cache, so the setting is read again next time.
    static ChannelID Channel();
    static ChannelID GetChannelID() { return Channel(); }
    static std::string ChannelName() { return ChannelIDName(Channel()); }
    static std::string GetChannelStr() { return ChannelName(); }
    // The package-name rules, without the cache.
    static ChannelID GetChannel();
    static std::string GetQVMChannel() { return ChannelIDName(GetChannel()); }
    // Overwrites the cache (None empties it) and logs "-------Set渠道ID:" with the number.
    static void SetChannelID(int ID);

    static bool IsHardCore();
    static bool IsMiniGame();
    static bool IsGooglePlayOrIOS();
    static bool IsShowLuckyBtn();

    // ---- Clock and calendar ----
    static std::int64_t GetNowTimeStamp();
    static std::int64_t GetServerTime() { return GetNowTimeStamp(); }
    // The device clock's Unix seconds.
    static std::int64_t GetLocalTimestamp();
    // A hard-core channel, or a sampled server time was accepted.
    static bool IsGetServerTime();
    // 1970-01-01 00:00:00 for a value out of range.
    static Korvane::Core::DateTime GetDateTime(std::int64_t timeStamp, bool toLocal);
    static std::int64_t GetTimeStamp(const Korvane::Core::DateTime& dt);
    static std::int64_t GetAfterTime(int hour);
    // Today's day number, in the UTC_Offset zone when isLocal, else in UTC.
    static int GetTotalDay(bool isLocal);
    static int GetDayFormTimeStamp(std::int64_t timestamp);
    // One second after the next midnight: of the UTC_Offset zone with isUTC_Offset, else of
    // the device zone. The date and its midnight are taken in that one zone, so the result
    // always lies ahead of now.
    static std::int64_t GetNow24TimeStamp(bool isUTC_Offset);
    // Seconds from now until just after the next midnight of the UTC_Offset zone: 1..86401.
    static int GetNow24OverTimeStamp();
    // Midnight starting next week's Monday in the UTC_Offset zone; on a Monday, a week on.
    static std::int64_t GetNextWeekMondayTime();
    // UTC of now + offsetTime + the stored "utcOffset", as "yyyy-MM-dd HH:mm:ss".
    static std::string GetStringTime(int offsetTime);
    static std::string GetStringTime(const std::string& format);
    // Days since install. Negative when the clock has gone back since.
    static int InstallDay();
    static int InstallTime();
    static int StartCount();
    static int GameTotalTime();

    // ---- Identity, hashing and text ----
    // Kept in the stored setting "korvane_device", the file "device" and the internal file.
    static std::string GetDeviceID();
    static std::string GetTkID();
    static std::string GetIdfa();
    // The iOS advertising id the native side reported (IOSADFA); none until then.
    static std::optional<std::string> IOSADFA();
    static void SetIOSADFA(std::string idfa);
    // 32 lower-case hex digits; the empty text comes back unchanged with a warning line.
    static std::string md5(const std::string& source);
    // Throws std::runtime_error "md5file() fail, error:" + cause.
    static std::string md5file(const std::string& file);
    static std::string Base64Encode(const std::string& message);
    // The empty text (and a warning line) for text that is not Base64.
    static std::string Base64Decode(const std::string& message);
    enum class CipherMode { CBC = 1, ECB = 2, OFB = 3, CFB = 4, CTS = 5 };
    // AES with the key text's bytes as key (16, 24 or 32), PKCS#7, Base64 out. Only ECB is
    // served: a chained mode's vector would be random and lost, so it gives none.
    static std::optional<std::string> AesEncrypt(const std::string& str, const std::string& key,
                                                 CipherMode mode);
    static std::optional<std::string> AesDecrypt(const std::string& str, const std::string& key,
                                                 CipherMode mode);
    // size letters a..z (A..Z without lowerCase) from the shared generator.
    static std::string RandomString(int size, bool lowerCase);
    static int Str2Int(const std::string& str);
    static bool IsChinese();

    // ---- Shuffles, from the shared generator ----
    // A new array in a uniformly random order.
    template <class T>
    static std::vector<T> RandomSort(const std::vector<T>& array) {
        std::vector<T> out(array);
        Korvane::Core::SharedRandom::Shuffle(out);
        return out;
    }
    // A new list: each element in turn inserted at a random position 0..current length.
    template <class T>
    static std::vector<T> RandomSortList(const std::vector<T>& ListT) {
        std::vector<T> out;
        out.reserve(ListT.size());
        for (const T& item : ListT) {
            const auto at = Korvane::Core::SharedRandom::Range(0, std::ssize(out));
            out.insert(out.begin() + at, item);
        }
        return out;
    }
    template <class T>
    static std::vector<T> RandomSortList(const std::vector<T>* ListT) {
        return ListT ? RandomSortList(*ListT) : std::vector<T>{};
    }

    // ---- Colours ----
    // "#RRGGBB", "#RRGGBBAA" or a colour name; all zeros when it does not parse.
    static engine::Color GetColorHex(const std::string& strHexColor);
    static engine::Color GetColorFloat(float r, float g, float b, float a) { return {r, g, b, a}; }
    static engine::Color GetColor255(int r, int g, int b, int a);

    // ---- Duration texts ----
    static std::string FormatTime(int time, bool isShow0);
    static std::string FormatTime1(int value, bool isHMSFomart);

    // ---- App information and the Java bridge ----
    // Asked once per run and cached.
    static std::string GetAppVersion();
    static std::string GetAppVersionCode();
    // "R." or "L." and the newer of the downloaded and shipped configuration times as
    // "MMdd.HHmm"; empty without a shipped time. Cached until asked with update.
    static std::string GetConfigVersion(bool update);
    // "Android", "IOS", "Windows", "OSX", "WebGL"; any other platform writes an error line and
    // gives the empty text.
    static std::string GetPlatformName();
    static std::string GetVexaBuildVersion() { return {}; }
    static bool IsNotificationOpen();
    static void OpenNotificationSetting();
    static void ShowNativeAlert(const std::string& sTitle, const std::string& sMsg,
                                const std::string& sOneBtn, const std::string& sTwoBtn,
                                std::function<void()> btnOneCall, std::function<void()> btnTwoCall);
    static void RequestPermissions(const std::string& permissions);
    static std::string GetPermisions();
    static void CopyToClipboard(const std::string& input);
    static void TestCrash();
    static void ExitGame();
    static void ReStart();
    static int GetDiskFreeSpace();
    static bool isAppInstalled(const std::string& packageName);
    static std::int64_t GetAppStartTime();
    static void OpenRater() {}
    // Would call a game class "OPPOAdsMgr"'s "jumpLeisureSubject"; this game has none.
    static void OppoLeisureSubject() {}
    static bool IsDev();
    // Unzipping is the zip helper's; this entry point does nothing.
    static void UnZip(const std::string&, const std::string&) {}
};

}  // namespace K_SDK

namespace Korvane::SDK {

class Tools {
  public:
    static engine::Color GetColor(int r, int g, int b, int a) {
        return K_SDK::Tools::GetColor255(r, g, b, a);
    }
};

}  // namespace Korvane::SDK
