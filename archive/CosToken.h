// Temporary storage credentials from the maker's key service, and the server-time query the
// credential text needs.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "archive/CosArgs.h"

namespace Korvane::Core {
class HttpRet;
}

namespace K_SDK {

class CosTime : public std::enable_shared_from_this<CosTime> {
  public:
    using CallBack = std::function<void(std::int64_t)>;

    int reqCount = 0;
    CallBack callBackTime;
    std::string m_region;
    float startTime = 0;
    int reTryCount = 2;
    bool isRunCallBack = false;

    // Main thread. The callback gets the time once, or 0 when every source failed.
    void GetTime(const std::string& region, CallBack callBackTime);
    void RunCallBack(std::int64_t t);
    void TimeReq(const std::string& url, std::function<void(Korvane::Core::HttpRet&)> callBack);

  private:
    void OnAnswer(int round, bool play, Korvane::Core::HttpRet& ret);
    // Answers of an earlier round (before a restart) are ignored.
    int round_ = 0;
};

class CosToken {
  public:
    using OnAction = std::function<void(std::shared_ptr<CosArgs>)>;

    // Main thread. onAction gets the request with its credentials, object key and upload
    // file, or none.
    static void GetToken(std::shared_ptr<CosArgs> args, const std::string& cosBytesType,
                         OnAction onAction);
    static void PostMsg(std::int64_t serverTime, std::shared_ptr<CosArgs> args,
                        const std::string& cosBytesType, OnAction onAction);
    static void LogMsg(const std::string& text);

    // Whether an address may carry the credentials: HTTPS, or plain HTTP to loopback.
    static bool IsAllowedKeyService(const std::string& url);
};

}  // namespace K_SDK
