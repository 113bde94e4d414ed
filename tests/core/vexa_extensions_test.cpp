#include "core/vexa_extensions.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <limits>
#include <locale>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/engine/engine.h"
#include "platform/engine/log.h"
#include "platform/engine/transform.h"
#include "platform/engine/ui/graphic.h"
#include "tests/support/engine_fixture.h"

namespace vexatest {

struct Crate {
    int size = 1;
    std::string label;
    std::vector<int> slots;
    bool operator==(const Crate&) const = default;
};
KORVANE_JSON_RECORD(Crate, size, label, slots)

}  // namespace vexatest

namespace Korvane::Core {
namespace {

using engine::Color;
using engine::SceneObject;
using engine::Transform;
using engine::Vector3;
using V = VexaExtensions;
using Names = std::vector<std::string>;

// R
// ├─ A
// │  ├─ A1
// │  │  └─ X        deep, tag "deep"
// │  └─ A2
// └─ B (inactive)
//    └─ X           shallow, tag "shallow"
class TreeTest : public test_support::EngineTest {
  protected:
    TreeTest() {
        r = SceneObject::Create("R");
        a = SceneObject::Create("A", r);
        a1 = SceneObject::Create("A1", a);
        deepX = SceneObject::Create("X", a1);
        a2 = SceneObject::Create("A2", a);
        b = SceneObject::Create("B", r);
        shallowX = SceneObject::Create("X", b);
        deepX->set_tag("deep");
        shallowX->set_tag("shallow");
        b->SetActive(false);
    }
    // The names in the order a walk visits them; every visit answers none.
    template <class Walk>
    Names Order(Walk walk) {
        Names seen;
        auto visit = [&](Transform* node, const int&) -> std::optional<Transform*> {
            seen.push_back(node->gameObject()->name() + (node->gameObject()->tag().empty()
                                                             ? ""
                                                             : "/" + node->gameObject()->tag()));
            return std::nullopt;
        };
        Transform* none = nullptr;
        EXPECT_EQ(walk(r->transform(), visit, 0, none), nullptr);
        return seen;
    }

    SceneObject *r, *a, *a1, *deepX, *a2, *b, *shallowX;
};

TEST_F(TreeTest, BreadthFirstGoesLevelByLevelAndDepthFirstSubtreeBySubtree) {
    auto bfs = [](auto... args) { return V::BFSVisit<int, Transform*>(args...); };
    auto dfs = [](auto... args) { return V::DFSVisit<int, Transform*>(args...); };
    EXPECT_EQ(Order(bfs), (Names{"R", "A", "B", "A1", "A2", "X/shallow", "X/deep"}));
    EXPECT_EQ(Order(dfs), (Names{"R", "A", "A1", "X/deep", "A2", "B", "X/shallow"}));
}

TEST_F(TreeTest, VisitsSkipAnswersEqualToTheFailValue) {
    // Depth of the node: the fail value 1 is answered by A and B and must be passed over.
    auto depth = [](Transform* node, const std::string& skip) -> std::optional<int> {
        if (node->gameObject()->name() == skip) return std::nullopt;
        int d = 0;
        for (Transform* p = node->parent(); p; p = p->parent())
            ++d;
        return d == 0 ? std::optional<int>() : d;
    };
    EXPECT_EQ((V::BFSVisit<std::string, int>(r->transform(), depth, "none", 1)), 2);
    EXPECT_EQ((V::DFSVisit<std::string, int>(r->transform(), depth, "A1", 1)), 3);
    EXPECT_EQ((V::BFSVisit<std::string, int>(nullptr, depth, "none", -7)), -7);
}

TEST_F(TreeTest, NameAndTagSearchesPickTheirOrderAndSeeInactiveObjects) {
    EXPECT_EQ(V::FindChild_ByName(r->transform(), "X"), shallowX->transform());  // breadth first
    EXPECT_EQ(V::FindChild_ByName(r, "X"), shallowX);
    EXPECT_EQ(V::FindChildObjectByName(r, "X"), deepX);  // depth first
    EXPECT_EQ(V::FindChild_ByName(r->transform(), "R"), r->transform());
    EXPECT_EQ(V::FindChildObjectByName(a, "A"), a);
    EXPECT_EQ(V::FindChild_ByName(r->transform(), "x"), nullptr);  // case matters
    EXPECT_EQ(V::FindChild_ByName(static_cast<Transform*>(nullptr), "X"), nullptr);
    EXPECT_EQ(V::FindChild_ByTag(r->transform(), "deep"), deepX->transform());
    EXPECT_EQ(V::FindChild_ByTag(r->transform(), "shallow"), shallowX->transform());
    EXPECT_EQ(V::FindChild_ByTag(a2->transform(), "deep"), nullptr);
}

TEST_F(TreeTest, GetChildByNameLooksAtTheStartObjectsFlagOnly) {
    struct Case {
        SceneObject* from;
        const char* name;
        bool includeInactive;
        SceneObject* expected;
    };
    const Case cases[] = {
        {r, "X", false, deepX},    // each child, then below it: A's subtree comes first
        {r, "B", false, b},        // an inactive child of an active start is found
        {b, "X", false, nullptr},  // the start itself is inactive
        {b, "X", true, shallowX}, {r, "R", true, nullptr},  // the start is not a candidate
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.from->name()) + " " + c.name);
        Transform* got = V::GetChildByName(c.from->transform(), c.name, false, c.includeInactive);
        EXPECT_EQ(got, c.expected ? c.expected->transform() : nullptr);
    }
    a1->SetActive(false);  // below the first level inactive objects are searched anyway
    EXPECT_EQ(V::GetChildByName(r->transform(), "X", false, false), deepX->transform());
}

TEST_F(TreeTest, ComponentFindersLogWhatIsMissing) {
    auto* image = deepX->AddComponent<engine::Image>();
    auto* text = shallowX->AddComponent<engine::Text>();

    EXPECT_EQ(V::FindComponent<engine::Image>(r->transform(), "A/A1/X", true), image);
    EXPECT_EQ(V::FindComponent<engine::Image>(r->transform(), "A/Nope", false), nullptr);
    EXPECT_TRUE(log.lines().empty());
    EXPECT_EQ(V::FindComponent<engine::Image>(r->transform(), "A/Nope", true), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Transform is null, name = A/Nope"));
    EXPECT_EQ(V::FindComponent<engine::Image>(r->transform(), "B/X", true), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Component is null, type = Image"));
    log.Clear();

    EXPECT_EQ(V::FindComponent_BFS<engine::Text>(r->transform(), "X"), text);
    EXPECT_EQ(V::FindComponent_BFS<engine::Image>(r->transform(), "X"), nullptr);  // shallow X
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Component is null, type = Image"));
    log.Clear();
    EXPECT_EQ(V::FindComponent_BFS<engine::Image>(r->transform(), "Q"), nullptr);
    EXPECT_TRUE(log.lines().empty());

    EXPECT_EQ(V::FindComponent_DFS<engine::Image>(r->transform(), "X"), image);
    EXPECT_EQ(V::FindComponent_DFS<engine::Image>(a->transform(), "Q"), nullptr);
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "cann't find child transform Q in A"));
}

TEST_F(TreeTest, ChildrenListsComeSubtreesFirstAndHonourInactivity) {
    for (SceneObject* o : {r, a, a1, deepX, a2, b, shallowX})
        o->AddComponent<engine::Text>()->set_text(o->name() + o->tag());
    auto texts = [](const std::vector<engine::Text*>& list) {
        Names out;
        for (auto* t : list)
            out.push_back(t->text());
        return out;
    };
    std::vector<engine::Text*> list;
    V::GetChildren(r->transform(), false, list);
    EXPECT_EQ(texts(list), (Names{"Xdeep", "A1", "A2", "A", "R"}));
    EXPECT_EQ(texts(V::FindComponentsInChildren<engine::Text>(r->transform(), true, true)),
              (Names{"Xdeep", "A1", "A2", "A", "Xshallow", "B", "R"}));
    EXPECT_EQ(texts(V::FindComponentsInChildren<engine::Text>(r->transform(), false, false)),
              (Names{"R", "A", "A1", "Xdeep", "A2"}));
    EXPECT_EQ(texts(V::FindComponentsInChildren<engine::Text>(r->transform(), false, true)),
              (Names{"R", "A", "A1", "Xdeep", "A2", "B", "Xshallow"}));
}

TEST_F(TreeTest, ComponentInParentIsTheNearestActiveOrNot) {
    auto* top = r->AddComponent<engine::Image>();
    auto* mid = b->AddComponent<engine::Image>();
    EXPECT_EQ(V::GetComponentsInParent<engine::Image>(shallowX->transform()), mid);  // b inactive
    EXPECT_EQ(V::GetComponentsInParent<engine::Image>(deepX->transform()), top);
    EXPECT_EQ(V::GetComponentsInParent<engine::Text>(deepX->transform()), nullptr);
}

TEST_F(TreeTest, RemoveAllChildSparesTheExcludedOneAndWaitsForTheFrameEnd) {
    engine::Ref<SceneObject> a1Ref(a1), a2Ref(a2);
    SceneObject::Create("A3", a);
    V::RemoveAllChild(a->transform(), a2->transform());
    EXPECT_EQ(a->childCount(), 3u);
    engine.Step(0.02f);
    EXPECT_FALSE(a1Ref);
    ASSERT_EQ(a->childCount(), 1u);
    EXPECT_EQ(a->GetChild(0), a2);

    SceneObject::Create("A4", a);
    SceneObject::Create("A5", a);
    V::RemoveAllChild(a->transform(), nullptr, true);
    EXPECT_EQ(a->childCount(), 0u);
    EXPECT_FALSE(a2Ref);
}

// ---- positions ----

class ObjectTest : public test_support::EngineTest {};

TEST_F(ObjectTest, PositionHelpersChangeOneCoordinateInTheirSpace) {
    SceneObject* parent = SceneObject::Create("P");
    parent->transform()->set_localPosition({10, 20, 30});
    SceneObject* child = SceneObject::Create("C", parent);
    Transform* t = child->transform();
    t->set_localPosition({1, 2, 3});

    V::SetPositionX(t, 100);
    EXPECT_EQ(t->localPosition(), (Vector3{90, 2, 3}));
    V::SetPositionY(t, 100);
    V::SetPositionZ(t, 100);
    EXPECT_EQ(t->position(), (Vector3{100, 100, 100}));
    V::SetLocalPositionX(t, 1);
    V::SetLocalPositionY(t, 2);
    V::SetLocalPositionZ(t, 3);
    EXPECT_EQ(t->localPosition(), (Vector3{1, 2, 3}));
    EXPECT_EQ(V::GetPositionZ_Zero(t), (Vector3{11, 22, 0}));

    t->set_localEulerAngles({0, 0, 45});
    t->set_localScale({2, 2, 2});
    V::Reset(child);
    EXPECT_EQ(t->localPosition(), Vector3{});
    EXPECT_EQ(t->localScale(), Vector3::One());
    EXPECT_EQ(t->localEulerAngles(), (Vector3{0, 0, 45}));  // Reset keeps the rotation
    t->set_localPosition({5, 5, 5});
    V::InitTransformLocal(t);
    EXPECT_EQ(t->localPosition(), Vector3{});
    EXPECT_EQ(t->localEulerAngles(), Vector3{});

    // A missing object or transform is left alone.
    V::Reset(nullptr);
    V::SetPositionX(nullptr, 1);
    EXPECT_EQ(V::GetPositionZ_Zero(nullptr), Vector3{});
}

TEST_F(ObjectTest, AnchoredPositionHelpersTouchOnlyUiRectangles) {
    auto* rect = SceneObject::Create("UI", nullptr, true)->rectTransform();
    rect->set_anchoredPosition({4, 5});
    V::SetAnchoredPositionX(rect, 7);
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vector2{7, 5}));
    V::SetAnchoredPositionY(rect, 8);
    EXPECT_EQ(rect->anchoredPosition(), (engine::Vector2{7, 8}));
    V::SetAnchoredPositionZero(rect);
    EXPECT_EQ(rect->anchoredPosition(), engine::Vector2{});

    Transform* plain = SceneObject::Create("Plain")->transform();
    plain->set_localPosition({1, 1, 1});
    V::SetAnchoredPositionZero(plain);
    EXPECT_EQ(plain->localPosition(), (Vector3{1, 1, 1}));
}

// ---- visibility and colour ----

TEST_F(ObjectTest, ActivationHelpersEndWithTheOwnFlagAsAsked) {
    struct Case {
        bool parentActive, selfActive, value;
    };
    const Case cases[] = {{true, true, false},  {true, false, true}, {false, true, false},
                          {false, false, true}, {false, true, true}, {true, true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.parentActive << c.selfActive << c.value);
        SceneObject* parent = SceneObject::Create("P");
        SceneObject* one = SceneObject::Create("one", parent);
        SceneObject* two = SceneObject::Create("two", parent);
        auto* image = one->AddComponent<engine::Image>();
        one->SetActive(c.selfActive);
        two->SetActive(c.selfActive);
        parent->SetActive(c.parentActive);

        V::SetActive(image, c.value);
        EXPECT_EQ(one->activeSelf(), c.value);
        EXPECT_EQ(V::SetActiveTry(two, c.value), two);
        EXPECT_EQ(two->activeSelf(), c.value);
        EXPECT_EQ(one->activeInHierarchy(), c.value && c.parentActive);
    }
    engine::Image* none = nullptr;
    EXPECT_EQ(V::SetActiveTry(none, true), nullptr);
    V::SetActive(nullptr, true);
    auto* t = SceneObject::Create("T")->transform();
    EXPECT_EQ(V::SetActiveTry(t, false), t);
    EXPECT_FALSE(t->gameObject()->activeSelf());
}

TEST_F(ObjectTest, AlphaAndColourSetters) {
    auto* image = SceneObject::Create("I", nullptr, true)->AddComponent<engine::Image>();
    image->set_color({0.25f, 0.5f, 0.75f, 1});
    struct AlphaCase {
        int alpha;
        float expected;
    };
    for (auto c : {AlphaCase{300, 1}, AlphaCase{-5, 0}, AlphaCase{51, 0.2f}, AlphaCase{255, 1}}) {
        V::SetAlpha(image, c.alpha);
        EXPECT_FLOAT_EQ(image->color().a, c.expected) << c.alpha;
    }
    EXPECT_FLOAT_EQ(image->color().g, 0.5f);  // the other channels stay

    V::SetColor(image, 0.1f, 0.2f, 0.3f, 0.4f);
    EXPECT_EQ(image->color(), (Color{0.1f, 0.2f, 0.3f, 0.4f}));
    V::SetColor255(image, 255, 0, 51, 102);
    EXPECT_EQ(image->color(), (Color{1, 0, 0.2f, 0.4f}));
    V::SetColorHex(image, "#00FF0080");
    EXPECT_EQ(image->color(), (Color{0, 1, 0, 128 / 255.0f}));
    V::SetAlpha(nullptr, 3);  // a missing element is left alone
}

TEST(VexaColour, HtmlColourTexts) {
    struct Case {
        const char* text;
        Color expected;
    };
    const Case cases[] = {
        {"#FF8000", {1, 128 / 255.0f, 0, 1}},
        {"#ff800040", {1, 128 / 255.0f, 0, 64 / 255.0f}},
        {"red", {1, 0, 0, 1}},
        {"Blue", {0, 0, 1, 1}},
        {"#FF80", {0, 0, 0, 0}},
        {"#GG0000", {0, 0, 0, 0}},
        {"FF0000", {0, 0, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"reddish", {0, 0, 0, 0}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V::ToColorHex(c.text), c.expected) << c.text;
}

TEST(VexaColour, RandomColourIsOneThen200ThenAShadeBetweenInSomeOrder) {
    engine::Engine engine;
    auto* image = SceneObject::Create("I", nullptr, true)->AddComponent<engine::Image>();
    const float low = 200.0f / 255.0f;
    std::array<int, 3> whereOne{};
    for (int i = 0; i < 300; ++i) {
        Color c = V::SetRandomColor(image);
        EXPECT_EQ(image->color(), c);
        EXPECT_EQ(c.a, 1.0f);
        std::array<float, 3> v{c.r, c.g, c.b};
        auto one = std::find(v.begin(), v.end(), 1.0f);
        ASSERT_NE(one, v.end());
        ++whereOne[static_cast<std::size_t>(one - v.begin())];
        std::sort(v.begin(), v.end());
        EXPECT_FLOAT_EQ(v[0], low);
        EXPECT_GE(v[1], low);
        EXPECT_LE(v[1], 1.0f);
    }
    for (int n : whereOne)
        EXPECT_GT(n, 50);  // each channel gets the 1 about a third of the time
}

// ---- parsing and texts ----

TEST(VexaParse, WholeNumbers) {
    struct Case {
        const char* text;
        int defaultValue;
        int expected;
    };
    const Case cases[] = {
        {"12.7", 0, 12},      {"1.2.3", 0, 0},
        {"", 5, 5},           {"42", 0, 42},
        {" -8 ", 0, -8},      {"+3", 0, 3},
        {"-3.9", 0, -3},      {".5", 9, 9},
        {"12a", 4, 4},        {"2147483647", 0, 2147483647},
        {"2147483648", 6, 6}, {"-2147483648", 0, std::numeric_limits<int>::min()},
        {"+-1", 2, 2},        {"1 2", 3, 3},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V::ToInt(c.text, c.defaultValue), c.expected) << '"' << c.text << '"';

    EXPECT_EQ(V::ToLong("9007199254740993", 0), 9007199254740993LL);
    EXPECT_EQ(V::ToLong("-9223372036854775808", 0), std::numeric_limits<std::int64_t>::min());
    EXPECT_EQ(V::ToLong("9223372036854775808", 7), 7);
    EXPECT_EQ(V::ToLong("1.5", 7), 7);  // no cut at the point here
    EXPECT_EQ(V::ToLong("", 7), 7);
}

// Writes "1.234,5" style numbers, as some device cultures do.
struct CommaDecimal : std::numpunct<char> {
    char do_decimal_point() const override { return ','; }
    char do_thousands_sep() const override { return '.'; }
    std::string do_grouping() const override { return "\3"; }
};

TEST(VexaParse, FloatsReadTheInvariantStyleWhateverTheLocale) {
    const std::locale before = std::locale::global(std::locale(std::locale(), new CommaDecimal));
    struct Case {
        const char* text;
        float expected;
    };
    const Case cases[] = {
        {"1.5", 1.5f},  {" -2.25 ", -2.25f}, {"1,234.5", 1234.5f}, {"1,5", 15.0f},
        {"(3)", -3.0f}, {"4-", -4.0f},       {"1e3", 1000.0f},     {"2.5E-1", 0.25f},
        {".5", 0.5f},   {"5.", 5.0f},        {"+7", 7.0f},         {"-Infinity", -INFINITY},
    };
    for (const auto& c : cases)
        EXPECT_EQ(V::ToFloat(c.text, 99), c.expected) << c.text;
    for (const char* bad : {"", "abc", "1.2.3", "1e", ",5", "0x10", "1e40", "--1", "1 .5"})
        EXPECT_EQ(V::ToFloat(bad, 99), 99.0f) << bad;
    EXPECT_TRUE(std::isnan(V::ToFloat("NaN", 0)));
    std::locale::global(before);
}

TEST(VexaText, SuffixesSplitsAndNumberTexts) {
    struct SuffixCase {
        const char *str, *value, *expected;
    };
    const SuffixCase suffixes[] = {
        {"a/b/c", "/", "c"},     {"abc", "/", ""},     {"a/b/", "/", ""},
        {"x.tar.gz", ".", "gz"}, {"a--b", "--", "-b"},  // after the first character of the match
        {"abc", "", ""},
    };
    for (const auto& c : suffixes)
        EXPECT_EQ(V::GetLastSuffix(c.str, c.value), c.expected) << c.str << " " << c.value;

    EXPECT_EQ(V::Split_Regex("a1b22c", "[0-9]+"), (Names{"a", "b", "c"}));
    EXPECT_EQ(V::Split_Regex("a,b,,c,", ","), (Names{"a", "b", "", "c", ""}));
    EXPECT_EQ(V::Split_Regex("abc", ""), (Names{"", "a", "b", "c", ""}));
    engine::LogCapture log;
    EXPECT_EQ(V::Split_Regex("a(b", "("), (Names{"a(b"}));
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Split_Regex"));

    struct N0Case {
        std::int64_t value;
        const char* expected;
    };
    for (auto c : {N0Case{0, "0"}, N0Case{999, "999"}, N0Case{1000, "1,000"},
                   N0Case{-1234567, "-1,234,567"}, N0Case{123456789012LL, "123,456,789,012"}})
        EXPECT_EQ(V::_ToStringN0(c.value), c.expected);
    EXPECT_EQ(V::_ToStringN0(std::int32_t{-100000}), "-100,000");
}

TEST(VexaText, DurationTexts) {
    struct Case {
        std::int64_t seconds;
        const char* dayHourMin;
        const char* minSecond;
    };
    const Case cases[] = {
        {0, "0秒", "00:00"},
        {59, "59秒", "00:59"},
        {60, "1分0秒", "01:00"},
        {65, "1分5秒", "01:05"},
        {90, "1分30秒", "01:30"},
        {3599, "59分59秒", "59:59"},
        {3600, "1时0分", "60:00"},
        {3725, "1时2分", "62:05"},
        {86399, "23时59分", "1439:59"},
        {86400, "1天0时", "1440:00"},
        {90061, "1天1时", "1501:01"},
        {-5, "-5秒", "00:-5"},
        {(std::int64_t{1} << 32) + 90, "1分30秒", "01:30"},  // the 64-bit forms cut to 32 bits
    };
    for (const auto& c : cases) {
        EXPECT_EQ(V::_ToDayHourMin(c.seconds), c.dayHourMin) << c.seconds;
        EXPECT_EQ(V::_ToMinSecond(c.seconds), c.minSecond) << c.seconds;
        if (c.seconds == static_cast<std::int32_t>(c.seconds)) {
            EXPECT_EQ(V::_ToDayHourMin(static_cast<std::int32_t>(c.seconds)), c.dayHourMin);
            EXPECT_EQ(V::_ToMinSecond(static_cast<std::int32_t>(c.seconds)), c.minSecond);
        }
    }
}

// ---- collections ----

TEST(VexaCollections, RandomValueCoversBothEndsAndNeverLeavesThem) {
    struct Case {
        std::vector<std::int64_t> range;
        std::int64_t low, high;
    };
    const Case cases[] = {{{3, 7}, 3, 7}, {{7, 3}, 3, 7}, {{-2, 0}, -2, 0}, {{5, 5}, 5, 5}};
    for (const auto& c : cases) {
        std::map<std::int64_t, int> seen;
        for (int i = 0; i < 2000; ++i)
            ++seen[V::ToRandomValue(c.range)];
        EXPECT_EQ(seen.begin()->first, c.low);
        EXPECT_EQ(seen.rbegin()->first, c.high);
        EXPECT_EQ(seen.size(), static_cast<std::size_t>(c.high - c.low + 1));
    }
    std::map<std::int64_t, int> seen;
    for (int i = 0; i < 500; ++i)
        ++seen[V::ToRandomValue(Names{"10", "11"})];
    EXPECT_EQ(seen.size(), 2u);
    EXPECT_EQ(seen.begin()->first, 10);
}

TEST(VexaCollections, RandomValueNeedsExactlyTwoEntries) {
    for (const auto& list : {std::vector<std::int64_t>{}, std::vector<std::int64_t>{4},
                             std::vector<std::int64_t>{1, 2, 3}}) {
        engine::LogCapture log;
        EXPECT_EQ(V::ToRandomValue(list), 0);
        EXPECT_TRUE(log.Contains(engine::LogType::Error, "===数组长度不够或者为空"));
    }
}

TEST(VexaCollections, ShuffleKeepsTheItemsAndFavoursNoOrder) {
    std::vector<int> items{5, 1, 1, 9, 3, 3, 3, 0};
    std::vector<int> sorted = items;
    std::sort(sorted.begin(), sorted.end());
    for (int i = 0; i < 50; ++i) {
        V::RandomSortList(items);
        std::vector<int> again = items;
        std::sort(again.begin(), again.end());
        EXPECT_EQ(again, sorted);
    }

    // Each of the six orders of three items about equally often. Swapping every position
    // with any position gives 4/27 or 5/27 per order, a chi-square near 150 here.
    constexpr int kShuffles = 12000;
    std::map<std::string, int> counts;
    for (int i = 0; i < kShuffles; ++i) {
        std::string abc = "abc";
        V::RandomSortList(abc);
        ++counts[abc];
    }
    ASSERT_EQ(counts.size(), 6u);
    const double expected = kShuffles / 6.0;
    double chiSquare = 0;
    for (const auto& [order, n] : counts)
        chiSquare += (n - expected) * (n - expected) / expected;
    EXPECT_LT(chiSquare, 25.0);  // 5 degrees of freedom: p below 2e-4 by chance
}

TEST(VexaCollections, MergeEmptinessAndClones) {
    std::map<std::string, int> first{{"a", 1}, {"b", 2}};
    std::map<std::string, int> second{{"b", 20}, {"c", 30}};
    EXPECT_EQ(V::Merge(first, second), (std::map<std::string, int>{{"a", 1}, {"b", 2}, {"c", 30}}));

    std::vector<int> empty, full{1};
    EXPECT_TRUE(V::IsNullOrEmpty<std::vector<int>>(nullptr));
    EXPECT_TRUE(V::IsNullOrEmpty(&empty));
    EXPECT_FALSE(V::IsNullOrEmpty(&full));

    vexatest::Crate crate{3, "box", {1, 2}};
    auto copy = V::CloneObj(crate);
    ASSERT_TRUE(copy);
    EXPECT_EQ(*copy, crate);
    copy->slots.push_back(3);
    EXPECT_EQ(crate.slots.size(), 2u);

    engine::LogCapture log;
    EXPECT_FALSE(V::CloneObj(vexatest::Crate{1, "\xff\xfe", {}}));  // not UTF-8: no JSON text
    EXPECT_TRUE(log.Contains(engine::LogType::Error, "Clone 失败 "));
}

}  // namespace
}  // namespace Korvane::Core
