// The cloud archive's manager: the per-project and per-region configuration, and the object
// operations, each one chain of credentials, client, request and answer on the main thread.
#pragma once

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>

#include "archive/CosArgs.h"
#include "archive/CosRet.h"
#include "core/TimeMgr.h"

namespace storage {
class ObjectClient;
class SessionCredentialProvider;
}  // namespace storage

namespace K_SDK {

class CosMgr {
  public:
    enum class CosRegionType { CN = 0, EN = 1 };
    enum class CosProjectName { felto = 0, kirna = 1, omsel = 2, trovimak = 3, other = 4 };
    static std::string ProjectText(CosProjectName p);

    // One manager for each run of the engine.
    static CosMgr* Instance();

    std::optional<CosArgsConfig> cosArgsConfig;
    bool isInit = false;

    void Init(CosProjectName projectName, const std::string& dataPath, CosRegionType regionType);
    void Init(CosProjectName projectName);

    using RetAction = std::function<void(const CosRet&)>;
    using HeadAction = std::function<void(const CosHeadRet&)>;

    void HeadData(const std::string& unionID, HeadAction headAction, bool showLoading);
    void GetData(const std::string& unionID, RetAction getAction, bool showLoading);
    void PutData(const std::string& unionID, RetAction putAction, bool showLoading);
    void PutLogData(const std::string& unionID, RetAction putAction);
    void PutUser();
    void GetUser(RetAction getAction);
    void HeadUser(HeadAction putAction);
    void PutBugData(RetAction putAction);

    void AddTimerHideLoading();
    void RemoveHideLoading();

  private:
    Korvane::Core::TimeTaskCallback hideTask_;
};

// The storage clients of the run: one credential provider, one client per region.
class CosXmlFactory {
  public:
    static storage::ObjectClient* GetCosXml(const CosArgs& args);
    static bool ShouldUseHttps(const std::string& host);
};

struct CosHeadData {
    static void Head(std::shared_ptr<CosArgs> args, CosMgr::HeadAction headAction);
};
struct CosGetData {
    static void GetData(std::shared_ptr<CosArgs> args, CosMgr::RetAction getAction);
};
struct CosPutData {
    static void PutObject(std::shared_ptr<CosArgs> args, CosMgr::RetAction putAction);
    // The address an uploaded object is read at.
    static std::string PublicUrl(const CosArgs& args);
};

}  // namespace K_SDK
