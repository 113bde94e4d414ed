// The cloud archive's roads against loopback peers: credentials from the key service, the
// object keys, and every storage operation's result as the caller gets it.
#include <fstream>

#include "archive/ArchivePopups.h"
#include "archive/CosTest.h"
#include "archive/CosToken.h"
#include "core/file_util.h"
#include "core/json_util.h"
#include "net/UserData.h"
#include "tests/archive/archive_fixture.h"
#include "tests/support/files.h"

namespace archive_test {
namespace {

using Project = CosMgr::CosProjectName;
using Region = CosMgr::CosRegionType;

using test_support::ReadFile;
using test_support::WriteFile;

// --- access paths, object keys and the credential ---------------------------------------

struct KeyCase {
    // Also used as the test's name suffix, so it has to be unique in the table and made of
    // letters, digits or underscores.
    const char* name;
    Project project;
    Region region;
    CosArgs::Type type;
    std::string unionID;
    const char* action;
    std::string accessPath;  // as deciphered by the key service
    // Rows such as CrashLog fix only the two ends, "/logdata" and ".zip", and leave the middle of
    // the key open. An empty suffix matches any ending.
    std::string keyPrefix;   // the object key starts with this
    std::string keySuffix;   // and ends with this
};

// Every row runs as a test of its own with new peers, so the request counts below start from zero.
class CosKeys : public ArchiveRun, public ::testing::WithParamInterface<KeyCase> {};

TEST_P(CosKeys, KeyServiceDeciphersThePathAndTheObjectKeyFollowsTheKind) {
    const KeyCase& c = GetParam();
    // Init has to come first: it fills cosArgsConfig, which the arguments of a request are copied
    // from.
    CosMgr::Instance()->Init(c.project, (dir / "data" / "korvane").string(), c.region);
    auto args = std::make_shared<CosArgs>(*CosMgr::Instance()->cosArgsConfig, c.type);
    args->unionID = c.unionID;
    args->showLoading = false;
    std::shared_ptr<CosArgs> got;
    int calls = 0;
    // The answer comes on a later frame and writes to locals by reference, so the test has to stay
    // in this function until StepUntil has seen it.
    K_SDK::CosToken::GetToken(args, c.action, [&](std::shared_ptr<CosArgs> a) {
        got = a;
        ++calls;
    });
    StepUntil([&] { return calls > 0; });
    ASSERT_EQ(calls, 1);
    ASSERT_NE(got, nullptr);
    ASSERT_EQ(keys.Plain().size(), 1u);
    // The deciphered text has three parts joined by colons: a fixed word, the server's time and
    // the path access is asked for, as in "korvane:1700000000:bugdata". The time comes from the
    // time peer, not from this machine's clock.
    EXPECT_EQ(keys.Plain()[0], "korvane:" + std::to_string(kNow) + ":" + c.accessPath);
    EXPECT_EQ(keys.Actions()[0], c.action);
    // Searching backwards from position 0 can only match at the start, so this is a test for the
    // prefix.
    EXPECT_EQ(got->cosPath.rfind(c.keyPrefix, 0), 0u) << got->cosPath;
    EXPECT_TRUE(got->cosPath.ends_with(c.keySuffix)) << got->cosPath;
    EXPECT_EQ(got->secretid, "AKIDtest1");
    // The credential lasts 1800 s from the peer's time, which gives 1700001800.
    EXPECT_EQ(got->expire_time, kNow + 1800);
    EXPECT_EQ(got->start_time, 0);
}

// The path depends on project, region and kind together. Felto in the CN region uses the bare user
// id, while its EN region puts "felto/data/" in front. Bug data ignores the project, so the kirna
// row still gives "bugdata". User records are single .txt files and not folders. An empty id gives
// an empty path and the key "/clouddata.zip", and the key service is still asked.
INSTANTIATE_TEST_SUITE_P(
    Table, CosKeys,
    ::testing::Values(KeyCase{"OtherCnData", Project::other, Region::CN, CosArgs::Type::Data, kUser,
                              "get", std::string("other/data/") + kUser,
                              std::string("other/data/") + kUser + "/clouddata.zip", ""},
                      KeyCase{"FeltoCnBucketIsBareId", Project::felto, Region::CN,
                              CosArgs::Type::Data, kUser, "put", kUser,
                              std::string(kUser) + "/clouddata.zip", ""},
                      KeyCase{"FeltoInternationalBucket", Project::felto, Region::EN,
                              CosArgs::Type::Data, kUser, "get", std::string("felto/data/") + kUser,
                              std::string("felto/data/") + kUser + "/clouddata.zip", ""},
                      KeyCase{"CrashLog", Project::other, Region::CN, CosArgs::Type::CrashLog,
                              kUser, "put", std::string("other/crashlog/") + kUser,
                              std::string("other/crashlog/") + kUser + "/logdata", ".zip"},
                      KeyCase{"BugDataAnyProject", Project::kirna, Region::CN,
                              CosArgs::Type::BugData, "dev1", "put", "bugdata", "bugdata/dev1_",
                              ".zip"},
                      KeyCase{"User", Project::other, Region::CN, CosArgs::Type::User, "tk9", "get",
                              "user", "user/tk9.txt", "user/tk9.txt"},
                      KeyCase{"EmptyIdGivesEmptyPath", Project::other, Region::CN,
                              CosArgs::Type::Data, "", "get", "", "/clouddata.zip", ""}),
    [](const auto& p) { return std::string(p.param.name); });

// --- key-service faults ------------------------------------------------------------------

struct TokenCase {
    const char* name;
    fakes::KeyServicePeer::Mode mode;
    // Whether the callback gets arguments; a null pointer is how a failure is told.
    bool granted;
};

class CosTokenFaults : public ArchiveRun, public ::testing::WithParamInterface<TokenCase> {};

TEST_P(CosTokenFaults, AnswerOnceWithOrWithoutCredentials) {
    // The mode has to be set before GetToken, since the first request already depends on it.
    keys.SetMode(GetParam().mode);
    CosMgr::Instance()->Init(Project::other, (dir / "data").string(), Region::CN);
    auto args = std::make_shared<CosArgs>(*CosMgr::Instance()->cosArgsConfig, CosArgs::Type::Data);
    args->unionID = kUser;
    args->showLoading = false;
    int calls = 0;
    bool granted = false;
    K_SDK::CosToken::GetToken(args, "get", [&](std::shared_ptr<CosArgs> a) {
        ++calls;
        granted = a != nullptr;
    });
    StepUntil([&] { return calls > 0; });
    // Further frames after the first answer, so that a retry answering a second time would be
    // counted.
    Steps(20);
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(granted, GetParam().granted);
}

// One unavailable reply is followed by a retry that succeeds. A reply with code zero but no
// credentials is still a failure, so the code alone does not decide.
INSTANTIATE_TEST_SUITE_P(
    Table, CosTokenFaults,
    ::testing::Values(
        TokenCase{"Granted", fakes::KeyServicePeer::Mode::Grant, true},
        TokenCase{"Refused", fakes::KeyServicePeer::Mode::Refuse, false},
        TokenCase{"UnavailableOnceThenGranted", fakes::KeyServicePeer::Mode::Unavailable, true},
        TokenCase{"NoCredentialsWithCodeZero", fakes::KeyServicePeer::Mode::NoCredentials, false},
        TokenCase{"NotJson", fakes::KeyServicePeer::Mode::Garbage, false}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(ArchiveRun, PlainHttpKeyServiceOffLoopbackIsNeverAsked) {
    EXPECT_TRUE(K_SDK::CosToken::IsAllowedKeyService("https://cos.example.com/cos/tmpkey"));
    EXPECT_TRUE(K_SDK::CosToken::IsAllowedKeyService("http://127.0.0.1:8/cos/tmpkey"));
    EXPECT_FALSE(K_SDK::CosToken::IsAllowedKeyService("http://felto.example.com/cos/tmpkey"));

    // The setting holds the address in Base64, and Felto in the CN region reads this one. It
    // replaces the loopback address the fixture put there.
    CosSettings::Get().keyUrlFelto = K_SDK::Tools::Base64Encode("http://felto.invalid/cos/tmpkey");
    CosMgr::Instance()->Init(Project::felto, (dir / "data").string(), Region::CN);
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->GetData(kUser, Record(a), false);
    StepUntil([&] { return !a->got.empty(); });
    ASSERT_EQ(a->got.size(), 1u);
    EXPECT_EQ(a->got[0].code, -1);
    EXPECT_EQ(a->got[0].msg, "GetToken fail");
    // The other key addresses still point at the peer, so zero requests also shows that none of
    // them is tried in its place.
    EXPECT_EQ(keys.Requests(), 0);
}

TEST_F(ArchiveRun, HongKongTimeTakesEitherSourceAndFailsOnlyWhenBothFail) {
    CosMgr::Instance()->Init(Project::felto, (dir / "data").string(), Region::EN);
    // One of the two time sources is down and the other still answers with the time.
    times.Answer("/play/log/timestamp", 500);
    auto a = std::make_shared<Answers<CosHeadRet>>();
    CosMgr::Instance()->HeadData(kUser, Record(a), false);
    StepUntil([&] { return !a->got.empty(); });
    ASSERT_EQ(a->got.size(), 1u);
    // NoData, not Error, means the whole road worked: time, credentials and a storage request that
    // found no object.
    EXPECT_EQ(a->got[0].Type(), CosHeadRet::HeadRetType::NoData);

    // The first source is still set to fail, so from here on both are down.
    times.Answer("/time_json.php", 500);
    auto b = std::make_shared<Answers<CosHeadRet>>();
    CosMgr::Instance()->HeadData(kUser, Record(b), false);
    StepUntil([&] { return !b->got.empty(); });
    Steps(20);
    ASSERT_EQ(b->got.size(), 1u);
    EXPECT_EQ(b->got[0].Type(), CosHeadRet::HeadRetType::Error);
    EXPECT_EQ(b->got[0].msg, "GetToken fail");
    EXPECT_TRUE(log.Contains("服务器时间获取失败!"));
    // Only the start of the event is compared; the text after the colon is left open.
    EXPECT_NE(std::find_if(events.begin(), events.end(),
                           [](const std::string& e) { return e.rfind("CosTimeError:", 0) == 0; }),
              events.end());
}

TEST_F(ArchiveRun, LateFirstTimeAnswerRestartsTheQueryOnceAndOldAnswersAreIgnored) {
    // Real time runs ahead of game time, so the sources answer after 10 s of real time while
    // the requests' own time-out (game time) has not run out.
    engine::Time::set_timeScale(0.1f);
    CosMgr::Instance()->Init(Project::felto, (dir / "data").string(), Region::EN);
    // Held requests are received and counted but get no answer until Release.
    times.Hold();
    auto a = std::make_shared<Answers<CosHeadRet>>();
    CosMgr::Instance()->HeadData(kUser, Record(a), false);
    // Both sources must have been asked before time moves, or the wait below would not belong to
    // the first round.
    StepUntil([&] {
        return times.Count("/play/log/timestamp") == 1 && times.Count("/time_json.php") == 1;
    });
    // At a time scale of 0.1 these 12 s move game time by only 1.2 s, so the query counts as late
    // while its requests are still alive.
    Steps(24, 0.5f);  // 12 s of real time
    // The first round answers the time late; the restarted round finds both sources down.
    times.Answer("/play/log/timestamp", 500);
    // Both failures are set before Release, so the restarted round cannot meet a source that still
    // works.
    times.Answer("/time_json.php", 500);
    times.Release();
    StepUntil([&] { return !a->got.empty(); });
    Steps(20);
    ASSERT_EQ(a->got.size(), 1u);
    // Two requests for each source: the first round and a single restart. A second restart would
    // make it three.
    EXPECT_EQ(times.Count("/play/log/timestamp"), 2) << "one restart";
    EXPECT_EQ(times.Count("/time_json.php"), 2);
    // The first round's other answer belongs to no open query: the restarted one decides.
    EXPECT_EQ(a->got[0].msg, "GetToken fail");
    // The late time of the first round was not used to ask for credentials either.
    EXPECT_EQ(keys.Requests(), 0);
}

// --- operations through the storage peer -------------------------------------------------

class CosOps : public ArchiveRun {
  protected:
    CosOps() {
        // The upload and download files lie in cos_temp beside the korvane folder given to Init,
        // not inside it.
        CosMgr::Instance()->Init(Project::other, (dir / "data" / "korvane").string(), Region::CN);
        bucket = CosSettings::Get().bucketCN;
        // The same key the OtherCnData row expects; objects put here are what the operations for
        // kUser find.
        key = std::string("other/data/") + kUser + "/clouddata.zip";
        upload = dir / "data" / "cos_temp" / "put" / "putdata.zip";
    }
    // Waits for an operation and checks two rules on the way: the caller is answered exactly once,
    // and on the main thread, although the storage client works on threads of its own.
    template <class R>
    void Wait(const std::shared_ptr<Answers<R>>& a) {
        StepUntil([&] { return !a->got.empty(); });
        Steps(20);  // a second answer would have come by now
        ASSERT_EQ(a->got.size(), 1u) << "exactly one answer";
        EXPECT_TRUE(a->allOnMain);
    }
    std::string bucket, key;
    fs::path upload;
};

TEST_F(CosOps, HeadPresentAndMissing) {
    storagePeer.PutObject(bucket, key, "zip");
    auto a = std::make_shared<Answers<CosHeadRet>>();
    // Asks for the loading veil, so that the check below can show it is gone once the answer has
    // come.
    CosMgr::Instance()->HeadData(kUser, Record(a), true);
    Wait(a);
    EXPECT_EQ(a->got[0].Type(), CosHeadRet::HeadRetType::HasData);
    EXPECT_TRUE(a->got[0].IsSuc());
    EXPECT_FALSE(K_SDK::Authentication_Flow::GetChildByName("KVLoading")) << "veil hidden";

    auto b = std::make_shared<Answers<CosHeadRet>>();
    CosMgr::Instance()->HeadData("someoneelse", Record(b), false);
    Wait(b);
    EXPECT_EQ(b->got[0].Type(), CosHeadRet::HeadRetType::NoData);
    // A missing object is not an error: the code is 0 and yet IsSuc is false. Callers have to look
    // at Type to tell NoData from Error.
    EXPECT_EQ(b->got[0].code, 0);
    EXPECT_FALSE(b->got[0].IsSuc());
    EXPECT_TRUE(log.Contains("未查询到数据"));
    // The peer turned no request away, so the missing object was reported for a request it had
    // accepted.
    EXPECT_EQ(storagePeer.Refused(), 0);
}

TEST_F(CosOps, GetWritesTheObjectOrAnswersTheMissingStatus) {
    storagePeer.PutObject(bucket, key, "archive bytes");
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->GetData(kUser, Record(a), false);
    Wait(a);
    EXPECT_EQ(a->got[0].code, 0);
    // A download has a fixed place and name, whichever user it belongs to.
    EXPECT_EQ(ReadFile(dir / "data" / "cos_temp" / "get" / "cosdata.zip"), "archive bytes");

    auto b = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->GetData("nobody", Record(b), false);
    Wait(b);
    EXPECT_EQ(b->got[0].code, 404) << "the error code is a word, so the status is the code";
    EXPECT_FALSE(b->got[0].IsSuc());
    // The event keeps the storage's own word, NoSuchKey, which the numeric code in the result
    // cannot carry. A count of 1 means the failure is reported once.
    EXPECT_EQ(std::count(events.begin(), events.end(),
                         "CosGet:code:NoSuchKey  msg:The specified key does not exist."),
              1);
}

TEST_F(CosOps, PutStoresTheUploadAndGivesItsPublicUrl) {
    // PutData takes no path: it sends whatever lies at this fixed place, so the file has to be
    // there before the call.
    WriteFile(upload, "the zip");
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->PutData(kUser, Record(a), false);
    Wait(a);
    EXPECT_EQ(a->got[0].code, 0);
    // The address given out is https although the fixture has the storage itself spoken to over
    // plain http.
    EXPECT_EQ(a->got[0].putFullUrl, "https://" + bucket + ".cos.ap-chengdu.storage.test/" + key);
    EXPECT_EQ(storagePeer.Object(bucket, key), "the zip");
    const auto seen = storagePeer.Received();
    ASSERT_EQ(seen.size(), 1u);
    // The request still names the virtual host; only the connection is led to loopback.
    EXPECT_EQ(seen[0].host, bucket + ".cos.ap-chengdu.storage.test");
    EXPECT_EQ(seen[0].path, "/" + key);
    // Neither the secret nor the Authorization header reaches the log.
    for (const auto& line : log.lines()) {
        EXPECT_EQ(line.text.find("sk-1-"), std::string::npos) << line.text;
        EXPECT_EQ(line.text.find("signature="), std::string::npos) << line.text;
    }
}

TEST_F(CosOps, VeilSafetyHidesTheVeilAfterThirtySecondsWhileTheStorageIsSilent) {
    WriteFile(upload, "the zip");
    // The peer takes the upload and keeps silent, which leaves the veil to its own time limit.
    storagePeer.Hold();
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->PutData(kUser, Record(a), true);
    StepUntil([&] { return keys.Requests() == 1; });
    // The storage request travels in real time on the client's thread: frames without time.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    // Steps of zero length keep game time still, so waiting for the client's thread does not use
    // up the veil's thirty seconds.
    while (storagePeer.Requests() == 0 && std::chrono::steady_clock::now() < until)
        Steps(1, 0.0f);
    ASSERT_EQ(storagePeer.Requests(), 1);
    const auto veil = [] { return K_SDK::Authentication_Flow::GetChildByName("KVLoading"); };
    EXPECT_TRUE(veil());
    const float start = engine::Time::time();
    // After 28 s the veil is still up, and three more steps pass the limit at 31 s. The upper
    // bound of 32 s below makes sure the frames themselves added no more than that.
    Steps(28, 1.0f);
    EXPECT_TRUE(veil()) << "still waiting";
    Steps(3, 1.0f);
    EXPECT_FALSE(veil()) << "the safety hid it";
    EXPECT_LT(engine::Time::time() - start, 32.0f);
    // Hiding the veil does not end the operation: there is no answer yet, and the upload succeeds
    // once the storage replies.
    EXPECT_TRUE(a->got.empty());
    storagePeer.Release();
    Wait(a);
    EXPECT_EQ(a->got[0].code, 0);
}

TEST_F(CosOps, PutWithoutUploadFile) {
    auto a = std::make_shared<Answers<CosRet>>();
    // The fixture only names the upload path and writes nothing there, so there is no file to
    // send.
    CosMgr::Instance()->PutData(kUser, Record(a), false);
    Wait(a);
    EXPECT_EQ(a->got[0].code, -1);
    EXPECT_EQ(a->got[0].msg, "CosPutData Data is NULL");
}

TEST_F(CosOps, RefusedCredentialsGiveGetTokenFailForEveryOperation) {
    keys.SetMode(fakes::KeyServicePeer::Mode::Refuse);
    // The file is present, so the uploads can fail for the refused credentials alone.
    WriteFile(upload, "the zip");
    auto head = std::make_shared<Answers<CosHeadRet>>();
    auto get = std::make_shared<Answers<CosRet>>();
    auto put = std::make_shared<Answers<CosRet>>();
    auto log_ = std::make_shared<Answers<CosRet>>();
    auto bug = std::make_shared<Answers<CosRet>>();
    // All five are started before a frame runs, so their requests overlap and each has to get its
    // own answer.
    CosMgr::Instance()->HeadData(kUser, Record(head), false);
    CosMgr::Instance()->GetData(kUser, Record(get), false);
    CosMgr::Instance()->PutData(kUser, Record(put), false);
    CosMgr::Instance()->PutLogData(kUser, Record(log_));
    CosMgr::Instance()->PutBugData(Record(bug));
    StepUntil([&] {
        return !head->got.empty() && !get->got.empty() && !put->got.empty() && !log_->got.empty() &&
               !bug->got.empty();
    });
    Steps(20);
    ASSERT_EQ(head->got.size(), 1u);
    EXPECT_EQ(head->got[0].Type(), CosHeadRet::HeadRetType::Error);
    // A head result carries the failure in errorCode, where the other operations use code.
    EXPECT_EQ(head->got[0].errorCode, -1);
    for (auto* r : {get.get(), put.get(), log_.get(), bug.get()}) {
        ASSERT_EQ(r->got.size(), 1u);
        EXPECT_EQ(r->got[0].code, -1);
        EXPECT_EQ(r->got[0].msg, "GetToken fail");
    }
    // Without credentials the storage is not contacted at all.
    EXPECT_EQ(storagePeer.Requests(), 0);
    EXPECT_NE(std::find(events.begin(), events.end(), "CosPostToken:denied"), events.end());
}

struct FaultCase {
    const char* name;
    // Gets both peers, so a row can break either the credentials or the storage.
    std::function<void(fakes::KeyServicePeer&, fakes::StoragePeer&)> arrange;
    int code;
};

class CosStorageFaults : public CosOps, public ::testing::WithParamInterface<FaultCase> {};

TEST_P(CosStorageFaults, PutEndsWithOneFailure) {
    // With the file in place, the failure can only come from the peer the row has changed.
    WriteFile(upload, "the zip");
    GetParam().arrange(keys, storagePeer);
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->PutData(kUser, Record(a), false);
    Wait(a);
    EXPECT_EQ(a->got[0].code, GetParam().code);
    // A failed upload gives no address, so a caller cannot pass on a link to an object that was
    // not stored.
    EXPECT_TRUE(a->got[0].putFullUrl.empty());
    EXPECT_FALSE(storagePeer.Has(bucket, key));
}

// The result's code is the HTTP status the storage gave. In the first row the key service hands
// out a wrong secret, so the request is signed wrongly and the storage answers 403.
INSTANTIATE_TEST_SUITE_P(
    Table, CosStorageFaults,
    ::testing::Values(
        FaultCase{"TamperedSecretIsForbidden",
                  [](auto& k, auto&) { k.SetMode(fakes::KeyServicePeer::Mode::WrongSecret); }, 403},
        FaultCase{"ServerError",
                  [](auto&, auto& s) { s.SetMode(fakes::StoragePeer::Mode::ServerError); }, 500},
        FaultCase{"NotFoundIsNoSuccess",
                  [](auto&, auto& s) { s.SetMode(fakes::StoragePeer::Mode::NoSuchBucket); }, 404}),
    [](const auto& p) { return std::string(p.param.name); });

TEST_F(CosOps, StorageNobodyListensOnIsAClientError) {
    WriteFile(upload, "the zip");
    // Only the storage is led to a closed port. The key and time peers are reached directly, so
    // credentials are still granted and the failure is the connection itself.
    for (auto& r : web::Settings().hostRemap)
        r.to = "127.0.0.1:" + std::to_string(fakes::ClosedPort());
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->PutData(kUser, Record(a), false);
    Wait(a);
    // There was no reply to take a status from, so the code is -1, unlike the 403, 404 and 500 of
    // the rows above.
    EXPECT_EQ(a->got[0].code, -1);
    EXPECT_EQ(std::count_if(events.begin(), events.end(),
                            [](const std::string& e) { return e.rfind("CosPut:", 0) == 0; }),
              1);
}

TEST_F(CosOps, BugDataGoesToTheBugBucketInHongKong) {
    WriteFile(upload, "bug zip");
    auto a = std::make_shared<Answers<CosRet>>();
    // Init chose another project in the CN region, yet bug data goes to its own bucket in Hong
    // Kong and asks the international time sources. It sends the same upload file as PutData.
    CosMgr::Instance()->PutBugData(Record(a));
    Wait(a);
    EXPECT_EQ(a->got[0].code, 0);
    const std::string prefix =
        "https://" + CosSettings::Get().bucketBug + ".cos.ap-hongkong.storage.test/bugdata/";
    // Only the start is compared, since the rest of the object's name is left open.
    EXPECT_EQ(a->got[0].putFullUrl.rfind(prefix, 0), 0u) << a->got[0].putFullUrl;
    EXPECT_EQ(times.Count("/play/log/timestamp"), 1) << "both international sources asked";
}

TEST_F(ArchiveRun, BeforeInitOperationsAnswerOrStopWithTheLine) {
    auto bug = std::make_shared<Answers<CosRet>>();
    auto head = std::make_shared<Answers<CosHeadRet>>();
    auto get = std::make_shared<Answers<CosRet>>();
    // This test uses the plain fixture because CosOps calls Init in its constructor. PutBugData
    // and HeadUser answer with -1 at once or within a few frames, while GetData only logs the line
    // and does not call back.
    CosMgr::Instance()->PutBugData(Record(bug));
    CosMgr::Instance()->HeadUser(Record(head));
    CosMgr::Instance()->GetData(kUser, Record(get), false);
    Steps(20);
    ASSERT_EQ(bug->got.size(), 1u);
    EXPECT_EQ(bug->got[0].code, -1);
    ASSERT_EQ(head->got.size(), 1u);
    EXPECT_EQ(head->got[0].msg, "Cos 未初始化");
    EXPECT_EQ(head->got[0].statusCode, -1);
    EXPECT_TRUE(get->got.empty());
    EXPECT_TRUE(log.Contains("Cos 还未 初始化!"));
    EXPECT_EQ(keys.Requests(), 0);
}

TEST_F(CosOps, GetUserReplacesTheRecordOnlyWhenTheDownloadArrives) {
    const fs::path record = dir / "data" / "korvane" / "korvane.data";
    WriteFile(record, "old record");
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->GetUser(Record(a));
    Wait(a);
    // No object was put in the storage, so the download fails; any code but 0 will do, as the
    // point is what happens to the files.
    EXPECT_NE(a->got[0].code, 0);
    EXPECT_EQ(ReadFile(record), "old record");
    // The download goes to a file beside the record first. After a failure that file is gone and
    // the old record is untouched.
    EXPECT_FALSE(fs::exists(record.string() + ".download"));
}

TEST_F(CosOps, GetUserSwapsInTheDownloadedRecordAndReadsItAgain) {
    const fs::path record = dir / "data" / "korvane" / "korvane.data";
    WriteFile(record, "old record");
    // Encrypted with the key of the local record, because the file is swapped in as it is and then
    // read like any other record.
    const std::string cloud =
        Korvane::Core::JsonUtil::AesEncrypt_ECB(R"({"deviceID":"dev-from-cloud"})",
                                                Korvane::Core::UserRecordKey())
            .value_or("");
    // The key has the form of the User row in the key table, "user/" plus the id plus ".txt".
    storagePeer.PutObject(bucket, "user/" + K_SDK::Tools::GetTkID() + ".txt", cloud);
    auto a = std::make_shared<Answers<CosRet>>();
    CosMgr::Instance()->GetUser(Record(a));
    Wait(a);
    EXPECT_EQ(a->got[0].code, 0);
    EXPECT_EQ(ReadFile(record), cloud);
    // The record on disk alone would not show this: the data in memory has been read again from
    // the new file.
    EXPECT_EQ(K_SDK::UserData::GetData().deviceID.value_or(""), "dev-from-cloud");
    EXPECT_TRUE(log.Contains("====TkID:" + K_SDK::Tools::GetTkID()));
}

TEST_F(ArchiveRun, DeveloperPanelStartsFeltoAndReportsTheHead) {
    K_SDK::RegisterArchivePopups();
    engine::SceneObject* panel = engine::SceneObject::Create("CosTest");
    auto* test = panel->AddComponent<K_SDK::CosTest>();
    // The component does its start on the first frame, and that is where Init happens; the test
    // itself never calls it.
    Steps(1);
    ASSERT_TRUE(CosMgr::Instance()->isInit);
    EXPECT_EQ(CosMgr::Instance()->cosArgsConfig->bucket, CosSettings::Get().bucketFeltoCN);
    // Felto's CN bucket uses the bare user id as the folder, as in the FeltoCnBucketIsBareId row.
    storagePeer.PutObject(CosSettings::Get().bucketFeltoCN,
                          std::string(K_SDK::CosTest::kTestUser) + "/clouddata.zip", "zip");
    test->Btn_HeadData();
    // The panel shows its result only as a log line, so the log is what the test waits on.
    StepUntil([&] { return log.Contains("有云存档"); });
    EXPECT_TRUE(log.Contains("有云存档"));
    // The line for a missing archive contains the line for a present one as its tail, so the check
    // above would accept both; this one tells them apart.
    EXPECT_FALSE(log.Contains("没有云存档"));
}

}  // namespace
}  // namespace archive_test
