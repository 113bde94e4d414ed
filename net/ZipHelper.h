// Zip and unzip of folders on a worker thread, with the outcome reported on the main thread.
// Jobs of one kind run one after another in the order they were started; an unzip and a zip
// may run side by side. Each job keeps its own paths and callback.
#pragma once

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace K_SDK {

class ZipHelper {
  public:
    using UnZipCallBack = std::function<void(bool ok, const std::string& message)>;
    using ZipCallBack = std::function<void(bool ok)>;

    // Unpacks zipPath into targetDir on a worker; callBack(true, "") or (false, the reason)
    // runs on the main thread. With a filter only entries whose names contain it are taken.
    // Main thread.
    static void AsyncUnZip(const std::string& zipPath, const std::string& targetDir,
                           UnZipCallBack callBack, const std::string& filterFileName = {});
    // The same job on the caller's thread, calling back directly.
    static void UnZip(const std::string& zipPath, const std::string& targetDir,
                      UnZipCallBack callBack);
    // Packs the folder dirPath into zipFilePath (empty: the folder's path + ".zip") on a
    // worker, leaving out sub-folders named in excForder at any depth; callBack runs on the
    // main thread. Main thread.
    static void AsyncZip(const std::string& dirPath, const std::string& zipFilePath,
                         ZipCallBack callBack,
                         std::optional<std::vector<std::string>> excForder = std::nullopt);

    // A warning line tagged "ZipHelper".
    static void Logs(const std::string& message);
};

}  // namespace K_SDK
