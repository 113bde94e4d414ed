// Static utilities of the service layer. This file holds the channel model: the channel is
// worked out once per run from the build settings' channel name or, when that names no
// specific channel, from the app's package name.
#pragma once

#include <string>

#include "core/channel_id.h"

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
};

}  // namespace K_SDK
