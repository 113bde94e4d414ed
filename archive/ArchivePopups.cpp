/*
 * Shows the overlay popups that name, list, restore and delete local snapshots, and leaves the
 * file work to ArchiveUtil. A popup's static Open checks the permission, instantiates the template
 * and puts it under the overlay; Describe ties the template's field and button names to the
 * members. The list builds its rows in Start, and each row keeps its own copy of the snapshot's
 * record, so its buttons know which file to act on.
 */
#include "archive/ArchivePopups.h"

#include "archive/CosTest.h"

#include <ctime>
#include <mutex>

#include "core/log.h"
#include "core/tools.h"
#include "core/vexa_extensions.h"
#include "facade/Authentication_Flow.h"
#include "net/KvData.h"
#include "net/SqlMgr.h"
#include "platform/engine/resources.h"
#include "platform/engine/template.h"

namespace K_SDK {

namespace {

// A template that does not load and one that does not instantiate both end as null with one log
// line, so callers need only test the pointer.
engine::SceneObject* Make(const char* resource) {
    auto tpl = engine::Resources::Load<engine::ObjectTemplate>(resource);
    engine::SceneObject* o = tpl ? engine::Instantiate(tpl) : nullptr;
    if (!o) Log::e(std::string("overlay: no resource ") + resource);
    return o;
}

}  // namespace

void RegisterArchivePopups() {
    static std::once_flag once;
    std::call_once(once, [] {
        auto& r = engine::TypeRegistry::Get();
        r.Register<Pop_ArchivName>();
        r.Register<Pop_ArchivListItem>();
        r.Register<Pop_ArchivList>();
        r.Register<CosTest>();
    });
}

void Pop_ArchivName::Describe(engine::ClassBuilder<Pop_ArchivName>& c) {
    c.field("m_EnterName", &Pop_ArchivName::m_EnterName)
        .handler("Btn_Save", &Pop_ArchivName::Btn_Save)
        .handler("Btn_QuickName1", &Pop_ArchivName::Btn_QuickName1)
        .handler("Btn_Close", &Pop_ArchivName::Btn_Close);
}

void Pop_ArchivName::Open() {
    if (!ArchiveUtil::CheckPermissions()) return;
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    Authentication_Flow::AddChild(o->transform(), true);
}

void Pop_ArchivName::Btn_Save() {
    std::string name = m_EnterName ? m_EnterName->text() : std::string();
    if (name.empty()) {
        // The device's own clock, as the player reads it.
        const std::time_t now = std::time(nullptr);
        std::tm tm{};
        localtime_r(&now, &tm);
        char buf[32];
        // Dashes stand in for colons because IsSafeName refuses ':'; a time of 14:05:09 ends the
        // name as "14-05-09".
        std::strftime(buf, sizeof buf, "%Y-%m-%d-%H-%M-%S", &tm);
        name = buf;
    }
    ArchiveUtil::BakArchiv(name);
    Btn_Close();
}

// Only fills the input field; nothing is saved until Btn_Save reads it back.
void Pop_ArchivName::Btn_QuickName1() {
    if (m_EnterName)
        m_EnterName->set_text("总游戏时长_" +
                              Korvane::Core::VexaExtensions::_ToDayHourMin(
                                  static_cast<std::int32_t>(Tools::GameTotalTime())));
}

void Pop_ArchivName::Btn_Close() {
    Authentication_Flow::RemoveChild(transform());
}

void Pop_ArchivListItem::Describe(engine::ClassBuilder<Pop_ArchivListItem>& c) {
    c.field("m_ArchivName", &Pop_ArchivListItem::m_ArchivName)
        .field("m_FileDate", &Pop_ArchivListItem::m_FileDate)
        .handler("Btn_DelArchiv", &Pop_ArchivListItem::Btn_DelArchiv)
        .handler("Btn_RecoveryArchiv", &Pop_ArchivListItem::Btn_RecoveryArchiv);
}

void Pop_ArchivListItem::SetData(const ArchiveDataInfo& info) {
    dataInfo = info;
    if (m_ArchivName) m_ArchivName->set_text(info.FileName);
    if (m_FileDate) m_FileDate->set_text(info.CreationTime);
}

void Pop_ArchivListItem::Btn_DelArchiv() {
    ArchiveUtil::DelArchiv(dataInfo.FullName);
    engine::Destroy(gameObject());
}

void Pop_ArchivListItem::Btn_RecoveryArchiv() {
    // Nothing may write the save from here on: the restore replaces it and ends the game.
    KvDataConfig::saveType = KvDataSaveType::NotSave;
    SqlMgr::Instance()->Clear();
    ArchiveUtil::RecoverArchiv(dataInfo.FullName);
    // The row holds no pointer to its popup, so it finds the list by the name Pop_ArchivList::Open
    // gave it.
    if (engine::SceneObject* list = Authentication_Flow::GetChildByName("Pop_ArchivList"))
        Authentication_Flow::RemoveChild(list->transform());
}

void Pop_ArchivList::Describe(engine::ClassBuilder<Pop_ArchivList>& c) {
    c.field("m_CellObj", &Pop_ArchivList::m_CellObj)
        .field("m_Content", &Pop_ArchivList::m_Content)
        .handler("Btn_Close", &Pop_ArchivList::Btn_Close);
}

void Pop_ArchivList::Open() {
    if (!ArchiveUtil::CheckPermissions()) return;
    engine::SceneObject* o = Make(kResource);
    if (!o) return;
    Authentication_Flow::AddChild(o->transform(), true);
    // Btn_RecoveryArchiv searches for this exact name; if the two differ, the list stays open
    // after a restore is started.
    o->set_name("Pop_ArchivList");
}

void Pop_ArchivList::Start() {
    if (!m_CellObj || !m_Content) return;
    for (const ArchiveDataInfo& info : ArchiveUtil::GetArchivList()) {
        // An entry such as "#100" parses to an empty path and so to an empty name; it gets no row.
        if (info.FileName.empty()) continue;
        engine::SceneObject* row = engine::Instantiate(m_CellObj.get(), m_Content->gameObject());
        if (!row) continue;
        // Switched on explicitly, so the row shows even when the cell it is copied from is kept
        // inactive.
        row->SetActive(true);
        if (auto* item = row->GetComponent<Pop_ArchivListItem>()) item->SetData(info);
    }
}

void Pop_ArchivList::Btn_Close() {
    Authentication_Flow::RemoveChild(transform());
}

}  // namespace K_SDK
