/*
 * Covers two ways of obtaining goods besides the stores: gift codes exchanged over HTTP with a
 * server on the same machine, and orders handed to a pay SDK through a simulated Java class. Gift
 * replies travel over a real connection, so those tests step the game until an answer or a
 * deadline comes; pay results are scripted beforehand and delivered by stepping. The gift host and
 * the platform flags are shared by the whole process, so a test that changes them has to put them
 * back.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "core/platform.h"
#include "platform/engine/prefs.h"
#include "platform/java/sim_purchasing.h"
#include "platform/web/web_settings.h"
#include "purchases/KorvaneIAP.h"
#include "purchases/PurchaseSettings.h"
#include "tests/fakes/gift_server.h"
#include "tests/purchases/purchase_fixture.h"

namespace purchase_test {
namespace {

using K_SDK::GiftInfo;
using K_SDK::KorvaneIAP;
using K_SDK::PurchaseSettings;

// Remembers the configured gift host before a test points it elsewhere, and restores it afterwards
// so that later tests do not inherit a server that is gone.
class Gifts : public PurchaseRun {
  protected:
    Gifts() : savedHost(PurchaseSettings::Get().giftApiHost) {}
    ~Gifts() override {
        // Runs before the base destructor. The override is cleared only while there is an engine.
        if (engine::Engine::Current()) web::ClearReachabilityOverride();
        PurchaseSettings::Get().giftApiHost = savedHost;
    }

    // Exchanges the code and waits, stepping the game, for the answer. The loopback peer is
    // reachable whatever interfaces the machine has.
    std::optional<std::optional<GiftInfo>> Exchange(const std::string& code) {
        web::OverrideReachability(engine::NetworkReachability::ViaLocalAreaNetwork);
        // The two layers mean different things: an empty outer value is no answer at all, an empty
        // inner one is an answer without a gift. The holder is shared with the callback, so an
        // answer arriving after the deadline still writes to live memory.
        auto answer = std::make_shared<std::optional<std::optional<GiftInfo>>>();
        Facade().GiftExchange(code, [answer](std::optional<GiftInfo> info) { *answer = info; });
        // Read between the request and the first step, because the answer, and with it the end of
        // the veil, may come in any later frame.
        shownWhileWaiting = VeilShown();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        // Bounded by the real clock, not by game time, since the reply depends on the server's
        // thread and the network.
        while (!answer->has_value() && std::chrono::steady_clock::now() < deadline) {
            Steps(1, 0.01f);
            std::this_thread::yield();
        }
        return *answer;
    }

    std::string savedHost;
    bool shownWhileWaiting = false;
};

TEST_F(Gifts, RepliesOfTheGiftEndpoint) {
    enum class Peer { Reply, Garbage, Empty, Status404, Status500, Refusing };
    struct Case {
        const char* name;
        Peer peer;
        const char* reply;
        // When false, the three expectations after it are not looked at.
        bool granted;
        const char* value;
        const char* propType;
        const char* productId;
    };
    // num names a catalogue row and the value is that row's amount, so "2" gives 500. Without a
    // propType the reward is golds and the row's id is reported; a propType of its own, as with
    // diamonds, leaves the product id empty. For "11" the id has to be the row that was named, not
    // another with the same reward.
    const Case cases[] = {
        {"a row's reward", Peer::Reply, R"({"num":"2"})", true, "500", "golds", "2"},
        {"own kind", Peer::Reply, R"({"num":"3","propType":"diamonds"})", true, "1200", "diamonds",
         ""},
        {"equal rewards keep the named row", Peer::Reply, R"({"num":"11"})", true, "1", "golds",
         "11"},
        {"no num", Peer::Reply, R"({"propType":"golds"})", false, "", "", ""},
        {"refused", Peer::Reply, R"({"status":"-1","num":"2"})", false, "", "", ""},
        {"num outside the catalogue", Peer::Reply, R"({"num":"99"})", false, "", "", ""},
        {"not an object", Peer::Reply, "[1,2]", false, "", "", ""},
        {"not Base64", Peer::Garbage, "", false, "", "", ""},
        {"empty body", Peer::Empty, "", false, "", "", ""},
        {"404", Peer::Status404, "", false, "", "", ""},
        {"500", Peer::Status500, "", false, "", "", ""},
        {"connection refused", Peer::Refusing, "", false, "", "", ""},
    };
    Boot(ChannelID::TapTap);
    fakes::GiftServer server;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Set again for each case, because the refusing one replaces it.
        PurchaseSettings::Get().giftApiHost = server.Host();
        switch (c.peer) {
            case Peer::Reply:
                server.AnswerReply(c.reply);
                break;
            case Peer::Garbage:
                server.AnswerGarbage();
                break;
            case Peer::Empty:
                server.AnswerEmpty();
                break;
            case Peer::Status404:
                server.AnswerStatus(404);
                break;
            case Peer::Status500:
                server.AnswerStatus(500);
                break;
            case Peer::Refusing:
                PurchaseSettings::Get().giftApiHost = fakes::GiftServer::RefusingHost();
                break;
        }
        // Cleared so that the Base64 warning can only stem from this case.
        log.Clear();
        auto answer = Exchange("CODE1");
        // Has to stop the test here: the checks below dereference the outer value.
        ASSERT_TRUE(answer.has_value()) << "no answer";
        EXPECT_TRUE(shownWhileWaiting);
        // The veil must go on failures as well, or a refused code would leave the game covered.
        EXPECT_FALSE(VeilShown());
        ASSERT_EQ(answer->has_value(), c.granted);
        if (c.peer == Peer::Garbage) {
            EXPECT_TRUE(log.Contains(engine::LogType::Warning, "Base64"));
        }
        if (!c.granted) continue;
        EXPECT_EQ((*answer)->value, c.value);
        EXPECT_EQ((*answer)->propType, c.propType);
        EXPECT_EQ((*answer)->ProductId(), c.productId);
    }
}

TEST_F(Gifts, TheCodeGoesEscapedAndOnlyToAnHttpsOrLoopbackHost) {
    Boot(ChannelID::TapTap);
    fakes::GiftServer server;
    server.AnswerReply(R"({"num":"1"})");
    PurchaseSettings::Get().giftApiHost = server.Host();
    ASSERT_TRUE(Exchange("a b&c/é").has_value());
    // The space becomes %20, & becomes %26, / becomes %2F, and é its two UTF-8 bytes %C3%A9. Left
    // bare, the & would end the code early and begin another parameter.
    EXPECT_EQ(server.Queries(),
              (std::vector<std::string>{"gameid=a%20b%26c%2F%C3%A9&exchange=yes"}));

    // An empty code, or a plain http host off the machine: answered none, nothing sent.
    auto empty = Exchange("");
    ASSERT_TRUE(empty.has_value());
    EXPECT_FALSE(empty->has_value());
    PurchaseSettings::Get().giftApiHost = "http://gifts.example.com";
    auto plain = Exchange("CODE");
    ASSERT_TRUE(plain.has_value());
    EXPECT_FALSE(plain->has_value());
    // Still the one query from above: the empty code was tried while the host pointed at this
    // server, and sent nothing.
    EXPECT_EQ(server.Queries().size(), 1u);
    EXPECT_EQ(savedHost.rfind("https://", 0), 0u);
    EXPECT_TRUE(PurchaseSettings::IsAcceptedHost("https://api.korvane.com"));
    EXPECT_FALSE(PurchaseSettings::IsAcceptedHost("http://127.0.0.1.example.com"));
}

TEST_F(Gifts, QvmBuildsAnswerNoneAtOnce) {
    Boot(ChannelID::TapTap);
    fakes::GiftServer server;
    server.AnswerReply(R"({"num":"1"})");
    PurchaseSettings::Get().giftApiHost = server.Host();
    // Set after Boot, so that only the exchange sees it. It is static and is switched back right
    // after the call.
    K_SDK::Platform::set_IsQvm(true);
    int calls = 0;
    bool none = false;
    // Called directly, because the Exchange helper steps the game and would hide whether the
    // answer came at once.
    Facade().GiftExchange("CODE", [&](std::optional<GiftInfo> info) {
        ++calls;
        none = !info.has_value();
    });
    K_SDK::Platform::set_IsQvm(false);
    EXPECT_EQ(calls, 1);
    EXPECT_TRUE(none);
    // The server had a good reply ready, so the empty answer comes from not asking it.
    EXPECT_TRUE(server.Queries().empty());
}

// ---- the pay SDK ----

class PaySdk : public PurchaseRun {
  protected:
    // Registers the simulated class through the hook, so that the start already finds it. The
    // fixture keeps a pointer of its own, by which tests script the answers and read back the
    // calls.
    PaySdk() {
        pay = std::make_shared<java::SimPaySdkClass>();
        beforeInit = [this] { java::Runtime::Get().Register(pay); };
    }
    std::shared_ptr<java::SimPaySdkClass> pay;
};

TEST_F(PaySdk, AnOrderCarriesItsFourteenFieldsInOrder) {
    Boot(ChannelID::TapTap);
    // Must be stored before the purchase: it is read while the order is built and becomes
    // roleLevel.
    engine::StoredSettings::SetString("LevelNow", "7");
    std::vector<std::string> results;
    KorvaneIAP::BuyProduct(
        "12", "com.korvane.puzzle.gold500", "30", "500 Gold",
        [&](bool ok, std::string id) { results.push_back((ok ? "ok:" : "failed:") + id); });
    const auto calls = pay->CallsOf("Pay");
    ASSERT_EQ(calls.size(), 1u);
    // The order is compared as one text, so the sequence of the fields counts as well as their
    // values. The catalogue id 12 does not appear in it; productId is the store's name for the
    // product, and the description text fills both productName and productDesc.
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]),
              R"({"productId":"com.korvane.puzzle.gold500","productName":"500 Gold",)"
              R"("productDesc":"500 Gold","price":"30","buyNum":"1","coinNum":"1",)"
              R"("serverId":"1","serverName":"全平台","roleId":"asc_24532452","roleName":"角色1",)"
              R"("roleLevel":"7","payNotifyUrl":"0","vip":"0","extension":"0"})");
    EXPECT_TRUE(log.Contains(engine::LogType::Log, "------发起支付"));
    // Handing over the order is not a result; the caller hears nothing until a later frame.
    EXPECT_TRUE(results.empty());
}

TEST_F(PaySdk, ResultsOfThePaySdk) {
    struct Case {
        const char* name;
        const char* answer;
        const char* want;
    };
    // Paid means a payResult of 0, as number or as text; a missing one counts as failed. The id
    // reported is the one in the answer, not the one asked for: the purchase is for 12, yet an
    // answer naming 3 gives "failed:3", and one without a readable id gives -1.
    const Case cases[] = {
        {"paid", R"({"payResult":0,"productId":12,"orderID":"x"})", "ok:12"},
        {"paid, as texts", R"({"payResult":"0","productId":"12"})", "ok:12"},
        {"declined", R"({"payResult":1,"productId":12})", "failed:12"},
        {"no result", R"({"productId":3})", "failed:3"},
        {"empty", "{}", "failed:-1"},
        {"garbage", "garbage", "failed:-1"},
    };
    Boot(ChannelID::TapTap);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pay->SetPayAnswer(c.answer);
        std::vector<std::string> results;
        KorvaneIAP::BuyProduct("12", "p", "6", "d", [&](bool ok, std::string id) {
            results.push_back((ok ? "ok:" : "failed:") + id);
        });
        EXPECT_TRUE(results.empty());
        Steps(2);
        EXPECT_EQ(results, (std::vector<std::string>{c.want}));
    }
}

// Both the id and the price must be whole numbers in text form. Otherwise the caller is told
// inside the call, with an empty id, and the SDK is never reached.
TEST_F(PaySdk, NonIntegerIdsOrPricesFailAtOnce) {
    Boot(ChannelID::TapTap);
    const std::pair<const char*, const char*> cases[] = {{"1.5", "6"}, {"12", "6.5"}, {"", "6"}};
    for (const auto& [id, price] : cases) {
        SCOPED_TRACE(std::string(id) + "/" + price);
        std::vector<std::string> results;
        KorvaneIAP::BuyProduct(id, "p", price, "d", [&](bool ok, std::string text) {
            results.push_back((ok ? "ok:" : "failed:") + text);
        });
        EXPECT_EQ(results, (std::vector<std::string>{"failed:"}));
    }
    EXPECT_TRUE(pay->CallsOf("Pay").empty());
}

TEST_F(PaySdk, TheMerchantKeyIsPassedOnButNeverLogged) {
    Boot(ChannelID::TapTap);
    // An empty key stops the start before the SDK is called and leaves a warning.
    KorvaneIAP::init("1234567890123456", "", "", "");
    EXPECT_TRUE(pay->CallsOf("init").empty());
    EXPECT_TRUE(log.Contains(engine::LogType::Warning, "merchant key is not set"));
    const std::string key = "TUlJRXZnSUJBREFOQmdrcWhraUc5dzBCQVFFRkFBU0NCS2d3Z2dTa0FnRUFBb0lC";
    KorvaneIAP::init("1234567890123456", key, "public", "acid");
    const auto calls = pay->CallsOf("init");
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(std::get<std::string>(calls[0].args[0]), "1234567890123456");
    // The positions differ: the key is the second argument of KorvaneIAP::init but the third of
    // the Java call, whose second stays empty.
    EXPECT_EQ(std::get<std::string>(calls[0].args[1]), "");
    EXPECT_EQ(std::get<std::string>(calls[0].args[2]), key);
    for (const auto& line : log.lines())
        EXPECT_EQ(line.text.find(key), std::string::npos);
    // A key handed to init is passed through and not kept in the settings.
    EXPECT_TRUE(PurchaseSettings::Get().payMerchantKey.empty());
}

}  // namespace
}  // namespace purchase_test
