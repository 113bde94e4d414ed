// Decoding of the picture (PNG) and sound (WAV) files that bundles carry, and the matching
// encoders the packer and tests write such files with.
#pragma once

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

#include "platform/engine/asset.h"

namespace engine {

// Any PNG, converted to RGBA rows from the top. Null with the reason in *error.
std::shared_ptr<Texture2D> DecodePng(std::span<const std::uint8_t> bytes, std::string* error);
// The header only, read now: a texture of the picture's size that decodes its pixels from
// these bytes when they are first read. Null with the reason in *error when the header doesn't
// read; a failure of the pixels later is logged beginning with `what`.
std::shared_ptr<Texture2D> DecodePngOnFirstRead(std::vector<std::uint8_t> bytes, std::string what,
                                                std::string* error);
// RIFF WAVE, PCM 16-bit, one or two channels; anything else is refused.
std::shared_ptr<AudioClip> DecodeWav(std::span<const std::uint8_t> bytes, std::string* error);

// RGBA rows from the top; empty on failure. Same pixels give the same bytes.
std::vector<std::uint8_t> EncodePng(int width, int height, std::span<const std::uint8_t> rgba);
// Interleaved 16-bit PCM.
std::vector<std::uint8_t> EncodeWav(int channels, int frequency,
                                    std::span<const std::int16_t> samples);

}  // namespace engine
