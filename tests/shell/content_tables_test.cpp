// The shell's own content as the build packs it: the text and hint tables, the level cards,
// the answer pictures and the sounds, read back from the bundles through the engine's reader.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "platform/engine/asset.h"
#include "platform/engine/bundle.h"
#include "platform/engine/json.h"
#include "platform/engine/log.h"

namespace {

namespace fs = std::filesystem;
using engine::AssetArchive;
using engine::AssetType;

// The level count behind the titles, the hint rows and the pictures checked below; a new level
// needs all of them.
constexpr int kLevels = 40;
constexpr int kLanguages = 7;  // columns 1 to 7 of a text row

// Returns null with a failure recorded, so callers have to ASSERT the result before using it. It
// reports with EXPECT because gtest's ASSERT macros cannot be used in a function that returns a
// value.
std::unique_ptr<AssetArchive> OpenBundle(const std::string& name) {
    const char* root = std::getenv("GAME_TEST_CONTENT");
    if (!root) {
        ADD_FAILURE() << "GAME_TEST_CONTENT is not set";
        return nullptr;
    }
    std::string error;
    auto archive = AssetArchive::Open(
        (fs::path(root) / "StreamingAssets" / "Android" / name).string(), &error);
    EXPECT_TRUE(archive) << name << ": " << error;
    return archive;
}

// The table's text parsed, or null (with a failure) when it is missing or not JSON.
nlohmann::json LoadTable(AssetArchive& gamedatas, const std::string& name) {
    // The cast holds because the load asks for the Text type.
    auto text = std::static_pointer_cast<engine::TextAsset>(
        gamedatas.Load(name, AssetType::Text, "content test"));
    if (!text) {
        ADD_FAILURE() << "no table " << name;
        return nullptr;
    }
    // Parsing runs without exceptions. A broken text comes back as discarded and is turned into
    // null, so the callers' is_object check stops them.
    auto json = nlohmann::json::parse(text->text(), nullptr, false);
    EXPECT_FALSE(json.is_discarded()) << name << " is not JSON";
    return json.is_discarded() ? nullptr : json;
}

// The type is tested first, since get<std::string>() throws on a value that is not a string.
bool NonEmptyString(const nlohmann::json& value) {
    return value.is_string() && !value.get<std::string>().empty();
}

// Every key the windows look up (the text IDs 100 to 125 and 200 to 213) and every level
// title ("0" to "39").
std::vector<std::string> RequiredTextKeys() {
    // 26 + 14 + 40 = 80 keys in all.
    std::vector<std::string> keys;
    for (int id = 100; id <= 125; ++id)
        keys.push_back(std::to_string(id));
    for (int id = 200; id <= 213; ++id)
        keys.push_back(std::to_string(id));
    for (int level = 0; level < kLevels; ++level)
        keys.push_back(std::to_string(level));
    return keys;
}

// Builds a map from key to row while checking each row, then uses it to look for missing keys and
// repeated titles.
TEST(ContentTables, LanguageTextHasEveryKeyInEveryLanguage) {
    auto gamedatas = OpenBundle("gamedatas");
    ASSERT_TRUE(gamedatas);
    const auto table = LoadTable(*gamedatas, "LanguageText");
    ASSERT_TRUE(table.is_object() && table.contains("Infos") && table["Infos"].is_array());

    std::map<std::string, std::vector<std::string>> rows;
    for (const auto& row : table["Infos"]) {
        ASSERT_TRUE(row.contains("Texts") && row["Texts"].is_array()) << row.dump();
        const auto& texts = row["Texts"];
        // The key and seven languages make eight columns. A row of another length is left out of
        // the map, so the column lookups below stay in range.
        if (texts.size() != 1u + kLanguages) {
            ADD_FAILURE() << "not " << 1 + kLanguages << " columns: " << row.dump();
            continue;
        }
        for (const auto& text : texts)
            EXPECT_TRUE(NonEmptyString(text)) << row.dump();
        const std::string key = texts[0].get<std::string>();
        // emplace keeps the first row of a repeated key, and its false result is what reports the
        // second.
        EXPECT_TRUE(rows.emplace(key, texts.get<std::vector<std::string>>()).second)
            << "duplicate key " << key;
    }
    for (const std::string& key : RequiredTextKeys())
        EXPECT_TRUE(rows.count(key)) << key;

    // Copied titles would put one level's name on another's loading card.
    for (int column = 1; column <= kLanguages; ++column) {
        // A fresh set for each language, so a title may be the same in two languages but not for
        // two levels in one.
        std::set<std::string> titles;
        for (int level = 0; level < kLevels; ++level) {
            auto it = rows.find(std::to_string(level));
            // A missing title was already reported by the key check above.
            if (it == rows.end()) continue;
            EXPECT_TRUE(titles.insert(it->second[static_cast<std::size_t>(column)]).second)
                << "level " << level << " repeats a title in column " << column;
        }
    }
}

// Level n owns two rows, its hint at 1000 + 2n and its answer right after it: 1000 and 1001 for
// level 0, 1078 and 1079 for level 39.
TEST(ContentTables, TipswordHasHintAndAnswerForEveryLevel) {
    auto gamedatas = OpenBundle("gamedatas");
    ASSERT_TRUE(gamedatas);
    const auto table = LoadTable(*gamedatas, "Tipsword");
    ASSERT_TRUE(table.is_object() && table.contains("tipsword") && table["tipsword"].is_array());

    std::map<int, nlohmann::json> rows;
    for (const auto& row : table["tipsword"]) {
        ASSERT_TRUE(row.contains("ID") && row["ID"].is_number_integer()) << row.dump();
        for (const char* field : {"TextCN", "TextEN", "TextJP"})
            EXPECT_TRUE(row.contains(field) && NonEmptyString(row[field]))
                << row["ID"] << " " << field;
        EXPECT_TRUE(rows.emplace(row["ID"].get<int>(), row).second) << "duplicate " << row["ID"];
    }
    // Together with the lookup of both IDs for each level, the count of 80 leaves no room for
    // stray rows.
    EXPECT_EQ(rows.size(), 2u * kLevels);
    // One set for all levels and all three languages, so a text left the same in two languages
    // also counts as a repeat.
    std::set<std::string> seen;
    for (int level = 0; level < kLevels; ++level) {
        const int hint = 1000 + 2 * level, answer = hint + 1;
        ASSERT_TRUE(rows.count(hint) && rows.count(answer)) << "level " << level;
        for (const char* field : {"TextCN", "TextEN", "TextJP"}) {
            // A hint that repeats its answer, or a row copied from another level, leads nowhere.
            EXPECT_NE(rows[hint][field], rows[answer][field]) << "level " << level << " " << field;
            for (int id : {hint, answer}) {
                // A field that is missing or no string was already reported while the rows were
                // read; skipping it keeps get from throwing.
                if (!rows[id][field].is_string()) continue;
                EXPECT_TRUE(seen.insert(rows[id][field].get<std::string>()).second)
                    << id << " " << field << " repeats another row";
            }
        }
    }
}

// Loads each file as its own type, so a file that is present but cannot be decoded fails as well.
TEST(ContentTables, LevelPicturesAndSoundsDecode) {
    struct Media {
        std::string bundle, name;
        AssetType type;
    };
    // 40 levels with two pictures each and six sounds make 86 entries.
    std::vector<Media> media;
    for (int level = 0; level < kLevels; ++level) {
        media.push_back({"textures", "Loading" + std::to_string(level), AssetType::Texture});
        media.push_back({"textures", "Tip" + std::to_string(level), AssetType::Texture});
    }
    for (const char* sound : {"bgm_", "effect_button", "effect_pickup", "effect_failed",
                              "effect_success", "effect_wakeup"})
        media.push_back({"sounds", sound, AssetType::Audio});

    // Stands before the first bundle is opened, so the check after the loop covers opening as well
    // as decoding.
    engine::LogCapture log;
    std::map<std::string, std::unique_ptr<AssetArchive>> bundles;
    for (const Media& m : media) {
        SCOPED_TRACE(m.bundle + "/" + m.name);
        // A reference into the map, so the archive opened for the first entry of a bundle is kept
        // and used for the rest.
        auto& bundle = bundles[m.bundle];
        if (!bundle) bundle = OpenBundle(m.bundle);
        ASSERT_TRUE(bundle);
        auto asset = bundle->Load(m.name, m.type, "content test");
        // Records the failure and goes on, so one run names every bad file.
        if (!asset) {
            ADD_FAILURE() << "missing or undecodable";
            continue;
        }
        if (m.type == AssetType::Texture) {
            auto picture = std::static_pointer_cast<engine::Texture2D>(asset);
            EXPECT_GT(picture->width, 0);
            EXPECT_GT(picture->height, 0);
        } else {
            auto clip = std::static_pointer_cast<engine::AudioClip>(asset);
            // The music loops under the whole level; an effect must not drown the next one.
            if (m.name == "bgm_") {
                // The music must last at least 2 s, while an effect must be longer than 0 s and
                // shorter than 1 s.
                EXPECT_GE(clip->length(), 2.0f);
            } else {
                EXPECT_GT(clip->length(), 0.0f);
                EXPECT_LT(clip->length(), 1.0f);
            }
        }
    }
    EXPECT_FALSE(log.Contains(engine::LogType::Error, "")) << "decoding logged an error";
}

}  // namespace
