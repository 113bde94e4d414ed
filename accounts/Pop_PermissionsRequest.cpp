/*
 * Shows the player the permissions about to be requested and asks for them on consent; a second
 * popup shows the privacy policy or the user agreement. Pop_PermissionsRequest::Open runs OnOpen,
 * which loads the rows and filters the names, and then OnRefreshUI, which builds the cells from
 * that result. PermissionCfg ties permission names to descriptive rows. Both the consent button
 * and the last answer lead to Close, which passes control to closeAction. Pop_ContentTip stands
 * apart and takes its texts from its own resource.
 */
#include "accounts/Pop_PermissionsRequest.h"

#include <algorithm>

#include "accounts/AuthData.h"
#include "core/hooks.h"
#include "core/json_util.h"
#include "core/tools.h"
#include "facade/Authentication_Flow.h"
#include "platform/engine/log.h"
#include "platform/engine/prefs.h"
#include "platform/engine/resources.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/template.h"

namespace K_SDK::RealName {

namespace {

using Korvane::Core::Json;

engine::SceneObject* Make(const char* resource) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(resource);
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) engine::LogError(std::string("overlay: no resource ") + resource);
    return o;
}

// A missing key and a value that is not a string both give an empty string.
std::string Text(const Json& j, const char* key) {
    auto it = j.find(key);
    return it != j.end() && it->is_string() ? it->get<std::string>() : std::string();
}

void Show(engine::Transform* t, bool on) {
    if (t) t->gameObject()->SetActive(on);
}

}  // namespace

// Broken input shortens the list instead of failing the load: a missing or unreadable resource
// gives no rows, a row that is not an object is skipped, and a missing field stays empty.
PermissionCfg PermissionCfg::Load() {
    PermissionCfg cfg;
    auto text = Korvane::Core::LoadTextResource(kResource);
    if (!text) return cfg;
    const Json j = Json::parse(*text, nullptr, false);
    if (!j.is_object()) {
        engine::LogWarning("Cfg/PermissionCfg does not read, no permission rows");
        return cfg;
    }
    auto items = j.find("permissionItems");
    if (items == j.end() || !items->is_array()) return cfg;
    for (const Json& row : *items) {
        if (!row.is_object()) continue;
        PermissionItem item;
        if (auto p = row.find("permission"); p != row.end() && p->is_array())
            for (const Json& name : *p)
                if (name.is_string()) item.permission.push_back(name.get<std::string>());
        item.name = Text(row, "name");
        item.des = Text(row, "des");
        item.icon = Text(row, "icon");
        cfg.permissionItems.push_back(std::move(item));
    }
    return cfg;
}

// Returns the first row that lists key, or null. The pointer goes into permissionItems and holds
// only while that vector is unchanged, so it must not be kept past a reload.
const PermissionItem* PermissionCfg::Find(const std::string& key) const {
    for (const PermissionItem& item : permissionItems)
        if (std::find(item.permission.begin(), item.permission.end(), key) != item.permission.end())
            return &item;
    return nullptr;
}

void Sol_PermissionCell::Describe(engine::ClassBuilder<Sol_PermissionCell>& c) {
    c.field("name", &Sol_PermissionCell::name)
        .field("des", &Sol_PermissionCell::des)
        .field("icon", &Sol_PermissionCell::icon);
}

void Sol_PermissionCell::Init(const PermissionItem& item) {
    if (name) name->set_text(item.name);
    if (des) des->set_text(item.des);
}

void Pop_PermissionsRequest::Describe(engine::ClassBuilder<Pop_PermissionsRequest>& c) {
    c.field("Sol_PermissionCell", &Pop_PermissionsRequest::Sol_PermissionCellTemplate)
        .field("Tran_PermissionsContent", &Pop_PermissionsRequest::Tran_PermissionsContent)
        .field("Tran_Permission", &Pop_PermissionsRequest::Tran_Permission)
        .field("Tran_Empty", &Pop_PermissionsRequest::Tran_Empty)
        .field("Btn_Permissions", &Pop_PermissionsRequest::Btn_Permissions)
        .field("Btn_Refuse", &Pop_PermissionsRequest::Btn_Refuse)
        .field("texts", &Pop_PermissionsRequest::texts)
        .handler("OnBtn_Refuse", &Pop_PermissionsRequest::OnBtn_Refuse)
        .handler("OnBtn_Permissions", &Pop_PermissionsRequest::OnBtn_Permissions)
        .handler("OnBtn_OpenLog", &Pop_PermissionsRequest::OnBtn_OpenLog);
}

void Pop_PermissionsRequest::Open(std::function<void()> callBack,
                                  const std::vector<std::string>& waiting) {
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* pop = o->GetComponent<Pop_PermissionsRequest>();
    K_SDK::Authentication_Flow::AddChild(o->transform(), true);
    if (!pop) return;
    // OnOpen must come first: OnRefreshUI reads the cfg_ and waiteRequest it fills.
    pop->OnOpen(waiting, std::move(callBack));
    pop->OnRefreshUI();
}

void Pop_PermissionsRequest::OnOpen(const std::vector<std::string>& waiting,
                                    std::function<void()> closeAction) {
    cfg_ = PermissionCfg::Load();
    // Names without a row in the configuration are dropped, so they are neither shown nor
    // requested later. With no name left the popup opens in its empty state.
    waiteRequest.clear();
    for (const std::string& name : waiting)
        if (cfg_.Find(name)) waiteRequest.push_back(name);
    closeAction_ = std::move(closeAction);
}

void Pop_PermissionsRequest::OnRefreshUI() {
    // The template stays inactive and serves as the source of the copies, which is why each copy
    // is activated explicitly below.
    if (Sol_PermissionCellTemplate) Sol_PermissionCellTemplate->gameObject()->SetActive(false);
    for (auto& cell : solPermissionCells_)
        if (cell) engine::Destroy(cell->gameObject());
    solPermissionCells_.clear();
    // Rows already handled. One row may list several permissions: for waiting names A and B in the
    // same row, A adds the cell and B is skipped, yet both stay in waiteRequest and are requested.
    std::vector<const PermissionItem*> shown;
    for (const std::string& name : waiteRequest) {
        const PermissionItem* row = cfg_.Find(name);
        if (!row || std::find(shown.begin(), shown.end(), row) != shown.end()) continue;
        shown.push_back(row);
        if (!Sol_PermissionCellTemplate || !Tran_PermissionsContent) continue;
        engine::SceneObject* copy = engine::Instantiate(Sol_PermissionCellTemplate->gameObject(),
                                                        Tran_PermissionsContent->gameObject());
        if (!copy) continue;
        auto* cell = copy->GetComponent<Sol_PermissionCell>();
        if (cell) {
            cell->Init(*row);
            solPermissionCells_.emplace_back(cell);
        }
        copy->SetActive(true);
    }
    if (Btn_Permissions) Btn_Permissions->interactable = true;
    Show(Tran_Permission.get(), !waiteRequest.empty());
    Show(Tran_Empty.get(), waiteRequest.empty());
}

void Pop_PermissionsRequest::Start() {
    for (const auto& t : texts)
        if (t)
            if (auto font = OverlayFont::Get()) t->font = font;
    ShowAnim();
}

void Pop_PermissionsRequest::OnEnable() {
    // A fresh set on each enable, released in OnDisable, so handlers do not pile up. Both kinds of
    // denial go to the same handler.
    permissionCallbacks = std::make_shared<PermissionCallbacks>();
    permissionCallbacks->PermissionGranted.Add(
        [this](const std::string& name) { OnPermissionGranted(name); });
    permissionCallbacks->PermissionDenied.Add(
        [this](const std::string& name) { OnPermissionDenied(name); });
    permissionCallbacks->PermissionDeniedAndDontAskAgain.Add(
        [this](const std::string& name) { OnPermissionDenied(name); });
}

void Pop_PermissionsRequest::OnDisable() {
    permissionCallbacks.reset();
}

void Pop_PermissionsRequest::OnPermissionGranted(const std::string& permission) {
    Answered(permission, false);
}

void Pop_PermissionsRequest::OnPermissionDenied(const std::string& permission) {
    Answered(permission, true);
}

// std::erase removes all entries equal to permission, so a name listed twice is settled by one
// answer. The last answer calls Close, which does nothing if the button has closed the popup
// already.
void Pop_PermissionsRequest::Answered(const std::string& permission, bool denied) {
    std::erase(waiteRequest, permission);
    if (denied) den.push_back(permission);
    if (waiteRequest.empty()) Close();
}

// Refusing only shows a message: Close is not called and closeAction does not run.
void Pop_PermissionsRequest::OnBtn_Refuse() {
    K_SDK::Authentication_Flow::ShowMsg("须同意才能进入游戏");
}

void Pop_PermissionsRequest::OnBtn_Permissions() {
    if (closed_) return;
    // Consent is stored and saved before the request and before Close, so it is already kept when
    // closeAction goes on.
    AuthData::SaveAgreement("1");
    engine::StoredSettings::Save();
    den.clear();
    if (!waiteRequest.empty()) {
        std::string joined;
        for (const std::string& name : waiteRequest)
            joined += (joined.empty() ? "" : ",") + name;
        Tools::RequestPermissions(joined);
    }
    if (Btn_Permissions) Btn_Permissions->interactable = false;
    // Called as soon as the request is issued; closing does not depend on the answers having
    // reached Answered.
    Close();
}

void Pop_PermissionsRequest::OnBtn_OpenLog() {
    touchCount = touchCount >= 4 ? 0 : touchCount + 1;
}

void Pop_PermissionsRequest::Close() {
    // The flag limits the overlay removal and closeAction to one run, whichever of the button and
    // Answered gets here first.
    if (closed_) return;
    closed_ = true;
    K_SDK::Authentication_Flow::RemoveChild(transform());
    if (auto action = std::move(closeAction_)) action();
}

}  // namespace K_SDK::RealName

namespace K_SDK::RealName {

void Pop_ContentTip::Describe(engine::ClassBuilder<Pop_ContentTip>& c) {
    c.field("m_TextTitle", &Pop_ContentTip::m_TextTitle)
        .field("m_TextContent", &Pop_ContentTip::m_TextContent)
        .handler("OnBtn_Know", &Pop_ContentTip::OnBtn_Know);
}

// Type 1 shows the privacy policy, any other value the user agreement. If PrivacyAsset is missing
// or unreadable the popup still opens, with its title and an empty text.
void Pop_ContentTip::Open(int type) {
    std::string privacy, terms;
    if (auto text = Korvane::Core::LoadTextResource("PrivacyAsset")) {
        const Json j = Json::parse(*text, nullptr, false);
        if (j.is_object()) {
            privacy = Text(j, "PrivacyStr");
            // The lookup is by this exact spelling, TemsStr; a resource that spells the key
            // differently gives an empty agreement.
            terms = Text(j, "TemsStr");
        }
    }
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    auto* pop = o->GetComponent<Pop_ContentTip>();
    K_SDK::Authentication_Flow::AddChild(o->transform(), true);
    if (!pop) return;
    if (type == 1)
        pop->SetMsg("隐私政策", privacy);
    else
        pop->SetMsg("用户协议", terms);
}

void Pop_ContentTip::SetMsg(const std::string& title, const std::string& content) {
    if (m_TextTitle) m_TextTitle->set_text(title);
    if (m_TextContent) m_TextContent->set_text(content);
}

void Pop_ContentTip::Start() {
    auto font = OverlayFont::Get();
    for (engine::Text* t : {m_TextTitle.get(), m_TextContent.get()})
        if (t && font) t->font = font;
    ShowAnim();
}

void Pop_ContentTip::OnBtn_Know() {
    K_SDK::Authentication_Flow::RemoveChild(transform());
}

}  // namespace K_SDK::RealName
