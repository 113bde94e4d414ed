// A bug report's senders: the DingTalk group robot first, then the Feishu one, then e-mail.
// Each robot posts a message with the app's identity, the player's contact and text, and a
// link to a zip of the save data uploaded to the bug bucket just before.
//
// Every report is its own record from the popup to the robot's answer: a report started while
// another is still uploading or posting changes nothing of the other, and each caller hears
// exactly once, with its own report's outcome.
#pragma once

#include <functional>
#include <memory>
#include <string>

#include "core/json_util.h"
#include "platform/engine/routine.h"

namespace K_SDK {

using FeedBackCallBack = std::function<void(bool)>;

// The six values a robot message is made of, fixed when the report starts.
struct BugReportMessage {
    std::string productName;
    std::string version;  // version name + "_" + version code
    std::string channelName;
    std::string packageName;
    std::string contact;  // already prefixed ("Email:..." or "QQ:...")
    std::string description;

    static BugReportMessage Make(const std::string& contact, const std::string& feedback);
};

// One report on its way to one robot.
struct RobotReport;

class FeedBack {
  public:
    // callBack (may be empty): true once a robot took the report, false when both failed; the
    // e-mail fallback then starts and its outcome is not reported.
    static void Send(const std::string& contact, const std::string& feedback,
                     FeedBackCallBack callBack);
};

class DingtalkFeedback {
  public:
    static void Send(const std::string& contact, const std::string& feedback,
                     FeedBackCallBack callBack);
    // The robot's address: the asset's, else the build's; empty when neither has one.
    static std::string GetUrl();
    static void UpData(std::shared_ptr<RobotReport> report);
    static engine::Routine SendMarkDownMessage(std::shared_ptr<RobotReport> report,
                                               std::string dataUrl);
    static void OnCallBack(const std::shared_ptr<RobotReport>& report, bool suc);

    // The message text and the JSON body, members in the robot's order.
    static std::string TextMsg(const BugReportMessage& m, const std::string& dataUrl);
    static Korvane::Core::Json Body(const BugReportMessage& m, const std::string& dataUrl);
    // Whether the reply is a JSON object whose "errcode" is 0.
    static bool Accepted(const std::string& reply);
};

class FeishuFeedback {
  public:
    static void Send(const std::string& contact, const std::string& feedback,
                     FeedBackCallBack callBack);
    static std::string GetUrl();
    static void UpData(std::shared_ptr<RobotReport> report);
    static engine::Routine SendMarkDownMessage(std::shared_ptr<RobotReport> report,
                                               std::string dataUrl);
    static void OnCallBack(const std::shared_ptr<RobotReport>& report, bool suc);

    // The rows: the mention of everyone, six labelled values, then the link.
    static Korvane::Core::Json Rows(const BugReportMessage& m, const std::string& dataUrl);
    static Korvane::Core::Json Body(const BugReportMessage& m, const std::string& dataUrl);
    // Whether the reply is a JSON object whose "StatusCode" is 0.
    static bool Accepted(const std::string& reply);
};

}  // namespace K_SDK
