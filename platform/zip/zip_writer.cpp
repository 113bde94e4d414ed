/*
 * Turns memory entries into a zip file through libzip: each entry is registered with its
 * compression, time and mode, and the file itself is written by the closing zip_close.
 */
#include "platform/zip/zip_writer.h"

#include <zip.h>

namespace archive {

bool WriteArchive(const std::string& zipPath, const std::vector<MemoryEntry>& entries,
                  std::time_t modified, std::string& error) {
    int zerr = 0;
    zip_t* za = zip_open(zipPath.c_str(), ZIP_CREATE | ZIP_TRUNCATE, &zerr);
    if (!za) {
        zip_error_t e;
        zip_error_init_with_code(&e, zerr);
        error = "can't create " + zipPath + ": " + zip_error_strerror(&e);
        zip_error_fini(&e);
        return false;
    }
    auto add = [&](const MemoryEntry& entry) -> bool {
        // The 0 leaves the buffer with the caller; libzip reads it only in zip_close, so entry
        // data must stay alive and unchanged until then.
        zip_source_t* src = zip_source_buffer(za, entry.data, entry.size, 0);
        zip_int64_t index = src ? zip_file_add(za, entry.name.c_str(), src, ZIP_FL_ENC_UTF_8) : -1;
        if (index < 0) {
            // zip_file_add takes over the source only on success.
            if (src) zip_source_free(src);
            return false;
        }
        auto i = static_cast<zip_uint64_t>(index);
        return zip_set_file_compression(za, i, entry.compress ? ZIP_CM_DEFLATE : ZIP_CM_STORE,
                                        entry.compress ? 9 : 0) == 0 &&
               zip_file_set_mtime(za, i, modified, 0) == 0 &&
               zip_file_set_external_attributes(za, i, 0, ZIP_OPSYS_UNIX, 0100644u << 16) == 0;
    };
    bool ok = true;
    for (const MemoryEntry& entry : entries) {
        if (!add(entry)) {
            ok = false;
            break;
        }
    }
    if (!ok || zip_close(za) != 0) {
        // A failed zip_close leaves the handle open, so the reason is read first and zip_discard
        // then frees it.
        error = "can't write " + zipPath + ": " + zip_strerror(za);
        zip_discard(za);
        return false;
    }
    return true;
}

}  // namespace archive
