#include <gtest/gtest.h>

#include <unistd.h>
#include <zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "platform/engine/bundle.h"
#include "platform/engine/decode.h"
#include "platform/engine/engine.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"
#include "platform/engine/resources.h"
#include "tests/support/temp_dir.h"
#include "tools/packer/packer.h"

namespace engine {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes ReadBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

void WriteBytes(const fs::path& p, const Bytes& b) {
    fs::create_directories(p.parent_path());
    std::ofstream out(p, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
}

void WriteText(const fs::path& p, const std::string& s) {
    WriteBytes(p, Bytes(s.begin(), s.end()));
}

Bytes Pixels(int w, int h) {
    Bytes px;
    for (int i = 0; i < w * h; ++i)
        for (int c = 0; c < 4; ++c)
            px.push_back(static_cast<std::uint8_t>(i * 40 + c * 60 + 7));
    return px;
}

// A zip with exactly these entries in this order, for archives the packer would refuse.
void WriteZip(const fs::path& p, const std::vector<std::pair<std::string, std::string>>& entries) {
    int err = 0;
    zip_t* za = zip_open(p.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &err);
    ASSERT_NE(za, nullptr);
    for (auto& [name, data] : entries) {
        zip_source_t* src = zip_source_buffer(za, data.data(), data.size(), 0);
        ASSERT_GE(zip_file_add(za, name.c_str(), src, 0), 0);
    }
    ASSERT_EQ(zip_close(za), 0);
}

std::string Manifest(const std::string& items) {
    return R"({"assets": [)" + items + "]}";
}

class AssetsTest : public ::testing::Test {
  protected:
    void SetUp() override {
        content = dir / "content";
        out = dir / "out";
        fs::create_directories(content);
    }
    void TearDown() override {
        AssetBundle::UnloadAllAssetBundles(true);
        Resources::Unmount();
    }

    // One bundle folder "Kinds" holding an asset of every kind.
    void WriteKinds() {
        fs::path k = content / "Kinds";
        WriteText(k / "note.txt", "hello\nworld");
        WriteBytes(k / "sub" / "data.bytes", Bytes{0, 1, 2, 255, 0});
        WriteBytes(k / "pic.png", EncodePng(3, 2, Pixels(3, 2)));
        WriteBytes(k / "mono.wav", EncodeWav(1, 22050, std::vector<std::int16_t>{1, -2, 32767}));
        WriteBytes(k / "stereo.wav", EncodeWav(2, 8000, std::vector<std::int16_t>{-32768, 5}));
        WriteBytes(k / "face.ttf", Bytes{0, 1, 0, 0, 9});
        WriteText(k / "Win.template.json", R"({"name": "Win", "children": [], "z": 1, "a": 2})");
    }
    void Pack() {
        std::string error;
        ASSERT_TRUE(packer::PackContent(content, out, &error)) << error;
    }
    fs::path BundlePath(const std::string& name) const {
        return out / "StreamingAssets" / "Android" / name;
    }

    Engine engine;
    test_support::TempDir dir{"assets-test"};
    fs::path content, out;
};

TEST_F(AssetsTest, EveryKindRoundTripsThroughABundle) {
    WriteKinds();
    Pack();
    auto b = AssetBundle::LoadFromFile(BundlePath("kinds").string());
    ASSERT_TRUE(b);
    EXPECT_EQ(b->name(), "kinds");
    EXPECT_EQ(b->GetAllAssetNames(),
              (std::vector<std::string>{"Win", "data", "face", "mono", "note", "pic", "stereo"}));

    auto note = b->LoadAsset<TextAsset>("note");
    ASSERT_TRUE(note);
    EXPECT_EQ(note->text(), "hello\nworld");
    EXPECT_EQ(note->name, "note");
    EXPECT_EQ(b->LoadAsset<TextAsset>("data")->bytes, (Bytes{0, 1, 2, 255, 0}));

    auto tex = b->LoadAsset<Texture2D>("pic");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 3);
    EXPECT_EQ(tex->height, 2);
    EXPECT_EQ(tex->pixels(), Pixels(3, 2));
    auto sprite = b->LoadAsset<Sprite>("pic");
    ASSERT_TRUE(sprite);
    EXPECT_EQ(sprite->texture, tex);
    EXPECT_EQ(sprite->rect.width, 3);
    EXPECT_EQ(sprite->rect.height, 2);
    EXPECT_EQ(sprite->name, "pic");

    auto mono = b->LoadAsset<AudioClip>("mono");
    ASSERT_TRUE(mono);
    EXPECT_EQ(mono->channels, 1);
    EXPECT_EQ(mono->frequency, 22050);
    EXPECT_EQ(mono->samples, (std::vector<std::int16_t>{1, -2, 32767}));
    auto stereo = b->LoadAsset<AudioClip>("stereo");
    ASSERT_TRUE(stereo);
    EXPECT_EQ(stereo->channels, 2);
    EXPECT_EQ(stereo->samples, (std::vector<std::int16_t>{-32768, 5}));

    EXPECT_EQ(b->LoadAsset<Font>("face")->bytes(), (Bytes{0, 1, 0, 0, 9}));
    auto win = b->LoadAsset<ObjectTemplate>("Win");
    ASSERT_TRUE(win);
    EXPECT_EQ(win->root["name"], "Win");
    EXPECT_EQ(win->root.begin().key(), "name");  // field order kept
    EXPECT_EQ(std::next(win->root.begin(), 2).key(), "z");
}

TEST_F(AssetsTest, LookupsIgnoreCaseKeepTypesApartAndCache) {
    WriteKinds();
    Pack();
    auto b = AssetBundle::LoadFromFile(BundlePath("kinds").string());
    ASSERT_TRUE(b);
    auto tex = b->LoadAsset<Texture2D>("pic");
    EXPECT_EQ(b->LoadAsset<Texture2D>("PIC"), tex);
    EXPECT_EQ(b->LoadAsset(" pic", AssetType::Texture), nullptr);
    EXPECT_EQ(b->LoadAsset<AudioClip>("note"), nullptr);
    EXPECT_EQ(b->LoadAsset<TextAsset>("pic"), nullptr);
    EXPECT_EQ(b->LoadAsset<TextAsset>("missing"), nullptr);
    auto clips = b->LoadAllAssets<AudioClip>();
    ASSERT_EQ(clips.size(), 2u);
    EXPECT_EQ(clips[0]->name, "mono");
    EXPECT_EQ(clips[1]->name, "stereo");
    EXPECT_EQ(clips[0], b->LoadAsset<AudioClip>("mono"));
    EXPECT_EQ(b->LoadAllAssets<Sprite>().size(), 1u);
}

TEST_F(AssetsTest, PackingIsDeterministic) {
    WriteKinds();
    WriteText(content / "resources" / "BuildSet.json", "{}");
    Pack();
    const fs::path first = out;
    out = dir / "again";
    Pack();
    std::vector<std::string> files;
    for (auto& e : fs::recursive_directory_iterator(first))
        if (e.is_regular_file()) files.push_back(e.path().lexically_relative(first).string());
    ASSERT_EQ(files.size(), 2u);
    for (auto& f : files)
        EXPECT_EQ(ReadBytes(first / f), ReadBytes(out / f)) << f;

    ASSERT_TRUE(Resources::Mount((out / "resources.bundle").string()));
    auto map = Resources::Load<TextAsset>("abmd5");
    ASSERT_TRUE(map);
    EXPECT_EQ(map->text(), "kinds_" + packer::Md5Hex(BundlePath("kinds")));
    EXPECT_EQ(packer::Md5Hex(BundlePath("kinds")).size(), 32u);
}

TEST_F(AssetsTest, PackerRefusesNamesThatClashIgnoringCaseAndUnknownFiles) {
    struct Case {
        std::vector<std::string> files;
        bool ok;
        std::string message;
    };
    const Case cases[] = {
        {{"b/Button.png", "b/button.png"}, false, "same name ignoring case"},
        {{"b/x/Icon.png", "b/y/icon.png"}, false, "same name ignoring case"},
        {{"resources/Fonts/foo.ttf", "resources/fonts/Foo.otf"}, false, "ignoring case"},
        {{"resources/abmd5.txt"}, false, "ignoring case"},
        {{"b/button.png", "b/Button.txt"}, true, ""},
        {{"resources/a/foo.ttf", "resources/b/foo.ttf"}, true, ""},
        {{"b/readme.md"}, false, "unknown asset type"},
        {{"b/.hidden", "b/.git/x.png"}, true, ""},
        {{"B/a.txt", "b/c.txt"}, false, "two content folders"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.files.front());
        fs::remove_all(dir);
        for (const std::string& f : c.files) {
            fs::path p = content / f;
            if (p.extension() == ".png")
                WriteBytes(p, EncodePng(1, 1, Pixels(1, 1)));
            else if (p.extension() == ".ttf" || p.extension() == ".otf")
                WriteBytes(p, Bytes{1});
            else
                WriteText(p, "x");
        }
        std::string error;
        EXPECT_EQ(packer::PackContent(content, out, &error), c.ok) << error;
        if (!c.ok) {
            EXPECT_NE(error.find(c.message), std::string::npos) << error;
        }
    }
}

TEST_F(AssetsTest, PackerRefusesContentThatWouldNotDecode) {
    const std::pair<std::string, std::string> cases[] = {
        {"b/broken.png", "not a png"},
        {"b/broken.wav", "RIFF...."},
        {"b/broken.template.json", "{\"name\": "},
        {"b/list.template.json", "[1]"},
    };
    for (auto& [file, text] : cases) {
        SCOPED_TRACE(file);
        fs::remove_all(dir);
        WriteText(content / file, text);
        std::string error;
        EXPECT_FALSE(packer::PackContent(content, out, &error));
        EXPECT_NE(error.find(fs::path(file).filename().string()), std::string::npos) << error;
    }
}

TEST_F(AssetsTest, BundleFilesOfRemovedFoldersAreRemoved) {
    WriteText(content / "a" / "x.txt", "1");
    WriteText(content / "b" / "x.txt", "1");
    Pack();
    fs::remove_all(content / "b");
    Pack();
    EXPECT_TRUE(fs::exists(BundlePath("a")));
    EXPECT_FALSE(fs::exists(BundlePath("b")));
}

TEST_F(AssetsTest, DamagedArchivesLoadAsNone) {
    const std::string good = R"({"name": "t", "type": "text", "file": "t.txt"})";
    const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
        cases = {
            {"manifest.json", {{"t.txt", "x"}, {"manifest.json", Manifest(good)}}},
            {"manifest", {{"manifest.json", "{\"assets\": "}, {"t.txt", "x"}}},
            {"manifest", {{"manifest.json", "[]"}}},
            {"missing file", {{"manifest.json", Manifest(good)}}},
            {"unknown type",
             {{"manifest.json", Manifest(R"({"name": "t", "type": "movie", "file": "t.txt"})")},
              {"t.txt", "x"}}},
            {"lacks a name",
             {{"manifest.json", Manifest(R"({"type": "text", "file": "t.txt"})")}, {"t.txt", "x"}}},
            {"twice",
             {{"manifest.json",
               Manifest(good + R"(, {"name": "T", "type": "text", "file": "t.txt"})")},
              {"t.txt", "x"}}},
        };
    for (auto& [message, entries] : cases) {
        SCOPED_TRACE(message);
        fs::path p = dir / "bad";
        fs::create_directories(dir);
        WriteZip(p, entries);
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(p.string()), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, message));
        EXPECT_TRUE(log.Contains(LogType::Error, p.string()));
    }
    for (const std::string& junk : {std::string(), std::string("PK\x03\x04 not really a zip")}) {
        WriteText(dir / "junk", junk);
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile((dir / "junk").string()), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, "junk"));
    }
    LogCapture log;
    EXPECT_EQ(AssetBundle::LoadFromFile((dir / "nothing-here").string()), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "nothing-here"));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

// A folder where a bundle file belongs used to end the game on its first read.
TEST_F(AssetsTest, AFolderInPlaceOfABundleLoadsAsNone) {
    const fs::path folder = dir / "ui";
    fs::create_directories(folder / "inside");
    {
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(folder.string()), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, folder.string() + " is not a file"));
    }
    LogCapture log;
    auto create = AssetBundle::LoadFromFileAsync(folder.string());
    for (int i = 0; i < 10 && !create->isDone(); ++i)
        engine.Step(0.02f);
    EXPECT_TRUE(create->isDone());
    EXPECT_EQ(create->assetBundle(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "is not a file"));
    EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
}

TEST_F(AssetsTest, TruncatedAndFlippedBundlesNeverCrash) {
    WriteKinds();
    Pack();
    const Bytes whole = ReadBytes(BundlePath("kinds"));
    ASSERT_GT(whole.size(), 100u);
    const fs::path p = dir / "fuzzed";
    for (std::size_t n = 0; n < whole.size(); n += 13) {
        WriteBytes(p, Bytes(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        LogCapture log;
        EXPECT_EQ(AssetBundle::LoadFromFile(p.string()), nullptr) << n;
        EXPECT_TRUE(log.Contains(LogType::Error, "can't be loaded")) << n;
    }
    // A flip inside a stored picture is caught by the entry's checksum, not by the decoder.
    const Bytes png = EncodePng(3, 2, Pixels(3, 2));
    auto at = std::search(whole.begin(), whole.end(), png.begin(), png.end());
    ASSERT_NE(at, whole.end());
    Bytes hit = whole;
    hit[static_cast<std::size_t>(at - whole.begin()) + png.size() / 2] ^= 1;
    WriteBytes(p, hit);
    {
        // The archive's directory is sound, so the bundle opens; the picture is refused when
        // it is asked for, and the rest still loads.
        LogCapture log;
        auto bundle = AssetBundle::LoadFromFile(p.string());
        ASSERT_NE(bundle, nullptr);
        EXPECT_FALSE(log.Contains(LogType::Error, "damaged"));
        EXPECT_EQ(bundle->LoadAsset<Texture2D>("pic"), nullptr);
        EXPECT_EQ(bundle->LoadAsset<Sprite>("pic"), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Error, "'pic.png' is damaged"));
        ASSERT_NE(bundle->LoadAsset<TextAsset>("note"), nullptr);
        EXPECT_EQ(bundle->LoadAsset<TextAsset>("note")->text(), "hello\nworld");
        bundle->Unload(true);
    }
    std::mt19937 rng(1234);
    int loaded = 0;
    for (int trial = 0; trial < 300; ++trial) {
        Bytes b = whole;
        const int flips = 1 + static_cast<int>(rng() % 3);
        for (int f = 0; f < flips; ++f)
            b[rng() % b.size()] ^= static_cast<std::uint8_t>(1 + rng() % 255);
        WriteBytes(p, b);
        LogCapture log;
        auto bundle = AssetBundle::LoadFromFile(p.string());
        if (!bundle) continue;
        ++loaded;  // the flip hit bytes nothing checks (a time stamp, say)
        for (AssetType t : {AssetType::Text, AssetType::Texture, AssetType::Sprite,
                            AssetType::Audio, AssetType::Font, AssetType::Template})
            bundle->LoadAllAssets(t);
        bundle->Unload(true);
    }
    EXPECT_LT(loaded, 300);
}

// Opening reads the directory only: an entry is unpacked when an asset of it is first asked
// for, so one never asked for costs nothing, even damaged.
TEST_F(AssetsTest, EntriesUnpackOnlyWhenAskedFor) {
    WriteKinds();
    Pack();
    std::string error;
    auto archive = AssetArchive::Open(BundlePath("kinds").string(), &error);
    ASSERT_TRUE(archive) << error;
    EXPECT_EQ(archive->unpacked(), 0);
    EXPECT_EQ(archive->Names().size(), 7u);
    EXPECT_EQ(archive->unpacked(), 0);
    ASSERT_TRUE(archive->Load("note", AssetType::Text, "test"));
    EXPECT_EQ(archive->unpacked(), 1);
    ASSERT_TRUE(archive->Load("note", AssetType::Text, "test"));
    EXPECT_EQ(archive->unpacked(), 1);
    // A sprite is made over its texture: one unpacking for both.
    auto sprite = archive->Load("pic", AssetType::Sprite, "test");
    ASSERT_TRUE(sprite);
    ASSERT_TRUE(archive->Load("pic", AssetType::Texture, "test"));
    EXPECT_EQ(archive->unpacked(), 2);

    // The picture's bytes damaged: everything else loads without a complaint.
    const Bytes whole = ReadBytes(BundlePath("kinds"));
    const Bytes png = EncodePng(3, 2, Pixels(3, 2));
    auto at = std::search(whole.begin(), whole.end(), png.begin(), png.end());
    ASSERT_NE(at, whole.end());
    Bytes hit = whole;
    hit[static_cast<std::size_t>(at - whole.begin()) + png.size() / 2] ^= 1;
    const fs::path p = dir / "damaged";
    WriteBytes(p, hit);
    LogCapture log;
    auto bundle = AssetBundle::LoadFromFile(p.string());
    ASSERT_TRUE(bundle);
    for (AssetType t : {AssetType::Text, AssetType::Audio, AssetType::Font, AssetType::Template})
        EXPECT_FALSE(bundle->LoadAllAssets(t).empty()) << AssetTypeName(t);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_EQ(bundle->LoadAsset<Texture2D>("pic"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "'pic.png' is damaged"));
    // Asked again, it fails again the same way rather than handing out half a picture.
    EXPECT_EQ(bundle->LoadAsset<Sprite>("pic"), nullptr);
    EXPECT_EQ(log.lines().size(), 2u);
}

// Pictures and sounds stay while someone holds them: the frame after the last holder let go
// the bundle lets go too, and decodes a fresh one when asked again.
// Holds the unused budget at a size for a test, and puts it back.
struct UnusedBudget {
    explicit UnusedBudget(std::size_t bytes) { AssetBundle::SetUnusedBudget(bytes); }
    ~UnusedBudget() { AssetBundle::SetUnusedBudget(AssetBundle::kDefaultUnusedBudget); }
};

TEST_F(AssetsTest, PicturesAndSoundsGoAfterTheirLastHolderAndLoadAgain) {
    UnusedBudget none(0);
    WriteKinds();
    Pack();
    auto b = AssetBundle::LoadFromFile(BundlePath("kinds").string());
    ASSERT_TRUE(b);
    auto sprite = b->LoadAsset<Sprite>("pic");
    auto clip = b->LoadAsset<AudioClip>("mono");
    ASSERT_TRUE(sprite && clip);
    std::weak_ptr<const Texture2D> texture = sprite->texture;
    std::weak_ptr<AudioClip> sound = clip;
    std::weak_ptr<TextAsset> note = b->LoadAsset<TextAsset>("note");
    engine.Step(0.016f);
    EXPECT_EQ(b->LoadAsset<Sprite>("pic"), sprite);
    EXPECT_EQ(b->LoadAsset<Texture2D>("pic"), texture.lock());
    EXPECT_EQ(b->LoadAsset<AudioClip>("mono"), clip);

    // Let go of: still there until the frame's release, then gone; the sprite alone kept its
    // texture alive.
    clip.reset();
    EXPECT_FALSE(sound.expired());
    engine.Step(0.016f);
    EXPECT_TRUE(sound.expired());
    EXPECT_FALSE(texture.expired());
    sprite.reset();
    engine.Step(0.016f);
    EXPECT_TRUE(texture.expired());
    // Texts are small and asked for again and again: kept.
    EXPECT_FALSE(note.expired());

    auto again = b->LoadAsset<Sprite>("pic");
    ASSERT_TRUE(again && again->texture);
    EXPECT_EQ(again->texture->pixels(), Pixels(3, 2));
    EXPECT_EQ(again->name, "pic");
    auto clipAgain = b->LoadAsset<AudioClip>("mono");
    ASSERT_TRUE(clipAgain);
    EXPECT_EQ(clipAgain->samples, (std::vector<std::int16_t>{1, -2, 32767}));

    // What an unload with false leaves alive goes the same way.
    std::weak_ptr<Sprite> left = again;
    again.reset();
    b->Unload(false);
    EXPECT_FALSE(left.expired());
    engine.Step(0.016f);
    EXPECT_TRUE(left.expired());
}

// Within the budget the last released pictures stay, the longest unused going first.
TEST_F(AssetsTest, UnusedPicturesStayWithinTheBudgetOldestGoFirst) {
    WriteKinds();
    WriteBytes(content / "Kinds" / "pic2.png", EncodePng(3, 2, Pixels(3, 2)));
    Pack();
    UnusedBudget one(3 * 2 * 4);  // one picture's pixels
    auto b = AssetBundle::LoadFromFile(BundlePath("kinds").string());
    ASSERT_TRUE(b);
    auto first = b->LoadAsset<Sprite>("pic");
    auto second = b->LoadAsset<Sprite>("pic2");
    ASSERT_TRUE(first && second);
    std::weak_ptr<Sprite> firstLeft = first, secondLeft = second;
    first.reset();
    engine.Step(0.016f);
    second.reset();
    engine.Step(0.016f);
    EXPECT_TRUE(firstLeft.expired());
    ASSERT_FALSE(secondLeft.expired());
    // Asked for again: the very one kept, and in use it no longer counts against the budget.
    second = b->LoadAsset<Sprite>("pic2");
    EXPECT_EQ(second, secondLeft.lock());
    first = b->LoadAsset<Sprite>("pic");
    ASSERT_TRUE(first);
    engine.Step(0.016f);
    EXPECT_EQ(b->LoadAsset<Sprite>("pic"), first);
    AssetBundle::SetUnusedBudget(0);
    first.reset();
    second.reset();
    engine.Step(0.016f);
    EXPECT_TRUE(secondLeft.expired());
}

TEST_F(AssetsTest, UndecodableAssetIsNoneAndTheRestStillLoad) {
    fs::path p = dir / "mixed";
    fs::create_directories(dir);
    WriteZip(p,
             {{"manifest.json", Manifest(R"({"name": "pic", "type": "texture", "file": "pic.png"},
                              {"name": "win", "type": "template", "file": "win.json"},
                              {"name": "snd", "type": "audio", "file": "snd.wav"},
                              {"name": "ok", "type": "text", "file": "ok.txt"})")},
              {"pic.png", "\x89PNG\r\n\x1a\n broken"},
              {"win.json", "{\"name\": "},
              {"snd.wav", "RIFF"},
              {"ok.txt", "fine"}});
    auto b = AssetBundle::LoadFromFile(p.string());
    ASSERT_TRUE(b);
    LogCapture log;
    EXPECT_EQ(b->LoadAsset<Texture2D>("pic"), nullptr);
    EXPECT_EQ(b->LoadAsset<Sprite>("pic"), nullptr);
    EXPECT_EQ(b->LoadAsset<ObjectTemplate>("win"), nullptr);
    EXPECT_EQ(b->LoadAsset<AudioClip>("snd"), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "texture 'pic' can't be decoded"));
    EXPECT_TRUE(log.Contains(LogType::Error, "template 'win' can't be decoded"));
    EXPECT_TRUE(log.Contains(LogType::Error, "audio 'snd' can't be decoded"));
    EXPECT_EQ(b->LoadAsset<TextAsset>("ok")->text(), "fine");
}

// A picture is known by its header when loaded; its pixels are decoded when first read, so a
// run that never draws never decodes. Pixels that turn out damaged read as none, told once.
TEST_F(AssetsTest, PicturesDecodeOnFirstReadAndDamagedPixelsReadAsNone) {
    const Bytes good = EncodePng(8, 4, Pixels(8, 4));
    // Cut inside the picture data: the header still reads, the pixels don't.
    const Bytes cut(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() - 20));
    fs::path p = dir / "pictures";
    fs::create_directories(dir);
    WriteZip(p,
             {{"manifest.json", Manifest(R"({"name": "good", "type": "texture", "file": "good.png"},
                              {"name": "cut", "type": "texture", "file": "cut.png"})")},
              {"good.png", std::string(good.begin(), good.end())},
              {"cut.png", std::string(cut.begin(), cut.end())}});
    auto b = AssetBundle::LoadFromFile(p.string());
    ASSERT_TRUE(b);
    LogCapture log;
    auto tex = b->LoadAsset<Texture2D>("good");
    ASSERT_TRUE(tex);
    EXPECT_EQ(tex->width, 8);
    EXPECT_EQ(tex->height, 4);
    EXPECT_FALSE(tex->decoded());
    EXPECT_EQ(tex->pixels(), Pixels(8, 4));
    EXPECT_TRUE(tex->decoded());

    auto sprite = b->LoadAsset<Sprite>("cut");
    ASSERT_TRUE(sprite && sprite->texture);
    EXPECT_EQ(sprite->rect.width, 8);
    EXPECT_EQ(sprite->rect.height, 4);
    EXPECT_TRUE(log.lines().empty()) << log.lines().front().text;
    EXPECT_TRUE(sprite->texture->pixels().empty());
    EXPECT_TRUE(log.Contains(LogType::Error, "texture 'cut' can't be decoded: damaged PNG"));
    EXPECT_TRUE(sprite->texture->pixels().empty());
    EXPECT_EQ(log.lines().size(), 1u);
}

// A font is unpacked when its bytes are first read, not when it is handed out.
TEST_F(AssetsTest, FontsUnpackOnFirstRead) {
    WriteKinds();
    Pack();
    std::string error;
    auto archive = AssetArchive::Open(BundlePath("kinds").string(), &error);
    ASSERT_TRUE(archive) << error;
    auto font = std::static_pointer_cast<Font>(archive->Load("face", AssetType::Font, "test"));
    ASSERT_TRUE(font);
    EXPECT_EQ(archive->unpacked(), 0);
    EXPECT_FALSE(font->unpacked());
    EXPECT_EQ(font->size(), 5u);
    archive.reset();  // the font outlives its archive
    EXPECT_EQ(font->bytes(), (Bytes{0, 1, 0, 0, 9}));
    EXPECT_TRUE(font->unpacked());
}

TEST_F(AssetsTest, UnloadStopsLoadsAndDecidesWhatStaysAlive) {
    WriteKinds();
    Pack();
    const std::string path = BundlePath("kinds").string();
    for (bool all : {false, true}) {
        SCOPED_TRACE(all);
        auto b = AssetBundle::LoadFromFile(path);
        ASSERT_TRUE(b);
        EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles(),
                  (std::vector<std::shared_ptr<AssetBundle>>{b}));
        {
            LogCapture log;
            EXPECT_EQ(AssetBundle::LoadFromFile(path), nullptr);
            EXPECT_TRUE(log.Contains(LogType::Error, "already loaded"));
        }
        std::weak_ptr<Asset> weak = b->LoadAsset<TextAsset>("note");
        b->Unload(all);
        EXPECT_FALSE(b->loaded());
        EXPECT_EQ(b->LoadAsset<TextAsset>("note"), nullptr);
        EXPECT_TRUE(b->LoadAllAssets<TextAsset>().empty());
        EXPECT_TRUE(b->GetAllAssetNames().empty());
        EXPECT_TRUE(AssetBundle::GetAllLoadedAssetBundles().empty());
        EXPECT_EQ(weak.expired(), all);
    }
}

// Asks for an asset during its Update, as game code does.
class AsyncLoader : public Component {
  public:
    void Update() override {
        if (!request && bundle) request = bundle->LoadAssetAsync<TextAsset>("note");
    }
    std::shared_ptr<AssetBundle> bundle;
    std::shared_ptr<AssetBundleRequest> request;
};

TEST_F(AssetsTest, AsyncLoadsFinishOnALaterFrame) {
    WriteKinds();
    Pack();
    auto create = AssetBundle::LoadFromFileAsync(BundlePath("kinds").string());
    int calls = 0;
    create->completed = [&] { ++calls; };
    EXPECT_FALSE(create->isDone());
    EXPECT_EQ(create->progress(), 0.0f);
    EXPECT_EQ(create->assetBundle(), nullptr);
    engine.Step(0.02f);
    ASSERT_TRUE(create->isDone());
    EXPECT_EQ(create->progress(), 1.0f);
    ASSERT_TRUE(create->assetBundle());
    EXPECT_EQ(AssetBundle::GetAllLoadedAssetBundles().size(), 1u);
    engine.Step(0.02f);
    EXPECT_EQ(calls, 1);

    auto* loader = SceneObject::Create("loader")->AddComponent<AsyncLoader>();
    loader->bundle = create->assetBundle();
    engine.Step(0.02f);  // asks in its first Update
    ASSERT_TRUE(loader->request);
    EXPECT_FALSE(loader->request->isDone());
    engine.Step(0.02f);
    ASSERT_TRUE(loader->request->isDone());
    ASSERT_TRUE(loader->request->asset());
    EXPECT_EQ(loader->request->asset()->name, "note");

    auto late = create->assetBundle()->LoadAssetAsync<TextAsset>("note");
    create->assetBundle()->Unload(true);
    engine.Step(0.02f);
    EXPECT_TRUE(late->isDone());
    EXPECT_EQ(late->asset(), nullptr);
}

TEST_F(AssetsTest, AsyncLoadOfABadFileFinishesWithNone) {
    LogCapture log;
    auto create = AssetBundle::LoadFromFileAsync((dir / "absent").string());
    engine.Step(0.02f);
    EXPECT_TRUE(create->isDone());
    EXPECT_EQ(create->assetBundle(), nullptr);
    EXPECT_TRUE(log.Contains(LogType::Error, "absent"));
}

TEST_F(AssetsTest, ResourcesAreFoundByPath) {
    fs::path r = content / "resources";
    WriteText(r / "BuildSet.json", R"({"db": true})");
    WriteText(r / "cfg_data" / "xx.txt", "table");
    WriteBytes(r / "Fonts" / "foo.ttf", Bytes{7, 7});
    WriteBytes(r / "Textures" / "bg.png", EncodePng(2, 2, Pixels(2, 2)));
    WriteText(r / "Prefabs" / "Pop.template.json", R"({"name": "Pop"})");
    Pack();
    {
        LogCapture log;
        EXPECT_EQ(Resources::Load<TextAsset>("BuildSet"), nullptr);
        EXPECT_TRUE(log.Contains(LogType::Warning, "nothing is mounted"));
    }
    ASSERT_TRUE(Resources::Mount((out / "resources.bundle").string()));
    auto build = Resources::Load<TextAsset>("BuildSet");
    ASSERT_TRUE(build);
    EXPECT_EQ(build->text(), R"({"db": true})");
    EXPECT_EQ(Resources::Load<TextAsset>("BuildSet"), build);
    EXPECT_EQ(Resources::Load<TextAsset>("cfg_data/xx")->text(), "table");
    EXPECT_EQ(Resources::Load<Font>("Fonts/foo")->bytes(), (Bytes{7, 7}));
    EXPECT_EQ(Resources::Load<Sprite>("Textures/bg")->texture->width, 2);
    EXPECT_EQ(Resources::Load<ObjectTemplate>("Prefabs/Pop")->root["name"], "Pop");
    EXPECT_EQ(Resources::Load<TextAsset>("abmd5")->text(), "");  // no bundles here
    EXPECT_EQ(Resources::Load<TextAsset>("xx"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("Fonts/foo"), nullptr);
    EXPECT_EQ(Resources::Load<TextAsset>("cfg_data/missing"), nullptr);

    WriteText(dir / "broken.bundle", "junk");
    LogCapture log;
    EXPECT_FALSE(Resources::Mount((dir / "broken.bundle").string()));
    EXPECT_TRUE(log.Contains(LogType::Error, "can't be mounted"));
    EXPECT_FALSE(Resources::mounted());
}

// The content the build packs: the resources container, its bundle map and the demo bundles.
// The packer's own files replace what was there whole: the new content or, on failure, the
// old one, and never a temporary file left beside it.
TEST_F(AssetsTest, PackerFilesReplaceTheOldOnesWhole) {
    const fs::path pic = content / "Made" / "pic.png";
    const fs::path tone = content / "Made" / "tone.wav";
    WriteText(pic, "old picture");
    WriteText(tone, "old tone");
    std::string error;
    ASSERT_TRUE(packer::WritePicture(pic, 8, 6, "frame", "ff8000", "", &error)) << error;
    ASSERT_TRUE(packer::WriteTone(tone, 0.1f, 440, &error)) << error;
    EXPECT_TRUE(DecodePng(ReadBytes(pic), &error)) << error;
    EXPECT_TRUE(DecodeWav(ReadBytes(tone), &error)) << error;

    const fs::path folder = content / "Made" / "taken.wav";
    fs::create_directories(folder);
    EXPECT_FALSE(packer::WriteTone(folder, 0.1f, 440, &error));
    EXPECT_NE(error.find(folder.string()), std::string::npos) << error;
    EXPECT_TRUE(fs::is_directory(folder));

    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(content / "Made"))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::string>{"pic.png", "taken.wav", "tone.wav"}));
}

TEST_F(AssetsTest, BuiltContentIsComplete) {
    const char* root = std::getenv("GAME_TEST_CONTENT");
    ASSERT_NE(root, nullptr);
    const fs::path built = root;
    ASSERT_TRUE(Resources::Mount((built / "resources.bundle").string()));
    auto buildSet = Resources::Load<TextAsset>("BuildSet");
    ASSERT_TRUE(buildSet);
    auto json = nlohmann::json::parse(buildSet->text());
    EXPECT_EQ(json["db"], true);
    EXPECT_EQ(json["isAppBundle"], false);

    // Comma-separated "<bundle>_<md5>" items, each the bundle's file name on a server.
    std::istringstream items(std::string(Resources::Load<TextAsset>("abmd5")->text()));
    std::vector<std::string> names;
    for (std::string item; std::getline(items, item, ',');) {
        auto cut = item.rfind('_');
        ASSERT_NE(cut, std::string::npos) << item;
        names.push_back(item.substr(0, cut));
        EXPECT_EQ(item.substr(cut + 1),
                  packer::Md5Hex(built / "StreamingAssets" / "Android" / names.back()));
    }
    EXPECT_EQ(names,
              (std::vector<std::string>{"font", "gamedatas", "prefabs", "sounds", "textures"}));

    const fs::path android = built / "StreamingAssets" / "Android";
    auto textures = AssetBundle::LoadFromFile((android / "textures").string());
    ASSERT_TRUE(textures);
    for (const char* name : {"background", "button", "icon"})
        EXPECT_TRUE(textures->LoadAsset<Sprite>(name)) << name;
    auto sounds = AssetBundle::LoadFromFile((android / "sounds").string());
    ASSERT_TRUE(sounds);
    auto beep = sounds->LoadAsset<AudioClip>("beep");
    ASSERT_TRUE(beep);
    EXPECT_NEAR(beep->length(), 0.2f, 0.001f);
    auto prefabs = AssetBundle::LoadFromFile((android / "prefabs").string());
    ASSERT_TRUE(prefabs);
    auto window = prefabs->LoadAsset<ObjectTemplate>("UIRoot");
    ASSERT_TRUE(window);
    EXPECT_EQ(window->root["name"], "UIRoot");
    // Every picture the template names is in the textures bundle.
    std::vector<const nlohmann::ordered_json*> todo{&window->root};
    while (!todo.empty()) {
        const auto* node = todo.back();
        todo.pop_back();
        for (auto& c : (*node)["components"])
            if (c.contains("sprite")) {
                EXPECT_EQ(c["sprite"]["bundle"], "textures");
                EXPECT_TRUE(textures->LoadAsset<Sprite>(c["sprite"]["name"].get<std::string>()));
            }
        for (auto& child : (*node)["children"])
            todo.push_back(&child);
    }
    auto tables = AssetBundle::LoadFromFile((android / "gamedatas").string());
    ASSERT_TRUE(tables);
    EXPECT_TRUE(tables->LoadAsset<TextAsset>("demo_table"));
}

TEST(DecodeTest, WavFormsOutsidePcm16AreRefused) {
    auto wav = [](int format, int channels, int bits, const std::string& tail) {
        Bytes fmt = EncodeWav(channels, 8000, std::vector<std::int16_t>{});
        fmt.resize(36);  // RIFF header and the format chunk only
        fmt[20] = static_cast<std::uint8_t>(format);
        fmt[34] = static_cast<std::uint8_t>(bits);
        fmt.insert(fmt.end(), tail.begin(), tail.end());
        return fmt;
    };
    const std::string data4 = std::string("data\x04\0\0\0", 8) + "abcd";
    struct Case {
        Bytes bytes;
        std::string message;
    };
    const Case cases[] = {
        {{}, "not a RIFF WAVE"},
        {Bytes{'R', 'I', 'F', 'F', 0, 0, 0, 0, 'W', 'A', 'V', 'X'}, "not a RIFF WAVE"},
        {wav(1, 1, 8, data4), "8-bit"},
        {wav(1, 1, 24, data4), "24-bit"},
        {wav(3, 1, 16, data4), "not plain PCM"},
        {wav(1, 3, 16, data4), "3 channels"},
        {wav(1, 0, 16, data4), "0 channels"},
        {wav(1, 1, 16, ""), "without data"},
        {wav(1, 1, 16, std::string("data\x10\0\0\0", 8) + "ab"), "truncated"},
        {wav(1, 2, 16, std::string("data\x02\0\0\0", 8) + "ab"), "whole sample frames"},
    };
    for (const Case& c : cases) {
        std::string error;
        EXPECT_EQ(DecodeWav(c.bytes, &error), nullptr) << c.message;
        EXPECT_NE(error.find(c.message), std::string::npos) << error;
    }
    Bytes noFormat = EncodeWav(1, 8000, std::vector<std::int16_t>{1});
    noFormat.erase(noFormat.begin() + 12, noFormat.begin() + 36);
    std::string error;
    EXPECT_EQ(DecodeWav(noFormat, &error), nullptr);
    EXPECT_NE(error.find("data before its format"), std::string::npos) << error;
}

TEST(DecodeTest, WavSkipsOtherChunksWithTheirPadding) {
    Bytes b = EncodeWav(1, 8000, std::vector<std::int16_t>{});
    b.resize(36);
    const std::string list = std::string("LIST\x03\0\0\0xyz\0", 12);  // odd size, padded
    b.insert(b.end(), list.begin(), list.end());
    const std::string data = std::string("data\x04\0\0\0\x01\x00\xff\xff", 12);
    b.insert(b.end(), data.begin(), data.end());
    std::string error;
    auto clip = DecodeWav(b, &error);
    ASSERT_TRUE(clip) << error;
    EXPECT_EQ(clip->samples, (std::vector<std::int16_t>{1, -1}));
}

TEST(DecodeTest, DamagedPngsAreRefused) {
    const Bytes good = EncodePng(4, 4, Pixels(4, 4));
    std::string error;
    ASSERT_TRUE(DecodePng(good, &error)) << error;
    Bytes flipped = good;
    flipped[good.size() - 20] ^= 0x55;  // inside the picture data: its checksum fails
    Bytes wide = good;
    wide[16] = 0x7f;  // width in the header, far too large
    const Bytes cases[] = {
        {},
        Bytes{1, 2, 3},
        Bytes(good.begin(), good.begin() + static_cast<std::ptrdiff_t>(good.size() / 2)),
        flipped,
        wide,
    };
    for (const Bytes& b : cases) {
        std::string message;
        EXPECT_EQ(DecodePng(b, &message), nullptr) << b.size();
        EXPECT_FALSE(message.empty());
    }
}

}  // namespace
}  // namespace engine
