/*
 * Checks and submits a name and ID number, polls a pending answer and hands control on through
 * closeAction. Pop_Authentication::IfNeedOpen is the entry: it chooses between the masked
 * confirmation in Pop_AlreadyRegister, going straight on, and the form. From the form,
 * OnBtn_IDcheckClick sends the request and OnResponse judges the reply, with QueryLater leading
 * back into OnResponse while the answer is pending. The open form is held in the slot returned by
 * Instance(), which IfNeedOpen fills and Closed empties. A passed check is written to both
 * AuthData and UserData.
 */
#include "accounts/Pop_Authentication.h"

#include "accounts/AuthData.h"
#include "accounts/IdCardRules.h"
#include "accounts/Pop_NonageTip.h"
#include "core/RunLocal.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "net/UserData.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/template.h"

namespace K_SDK::RealName {

namespace {

using Korvane::Authentication::Authentication;
using Korvane::Authentication::ResponseData;

engine::Ref<Pop_Authentication>& Instance() {
    static Korvane::Core::RunLocal<engine::Ref<Pop_Authentication>> instance;
    return instance.get();
}

engine::SceneObject* Make(const char* resource) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(resource);
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) engine::LogError(std::string("overlay: no resource ") + resource);
    return o;
}

// Appends the check character computed from the 17-digit body, giving the 18 characters of an ID
// number; '0' stands in when CheckCharacter returns no value.
std::string WithCheck(const std::string& body) {
    return body + IdCardRules::CheckCharacter(body).value_or('0');
}

std::string Code(int code) {
    return std::to_string(code);
}

void HideVeil() {
    KVLoading::Hide();
}

}  // namespace

void Pop_Authentication::Describe(engine::ClassBuilder<Pop_Authentication>& c) {
    c.field("Btn_IDcheck", &Pop_Authentication::Btn_IDcheck)
        .field("Inpt_Name", &Pop_Authentication::Inpt_Name)
        .field("Inpt_IDnumber", &Pop_Authentication::Inpt_IDnumber)
        .field("texts", &Pop_Authentication::texts)
        .handler("OnBtn_IDcheckClick", &Pop_Authentication::OnBtn_IDcheckClick)
        .handler("OnBtn_TestAdult", &Pop_Authentication::OnBtn_TestAdult)
        .handler("OnBtn_TestMinor", &Pop_Authentication::OnBtn_TestMinor);
}

std::string Pop_Authentication::TestAdultIdNumber() {
    return WithCheck("11010519900101003");
}

// The birth date in the body, 20150601, is fixed, so from 2033-06-01 this identity is 18 and no
// longer exercises the minor's path.
std::string Pop_Authentication::TestMinorIdNumber() {
    return WithCheck("11010520150601004");
}

Pop_Authentication* Pop_Authentication::instance() {
    return Instance().get();
}

bool Pop_Authentication::CheckChinaIDCardNumberFormat(const std::string& idCardNumber) {
    return IdCardRules::CheckChinaIDCardNumberFormat(idCardNumber);
}

// The decision rests on pi alone: a non-empty pi passes, and the name and number are not looked
// at. illegalMsg is empty on both outcomes.
bool Pop_Authentication::CheckAuthenticationIsLegal(const std::string& /*name*/,
                                                    const std::string& /*idnumber*/,
                                                    const std::string& pi,
                                                    std::string& illegalMsg) {
    illegalMsg.clear();
    return !pi.empty();
}

// The order of the tests decides the route. With a form already open the call returns, and its
// closeAction is neither kept nor run. A recorded identity with isAuth() false goes to the masked
// confirmation if showQuickService is true, even when a pi is stored. Otherwise a stored pi or
// isAuth() runs closeAction at once, and what remains opens the form.
void Pop_Authentication::IfNeedOpen(std::function<void()> closeAction, bool showQuickService) {
    if (Instance()) return;
    const UserData& user = UserData::GetData();
    const bool recorded =
        user.idName && !user.idName->empty() && user.idNumber && !user.idNumber->empty();
    if (recorded && !Authentication_Flow::isAuth() && showQuickService) {
        Pop_AlreadyRegister::Open(std::move(closeAction));
        return;
    }
    std::string msg;
    if (CheckAuthenticationIsLegal(AuthData::GetName(), AuthData::GetIDNumber(), AuthData::GetPi(),
                                   msg) ||
        Authentication_Flow::isAuth()) {
        if (closeAction) closeAction();
        return;
    }
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* pop = o->GetComponent<Pop_Authentication>();
    K_SDK::Authentication_Flow::AddChild(o->transform(), true);
    if (!pop) return;
    Instance() = engine::Ref<Pop_Authentication>(pop);
    pop->OnOpen(std::move(closeAction));
}

void Pop_Authentication::OnOpen(std::function<void()> closeAction) {
    closeAction_ = std::move(closeAction);
}

void Pop_Authentication::Start() {
    if (engine::SceneObject* adult = gameObject()->Find("Btn_Test成年"))
        adult->SetActive(Tools::IsDev());
    if (engine::SceneObject* minor = gameObject()->Find("Btn_Test未成年"))
        minor->SetActive(Tools::IsDev());
    for (const auto& t : texts)
        if (t) {
            if (auto font = OverlayFont::Get()) t->font = font;
        }
    ShowAnim();
}

void Pop_Authentication::OnEnable() {
    if (Inpt_Name)
        Inpt_Name->onEndEdit.AddListener([this](const std::string& text) { name = text; });
    if (Inpt_IDnumber)
        Inpt_IDnumber->onEndEdit.AddListener([this](const std::string& text) { idNumber = text; });
}

void Pop_Authentication::OnDisable() {
    if (Inpt_Name) Inpt_Name->onEndEdit.RemoveAllListeners();
    if (Inpt_IDnumber) Inpt_IDnumber->onEndEdit.RemoveAllListeners();
}

// Fills the members and the input fields alike, because OnBtn_IDcheckClick reads the fields again
// and a non-empty field replaces the member.
void Pop_Authentication::OnBtn_TestAdult() {
    if (!Tools::IsDev()) return;
    name = "测试成年";
    idNumber = TestAdultIdNumber();
    if (Inpt_Name) Inpt_Name->set_text(name);
    if (Inpt_IDnumber) Inpt_IDnumber->set_text(idNumber);
}

void Pop_Authentication::OnBtn_TestMinor() {
    if (!Tools::IsDev()) return;
    name = "测试未成年";
    idNumber = TestMinorIdNumber();
    if (Inpt_Name) Inpt_Name->set_text(name);
    if (Inpt_IDnumber) Inpt_IDnumber->set_text(idNumber);
}

void Pop_Authentication::OnBtn_IDcheckClick() {
    // What the fields hold counts even when editing never ended (a click straight from the field).
    if (Inpt_Name && !Inpt_Name->text().empty()) name = Inpt_Name->text();
    if (Inpt_IDnumber && !Inpt_IDnumber->text().empty()) idNumber = Inpt_IDnumber->text();
    const int age = IdCardRules::CalculateAge(idNumber, Tools::GetNowTimeStamp());
    if (age <= 17) engine::StoredSettings::SetInt("AuthenticationNonage", age);
    requestCount = 0;
    // A number that cannot be an ID costs no call of the service.
    if (!name.empty() && !IdCardRules::CheckChinaIDCardNumberFormat(idNumber)) {
        // The refusal is built as a reply and sent through OnResponse like one from the service.
        // Its -2 is neither 0 nor -1, which selects the message about name and number, not the
        // network one.
        ResponseData refused;
        refused.errcode = -2;
        refused.errmsg = "姓名或身份证号不正确";
        OnResponse(refused);
        return;
    }
    // QueryLater computes the same hash from idNumber, so the pending query carries the ai of this
    // submission as long as idNumber stays unchanged.
    const std::string ai = Tools::md5(idNumber);
    // The reply can come after the popup is gone; the callback therefore holds a Ref and tests it
    // instead of capturing this.
    engine::Ref<Pop_Authentication> self(this);
    Authentication::GetIdCard(name, idNumber, ai, [self](const ResponseData& d) {
        if (self) self->OnResponse(d);
    });
}

// A non-zero errcode ends the attempt; otherwise status 1 means still pending, 0 passed, and other
// values a refusal. The form stays open after a failure, so the player can correct the fields and
// submit again.
void Pop_Authentication::OnResponse(const ResponseData& data) {
    if (data.errcode != 0) {
        HideVeil();
        engine::LogWarning("实名认证请求失败 ErroCode:" + Code(data.errcode) + "  msg:" +
                           (data.errcode == -1 ? std::string("-") : data.errmsg.substr(0, 80)));
        if (data.errcode == -1)
            K_SDK::Authentication_Flow::ShowMsg("实名认证失败,请检查您的网络 \r\n Code:" +
                                                Code(data.errcode));
        else
            K_SDK::Authentication_Flow::ShowMsg("实名认证失败,请检查姓名与身份证号码 \r\n Code:" +
                                                Code(data.errcode));
        return;
    }
    if (data.status == 1) {
        // With kMaxQueries at 10 this reads requestCount > 9. The first pending reply arrives at 0
        // and starts query 1; the reply to query 10 arrives at 10 and stops the polling, after ten
        // waits of 0.5 s, 5 s plus the calls.
        if (requestCount > kMaxQueries - 1) {
            HideVeil();
            K_SDK::Authentication_Flow::ShowMsg("实名认证失败,请检查姓名与身份证号");
            engine::LogWarning("超过10次查询结果仍然未成功 则默认失败 需要玩家重新发起认证请求");
            return;
        }
        engine::LogWarning("第" + std::to_string(requestCount) + "次查询认证结果");
        engine::StartRoutine(this, QueryLater(), "QueryIdCard");
        return;
    }
    HideVeil();
    if (data.status == 0) {
        // Stored before Closed runs closeAction, since what follows may read it: IfNeedOpen tests
        // GetPi, and the play-time gate reads GetIDNumber.
        AuthData::SaveAuthentication(name, idNumber);
        AuthData::SavePi(data.pi);
        UserData& user = UserData::GetData();
        user.tkId = Tools::GetTkID();
        user.idName = name;
        user.idNumber = idNumber;
        user.Save();
        Closed();
        return;
    }
    K_SDK::Authentication_Flow::ShowMsg("实名认证失败,请检查姓名与身份证号码 \r\n Code:" +
                                        Code(data.errcode));
    if (data.status != 2) engine::LogWarning("未知的认证结果类型:" + Code(data.status));
}

engine::Routine Pop_Authentication::QueryLater() {
    co_await engine::WaitForSeconds(kQueryInterval);
    const std::string ai = Tools::md5(idNumber);
    ++requestCount;
    engine::Ref<Pop_Authentication> self(this);
    Authentication::QueryIdCard(ai, [self](const ResponseData& d) {
        if (self) self->OnResponse(d);
    });
}

void Pop_Authentication::Closed() {
    if (closed_) return;
    closed_ = true;
    // Emptied before the action runs, otherwise an IfNeedOpen inside the action would find the
    // slot taken and return.
    Instance() = {};
    K_SDK::Authentication_Flow::RemoveChild(transform());
    auto action = std::move(closeAction_);
    if (!action) {
        engine::LogWarning("==Pop_Authentication closeAction is null");
        return;
    }
    action();
}

void Pop_AlreadyRegister::Describe(engine::ClassBuilder<Pop_AlreadyRegister>& c) {
    c.field("cardID", &Pop_AlreadyRegister::cardID)
        .field("texts", &Pop_AlreadyRegister::texts)
        .handler("OnBtn_KnowClick", &Pop_AlreadyRegister::OnBtn_KnowClick)
        .handler("OnBtn_Cancel", &Pop_AlreadyRegister::OnBtn_Cancel);
}

Pop_AlreadyRegister* Pop_AlreadyRegister::Open(std::function<void()> closeAction) {
    engine::SceneObject* o = Make(kResource);
    if (!o) return nullptr;
    auto* pop = o->GetComponent<Pop_AlreadyRegister>();
    K_SDK::Authentication_Flow::AddChild(o->transform(), true);
    if (pop) pop->OnOpen(std::move(closeAction));
    return pop;
}

// Keeps the characters at index 0 to startIndex and puts one star for each later one: "ABCDE" with
// 1 gives "AB***".
std::string Pop_AlreadyRegister::GetxxxString(const std::string& input, int startIndex) {
    // By characters, not bytes: a name is Chinese text.
    std::string out;
    int index = 0;
    for (std::size_t i = 0; i < input.size(); ++index) {
        // The lead byte gives the length of the UTF-8 sequence: 0xE6 lies between 0xE0 and 0xF0,
        // so three bytes form one character. substr stops at the end of the string if the last
        // sequence is cut off.
        std::size_t len = 1;
        const unsigned char lead = static_cast<unsigned char>(input[i]);
        if (lead >= 0xF0)
            len = 4;
        else if (lead >= 0xE0)
            len = 3;
        else if (lead >= 0xC0)
            len = 2;
        out += index <= startIndex ? input.substr(i, len) : std::string("*");
        i += len;
    }
    return out;
}

void Pop_AlreadyRegister::OnOpen(std::function<void()> closeAction) {
    closeAction_ = std::move(closeAction);
}

void Pop_AlreadyRegister::Start() {
    const UserData& user = UserData::GetData();
    // Index 0 leaves one character of the name and index 3 the first four of the number, so an
    // 18-character ID shows four digits and 14 stars.
    if (cardID)
        cardID->set_text("姓名:" + GetxxxString(user.idName.value_or(""), 0) +
                         " \n身份证:" + GetxxxString(user.idNumber.value_or(""), 3));
    for (const auto& t : texts)
        if (t)
            if (auto font = OverlayFont::Get()) t->font = font;
    ShowAnim();
}

void Pop_AlreadyRegister::OnBtn_KnowClick() {
    // The record's copy came from a passed check on this install (or its restored archive); it
    // is taken without a second call of the service.
    const UserData& user = UserData::GetData();
    AuthData::SaveAuthentication(user.idName.value_or(""), user.idNumber.value_or(""));
    K_SDK::Authentication_Flow::RemoveChild(transform());
    if (auto action = std::move(closeAction_)) action();
}

void Pop_AlreadyRegister::OnBtn_Cancel() {
    // Removed from the overlay, not just destroyed, so no dead entry keeps the overlay up.
    auto action = std::move(closeAction_);
    K_SDK::Authentication_Flow::RemoveChild(transform());
    // Cancelling leads through the full form, then the play-time gate, then the original action.
    // The false keeps IfNeedOpen from choosing this confirmation again for the same recorded
    // identity.
    Pop_Authentication::IfNeedOpen(
        [action] {
            Pop_NonageTip::IfNeedOpen([action] {
                if (action) action();
            });
        },
        false);
}

}  // namespace K_SDK::RealName
