// What the program knows of itself and the device it runs on: platform, names and version,
// folders, language, network reachability, frame rate and screen settings.
//
// Every call reads or writes the current engine's state (Engine::Get().application()), so
// game code calls them statically, Application::platform(), and a test sets them the same way
// before the scene boots. The defaults describe an Android phone, so the Android paths run.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class RuntimePlatform { Android, IPhonePlayer, Editor, WindowsPlayer, LinuxPlayer, WebGL };

enum class SystemLanguage {
    Afrikaans,
    Arabic,
    Basque,
    Belarusian,
    Bulgarian,
    Catalan,
    Chinese,
    ChineseSimplified,
    ChineseTraditional,
    Czech,
    Danish,
    Dutch,
    English,
    Estonian,
    Faroese,
    Finnish,
    French,
    German,
    Greek,
    Hebrew,
    Hindi,
    Hungarian,
    Icelandic,
    Indonesian,
    Italian,
    Japanese,
    Korean,
    Latvian,
    Lithuanian,
    Norwegian,
    Polish,
    Portuguese,
    Romanian,
    Russian,
    SerboCroatian,
    Slovak,
    Slovenian,
    Spanish,
    Swedish,
    Thai,
    Turkish,
    Ukrainian,
    Vietnamese,
    Unknown,
};

enum class NetworkReachability { NotReachable, ViaCarrierDataNetwork, ViaLocalAreaNetwork };
enum class ThreadPriority { Low, BelowNormal, Normal, High };
enum class ScreenOrientation { Portrait, PortraitUpsideDown, LandscapeLeft, LandscapeRight };

// Values of Application::sleepTimeout besides a number of seconds.
struct SleepTimeout {
    static constexpr int NeverSleep = -1;
    static constexpr int SystemSetting = -2;
};

// The English name of a language, as logs and settings spell it ("ChineseSimplified").
const char* SystemLanguageName(SystemLanguage language);
// The folder of the platform's packed bundles under the streaming assets: "Android", "iOS"...
const char* PlatformFolderName(RuntimePlatform platform);

class Application {
  public:
    static RuntimePlatform platform();
    static void set_platform(RuntimePlatform p);
    static bool isEditor();
    static bool isMobilePlatform();
    static const char* platformFolderName() { return PlatformFolderName(platform()); }

    static const std::string& productName();
    static void set_productName(std::string name);
    static const std::string& identifier();  // the package name
    static void set_identifier(std::string id);
    static const std::string& version();
    static void set_version(std::string v);
    static int versionCode();
    static void set_versionCode(int code);

    // Where the game keeps its files. By default $XDG_DATA_HOME/<product> (or
    // ~/.local/share/<product>); the folder is made on first use.
    static const std::string& persistentDataPath();
    static void set_persistentDataPath(std::string path);
    // The build's packed content; by default the "content" folder beside the executable's
    // folder (build/content for build/app/game).
    static const std::string& contentPath();
    static void set_contentPath(std::string path);
    // contentPath()/StreamingAssets unless set.
    static std::string streamingAssetsPath();
    static void set_streamingAssetsPath(std::string path);

    static SystemLanguage systemLanguage();
    static void set_systemLanguage(SystemLanguage language);
    static NetworkReachability internetReachability();
    static void set_internetReachability(NetworkReachability r);

    // Opens nothing here: the address is kept for tests to read.
    static void OpenURL(std::string url);
    static const std::vector<std::string>& openedURLs();
    // Asks the engine to stop after this frame.
    static void Quit();
    static bool quitCalled();

    static bool runInBackground();
    static void set_runInBackground(bool value);
    static ThreadPriority backgroundLoadingPriority();
    static void set_backgroundLoadingPriority(ThreadPriority priority);
    // The engine's frame-rate target; -1 is the platform's default.
    static int targetFrameRate();
    static void set_targetFrameRate(int fps);

    static const std::string& deviceModel();
    static void set_deviceModel(std::string model);
    // Stable for this machine unless set.
    static const std::string& deviceUniqueIdentifier();
    static void set_deviceUniqueIdentifier(std::string id);

    // Turning between portrait and landscape swaps the screen's width and height.
    static ScreenOrientation orientation();
    static void set_orientation(ScreenOrientation o);
    // Seconds before the screen dims, or a SleepTimeout value; NeverSleep keeps it awake.
    static int sleepTimeout();
    static void set_sleepTimeout(int value);

  private:
    static Application& Self();

    RuntimePlatform platform_ = RuntimePlatform::Android;
    std::string productName_ = "Puzzle";
    std::string identifier_ = "com.korvane.puzzle";
    std::string version_ = "1.0.0";
    int versionCode_ = 1;
    std::string persistentDataPath_;
    bool persistentDataReady_ = false;
    std::string contentPath_;
    std::string streamingAssetsPath_;
    SystemLanguage language_ = SystemLanguage::English;
    NetworkReachability reachability_ = NetworkReachability::ViaLocalAreaNetwork;
    std::vector<std::string> openedURLs_;
    bool quitCalled_ = false;
    bool runInBackground_ = false;
    ThreadPriority backgroundLoadingPriority_ = ThreadPriority::BelowNormal;
    std::string deviceModel_ = "Generic Phone";
    std::string deviceUniqueIdentifier_;
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    int sleepTimeout_ = SleepTimeout::SystemSetting;
};

}  // namespace engine
