/*
 * Holds the program's settings behind static calls that reach one Application object inside the
 * current engine. The data and content paths and the device id start empty, are worked out on
 * their first read and then kept; setting one to an empty string brings its default back on the
 * next read. Some calls reach past this object: the frame rate is stored in the engine's time, and
 * orientation and sleep timeout also change its screen state.
 */
#include "platform/engine/application.h"

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"

namespace engine {
namespace {

// Indexed by the SystemLanguage value, so the order must follow the enum: English is 12 in both.
constexpr const char* kLanguageNames[] = {
    "Afrikaans",
    "Arabic",
    "Basque",
    "Belarusian",
    "Bulgarian",
    "Catalan",
    "Chinese",
    "ChineseSimplified",
    "ChineseTraditional",
    "Czech",
    "Danish",
    "Dutch",
    "English",
    "Estonian",
    "Faroese",
    "Finnish",
    "French",
    "German",
    "Greek",
    "Hebrew",
    "Hindi",
    "Hungarian",
    "Icelandic",
    "Indonesian",
    "Italian",
    "Japanese",
    "Korean",
    "Latvian",
    "Lithuanian",
    "Norwegian",
    "Polish",
    "Portuguese",
    "Romanian",
    "Russian",
    "SerboCroatian",
    "Slovak",
    "Slovenian",
    "Spanish",
    "Swedish",
    "Thai",
    "Turkish",
    "Ukrainian",
    "Vietnamese",
    "Unknown",
};
// Catches a name added or left out, but not two names in the wrong order.
static_assert(std::size(kLanguageNames) == static_cast<std::size_t>(SystemLanguage::Unknown) + 1);

bool IsLandscape(ScreenOrientation o) {
    return o == ScreenOrientation::LandscapeLeft || o == ScreenOrientation::LandscapeRight;
}

// An empty variable counts as unset. With XDG_DATA_HOME unset and HOME=/home/u, product Puzzle
// gives /home/u/.local/share/Puzzle; with neither set the path starts at the working directory.
std::string DefaultDataPath(const std::string& product) {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && *xdg) return std::string(xdg) + "/" + product;
    const char* home = std::getenv("HOME");
    return std::string(home && *home ? home : ".") + "/.local/share/" + product;
}

std::string DefaultContentPath() {
    std::error_code ec;
    // The link leads to the running program, so /build/app/game gives /build/content whatever the
    // working directory. Where the link can't be read, the relative name is used and the working
    // directory matters.
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", ec);
    if (ec) return "content";
    return (exe.parent_path().parent_path() / "content").string();
}

// Derived from the machine's id so it stays the same from run to run, as a device's does.
std::string DefaultDeviceId() {
    // Used only when the machine id can't be opened; machines without that file then share one
    // device id.
    std::string seed = "puzzle-device";
    std::ifstream in("/etc/machine-id");
    if (in) seed.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    std::uint64_t a = 1469598103934665603ull, b = 1099511628211ull;
    // Two 64-bit hashes run over the same bytes, and overflow wraps as unsigned arithmetic
    // defines. The numbers and the order of steps decide the id, so changing either gives machines
    // a new one.
    for (unsigned char ch : seed) {
        a = (a ^ ch) * 1099511628211ull;
        b = (b + ch) * 6364136223846793005ull + 1442695040888963407ull;
    }
    // Two zero-padded groups of 16 hex digits and the closing null.
    char out[33];
    std::snprintf(out, sizeof out, "%016llx%016llx", static_cast<unsigned long long>(a),
                  static_cast<unsigned long long>(b));
    return out;
}

}  // namespace

const char* SystemLanguageName(SystemLanguage language) {
    // A negative value becomes a huge index after the cast, so one test covers both ends.
    auto i = static_cast<std::size_t>(language);
    return i < std::size(kLanguageNames) ? kLanguageNames[i] : "Unknown";
}

const char* PlatformFolderName(RuntimePlatform platform) {
    switch (platform) {
        case RuntimePlatform::Android:
            return "Android";
        case RuntimePlatform::IPhonePlayer:
            return "iOS";
        case RuntimePlatform::Editor:
        case RuntimePlatform::LinuxPlayer:
            return "Linux";
        case RuntimePlatform::WindowsPlayer:
            return "Windows";
        case RuntimePlatform::WebGL:
            return "WebGL";
    }
    // Reached only by a value outside the enum.
    return "Android";
}

Application& Application::Self() {
    return Engine::Get().application();
}

RuntimePlatform Application::platform() {
    return Self().platform_;
}
void Application::set_platform(RuntimePlatform p) {
    Self().platform_ = p;
}
bool Application::isEditor() {
    return platform() == RuntimePlatform::Editor;
}
bool Application::isMobilePlatform() {
    return platform() == RuntimePlatform::Android || platform() == RuntimePlatform::IPhonePlayer;
}

const std::string& Application::productName() {
    return Self().productName_;
}
void Application::set_productName(std::string name) {
    Self().productName_ = std::move(name);
}
const std::string& Application::identifier() {
    return Self().identifier_;
}
void Application::set_identifier(std::string id) {
    Self().identifier_ = std::move(id);
}
const std::string& Application::version() {
    return Self().version_;
}
void Application::set_version(std::string v) {
    Self().version_ = std::move(v);
}
int Application::versionCode() {
    return Self().versionCode_;
}
void Application::set_versionCode(int code) {
    Self().versionCode_ = code;
}

const std::string& Application::persistentDataPath() {
    Application& a = Self();
    // The product name is read only while the path is empty, so renaming the product after the
    // first call doesn't move the folder.
    if (a.persistentDataPath_.empty()) a.persistentDataPath_ = DefaultDataPath(a.productName_);
    if (!a.persistentDataReady_) {
        // Set before the attempt, so a failure is logged once and later calls return the path
        // without trying again.
        a.persistentDataReady_ = true;
        std::error_code ec;
        std::filesystem::create_directories(a.persistentDataPath_, ec);
        if (ec)
            LogError("Persistent data folder " + a.persistentDataPath_ +
                     " couldn't be made: " + ec.message());
    }
    return a.persistentDataPath_;
}
void Application::set_persistentDataPath(std::string path) {
    Self().persistentDataPath_ = std::move(path);
    // The new folder has yet to be made, even if the old one was.
    Self().persistentDataReady_ = false;
}

const std::string& Application::contentPath() {
    Application& a = Self();
    if (a.contentPath_.empty()) a.contentPath_ = DefaultContentPath();
    return a.contentPath_;
}
void Application::set_contentPath(std::string path) {
    Self().contentPath_ = std::move(path);
}
// Built anew on each call while unset, so it follows a later change of contentPath.
std::string Application::streamingAssetsPath() {
    const std::string& set = Self().streamingAssetsPath_;
    return set.empty() ? contentPath() + "/StreamingAssets" : set;
}
void Application::set_streamingAssetsPath(std::string path) {
    Self().streamingAssetsPath_ = std::move(path);
}

SystemLanguage Application::systemLanguage() {
    return Self().language_;
}
void Application::set_systemLanguage(SystemLanguage language) {
    Self().language_ = language;
}
NetworkReachability Application::internetReachability() {
    return Self().reachability_;
}
void Application::set_internetReachability(NetworkReachability r) {
    Self().reachability_ = r;
}

void Application::OpenURL(std::string url) {
    // Logged first, since the move below gives the text of url away.
    LogInfo("Application: open URL " + url);
    Self().openedURLs_.push_back(std::move(url));
}
const std::vector<std::string>& Application::openedURLs() {
    return Self().openedURLs_;
}
void Application::Quit() {
    Self().quitCalled_ = true;
    Engine::Get().Quit();
}
bool Application::quitCalled() {
    return Self().quitCalled_;
}

bool Application::runInBackground() {
    return Self().runInBackground_;
}
void Application::set_runInBackground(bool value) {
    Self().runInBackground_ = value;
}
ThreadPriority Application::backgroundLoadingPriority() {
    return Self().backgroundLoadingPriority_;
}
void Application::set_backgroundLoadingPriority(ThreadPriority priority) {
    Self().backgroundLoadingPriority_ = priority;
}
int Application::targetFrameRate() {
    return Engine::Get().time().targetFrameRate;
}
void Application::set_targetFrameRate(int fps) {
    Engine::Get().time().targetFrameRate = fps;
}

const std::string& Application::deviceModel() {
    return Self().deviceModel_;
}
void Application::set_deviceModel(std::string model) {
    Self().deviceModel_ = std::move(model);
}
const std::string& Application::deviceUniqueIdentifier() {
    Application& a = Self();
    if (a.deviceUniqueIdentifier_.empty()) a.deviceUniqueIdentifier_ = DefaultDeviceId();
    return a.deviceUniqueIdentifier_;
}
void Application::set_deviceUniqueIdentifier(std::string id) {
    Self().deviceUniqueIdentifier_ = std::move(id);
}

ScreenOrientation Application::orientation() {
    return Self().orientation_;
}
void Application::set_orientation(ScreenOrientation o) {
    ScreenState& s = Engine::Get().screen();
    // Swaps only when the shape disagrees: 640x1136 turned to LandscapeLeft becomes 1136x640, and
    // going on to LandscapeRight leaves it so.
    if (IsLandscape(o) != (s.width > s.height)) std::swap(s.width, s.height);
    Self().orientation_ = o;
}
int Application::sleepTimeout() {
    return Self().sleepTimeout_;
}
void Application::set_sleepTimeout(int value) {
    Self().sleepTimeout_ = value;
    // Any other value, a number of seconds or SystemSetting, switches keepAwake off.
    Engine::Get().screen().keepAwake = value == SleepTimeout::NeverSleep;
}

}  // namespace engine
