/*
 * Boots the game on the TapTap channel with chosen configuration records and a simulated Java
 * side, then checks the alerts, log lines and device id the start leaves behind. Records go into
 * files, and Java behaviour into beforeBoot, ahead of the boot that reads them. Alerts turns the
 * recorded ShowAlert calls into a list of messages that tests compare whole. The risk tests also
 * report from a Java thread and then step frames, because a reported id is applied on a later
 * frame.
 */
#include <gtest/gtest.h>

#include <thread>

#include "analytics/AnalyzeAsset.h"
#include "analytics/Trustdv.h"
#include "net/UserData.h"
#include "tests/analytics/analytics_fixture.h"

namespace analytics_test {
namespace {

// The developer alerts the start raised, by message.
std::vector<std::string> Alerts() {
    std::vector<std::string> out;
    auto utils = java::Runtime::Get().Find(java::SimAppUtils::kName);
    for (const auto& call : utils->CallsOf("ShowAlert")) {
        // Title and button text are common to the alerts, so they are checked here and callers
        // compare messages only.
        EXPECT_EQ(std::get<std::string>(call.args[1]), "警告");
        EXPECT_EQ(std::get<std::string>(call.args[3]), "确定");
        out.push_back(std::get<std::string>(call.args[2]));
    }
    return out;
}

// The alerts must match exactly and in order. The warnings must be in the log at Warning level,
// while the absent texts may not appear at any level.
struct ReporterCase {
    const char* name;
    std::optional<std::string> analyze;  // the channel's AnalyzeAsset; none: no record at all
    std::optional<std::string> beacon;   // the channel's BeaconAsset
    std::vector<std::string> alerts;
    std::vector<std::string> warnings;
    std::vector<std::string> absent;
};

TEST_F(AnalyticsRun, TheDormantReportersOnlyWarnTheDeveloper) {
    const std::string umengWarning = "===渠道 [TapTap] AnalyzeAsset 中未发现 [友盟] 未配置跳过加载";
    const std::string beaconWarning = "渠道 [TapTap] ===未发现 [腾讯灯塔统计] 未配置跳过加载";
    // For Umeng and the beacon a row picks one of three states: no record is silent, a record
    // without a key logs a warning, and a record with a key raises an alert. Bugly differs: its id
    // only removes the warning, so the row that sets "b1" still expects the Umeng alert alone.
    const std::vector<ReporterCase> cases = {
        {"all empty",
         "{}",
         R"({"AppKey":""})",
         {},
         {umengWarning, beaconWarning, "==== Bugly AppID is NULL"},
         {}},
        {"all empty, no beacon record",
         "{}",
         std::nullopt,
         {},
         {umengWarning, "==== Bugly AppID is NULL"},
         {beaconWarning}},
        {"Umeng key set",
         R"({"UmengAppKey":"u1","BuglyAppID":"b1"})",
         std::nullopt,
         {"你配置了友盟统计ID,但是你没有使用宏定义"},
         {},
         {umengWarning, "==== Bugly AppID is NULL"}},
        {"Beacon key set",
         "{}",
         R"({"AppKey":"k"})",
         {"你配置了[腾讯灯塔]ID,但是你没有使用宏定义"},
         {umengWarning},
         {beaconWarning}},
        {"no record", std::nullopt, std::nullopt, {}, {}, {umengWarning, "Bugly AppID"}},
    };
    for (const ReporterCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Records of the row before would otherwise still be found.
        files.clear();
        // With no record on the channel's path, none at the top either.
        files["AnalyzeAsset"] = "";
        if (c.analyze)
            SetAnalyzeAsset("TapTap", *c.analyze);
        else
            files["KSDK/Android/TapTap/AnalyzeAsset"] = "";
        // Empty text counts as no record, which is not the same as a record whose AppKey is empty:
        // only the latter brings the beacon warning.
        files["KSDK/Android/TapTap/BeaconAsset"] = c.beacon.value_or("");
        // Cleared ahead of the restart, because the absent checks would find lines left by the
        // previous row.
        log.Clear();
        Restart(ChannelID::TapTap);
        EXPECT_EQ(Alerts(), c.alerts);
        for (const auto& w : c.warnings)
            EXPECT_TRUE(log.Contains(engine::LogType::Warning, w)) << w;
        for (const auto& a : c.absent)
            EXPECT_FALSE(log.Contains(a)) << a;
    }
}

TEST_F(AnalyticsRun, TheBdTrackerRunsOnlyItsCheck) {
    SetAnalyzeAsset("TapTap", R"({"BDActionAppID":"bd"})");
    Boot(ChannelID::TapTap);
    // The list below holds a single alert for the boot and this call together, so a check made
    // twice would fail.
    K_SDK::BDTrackAdapter::Init();
    EXPECT_EQ(Alerts(),
              (std::vector<std::string>{"你配置 [数说] 归因[ID],但是你没有使用[宏定义]"}));
}

TEST_F(AnalyticsRun, TheRiskIdFromAJavaThreadIsKeptOnALaterFrameAndTheFirstWins) {
    std::shared_ptr<java::SimRiskClass> risk;
    beforeBoot = [&] {
        risk = java::Runtime::Get().FindAs<java::SimRiskClass>(java::SimRiskClass::kName);
        risk->SetDeviceId("td-risk-1");
    };
    // The boot is done in its separate parts here, because the next checks need the moment after
    // it and before the first frame.
    NewEngine();
    // Before the first frame the report has come on Java's thread but is not applied yet.
    K_SDK::Tools::SetChannelID(static_cast<int>(ChannelID::TapTap));
    beforeBoot();
    run->Boot(kScene);
    EXPECT_NE(risk->lastReportThread(), std::this_thread::get_id());
    // An unset id and an empty one count alike here.
    EXPECT_EQ(K_SDK::UserData::GetData().deviceID.value_or(""), "");
    Steps(1);
    // What is kept is the MD5 of the reported id, not the id itself.
    EXPECT_EQ(K_SDK::UserData::GetData().deviceID.value_or(""), K_SDK::Tools::md5("td-risk-1"));

    // A second report, and an empty one, leave the first.
    ASSERT_TRUE(risk->ReportFromJavaThread("td-risk-2"));
    // Both reports are waiting before the next frame, so the frames below handle them together;
    // the empty one leaves only the "no device_id" warning.
    ASSERT_TRUE(risk->ReportFromJavaThread(""));
    Steps(2);
    EXPECT_EQ(K_SDK::UserData::GetData().deviceID.value_or(""), K_SDK::Tools::md5("td-risk-1"));
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "no device_id"));
    auto builder = java::Runtime::Get().Find(java::SimRiskBuilderClass::kName);
    EXPECT_EQ(builder->HeldObjects(), 0u);
}

TEST_F(AnalyticsRun, AnEmptyFirstRiskIdLeavesTheIdFree) {
    beforeBoot = [] {
        java::Runtime::Get().FindAs<java::SimRiskClass>(java::SimRiskClass::kName)->SetDeviceId("");
    };
    Boot(ChannelID::TapTap);
    Steps(2);
    // Passes for an id that is unset as well as for one that is empty. An empty report does not
    // count as the first, so the real one below is still taken.
    EXPECT_FALSE(K_SDK::UserData::GetData().deviceID.has_value() &&
                 !K_SDK::UserData::GetData().deviceID->empty());
    auto risk = java::Runtime::Get().FindAs<java::SimRiskClass>(java::SimRiskClass::kName);
    ASSERT_TRUE(risk->ReportFromJavaThread("td-risk-3"));
    Steps(1);
    EXPECT_EQ(K_SDK::UserData::GetData().deviceID.value_or(""), K_SDK::Tools::md5("td-risk-3"));
}

TEST_F(AnalyticsRun, ARiskSdkThatFailsEndsTheStartSilently) {
    // Taking the class out before the boot makes the start fail to find it, and the failure may
    // not show as an error line.
    beforeBoot = [] { java::Runtime::Get().Unregister(java::SimRiskClass::kName); };
    Boot(ChannelID::TapTap);
    Steps(2);
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "TDRisk"));
}

}  // namespace
}  // namespace analytics_test
