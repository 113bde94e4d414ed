/*
 * Drives the archive manager by hand and logs what comes back. Start initialises the shared
 * manager, and the button handlers then call its operations with the same test user. Outcomes
 * arrive through callbacks.
 */
#include "archive/CosTest.h"

#include "archive/CosArgs.h"
#include "archive/CosMgr.h"
#include "archive/CosZipUtil.h"
#include "platform/engine/application.h"
#include "platform/engine/log.h"

namespace K_SDK {

void CosTest::Describe(engine::ClassBuilder<CosTest>& c) {
    c.handler("Btn_HeadData", &CosTest::Btn_HeadData)
        .handler("Btn_PutData", &CosTest::Btn_PutData)
        .handler("Btn_PutLog", &CosTest::Btn_PutLog)
        .handler("Btn_GetData", &CosTest::Btn_GetData)
        .handler("Btn_Test", &CosTest::Btn_Test)
        .handler("Btn_Google", &CosTest::Btn_Google)
        .handler("Btn_Apple", &CosTest::Btn_Apple);
}

void CosTest::Start() {
    CosMgr::Instance()->Init(CosMgr::CosProjectName::felto,
                             CosJoin(engine::Application::persistentDataPath(), "korvane"),
                             CosMgr::CosRegionType::CN);
}

void CosTest::Btn_HeadData() {
    // IsSuc() holds for HasData alone, so a failed request logs the same "no archive" text as a
    // missing object.
    CosMgr::Instance()->HeadData(
        kTestUser,
        [](const CosHeadRet& r) { engine::LogInfo(r.IsSuc() ? "有云存档" : "没有云存档"); }, true);
}

void CosTest::Btn_PutData() {
    CosMgr::Instance()->PutData(
        kTestUser,
        [](const CosRet& r) { engine::LogInfo(r.IsSuc() ? "存档上传成功" : "存档上传失败"); },
        true);
}

void CosTest::Btn_PutLog() {
    CosMgr::Instance()->PutLogData(kTestUser, [](const CosRet& r) {
        engine::LogInfo(r.IsSuc() ? "存档上传成功" : "存档上传失败");
    });
}

void CosTest::Btn_GetData() {
    CosMgr::Instance()->GetData(
        kTestUser,
        [](const CosRet& r) {
            if (!r.IsSuc()) {
                engine::LogInfo("存档下载失败");
                return;
            }
            engine::LogInfo("存档下载成功");
            // Unpacking starts only after a successful download and reports separately, so one
            // press can log download success followed by an unpacking failure.
            CosZipUtil::UnZipData(
                [](bool ok, const std::string&) { engine::LogInfo(ok ? "成功" : "失败"); }, true);
        },
        true);
}

}  // namespace K_SDK
