// The overlay popups of the local save snapshots: naming and saving one, and the list of
// snapshots with a row each to restore or delete it.
#pragma once

#include <string>

#include "archive/ArchiveUtil.h"
#include "platform/engine/registry.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/selectable.h"
#include "platform/engine/ui/ui_types.h"

namespace K_SDK {

// Registers the popups' types and the developer panel's; once per process, before their
// templates are loaded.
void RegisterArchivePopups();

class Pop_ArchivName : public engine::Component {
    ENGINE_TYPE(Pop_ArchivName, engine::Component)
  public:
    static constexpr const char* kResource = "Prefab/Pop_ArchivName";
    static void Describe(engine::ClassBuilder<Pop_ArchivName>& c);

    static void Open();
    void Btn_Save();
    void Btn_QuickName1();
    void Btn_Close();

    engine::Ref<engine::InputField> m_EnterName;
};

class Pop_ArchivListItem : public engine::Component {
    ENGINE_TYPE(Pop_ArchivListItem, engine::Component)
  public:
    static void Describe(engine::ClassBuilder<Pop_ArchivListItem>& c);

    void SetData(const ArchiveDataInfo& info);
    void Btn_DelArchiv();
    void Btn_RecoveryArchiv();

    engine::Ref<engine::Text> m_ArchivName;
    engine::Ref<engine::Text> m_FileDate;
    ArchiveDataInfo dataInfo;
};

class Pop_ArchivList : public engine::Component {
    ENGINE_TYPE(Pop_ArchivList, engine::Component)
  public:
    static constexpr const char* kResource = "Prefab/Pop_ArchivList";
    static void Describe(engine::ClassBuilder<Pop_ArchivList>& c);

    static void Open();
    void Start() override;
    void Btn_Close();

    engine::Ref<engine::SceneObject> m_CellObj;
    engine::Ref<engine::Transform> m_Content;
};

}  // namespace K_SDK
