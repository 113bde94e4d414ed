/*
 * Turns PNG and WAV bytes into textures and clips, and pixels and samples back into such bytes. A
 * PNG is read in two steps, BeginPng for the header and FinishPng for the pixels, with a png_image
 * carrying libpng's state between them. DecodePng runs both at once; DecodePngOnFirstRead runs the
 * first now and both again when the pixels are wanted. WAV files are walked chunk by chunk with
 * ReadLE and written with PutLE.
 */
#include "platform/engine/decode.h"

#include <png.h>

#include <cstring>

namespace engine {
namespace {

// Larger pictures than this are refused rather than allocated from a damaged header.
constexpr png_uint_32 kMaxSide = 8192;

// Starts at the highest byte and shifts down to the lowest: 44 AC with n = 2 gives 0xAC, then
// 0xAC44, which is 44100. The caller must have checked that at + n lies within b.
std::uint32_t ReadLE(std::span<const std::uint8_t> b, std::size_t at, int n) {
    std::uint32_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[at + static_cast<std::size_t>(i)];
    return v;
}

void PutLE(std::vector<std::uint8_t>& out, std::uint32_t v, int n) {
    for (int i = 0; i < n; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

}  // namespace

namespace {

// Reads the header into *image (its width and height checked); false with the reason.
bool BeginPng(std::span<const std::uint8_t> bytes, png_image* image, std::string* error) {
    // libpng wants the struct zeroed and its version set before the first call, as it looks at
    // both to tell a fresh image from one in use.
    std::memset(image, 0, sizeof *image);
    image->version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_memory(image, bytes.data(), bytes.size())) {
        *error = std::string("not a readable PNG: ") + image->message;
        png_image_free(image);
        return false;
    }
    if (image->width == 0 || image->height == 0 || image->width > kMaxSide ||
        image->height > kMaxSide) {
        *error = "PNG size " + std::to_string(image->width) + "x" + std::to_string(image->height) +
                 " is out of range";
        png_image_free(image);
        return false;
    }
    // The image still holds libpng's read state here, so the caller has to go on to FinishPng or
    // let go of it with png_image_free.
    return true;
}

// The pixels of a picture whose header BeginPng read.
bool FinishPng(png_image* image, std::vector<std::uint8_t>* out, std::string* error) {
    // Set before PNG_IMAGE_SIZE, which works out the buffer from the format: 4 bytes a pixel here,
    // so at most 8192 x 8192 x 4 = 268,435,456 bytes. libpng converts grey, palette and 16-bit
    // pictures to it.
    image->format = PNG_FORMAT_RGBA;
    std::vector<std::uint8_t> pixels(PNG_IMAGE_SIZE(*image));
    // A row stride of 0 means rows packed without gaps, top row first.
    if (!png_image_finish_read(image, nullptr, pixels.data(), 0, nullptr)) {
        *error = std::string("damaged PNG: ") + image->message;
        png_image_free(image);
        return false;
    }
    *out = std::move(pixels);
    return true;
}

}  // namespace

std::shared_ptr<Texture2D> DecodePng(std::span<const std::uint8_t> bytes, std::string* error) {
    png_image image;
    if (!BeginPng(bytes, &image, error)) return nullptr;
    auto tex = std::make_shared<Texture2D>();
    tex->width = static_cast<int>(image.width);
    tex->height = static_cast<int>(image.height);
    std::vector<std::uint8_t> pixels;
    if (!FinishPng(&image, &pixels, error)) return nullptr;
    tex->SetPixels(std::move(pixels));
    return tex;
}

std::shared_ptr<Texture2D> DecodePngOnFirstRead(std::vector<std::uint8_t> bytes, std::string what,
                                                std::string* error) {
    png_image image;
    if (!BeginPng(bytes, &image, error)) return nullptr;
    // Only the size was wanted. The open read state points into bytes, which are moved into the
    // closure below, so it is dropped first.
    png_image_free(&image);
    auto tex = std::make_shared<Texture2D>();
    tex->width = static_cast<int>(image.width);
    tex->height = static_cast<int>(image.height);
    // The packed picture is kept until then; the header is read again with the pixels, as the
    // decoder reads a picture from its start.
    tex->DeferPixels(
        [packed = std::move(bytes)](std::vector<std::uint8_t>* out, std::string* why) {
            // The closure owns the packed bytes and leaves them unchanged, and the image is local
            // to the call, so a call depends on nothing from the first header read.
            png_image again;
            return BeginPng(packed, &again, why) && FinishPng(&again, out, why);
        },
        std::move(what));
    return tex;
}

std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string* error) {
    // The RIFF size in bytes 4 to 7 isn't looked at; the walk below goes by the real length of the
    // data.
    if (bytes.size() < 12 || std::memcmp(bytes.data(), "RIFF", 4) != 0 ||
        std::memcmp(bytes.data() + 8, "WAVE", 4) != 0) {
        *error = "not a RIFF WAVE file";
        return nullptr;
    }
    int channels = 0, frequency = 0, bits = 0;
    bool haveFormat = false;
    std::size_t at = 12;
    // A chunk is a 4-byte tag, a 4-byte size and the body. Fewer than 8 bytes left at the end
    // can't hold a chunk header and are passed over.
    while (at + 8 <= bytes.size()) {
        std::size_t size = ReadLE(bytes, at + 4, 4);
        std::size_t body = at + 8;
        // Compared by subtraction: body is at most bytes.size() here, so it can't wrap, whatever
        // size the file claims.
        if (size > bytes.size() - body) {
            *error = "truncated WAV chunk";
            return nullptr;
        }
        if (std::memcmp(bytes.data() + at, "fmt ", 4) == 0) {
            if (size < 16) {
                *error = "WAV format chunk too short";
                return nullptr;
            }
            // Within the chunk the format is at 0, channels at 2, sample rate at 4 and bits at 14.
            // The byte rate and frame size between them follow from the others and aren't read.
            std::uint32_t format = ReadLE(bytes, body, 2);
            channels = static_cast<int>(ReadLE(bytes, body + 2, 2));
            frequency = static_cast<int>(ReadLE(bytes, body + 4, 4));
            bits = static_cast<int>(ReadLE(bytes, body + 14, 2));
            if (format != 1) {
                *error = "WAV format " + std::to_string(format) + " is not plain PCM";
                return nullptr;
            }
            if (bits != 16) {
                *error = "WAV with " + std::to_string(bits) + "-bit samples (16 expected)";
                return nullptr;
            }
            if (channels != 1 && channels != 2) {
                *error = "WAV with " + std::to_string(channels) + " channels (1 or 2 expected)";
                return nullptr;
            }
            // A rate of 2^31 or more turns negative in the cast to int, so the lower bound refuses
            // it too.
            if (frequency <= 0 || frequency > 384000) {
                *error = "WAV sample rate " + std::to_string(frequency) + " is out of range";
                return nullptr;
            }
            haveFormat = true;
        } else if (std::memcmp(bytes.data() + at, "data", 4) == 0) {
            if (!haveFormat) {
                *error = "WAV data before its format";
                return nullptr;
            }
            // Two bytes a sample for each channel. A stereo frame is 4 bytes, so 10 bytes of
            // stereo data are refused.
            std::size_t frame = static_cast<std::size_t>(channels) * 2;
            if (size % frame != 0) {
                *error = "WAV data is not whole sample frames";
                return nullptr;
            }
            auto clip = std::make_shared<AudioClip>();
            clip->channels = channels;
            clip->frequency = frequency;
            clip->samples.resize(size / 2);
            for (std::size_t i = 0; i < clip->samples.size(); ++i)
                clip->samples[i] = static_cast<std::int16_t>(ReadLE(bytes, body + 2 * i, 2));
            // The first data chunk ends the walk; chunks after it aren't read. An empty one gives
            // a clip without samples.
            return clip;
        }
        // For a chunk of size 5 at 12 the body starts at 20 and the next chunk at 20 + 5 + 1 = 26.
        at = body + size + (size & 1);  // chunks are padded to even sizes
    }
    *error = haveFormat ? "WAV without data" : "WAV without a format chunk";
    return nullptr;
}

std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba) {
    if (width <= 0 || height <= 0 ||
        rgba.size() != static_cast<std::size_t>(width) * static_cast<std::size_t>(height) * 4)
        return {};
    png_image image;
    std::memset(&image, 0, sizeof image);
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(width);
    image.height = static_cast<png_uint_32>(height);
    image.format = PNG_FORMAT_RGBA;
    png_alloc_size_t size = 0;
    // With no buffer this call only works out the size; the second call writes and sets size to
    // the bytes used, to which the result is then cut.
    if (!png_image_write_to_memory(&image, nullptr, &size, 0, rgba.data(), 0, nullptr)) return {};
    std::vector<std::uint8_t> out(size);
    if (!png_image_write_to_memory(&image, out.data(), &size, 0, rgba.data(), 0, nullptr))
        return {};
    out.resize(size);
    return out;
}

std::vector<std::uint8_t> EncodeWav(int channels, int frequency,
                                    std::span<const std::int16_t> samples) {
    const auto dataSize = static_cast<std::uint32_t>(samples.size() * 2);
    const auto ch = static_cast<std::uint32_t>(channels);
    const auto rate = static_cast<std::uint32_t>(frequency);
    std::vector<std::uint8_t> out;
    out.reserve(44 + dataSize);
    auto tag = [&](const char* t) {
        for (int i = 0; i < 4; ++i)
            out.push_back(static_cast<std::uint8_t>(t[i]));
    };
    tag("RIFF");
    // Counts what follows the first 8 bytes: 4 for "WAVE", 24 for the format chunk and 8 for the
    // data chunk's header, then the data. With 100 samples that is 36 + 200 = 236, in a file of
    // 244 bytes. The data size is even, so no padding byte is needed.
    PutLE(out, 36 + dataSize, 4);
    tag("WAVE");
    tag("fmt ");
    PutLE(out, 16, 4);
    PutLE(out, 1, 2);  // PCM
    PutLE(out, ch, 2);
    PutLE(out, rate, 4);
    // Bytes per second, then bytes per frame: 44100 Hz stereo gives 176400 and 4.
    PutLE(out, rate * ch * 2, 4);
    PutLE(out, ch * 2, 2);
    PutLE(out, 16, 2);
    tag("data");
    PutLE(out, dataSize, 4);
    for (std::int16_t s : samples)
        PutLE(out, static_cast<std::uint16_t>(s), 2);
    return out;
}

}  // namespace engine
