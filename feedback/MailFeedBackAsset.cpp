/*
 * Loads the mail configuration from a JSON resource, and gives each newly built sender account the
 * deployment's fallback values.
 */
#include "feedback/MailFeedBackAsset.h"

#include "core/hooks.h"
#include "feedback/mail_settings.h"
#include "platform/engine/log.h"

namespace K_SDK {

SmtpInfo::SmtpInfo() {
    const MailSettings& s = MailSettings::Get();
    From = s.fallbackFrom;
    AuthorizationCode = s.fallbackCode;
    SmtpClient = s.fallbackHost;
    // An empty fallback port becomes 587, the standard mail submission port; usable() does not
    // look at the port.
    Port = s.fallbackPort.empty() ? "587" : s.fallbackPort;
}

std::optional<MailFeedBackAsset> MailFeedBackAsset::Load() {
    const std::optional<std::string> text = Korvane::Core::LoadTextResource(kName);
    if (!text) return std::nullopt;
    auto asset = Korvane::Core::JsonUtil::FromJson<MailFeedBackAsset>(*text, kName);
    if (!asset) engine::LogError("MailFeedBackAsset cannot be read, ignored");
    return asset;
}

}  // namespace K_SDK
