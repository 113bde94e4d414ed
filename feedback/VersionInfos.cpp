/*
 * Picks the running channel's row by scanning the table in order, so of two rows with the same
 * name the earlier one is returned, as a copy.
 */
#include "feedback/VersionInfos.h"

#include "core/tools.h"
#include "platform/engine/log.h"

namespace K_SDK {

std::optional<VersionInfo> VersionInfos::GetVersionInfo() const {
    if (data.empty()) {
        engine::LogInfo("未获取到版本信息");
        return std::nullopt;
    }
    const std::string channel = Tools::GetChannelStr();
    for (const VersionInfo& row : data)
        if (row.name == channel) return row;
    engine::LogInfo("未获取到渠道:" + channel + "的版本信息");
    return std::nullopt;
}

}  // namespace K_SDK
