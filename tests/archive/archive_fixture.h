// A running engine with the cloud archive's hosts pointed at loopback peers: the key
// service, the time services and the object storage (reached by its virtual host, remapped to
// loopback). Time moves only through Steps.
#pragma once

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "archive/CosMgr.h"
#include "archive/CosSettings.h"
#include "core/Loom.h"
#include "core/build_keys.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "facade/KSDK.h"
#include "net/GetServerTime.h"
#include "platform/engine/application.h"
#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/startup.h"
#include "platform/engine/template.h"
#include "platform/engine/ui/ui_types.h"
#include "platform/java/bridge.h"
#include "platform/web/web_settings.h"
#include "tests/fakes/archive_peers.h"
#include "tests/fakes/http_server.h"
#include "tests/support/game_engine.h"
#include "tests/support/shipped_content.h"

namespace archive_test {

namespace fs = std::filesystem;
using K_SDK::CosArgs;
using K_SDK::CosHeadRet;
using K_SDK::CosMgr;
using K_SDK::CosRet;
using K_SDK::CosSettings;

inline constexpr std::int64_t kNow = 1700000000;
inline constexpr const char* kUser = "0123456789abcdef0123456789abcdef";

class ArchiveRun : public ::testing::Test {
  protected:
    ArchiveRun()
        : keys(std::string(Korvane::Core::UserRecordKey()), kNow),
          times(kNow),
          storagePeer(keys, kNow) {
        std::random_device rd;
        dir = fs::temp_directory_path() / ("archive-test-" + std::to_string(rd()));
        fs::create_directories(dir);
        engine::RegisterUiTypes();
        K_SDK::RegisterOverlayTypes();
        K_SDK::KSDK::Install();
        K_SDK::GetServerTime::Settings().haveNetwork = [] { return false; };
        run = test_support::NewGameEngine(dir / "data");
        test_support::MountShippedResources();
        Korvane::Core::Loom::Initialize();
        web::OverrideReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        PointAtPeers();
    }
    ~ArchiveRun() override {
        web::ClearReachabilityOverride();
        run.reset();
        K_SDK::GetServerTime::Settings().haveNetwork = nullptr;
        K_SDK::Tools::SetChannelID(0);
        engine::SetAssetResolver(nullptr);
        engine::Resources::Unmount();
        java::Runtime::Get().Reset();
        std::error_code ec;
        fs::remove_all(dir, ec);
    }

    // The settings the game reads, every host on loopback.
    void PointAtPeers() {
        CosSettings& s = CosSettings::Get();
        const std::string key = K_SDK::Tools::Base64Encode(keys.Url());
        s.keyUrlCN = s.keyUrlFelto = s.keyUrlEN = s.keyUrlBug = key;
        s.timeHostCN = s.timeHostEN = s.timeHostPlay = times.Host();
        s.storageDomain = "storage.test";
        s.storageHttps = false;
        s.cosExc = [this](const std::string& k, const std::string& v) {
            events.push_back(k + ":" + v);
        };
        for (const std::string& bucket :
             {s.bucketCN, s.bucketFeltoCN, s.bucketFeltoEN, s.bucketBug})
            for (const char* region : {"ap-chengdu", "ap-hongkong"})
                web::Settings().hostRemap.push_back(
                    {bucket + ".cos." + region + ".storage.test:80",
                     "127.0.0.1:" + std::to_string(storagePeer.port())});
    }

    void Steps(int n, float dt = 0.02f) {
        for (int i = 0; i < n; ++i) {
            web::WaitForTraffic(20);
            run->Step(dt);
        }
    }
    // Steps until done(), moving game time by at most 15 s; the storage client answers on
    // threads of its own, so frames go on (without moving time) until it has, for a while.
    void StepUntil(const std::function<bool()>& done) {
        for (int i = 0; i < 750 && !done(); ++i)
            Steps(1);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (!done() && std::chrono::steady_clock::now() < until) {
            std::this_thread::yield();
            Steps(1, 0.0f);
        }
    }

    // Every answer an operation gave, and whether each came on this (the main) thread.
    template <class R>
    struct Answers {
        std::vector<R> got;
        bool allOnMain = true;
    };
    template <class R>
    std::function<void(const R&)> Record(std::shared_ptr<Answers<R>> a) {
        const auto main = std::this_thread::get_id();
        return [a, main](const R& r) {
            a->got.push_back(r);
            if (std::this_thread::get_id() != main) a->allOnMain = false;
        };
    }

    fakes::KeyServicePeer keys;
    fakes::TimePeer times;
    fakes::StoragePeer storagePeer;
    std::unique_ptr<engine::Engine> run;
    engine::LogCapture log;
    std::vector<std::string> events;
    fs::path dir;
};

}  // namespace archive_test
