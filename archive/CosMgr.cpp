/*
 * Moves save archives, user records, crash logs and bug data to and from cloud object storage. A
 * CosMgr method turns the configuration stored by Init into a CosArgs, the operation classes pass
 * it to CosToken for keys, and CosXmlFactory then supplies the client for the region. Results from
 * the storage client are queued to the main thread before the caller's action runs; a failed token
 * is answered directly in the token callback. Init has to come first, since the requests need its
 * configuration.
 */
#include "archive/CosMgr.h"

#include <cstdio>
#include <filesystem>

#include "archive/CosSettings.h"
#include "archive/CosTips.h"
#include "archive/CosToken.h"
#include "core/Loom.h"
#include "core/RunLocal.h"
#include "core/channel_id.h"
#include "core/file_util.h"
#include "core/log.h"
#include "core/tools.h"
#include "core/vexa_extensions.h"
#include "net/UserData.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"
#include "platform/engine/scene_object.h"
#include "platform/storage/object_storage.h"
#include "platform/web/web_settings.h"

namespace K_SDK {

namespace fs = std::filesystem;
using Korvane::Core::FileUtil;
using Korvane::Core::Loom;

namespace {

Korvane::Core::RunLocal<std::shared_ptr<CosMgr>> manager;

// All clients share one provider, so keys set on it also reach clients built earlier.
// Configurations and clients are keyed by region.
struct Factory {
    std::shared_ptr<storage::SessionCredentialProvider> provider;
    std::map<std::string, storage::ClientConfig> configs;
    std::map<std::string, std::unique_ptr<storage::ObjectClient>> clients;
};
// The clients live on a scene object of the run, so that the end of the run ends their
// requests in flight (and joins their threads) before the engine goes.
class CosXmlHost : public engine::Component {
  public:
    std::shared_ptr<Factory> factory = std::make_shared<Factory>();
    void OnDestroy() override { factory.reset(); }
};
Korvane::Core::RunLocal<CosXmlHost*> host;

Factory& TheFactory() {
    CosXmlHost*& h = host.get();
    // A host whose factory was already released in OnDestroy counts as missing, and a new one is
    // made.
    if (!h || !h->factory) {
        engine::SceneObject* obj = engine::SceneObject::Create("CosXmlFactory");
        // Kept across scene loads, since losing the host would end the requests in flight.
        engine::DontDestroyOnLoad(obj);
        h = obj->AddComponent<CosXmlHost>();
    }
    return *h->factory;
}

// Runs f on the main thread in a later frame.
void OnMain(std::function<void()> f) {
    Loom::QueueOnMainThread([f = std::move(f)](const std::any&) { f(); });
}

std::string Persistent() {
    return engine::Application::persistentDataPath();
}

}  // namespace

// The text becomes the first part of the access path, so changing one would point the game away
// from objects already stored. A value outside the enum falls through the switch to "other".
std::string CosMgr::ProjectText(CosProjectName p) {
    switch (p) {
        case CosProjectName::felto:
            return "felto";
        case CosProjectName::kirna:
            return "kirna";
        case CosProjectName::omsel:
            return "omsel";
        case CosProjectName::trovimak:
            return "trovimak";
        case CosProjectName::other:
            return "other";
    }
    return "other";
}

CosMgr* CosMgr::Instance() {
    auto& m = manager.get();
    if (!m) m = std::make_shared<CosMgr>();
    return m.get();
}

void CosMgr::Init(CosProjectName projectName, const std::string& dataPath,
                  CosRegionType regionType) {
    // The first call wins: later calls change nothing, even with other arguments.
    if (isInit) return;
    const CosSettings& s = CosSettings::Get();
    CosArgsConfig cfg;
    cfg.projectName = ProjectText(projectName);
    cfg.dataPath = dataPath;
    // The region is tested before the project, so with EN every project gets the Hong Kong bucket
    // and key service; felto has its own pair only under CN.
    if (regionType == CosRegionType::EN) {
        cfg.region = "ap-hongkong";
        cfg.bucket = s.bucketFeltoEN;
        cfg.url = Tools::Base64Decode(s.keyUrlEN);
    } else if (projectName == CosProjectName::felto) {
        cfg.region = "ap-chengdu";
        cfg.bucket = s.bucketFeltoCN;
        cfg.url = Tools::Base64Decode(s.keyUrlFelto);
    } else {
        cfg.region = "ap-chengdu";
        cfg.bucket = s.bucketCN;
        cfg.url = Tools::Base64Decode(s.keyUrlCN);
    }
    cosArgsConfig = cfg;
    isInit = true;
}

void CosMgr::Init(CosProjectName projectName) {
    if (isInit) return;
    const ChannelID ch = Tools::Channel();
    // Only these two channels select EN; any other channel gets the CN settings.
    const bool en = ch == ChannelID::GooglePlay || ch == ChannelID::IOS_EN;
    Init(projectName, CosJoin(Persistent(), "korvane"), en ? CosRegionType::EN : CosRegionType::CN);
}

// Makes sure the loading overlay goes away even if a request is never answered. At most one timer
// is pending: a new request removes the earlier one and starts the full delay again.
void CosMgr::AddTimerHideLoading() {
    auto* time = Korvane::Core::TimeMgr::Instance();
    if (!time) return;
    if (hideTask_) time->RemoveTask(hideTask_);
    hideTask_ = Korvane::Core::TimeTaskCallback([this] { RemoveHideLoading(); });
    time->AddTask(30.0f, false, hideTask_);
}

// Runs both from the timer and from an answer. Removing the pending task matters in the second
// case, as an old timer could otherwise hide the overlay of a later request.
void CosMgr::RemoveHideLoading() {
    CosTips::Instance()->HideLoading();
    if (hideTask_) {
        if (auto* time = Korvane::Core::TimeMgr::Instance()) time->RemoveTask(hideTask_);
        hideTask_ = {};
    }
}

namespace {

// Returns true when the caller must stop. Most callers then return without running their action,
// so code that waits for an answer must call Init first; HeadUser answers with an error instead.
bool NotInit(CosMgr& m) {
    if (m.isInit && m.cosArgsConfig) return false;
    engine::LogInfo("Cos 还未 初始化!");
    return true;
}

}  // namespace

// Asks whether an archive exists without fetching it. The timer starts before the token request,
// so it covers that wait too; showLoading decides only whether the overlay appears.
void CosMgr::HeadData(const std::string& unionID, HeadAction headAction, bool showLoading) {
    if (NotInit(*this)) return;
    AddTimerHideLoading();
    auto args = std::make_shared<CosArgs>(*cosArgsConfig, CosArgs::Type::Data);
    args->unionID = unionID;
    args->showLoading = showLoading;
    CosHeadData::Head(args, [this, headAction](const CosHeadRet& r) {
        // Hidden before the action runs, so that an overlay or a new request started by the action
        // is not cancelled here.
        RemoveHideLoading();
        if (headAction) headAction(r);
    });
}

// Sets no target folder or file name, so the download goes to the default staging file chosen in
// CosGetData.
void CosMgr::GetData(const std::string& unionID, RetAction getAction, bool showLoading) {
    if (NotInit(*this)) return;
    AddTimerHideLoading();
    auto args = std::make_shared<CosArgs>(*cosArgsConfig, CosArgs::Type::Data);
    args->unionID = unionID;
    args->showLoading = showLoading;
    CosGetData::GetData(args, [this, getAction](const CosRet& r) {
        RemoveHideLoading();
        if (getAction) getAction(r);
    });
}

void CosMgr::PutData(const std::string& unionID, RetAction putAction, bool showLoading) {
    if (NotInit(*this)) return;
    AddTimerHideLoading();
    auto args = std::make_shared<CosArgs>(*cosArgsConfig, CosArgs::Type::Data);
    args->unionID = unionID;
    args->showLoading = showLoading;
    CosPutData::PutObject(args, [this, putAction](const CosRet& r) {
        RemoveHideLoading();
        if (putAction) putAction(r);
    });
}

// The CrashLog type puts the object under "crashlog" instead of "data" where the access path names
// a kind, which keeps logs apart from saves with the same unionID.
void CosMgr::PutLogData(const std::string& unionID, RetAction putAction) {
    if (NotInit(*this)) return;
    AddTimerHideLoading();
    auto args = std::make_shared<CosArgs>(*cosArgsConfig, CosArgs::Type::CrashLog);
    args->unionID = unionID;
    args->showLoading = true;
    CosPutData::PutObject(args, [this, putAction](const CosRet& r) {
        RemoveHideLoading();
        if (putAction) putAction(r);
    });
}

namespace {

// Replaces the region, bucket and key service taken from the configuration, so user records go to
// one place for every project. A game initialised as EN also keeps its user record in the CN
// bucket.
std::shared_ptr<CosArgs> UserArgs(const CosArgsConfig& cfg) {
    const CosSettings& s = CosSettings::Get();
    auto args = std::make_shared<CosArgs>(cfg, CosArgs::Type::User);
    args->unionID = Tools::GetTkID();
    args->showLoading = false;
    args->region = "ap-chengdu";
    args->bucket = s.bucketCN;
    args->url = Tools::Base64Decode(s.keyUrlCN);
    return args;
}

}  // namespace

void CosMgr::PutUser() {
    if (NotInit(*this)) return;
    auto args = UserArgs(*cosArgsConfig);
    args->updateFilePath = CosJoin(CosJoin(Persistent(), "korvane"), "korvane.data");
    // No action is passed, so the outcome of this upload shows only in the log and in what CosExc
    // reports.
    CosPutData::PutObject(args, nullptr);
}

void CosMgr::GetUser(RetAction getAction) {
    if (NotInit(*this)) return;
    auto args = UserArgs(*cosArgsConfig);
    engine::LogInfo("====TkID:" + args->unionID);
    // Downloaded beside the record and swapped in only once complete, then read again, so a
    // failed download leaves the record as it was.
    const std::string dir = CosJoin(Persistent(), "korvane");
    // The download shares the record's folder, so the rename below stays on one file system and
    // replaces the record in a single step.
    args->savePathDir = dir;
    args->savedFileName = "korvane.data.download";
    CosGetData::GetData(args, [getAction, dir](const CosRet& r) {
        // A copy, because a finished download may still turn into an error: if the rename fails,
        // the caller gets -1 and the partial state is not taken for a new record.
        CosRet out = r;
        if (r.IsSuc()) {
            std::error_code ec;
            const fs::path from = fs::path(dir) / "korvane.data.download";
            fs::rename(from, fs::path(dir) / "korvane.data", ec);
            if (ec) {
                fs::remove(from, ec);
                out = CosRet(-1, "cannot replace the user record");
            } else {
                UserData::GetData(true);
            }
        }
        if (getAction) getAction(out);
    });
}

// Answers even before Init, with -1 in all three codes. No timer is started, as showLoading is off
// and there is no overlay to hide.
void CosMgr::HeadUser(HeadAction putAction) {
    if (NotInit(*this)) {
        CosHeadRet r;
        r.set_Type(CosHeadRet::HeadRetType::Error);
        r.msg = "Cos 未初始化";
        r.statusCode = r.errorCode = r.code = -1;
        if (putAction) putAction(r);
        return;
    }
    auto args = std::make_shared<CosArgs>(*cosArgsConfig, CosArgs::Type::User);
    args->unionID = Tools::GetTkID();
    args->showLoading = false;
    CosHeadData::Head(args, putAction);
}

void CosMgr::PutBugData(RetAction putAction) {
    if (!isInit || !cosArgsConfig) {
        // Answered rather than dropped: bug feedback waits on this to go on without a link.
        engine::LogInfo("Cos 还未 初始化!");
        if (putAction) putAction(CosRet(-1, "Cos 未初始化"));
        return;
    }
    const CosSettings& s = CosSettings::Get();
    auto args = std::make_shared<CosArgs>(*cosArgsConfig, CosArgs::Type::BugData);
    // A missing device ID may become an empty text here, because the access path for bug data is
    // the fixed "bugdata" and does not use unionID.
    args->unionID = UserData::GetData().deviceID.value_or("");
    args->showLoading = false;
    // Region, bucket and key service are fixed for bug data, whatever Init chose.
    args->region = "ap-hongkong";
    args->bucket = s.bucketBug;
    args->url = Tools::Base64Decode(s.keyUrlBug);
    CosPutData::PutObject(args, std::move(putAction));
}

// --- storage client --------------------------------------------------------------------

bool CosXmlFactory::ShouldUseHttps(const std::string& host) {
    if (CosSettings::Get().storageHttps) return true;
    // Plain HTTP only to a peer on this machine.
    for (const auto& r : web::Settings().hostRemap)
        if (r.from == host + ":80" && r.to.rfind("127.0.0.1:", 0) == 0) return false;
    // A host whose port 80 is remapped to another machine, or not at all, still gets HTTPS.
    return true;
}

// Sets the new keys first and only then looks for a client, so a client reused for the same region
// also signs with the latest token.
storage::ObjectClient* CosXmlFactory::GetCosXml(const CosArgs& args) {
    Factory* f = &TheFactory();
    if (!f->provider) {
        f->provider = std::make_shared<storage::SessionCredentialProvider>(
            args.secretid, args.secretkey, args.expire_time, args.token);
    } else {
        // The validity is passed as "start;end": a start of 100 and an expiry of 400 give
        // "100;400".
        f->provider->SetCredentials(
            args.secretid, args.secretkey,
            std::to_string(args.start_time) + ";" + std::to_string(args.expire_time), args.token);
    }
    auto it = f->clients.find(args.region);
    if (it != f->clients.end()) return it->second.get();
    auto cit = f->configs.find(args.region);
    if (cit == f->configs.end()) {
        storage::ClientConfig c;
        c.region = args.region;
        c.domain = CosSettings::Get().storageDomain;
        // The bucket only helps to form the host name for this test. It is not part of the key, so
        // the answer found for the region's first bucket holds for its later ones.
        c.isHttps = ShouldUseHttps(storage::ObjectHost(args.bucket, args.region, c.domain));
        c.isDebugLog = true;
        cit = f->configs.emplace(args.region, c).first;
    }
    auto client =
        std::make_unique<storage::ObjectClient>(cit->second, f->provider, web::Settings());
    // Taken before the move, since the map owns the client afterwards. The pointer is good only
    // while the factory lives, so callers use it at once and do not keep it.
    auto* raw = client.get();
    f->clients.emplace(args.region, std::move(client));
    return raw;
}

// --- operations ------------------------------------------------------------------------

namespace {

std::string ClientText(const storage::ClientError& e) {
    return "code:" + std::to_string(e.errorCode) + "  msg:" + e.message;
}

// The total must be above zero, which the progress callbacks check before calling; 1 of 3 gives
// "progress = 33.33%".
std::string Percent(std::int64_t done, std::int64_t total) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.2f",
                  static_cast<double>(done) * 100.0 / static_cast<double>(total));
    return std::string("progress = ") + buf + "%";
}
std::string ServerText(const storage::ServerError& e) {
    return "code:" + e.errorCode + "  msg:" + e.message;
}

// The server's error code when it is a number other than -1, else the HTTP status.
int ServerCode(const storage::ServerError& e) {
    if (!e.errorCode.empty()) {
        std::size_t used = 0;
        try {
            const int v = std::stoi(e.errorCode, &used);
            // The whole text must be digits with an optional sign, as stoi would also accept
            // "12ab" as 12. "403" gives 403, while "12ab" fails this test and "NoSuchKey" makes
            // stoi throw; both then fall back to the HTTP status.
            if (used == e.errorCode.size() && v != -1) return v;
        } catch (...) {
        }
    }
    return e.statusCode;
}

}  // namespace

// Fetches a token, sends the head request and turns each outcome into a CosHeadRet. A null CosArgs
// from the token step means failure, and then no client is created.
void CosHeadData::Head(std::shared_ptr<CosArgs> args, CosMgr::HeadAction headAction) {
    CosToken::GetToken(args, "", [headAction](std::shared_ptr<CosArgs> a) {
        if (!a) {
            CosHeadRet r;
            r.set_Type(CosHeadRet::HeadRetType::Error);
            r.msg = "GetToken fail";
            r.statusCode = 0;
            r.errorCode = -1;
            r.code = -1;
            if (headAction) headAction(r);
            return;
        }
        storage::ObjectClient* client = CosXmlFactory::GetCosXml(*a);
        if (a->showLoading) CosTips::Instance()->ShowLoading("", true);
        client->HeadObject(
            a->bucket, a->cosPath,
            [headAction](const storage::Result& res) {
                OnMain([headAction, res] {
                    // A response that came back without success keeps its HTTP code, so the caller
                    // can still tell the cases apart.
                    CosHeadRet r = res.isSuccessful ? CosHeadRet()
                                                    : CosHeadRet(res.httpCode, 0, res.httpMessage);
                    if (headAction) headAction(r);
                });
            },
            [headAction](const storage::ClientError* ce, const storage::ServerError* se) {
                if (ce) {
                    const std::string text = ClientText(*ce);
                    Log::e("Head Error clientEx", text);
                    // Copied by value because the queued work runs in a later frame, when the
                    // pointer handed to this callback may no longer be valid.
                    const storage::ClientError e = *ce;
                    OnMain([headAction, text, e] {
                        CosExc("CosHead", text);
                        CosHeadRet r;
                        r.set_Type(CosHeadRet::HeadRetType::Error);
                        r.statusCode = 0;
                        r.errorCode = e.errorCode;
                        r.msg = e.message;
                        r.code = -1;
                        if (headAction) headAction(r);
                    });
                    return;
                }
                // Read without a null test: the storage client has to pass a server error whenever
                // it passes no client error.
                const storage::ServerError e = *se;
                OnMain([headAction, e] {
                    const std::string text = ServerText(e);
                    // For a head request 404 is an ordinary answer, meaning nothing is stored yet.
                    // It is logged as information and not sent to CosExc, but the caller still
                    // receives the 404.
                    if (e.statusCode == 404) {
                        engine::LogInfo("未查询到数据");
                    } else {
                        Log::e("Head Error serverEx", text);
                        CosExc("CosHead", text);
                    }
                    if (headAction) headAction(CosHeadRet(e.statusCode, 0, e.message));
                });
            });
    });
}

// Downloads one object to a local file; the caller learns only success or an error code and has to
// know the path itself.
void CosGetData::GetData(std::shared_ptr<CosArgs> args, CosMgr::RetAction getAction) {
    CosToken::GetToken(args, "", [getAction](std::shared_ptr<CosArgs> a) {
        if (!a) {
            if (getAction) getAction(CosRet(-1, "GetToken fail"));
            return;
        }
        storage::ObjectClient* client = CosXmlFactory::GetCosXml(*a);
        if (a->showLoading) CosTips::Instance()->ShowLoading("", true);
        // Folder and name fall back separately: with both empty the file is "cosdata.zip" in the
        // "get" staging folder, while GetUser sets both.
        const std::string dir = a->savePathDir.empty() ? CosConst::downlocalDir() : a->savePathDir;
        const std::string name =
            a->savedFileName.empty() ? CosConst::localFileName : a->savedFileName;
        client->GetObject(
            a->bucket, a->cosPath, dir, name,
            [](std::int64_t done, std::int64_t total) {
                // Without this test an unknown or empty size would divide by zero in Percent.
                if (total > 0) Log::w("CosGetData", Percent(done, total));
            },
            [getAction](const storage::Result& res) {
                OnMain([getAction, res] {
                    if (!getAction) return;
                    if (res.isSuccessful)
                        getAction(CosRet());
                    else
                        getAction(CosRet(res.httpCode, res.httpMessage));
                });
            },
            [getAction](const storage::ClientError* ce, const storage::ServerError* se) {
                if (ce) {
                    const std::string text = ClientText(*ce);
                    Log::e("GetData Error clientEx", text);
                    const storage::ClientError e = *ce;
                    OnMain([getAction, text, e] {
                        CosExc("CosGet", text);
                        if (getAction) getAction(CosRet(e.errorCode, e.message));
                    });
                    return;
                }
                const std::string text = ServerText(*se);
                Log::e("GetData Error serverEx", text);
                const storage::ServerError e = *se;
                OnMain([getAction, text, e] {
                    CosExc("CosGet", text);
                    // Prefers the service's own numeric code to the HTTP status, so the number
                    // given to the caller need not be an HTTP code.
                    if (getAction) getAction(CosRet(ServerCode(e), e.message));
                });
            });
    });
}

// Joins bucket, "cos", region and storage domain with dots as the host, then adds the object's
// path. The scheme is https even when ShouldUseHttps chose plain HTTP for the transfer.
std::string CosPutData::PublicUrl(const CosArgs& args) {
    return "https://" + args.bucket + ".cos." + args.region + "." +
           CosSettings::Get().storageDomain + "/" + args.cosPath;
}

void CosPutData::PutObject(std::shared_ptr<CosArgs> args, CosMgr::RetAction putAction) {
    // Concerns only a user record with a path whose file is missing. It has to come before the
    // token step, because the file is read in that step's callback.
    if (args->type == CosArgs::Type::User && !args->updateFilePath.empty() &&
        !fs::exists(args->updateFilePath))
        UserData::GetData().SetTkId(Tools::GetTkID());
    CosToken::GetToken(args, "put", [putAction](std::shared_ptr<CosArgs> a) {
        if (!a) {
            if (putAction) putAction(CosRet(-1, "GetToken fail"));
            return;
        }
        if (a->showLoading) CosTips::Instance()->ShowLoading("", true);
        // Read only after the token has arrived, so the upload carries the file as it is then. No
        // path and an unreadable file lead to the same error answer, and no client is requested.
        auto bytes = a->updateFilePath.empty() ? std::nullopt
                                               : FileUtil::ReadFileByPathToByte(a->updateFilePath);
        if (!bytes) {
            OnMain([putAction] {
                Log::e("CosPutData Data is NULL");
                if (putAction) putAction(CosRet(-1, "CosPutData Data is NULL"));
            });
            return;
        }
        storage::ObjectClient* client = CosXmlFactory::GetCosXml(*a);
        // Kept as text for the success callback, which then needs no CosArgs. It is handed out as
        // putFullUrl only when the upload succeeded.
        const std::string url = PublicUrl(*a);
        client->PutObject(
            a->bucket, a->cosPath, std::move(*bytes),
            [](std::int64_t done, std::int64_t total) {
                if (total > 0) Log::w("CosPutData", Percent(done, total));
            },
            [putAction, url](const storage::Result& res) {
                OnMain([putAction, res, url] {
                    if (!putAction) return;
                    // A failure with HTTP code 0 is passed on as -1, so the caller does not
                    // receive a zero code for it.
                    if (res.isSuccessful) {
                        CosRet r;
                        r.putFullUrl = url;
                        putAction(r);
                    } else {
                        // Never a success, a 404 included.
                        putAction(CosRet(res.httpCode == 0 ? -1 : res.httpCode, res.httpMessage));
                    }
                });
            },
            [putAction](const storage::ClientError* ce, const storage::ServerError* se) {
                if (ce) {
                    const std::string text = ClientText(*ce);
                    Log::e("CosPutData Error clientEx", text);
                    const storage::ClientError e = *ce;
                    OnMain([putAction, text, e] {
                        CosExc("CosPut", text);
                        if (putAction) putAction(CosRet(e.errorCode, e.message));
                    });
                    return;
                }
                const std::string text = ServerText(*se);
                Log::e("CosPutData Error serverEx", text);
                const storage::ServerError e = *se;
                OnMain([putAction, text, e] {
                    CosExc("CosPut", text);
                    // Uploads answer with the HTTP status; the service's own error code goes only
                    // into the logged and reported text.
                    if (putAction) putAction(CosRet(e.statusCode, e.message));
                });
            });
    });
}

}  // namespace K_SDK
