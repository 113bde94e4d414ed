// The snapshot popups as the game installs them: the name popup saves a snapshot, the list
// popup shows one row per snapshot, and a row deletes or restores its snapshot.
#include "app/start_scene.h"
#include "archive/ArchivePopups.h"
#include "core/hooks.h"
#include "net/KvData.h"
#include "platform/java/sim_user_file.h"
#include "tests/archive/archive_fixture.h"

namespace archive_test {
namespace {

using K_SDK::Authentication_Flow;

// Drives the snapshot popups through their buttons and checks what reaches the simulated Java
// user-file class. The fixture installs the game services, makes the runtime answer as Android and
// points the simulated class at a kept folder inside the test's directory. A test then opens a
// popup, steps frames so it can appear, clicks by object path and reads the calls recorded by sim.
// The Android hook and the save type are process-wide, so the destructor puts both back.
class PopupRun : public ArchiveRun {
  protected:
    PopupRun() {
        game::InstallServices();
        Korvane::Core::CoreHooks::Get().isRuntimeAndroid = [] { return true; };
        sim = java::Runtime::Get().FindAs<java::SimUserFileClass>(java::SimUserFileClass::kName);
        sim->SetFolder((dir / "kept").string());
    }
    ~PopupRun() override {
        Korvane::Core::CoreHooks::Get().isRuntimeAndroid = nullptr;
        K_SDK::KvDataConfig::saveType = K_SDK::KvDataSaveType::Default;
    }
    // Invokes the handler directly, without any input event. A failed ASSERT returns from this
    // helper only: the test is marked as failed, but the caller goes on with its next line.
    static void Click(engine::SceneObject* root, std::string_view path) {
        ASSERT_NE(root, nullptr);
        engine::SceneObject* o = root->Find(path);
        ASSERT_NE(o, nullptr) << path;
        auto* b = o->GetComponent<engine::Button>();
        ASSERT_NE(b, nullptr) << path;
        b->onClick.Invoke();
    }
    std::shared_ptr<java::SimUserFileClass> sim;
};

TEST_F(PopupRun, ListShowsARowPerSnapshotAndRowsDeleteAndRestore) {
    // Entries are path#seconds, separated by commas. The time of b is 86400 seconds, one day,
    // after that of a, so b has to be the first row although it is listed second.
    sim->SetAnswer("GetArchivList",
                   java::Value(std::string("/s/a.zip#1700000000,/s/b.zip#1700086400,/s/#5")));
    K_SDK::Pop_ArchivList::Open();
    Steps(2);
    engine::SceneObject* list = Authentication_Flow::GetChildByName("Pop_ArchivList");
    ASSERT_NE(list, nullptr);
    engine::SceneObject* content = list->Find("Panel/m_Content");
    ASSERT_NE(content, nullptr);
    std::vector<K_SDK::Pop_ArchivListItem*> rows;
    for (const auto& child : content->children())
        if (auto* item = child->GetComponent<K_SDK::Pop_ArchivListItem>()) rows.push_back(item);
    ASSERT_EQ(rows.size(), 2u) << "the entry without a file name has no row";
    EXPECT_EQ(rows[0]->m_ArchivName->text(), "b");
    EXPECT_EQ(rows[1]->m_ArchivName->text(), "a");
    EXPECT_TRUE(rows[0]->gameObject()->activeSelf());

    Click(rows[1]->gameObject(), "Btn_DelArchiv");
    ASSERT_EQ(sim->CallsOf("DelArchiv").size(), 1u);
    Steps(2);

    Click(rows[0]->gameObject(), "Btn_RecoveryArchiv");
    // Checked before another frame runs, so the click itself has to switch saving off.
    EXPECT_EQ(K_SDK::KvDataConfig::saveType, K_SDK::KvDataSaveType::NotSave);
    EXPECT_EQ(sim->CallsOf("RecoverArchiv").size(), 1u);
    Steps(5);
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_ArchivList"), nullptr);
}

TEST_F(PopupRun, NamePopupSavesUnderTheTypedOrQuickName) {
    K_SDK::Pop_ArchivName::Open();
    Steps(1);
    engine::SceneObject* pop = Authentication_Flow::GetChildByName("Pop_ArchivName(Clone)");
    if (!pop) pop = Authentication_Flow::GetChildByName("Pop_ArchivName");
    ASSERT_NE(pop, nullptr);
    auto* name = pop->GetComponent<K_SDK::Pop_ArchivName>();
    ASSERT_NE(name, nullptr);
    Click(pop, "Panel/Btn_QuickName1");
    // rfind with position 0 tests for a prefix; what follows it is left open.
    EXPECT_EQ(name->m_EnterName->text().rfind("总游戏时长_", 0), 0u) << name->m_EnterName->text();
    name->m_EnterName->set_text("mine");
    Click(pop, "Panel/Btn_Save");
    Steps(3);
    // Packing runs on worker threads: the steps before let it start, and those after deliver its
    // answer, which leads to the BakArchiv call.
    StepUntil([] { return Korvane::Core::Loom::numThreads() == 0; });
    Steps(3);
    ASSERT_EQ(sim->CallsOf("BakArchiv").size(), 1u);
    EXPECT_TRUE(fs::exists(dir / "kept" / "mine.zip"));
}

TEST_F(PopupRun, WithoutPermissionNeitherPopupOpens) {
    sim->SetPermission(false);
    K_SDK::Pop_ArchivList::Open();
    K_SDK::Pop_ArchivName::Open();
    Steps(1);
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_ArchivList"), nullptr);
    EXPECT_EQ(Authentication_Flow::GetChildByName("Pop_ArchivName(Clone)"), nullptr);
}

}  // namespace
}  // namespace archive_test
