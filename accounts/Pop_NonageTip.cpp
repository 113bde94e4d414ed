/*
 * Decides whether the player may play now and shows the blocking popup when not.
 * Pop_NonageTip::IfNeedOpen is the gate: players of 18 or more pass, the others face the hour test
 * and then WithCalendar, which takes the holiday calendar from the cache or the web, possibly
 * answering after the call has returned. NonageChecker repeats the gate later. The open popup, the
 * checker and the callers waiting for a calendar share one State reached through S(). Pop_AgeTip
 * is a separate notice outside the gate.
 */
#include "accounts/Pop_NonageTip.h"

#include "accounts/AccountSettings.h"
#include "accounts/AuthData.h"
#include "core/RunLocal.h"
#include "core/json_util.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "net/HttpClient.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/template.h"

namespace K_SDK::RealName {

namespace {

using Korvane::Core::Json;
constexpr const char* kCacheKey = "HolidayAndNotRestDay";

struct State {
    engine::Ref<Pop_NonageTip> tip;
    engine::Ref<NonageChecker> checker;
    engine::Ref<Pop_AgeTip> ageTip;
    // True from the request until its reply; callers arriving meanwhile only join waiting, so one
    // request serves them all.
    bool fetching = false;
    std::vector<std::function<void(const std::string&, bool)>> waiting;
};
State& S() {
    static Korvane::Core::RunLocal<State> state;
    return state.get();
}

engine::SceneObject* Make(const char* resource) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(resource);
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) engine::LogError(std::string("overlay: no resource ") + resource);
    return o;
}

std::string YyMmDd(const RuleTime& t) {
    return t.DayText().substr(2);
}

bool Contains(const Json& j, const char* key, const std::string& day) {
    auto it = j.find(key);
    if (it == j.end() || !it->is_array()) return false;
    for (const Json& v : *it)
        if (v.is_string() && v.get<std::string>() == day) return true;
    return false;
}

// The calendar for the day of now: the cached one of the same day, else fetched (a failed
// fetch is not kept, so the next check asks again).
void WithCalendar(std::int64_t now, std::function<void(const std::string&, bool)> decide) {
    const RuleTime t = IdCardRules::RuleTimeOf(now);
    // The false argument turns parse errors into a discarded value instead of an exception, so an
    // empty or damaged cache leads to a fetch.
    const Json cache =
        Json::parse(engine::StoredSettings::GetString(kCacheKey, ""), nullptr, false);
    if (cache.is_object()) {
        auto got = cache.find("getTime");
        auto msg = cache.find("msg");
        if (got != cache.end() && got->is_number_integer() && msg != cache.end() &&
            msg->is_string() &&
            YyMmDd(IdCardRules::RuleTimeOf(got->get<std::int64_t>())) == YyMmDd(t)) {
            decide(msg->get<std::string>(), true);
            return;
        }
    }
    State& s = S();
    s.waiting.push_back(std::move(decide));
    if (s.fetching) return;
    const std::string host = AccountSettings::Get().webApiHost;
    if (!AccountSettings::IsAcceptedHost(host)) {
        engine::LogWarning("getHolidayDate: the web API host is not https, not asked");
        // The queue is moved out before the callbacks run, because one of them may enter
        // WithCalendar again and append to it during the walk. They get an empty text, which
        // IsPlayDay rejects.
        auto waiting = std::move(s.waiting);
        for (auto& w : waiting)
            w("", false);
        return;
    }
    s.fetching = true;
    Korvane::Core::HttpClient::Get(host + "/api/getHolidayDate.php", 10,
                                   [now](Korvane::Core::HttpRet& ret) {
                                       State& st = S();
                                       // Cleared, and a good reply cached, before the waiters run,
                                       // so a callback that asks again finds the cache or can
                                       // start a new fetch.
                                       st.fetching = false;
                                       const bool ok = ret.isOk();
                                       const std::string text = ok ? ret.text() : std::string();
                                       if (ok) {
                                           Json c = Json::object();
                                           // Stamped with the time of the request, not of the
                                           // reply: a calendar requested just before midnight is
                                           // cached for the day it was asked for.
                                           c["getTime"] = now;
                                           c["msg"] = text;
                                           engine::StoredSettings::SetString(kCacheKey, c.dump());
                                       } else {
                                           engine::LogWarning(
                                               "getHolidayDate: the calendar did not come, minors "
                                               "wait for the next check");
                                       }
                                       auto waiting = std::move(st.waiting);
                                       for (auto& w : waiting)
                                           w(text, ok);
                                   });
}

}  // namespace

void Pop_NonageTip::Describe(engine::ClassBuilder<Pop_NonageTip>& c) {
    c.field("texts", &Pop_NonageTip::texts)
        .handler("OnBtn_KnowClick", &Pop_NonageTip::OnBtn_KnowClick);
}

Pop_NonageTip* Pop_NonageTip::instance() {
    return S().tip.get();
}

int Pop_NonageTip::CalculateAge(const std::string& idNumber) {
    return IdCardRules::CalculateAge(idNumber, Tools::GetServerTime());
}

// A listed holiday wins first; then the weekday must be 5, 6 or 0 and the day must not be under
// notrestday. A Wednesday under holiday is thus allowed, a Saturday only under notrestday is not.
// Empty or unreadable text gives false.
bool Pop_NonageTip::IsPlayDay(const std::string& calendarText, const RuleTime& t) {
    if (calendarText.empty()) return false;
    const Json j = Json::parse(calendarText, nullptr, false);
    if (!j.is_object()) return false;
    const std::string day = t.DayText();
    if (Contains(j, "holiday", day)) return true;
    const bool weekend = t.weekday == 5 || t.weekday == 6 || t.weekday == 0;
    if (!weekend) return false;
    return !Contains(j, "notrestday", day);
}

// A missing ID number is treated like a minor's. For an adult the overlay root is destroyed and
// closeAction run. If the blocking popup is already up, the call ends and its closeAction is
// dropped.
void Pop_NonageTip::IfNeedOpen(std::function<void()> closeAction) {
    NonageChecker::Ensure();
    if (S().tip) return;
    const std::string id = AuthData::GetIDNumber();
    if (id.empty() || CalculateAge(id) < 18) {
        IsNotNonageTimeOpen(std::move(closeAction));
        return;
    }
    K_SDK::Authentication_Flow::DestroyRoot();
    if (closeAction) closeAction();
}

void Pop_NonageTip::IsNotNonageTimeOpen(std::function<void()> closeAction) {
    const std::int64_t now = Tools::GetServerTime();
    const RuleTime t = IdCardRules::RuleTimeOf(now);
    if (t.hour != kAllowedHour) {
        Open(std::move(closeAction));
        return;
    }
    // now and t are captured so that the decision and the recheck refer to the moment of asking,
    // however late the reply comes. A failed fetch arrives as empty text and opens the popup.
    WithCalendar(now, [now, t, closeAction](const std::string& text, bool /*fetched*/) {
        if (!IsPlayDay(text, t)) {
            Open(closeAction);
            return;
        }
        // Admitted: the gate runs again when the hour ends.
        NonageChecker::RecheckAt(now - (t.minute * 60 + now % 60) + 3600);
        if (closeAction) closeAction();
    });
}

void Pop_NonageTip::Open(std::function<void()> closeAction) {
    if (S().tip) return;
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* pop = o->GetComponent<Pop_NonageTip>();
    K_SDK::Authentication_Flow::AddChild(o->transform(), true);
    if (!pop) return;
    S().tip = engine::Ref<Pop_NonageTip>(pop);
    pop->OnOpen(std::move(closeAction));
}

void Pop_NonageTip::OnOpen(std::function<void()> closeAction) {
    closeAction_ = std::move(closeAction);
}

void Pop_NonageTip::Start() {
    for (const auto& t : texts)
        if (t)
            if (auto font = OverlayFont::Get()) t->font = font;
    ShowAnim();
}

void Pop_NonageTip::Closed() {
    S().tip = {};
    K_SDK::Authentication_Flow::RemoveChild(transform());
    if (auto action = std::move(closeAction_)) action();
}

void Pop_NonageTip::OnBtn_KnowClick() {
    Closed();
    Tools::ExitGame();
}

NonageChecker* NonageChecker::instance() {
    return S().checker.get();
}

// Awake, not this method, stores the new component in S(), so the reference is tested here and set
// there.
void NonageChecker::Ensure() {
    if (S().checker) return;
    engine::SceneObject* o = engine::SceneObject::Create("NonageChecker");
    o->AddComponent<NonageChecker>();
}

// For an admission at 20:25:10 the caller takes off 25 * 60 + 10 = 1510 s and adds 3600, so
// unixSeconds is 21:00:00 that day. A later call replaces the earlier moment.
void NonageChecker::RecheckAt(std::int64_t unixSeconds) {
    Ensure();
    if (NonageChecker* c = instance()) c->recheckAt_ = unixSeconds;
}

void NonageChecker::Awake() {
    S().checker = engine::Ref<NonageChecker>(this);
    engine::DontDestroyOnLoad(gameObject());
}

void NonageChecker::Update() {
    if (recheckAt_ <= 0 || Tools::GetServerTime() < recheckAt_) return;
    // Cleared before the gate runs: an admission from the cached calendar calls RecheckAt at once,
    // and clearing afterwards would wipe the new moment.
    recheckAt_ = 0;
    Pop_NonageTip::IfNeedOpen({});
}

void NonageChecker::OnApplicationPause(bool pause) {
    if (pause) return;
    // Without a stored number the gate would treat the player as a minor, so a return to the app
    // before identification does not run it.
    if (!AuthData::GetIDNumber().empty()) Pop_NonageTip::IfNeedOpen({});
}

void Pop_AgeTip::Describe(engine::ClassBuilder<Pop_AgeTip>& c) {
    c.field("m_Text", &Pop_AgeTip::m_Text)
        .field("texts", &Pop_AgeTip::texts)
        .handler("Closed", &Pop_AgeTip::Closed);
}

void Pop_AgeTip::Open(const std::string& str) {
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* pop = o->GetComponent<Pop_AgeTip>();
    K_SDK::Authentication_Flow::AddChild(o->transform(), true);
    if (!pop) return;
    S().ageTip = engine::Ref<Pop_AgeTip>(pop);
    // An empty str leaves the text that the template came with.
    if (!str.empty() && pop->m_Text) pop->m_Text->set_text(str);
}

void Pop_AgeTip::Start() {
    for (const auto& t : texts)
        if (t)
            if (auto font = OverlayFont::Get()) t->font = font;
    ShowAnim();
}

void Pop_AgeTip::Closed() {
    S().ageTip = {};
    K_SDK::Authentication_Flow::RemoveChild(transform());
}

}  // namespace K_SDK::RealName
