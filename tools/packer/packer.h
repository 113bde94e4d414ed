// The content packer: turns the content folder into asset bundles and the resources
// container, byte for byte the same for the same input.
//
// packer pack CONTENT OUT [EXTRA_ROOT...]
//   CONTENT/<folder>/   (every folder but "resources")  ->  OUT/StreamingAssets/Android/<folder
//                       in lower case>, an asset bundle named so
//   CONTENT/resources/  ->  OUT/resources.bundle, the resources container, which also holds
//                       the text resource "abmd5": one item per bundle, sorted by name,
//                       separated by ",": "<bundle name>_<md5 of the bundle file, 32
//                       lower-case hex digits>", the name the bundle's file has on a
//                       download server
//   Files at the top of CONTENT (CMakeLists.txt, notes) and names starting with '.' are
//   skipped; bundle files of folders no longer there are removed.
// packer placeholders CONTENT
//   Writes the placeholder pictures and sounds of the demo content.
// packer picture FILE.png WIDTH HEIGHT frame|rounded|disc RRGGBB LABEL
//   Writes one placeholder picture: the shape in that colour, the label written on it
//   (letters, digits, '_' and '-'; other characters are left out).
// packer tone FILE.wav SECONDS HZ
//   Writes one placeholder sound: a fading sine tone.
//
// Asset type by file name: *.template.json -> template; .txt .json .csv .bytes -> text;
// .png -> texture; .wav -> audio; .ttf .otf .ttc -> font; anything else is an error. The asset's
// name is the file name less that suffix ("DemoWindow.template.json" -> "DemoWindow"); in the
// resources container it is the path below resources/ less the suffix ("cfg_data/xx").
// Two assets of one type whose names differ only in case are refused, as lookups ignore
// case. Pictures, sounds and templates must decode, so broken content fails the build.
// Archive layout: see platform/engine/bundle.h.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace packer {

// One asset to store: its manifest name and type, its entry in the archive, its bytes.
struct PackItem {
    std::string name;
    std::string type;
    std::string entry;
    std::vector<std::uint8_t> bytes;
};

// Reads a folder's files as items. keepPaths: names are relative paths (resources), not
// bare file names (bundles). False with the reason in *error.
bool CollectFolder(const std::filesystem::path& folder, bool keepPaths,
                   std::vector<PackItem>* items, std::string* error);
// Writes the items as one archive file (manifest first, then entries sorted by path).
bool WriteArchive(std::vector<PackItem> items, const std::filesystem::path& outFile,
                  std::string* error);
// Packs the whole content folder as described above.
// Bundle folders of the extra roots (files made at build time, such as the service font
// taken from the system) are packed beside those of the content folder.
bool PackContent(const std::filesystem::path& content, const std::filesystem::path& out,
                 std::string* error, const std::vector<std::filesystem::path>& extraRoots = {});
// Empty when the file can't be read.
std::string Md5Hex(const std::filesystem::path& file);

bool WritePlaceholders(const std::filesystem::path& content, std::string* error);
bool WritePicture(const std::filesystem::path& file, int w, int h, std::string_view shape,
                  std::string_view rgb, const std::string& label, std::string* error);
bool WriteTone(const std::filesystem::path& file, float seconds, float hz, std::string* error);

}  // namespace packer
