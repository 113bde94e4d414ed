// Placeholder art for the demo content: plain shapes labelled with their names, and beeps.

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <numbers>
#include <string>
#include <string_view>
#include <vector>

#include "platform/engine/decode.h"
#include "platform/fs/atomic_file.h"
#include "tools/packer/packer.h"

namespace packer {
namespace {

namespace fs = std::filesystem;

// Draws small labelled pictures and synthesises short sine tones, then stores them as PNG and WAV
// files. Pictures are painted pixel by pixel on an RGBA Canvas, shape first and label on top, and
// the finished pixels go to the PNG encoder. Tones are computed as 16-bit samples and go to the
// WAV encoder. Both kinds of bytes end in one helper that creates the folder and replaces the
// file. The public functions check their arguments before drawing or synthesising, and report
// failure as false with the reason in *error.
struct Rgba {
    std::uint8_t r, g, b, a;
};

// 3x5 glyphs, one row of three bits per digit, top row first.
struct Glyph {
    char c;
    // Each digit is a three-bit mask with 4 as the left column: 'a' is "25755", so its top row 2
    // (010) lights the middle pixel and its third row 7 (111) lights all three.
    const char* rows;
};
// Letters are lower case only, so callers must lower a label first; a character not in the table
// draws nothing.
constexpr Glyph kGlyphs[] = {
    {'a', "25755"}, {'b', "65656"}, {'c', "34443"}, {'d', "65556"}, {'e', "74647"}, {'f', "74644"},
    {'g', "34553"}, {'h', "55755"}, {'i', "72227"}, {'j', "11152"}, {'k', "55655"}, {'l', "44447"},
    {'m', "57755"}, {'n', "65555"}, {'o', "25552"}, {'p', "65644"}, {'q', "25563"}, {'r', "65655"},
    {'s', "34216"}, {'t', "72222"}, {'u', "55557"}, {'v', "55552"}, {'w', "55775"}, {'x', "55255"},
    {'y', "55222"}, {'z', "71247"}, {'0', "75557"}, {'1', "26227"}, {'2', "61247"}, {'3', "61216"},
    {'4', "55711"}, {'5', "74616"}, {'6', "34757"}, {'7', "71222"}, {'8', "75757"}, {'9', "75716"},
    {'_', "00007"}, {'-', "00700"},
};

class Canvas {
  public:
    // All pixels start as zero, fully transparent, and whatever a shape leaves unpainted stays so,
    // such as the corners around a disc.
    Canvas(int w, int h) : w_(w), h_(h), px_(static_cast<std::size_t>(w * h) * 4, 0) {}
    void Put(int x, int y, Rgba c) {
        // Clipping here lets Label draw text wider than the picture: its start is then negative
        // and both ends are cut off.
        if (x < 0 || y < 0 || x >= w_ || y >= h_) return;
        std::size_t i = (static_cast<std::size_t>(y) * static_cast<std::size_t>(w_) +
                         static_cast<std::size_t>(x)) *
                        4;
        px_[i] = c.r;
        px_[i + 1] = c.g;
        px_[i + 2] = c.b;
        px_[i + 3] = c.a;
    }
    // The label centred, as large as fits.
    void Label(const std::string& text, Rgba c) {
        // Every character takes three columns plus one of spacing, less the gap after the last. An
        // empty text gives -1, not 0, so the division below is still defined and the scale ends up
        // as 1.
        const int textW = static_cast<int>(text.size()) * 4 - 1;
        // Width and height each limit the scale, and the height limit keeps the text to about half
        // the picture. For "button" on 96x32 these are 92 / 23 = 4 and 28 / 5 / 2 = 2, so the
        // scale is 2 and the text starts at (25, 11).
        int scale = std::max(1, std::min((w_ - 4) / textW, (h_ - 4) / 5 / 2));
        int x0 = (w_ - textW * scale) / 2, y0 = (h_ - 5 * scale) / 2;
        for (char ch : text) {
            for (const Glyph& g : kGlyphs) {
                if (g.c != ch) continue;
                for (int row = 0; row < 5; ++row)
                    for (int col = 0; col < 3; ++col)
                        if ((g.rows[row] - '0') & (4 >> col))
                            for (int dy = 0; dy < scale; ++dy)
                                for (int dx = 0; dx < scale; ++dx)
                                    Put(x0 + col * scale + dx, y0 + row * scale + dy, c);
            }
            // Advances for unknown characters too, so they leave a blank cell and the centring
            // computed from the text's length still holds.
            x0 += 4 * scale;
        }
    }
    int w() const { return w_; }
    int h() const { return h_; }
    const std::vector<std::uint8_t>& pixels() const { return px_; }

  private:
    int w_, h_;
    std::vector<std::uint8_t> px_;
};

enum class Shape { Frame, Rounded, Disc };

Canvas Draw(const std::string& name, int w, int h, Shape shape, Rgba fill, Rgba edge, Rgba ink) {
    Canvas c(w, h);
    // Half the shorter side, so a disc on an oblong picture stays round and leaves the rest
    // transparent.
    const float r = static_cast<float>(std::min(w, h)) / 2;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            const bool border = x < 2 || y < 2 || x >= w - 2 || y >= h - 2;
            if (shape == Shape::Disc) {
                // The added 0.5 measures from the pixel's centre, which keeps the disc symmetric
                // on even sizes.
                float dx = static_cast<float>(x) + 0.5f - static_cast<float>(w) / 2;
                float dy = static_cast<float>(y) + 0.5f - static_cast<float>(h) / 2;
                float d = std::sqrt(dx * dx + dy * dy);
                if (d <= r) c.Put(x, y, d > r - 2 ? edge : fill);
            } else if (shape == Shape::Rounded) {
                const int cut = 4;
                // Distances to the nearest vertical and horizontal side, so one test serves all
                // four corners. Pixels whose sum is below 4 stay transparent: (3, 0) is cut, (4,
                // 0) and (2, 2) get the edge colour, and (3, 3) is already fill.
                int cx = std::min(x, w - 1 - x), cy = std::min(y, h - 1 - y);
                if (cx + cy >= cut) c.Put(x, y, border || cx + cy < cut + 2 ? edge : fill);
            } else {
                c.Put(x, y, border ? edge : fill);
            }
        }
    // Must come after the shape, since Put overwrites pixels without blending.
    c.Label(name, ink);
    return c;
}

// Returns samples interleaved by channel, each channel carrying the same value. A decay of 0 holds
// the loudness level; 60 brings it down to about 5% after 0.05 seconds.
std::vector<std::int16_t> Tone(int frequency, int channels, float seconds, float hz, float decay) {
    // The fraction of a frame is dropped: 0.05 seconds at 22050 gives 1102 frames, hence 2204
    // samples in stereo.
    const int frames = static_cast<int>(static_cast<float>(frequency) * seconds);
    std::vector<std::int16_t> out;
    for (int i = 0; i < frames; ++i) {
        float t = static_cast<float>(i) / static_cast<float>(frequency);
        // Short ramps at both ends keep the sound from clicking.
        float ramp = std::min({1.0f, t / 0.01f, (seconds - t) / 0.01f});
        // The factor 0.3 caps the amplitude at about 9830 of 32767, so the conversion to 16 bits
        // can't overflow.
        float v =
            0.3f * ramp * std::exp(-decay * t) * std::sin(2 * std::numbers::pi_v<float> * hz * t);
        for (int ch = 0; ch < channels; ++ch)
            out.push_back(static_cast<std::int16_t>(std::lround(v * 32767)));
    }
    return out;
}

bool Write(const fs::path& path, const std::vector<std::uint8_t>& bytes, std::string* error) {
    // An empty buffer counts as a failed encoding, so an existing file is not replaced by an empty
    // one.
    if (bytes.empty()) {
        *error = "can't write " + path.string();
        return false;
    }
    std::error_code ec;
    // The error code is used only to avoid an exception; the result of ReplaceFile alone decides
    // success.
    fs::create_directories(path.parent_path(), ec);
    const std::string_view data(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::string why;
    if (platform_fs::ReplaceFile(path.string(), data, platform_fs::kSharedFile, why)) return true;
    *error = "can't write " + why;
    return false;
}

}  // namespace

// Stops at the first failure, leaving the files already written in place.
bool WritePlaceholders(const fs::path& content, std::string* error) {
    struct Picture {
        const char* name;
        int w, h;
        Shape shape;
        Rgba fill, edge, ink;
    };
    const Picture pictures[] = {
        {"background",
         64,
         64,
         Shape::Frame,
         {40, 48, 88, 255},
         {90, 100, 160, 255},
         {200, 200, 230, 255}},
        {"button",
         96,
         32,
         Shape::Rounded,
         {60, 170, 90, 255},
         {30, 100, 50, 255},
         {255, 255, 255, 255}},
        {"icon", 32, 32, Shape::Disc, {240, 200, 60, 255}, {160, 120, 20, 255}, {60, 40, 0, 255}},
    };
    for (const Picture& p : pictures) {
        Canvas c = Draw(p.name, p.w, p.h, p.shape, p.fill, p.edge, p.ink);
        auto png = engine::EncodePng(c.w(), c.h(), c.pixels());
        if (!Write(content / "textures" / (std::string(p.name) + ".png"), png, error)) return false;
    }
    const int rate = 22050;
    if (!Write(content / "sounds" / "beep.wav",
               engine::EncodeWav(1, rate, Tone(rate, 1, 0.2f, 880, 0)), error))
        return false;
    return Write(content / "sounds" / "click.wav",
                 engine::EncodeWav(2, rate, Tone(rate, 2, 0.05f, 2000, 60)), error);
}

bool WritePicture(const fs::path& file, int w, int h, std::string_view shape, std::string_view rgb,
                  const std::string& label, std::string* error) {
    Shape kind;
    if (shape == "frame") {
        kind = Shape::Frame;
    } else if (shape == "rounded") {
        kind = Shape::Rounded;
    } else if (shape == "disc") {
        kind = Shape::Disc;
    } else {
        *error = "unknown shape '" + std::string(shape) + "' (frame, rounded or disc)";
        return false;
    }
    // The lower bound keeps the margins subtracted in Label from going negative; the upper one
    // keeps w * h, computed as int in Canvas, far from overflow.
    if (w < 4 || h < 4 || w > 4096 || h > 4096) {
        *error = "picture size must be 4 to 4096 pixels a side";
        return false;
    }
    unsigned value = 0;
    if (rgb.size() != 6 || std::sscanf(std::string(rgb).c_str(), "%6x", &value) != 1) {
        *error = "colour must be six hex digits, RRGGBB";
        return false;
    }
    // Takes one channel out of the packed colour and scales it, dropping the fraction: for FF8000,
    // part(8, 1) is 128 and part(8, 0.6f) is 76.
    auto part = [&](int shift, float k) {
        return static_cast<std::uint8_t>(
            std::min(255.0f, static_cast<float>((value >> shift) & 0xff) * k));
    };
    Rgba fill{part(16, 1), part(8, 1), part(0, 1), 255};
    Rgba edge{part(16, 0.6f), part(8, 0.6f), part(0, 0.6f), 255};
    // Dark ink on light fills, white on dark ones, so the label always reads.
    const int luma = (fill.r * 3 + fill.g * 6 + fill.b) / 10;
    // The weights add up to 10, so luma stays within 0 to 255. FF8000 gives (765 + 768 + 0) / 10 =
    // 153 and so gets dark ink.
    Rgba ink = luma > 140 ? Rgba{20, 20, 20, 255} : Rgba{255, 255, 255, 255};
    // Lowered because the glyph table has no capitals; the cast to unsigned char is needed as
    // tolower is undefined for negative values other than EOF.
    std::string lower;
    for (char ch : label)
        lower += static_cast<char>(std::tolower(static_cast<unsigned char>(ch)));
    Canvas c = Draw(lower, w, h, kind, fill, edge, ink);
    return Write(file, engine::EncodePng(c.w(), c.h(), c.pixels()), error);
}

bool WriteTone(const fs::path& file, float seconds, float hz, std::string* error) {
    // Written as negated ranges so that NaN, which fails every comparison, is refused as well.
    if (!(seconds > 0 && seconds <= 60) || !(hz >= 20 && hz <= 20000)) {
        *error = "tone needs 0 to 60 seconds and 20 to 20000 Hz";
        return false;
    }
    const int rate = 22050;
    // With a decay of 2 the tone falls to about 14% of its loudness after one second.
    return Write(file, engine::EncodeWav(1, rate, Tone(rate, 1, seconds, hz, 2)), error);
}

}  // namespace packer
