/*
 * Turns an account record into an SMTP message, sends it on the calling thread and queues the
 * result toast for the main thread. The list form hands its entries to the single form in order
 * and stops at the first success. Run settings arrive in a MailRoute filled beforehand, so the
 * send itself does not read MailSettings.
 */
#include "feedback/SendEmailWrapper.h"

#include <any>

#include "core/Loom.h"
#include "core/log.h"
#include "core/tools.h"
#include "core/vexa_extensions.h"
#include "facade/Authentication_Flow.h"
#include "feedback/mail_settings.h"
#include "platform/engine/log.h"
#include "platform/web/smtp.h"

namespace K_SDK {

MailRoute MailRoute::Current() {
    MailRoute route;
    route.web = web::Settings();
    route.testRecipient = MailSettings::Get().testRecipient;
    route.timeoutSeconds = MailSettings::Get().timeoutSeconds;
    return route;
}

bool SendEmailWrapper::SendEmail(const std::vector<EmailFormat>& list, const MailRoute& route) {
    for (const EmailFormat& format : list)
        if (SendEmail(&format, route)) return true;
    return false;
}

bool SendEmailWrapper::SendEmail(const EmailFormat* format, const MailRoute& route) {
    if (!format) {
        engine::LogError("EmailFormat 不能为空 ");
        return false;
    }
    // Applies to test mails too, although their recipients are replaced further down. Neither this
    // early return nor the one above queues a toast.
    if (format->To.empty()) {
        engine::LogError("EmailFormat 收件人不能为空 ");
        return false;
    }
    web::SmtpMessage message;
    message.host = format->SmtpClient;
    message.port = Korvane::Core::VexaExtensions::ToInt(format->Port);
    message.user = format->From;
    message.password = format->AuthorizationCode;
    message.from = format->From;
    message.to = format->IsTest ? std::vector<std::string>{route.testRecipient} : format->To;
    message.subject = format->Subject;
    message.body = format->Body;
    message.attachments = format->Attachments;
    message.timeoutSeconds = route.timeoutSeconds;

    engine::LogInfo("开始发送邮件");
    const web::SmtpResult result = web::SmtpClient(route.web).Send(message);
    const bool sent = result.sent;
    if (sent)
        engine::LogInfo("邮件发送成功");
    else
        Log::w(result.error);
    // The flag is captured by value because this call may have returned before the callback runs.
    Korvane::Core::Loom::QueueOnMainThread([sent](const std::any&) { ShowResult(sent); });
    return sent;
}

void SendEmailWrapper::ShowResult(bool sent) {
    const ChannelID channel = Tools::Channel();
    // A hard-core build passes on any channel; other builds need one of the two named here.
    if (!Tools::IsHardCore() && channel != ChannelID::TapTap && channel != ChannelID::HYKB) return;
    Authentication_Flow::ShowMsg(sent ? "反馈发送成功" : "反馈发送失败");
}

}  // namespace K_SDK
