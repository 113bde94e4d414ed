// What the core asks of the subsystems built on top of it. Each hook is empty until the
// subsystem that answers it fills it in at start-up; an empty hook gives the core's own
// answer, told beside it. Set them before the first frame; they are read from any thread.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace Korvane::Core {

struct CoreHooks {
    // The app's persistent data folder (the application). Empty: the process's current folder.
    std::function<std::string()> persistentDataPath;
    // A text resource shipped with the app, by path (the resources). Empty: none, so readers
    // fall back to their defaults.
    std::function<std::optional<std::string>(std::string_view path)> loadTextResource;
    // Whether the engine reports the Android platform at run time (the application). Empty:
    // true, as the stand-in's default device is an Android phone.
    std::function<bool()> isRuntimeAndroid;
    // The developer switch of the SDK tools (Tools.IsDev). Empty: false.
    std::function<bool()> isDev;
    // The app's package name from the Java bridge (AndroidJavaClassMgr.GetPackageName).
    // Empty: the empty text, which the channel rules read as Other.
    std::function<std::string()> packageName;
    // The facade's channel name (KSDK.ChannelName). Empty: Tools::ChannelName(), which is what
    // the facade answers.
    std::function<std::string()> facadeChannelName;
    // The text of a key in the chosen language (LanguageManager.Instance.GetText). Empty: the
    // answer of a language manager without a table: the error line
    // "ID = {0} Language Not Found" with the key, and the empty text.
    std::function<std::string(std::string_view id)> languageText;

    static CoreHooks& Get();
};

// The persistent data folder, through the hook or its default.
std::string PersistentDataPath();
// The language table's text of a key, through the hook or its default.
std::string LanguageText(std::string_view id);

}  // namespace Korvane::Core
