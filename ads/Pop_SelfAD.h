// The self-promotion popup: another app of the maker with its name, picture and a button to
// its download page, shown on the service overlay once the real-name step is done.
#pragma once

#include <functional>
#include <map>
#include <string>

#include "platform/engine/object.h"
#include "platform/engine/registry.h"
#include "platform/engine/routine.h"
#include "platform/engine/scene_object.h"
#include "platform/engine/ui/graphic.h"

class Pop_SelfAD : public engine::Component {
    ENGINE_TYPE(Pop_SelfAD, engine::Component)
  public:
    static constexpr const char* kTemplate = "Prefab/Pop_SelfAD";
    static constexpr float kOpenDelay = 4.0f;

    // What the popup asks of the services beside it; each is filled in by its subsystem at
    // start-up. Empty: the real-name step counts as done, and analytics events go to the
    // analytics SDK wrapper.
    struct Services {
        std::function<bool()> isAuth;
        std::function<void(const std::string& eventId,
                           const std::map<std::string, std::string>& parameters)>
            onEvent;
        static Services& Get();
    };

    static void Describe(engine::ClassBuilder<Pop_SelfAD>& c);
    // Registers the type, once per process.
    static void Install();

    // Nothing when a value is empty, or the picture or download page is not an https address.
    static void OpenSelfAD(const std::string& AppName, const std::string& ImageUrl,
                           const std::string& DownUrl);

    void SetData(const std::string& AppName, const std::string& ImageUrl,
                 const std::string& DownUrl);
    void Btn_DownApp();
    void Btn_Close();
    static void CacheImage(const std::string& url);
    engine::Routine LoadTexture(std::string url);

    void Start() override;

    engine::Ref<engine::Text> m_AppName;
    engine::Ref<engine::Image> m_AdImage;
    std::string m_DownUrl;
    std::string m_AdImageUrl;

  private:
    static bool IsAuth();
    static engine::Routine WaitAuthThenOpen(std::string AppName, std::string ImageUrl,
                                            std::string DownUrl);
    static void Opening(const std::string& AppName, const std::string& ImageUrl,
                        const std::string& DownUrl);
    static void CreatePopup(const std::string& AppName, const std::string& ImageUrl,
                            const std::string& DownUrl);
    void ShowPicture(const std::shared_ptr<engine::Texture2D>& texture);
};
