#pragma once
// Asset files by name along a search path, and whole-file reads.
// Names are relative ("config/stage1_1.txt"); a name that climbs out of its search
// folder ("..") or is absolute is looked up as given only when it is absolute.
// Every lookup and read goes through the asset source (the file system by default).
#include <memory>
#include <string>
#include <vector>

#include "engine/AssetSource.h"

namespace engine {

class FileUtils {
public:
    static FileUtils* getInstance();

    // Folders searched in order; `front` puts the folder before the others.
    void addSearchPath(const std::string& folder, bool front = false);
    void setSearchPaths(const std::vector<std::string>& folders);
    const std::vector<std::string>& getSearchPaths() const { return searchPaths_; }

    // The full path of the first match, or "" when there is none.
    std::string fullPathForFilename(const std::string& name) const;
    bool isFileExist(const std::string& name) const;
    // The whole file, or an empty string when it is missing (no log line).
    std::string getStringFromFile(const std::string& name) const;
    bool getDataFromFile(const std::string& name, std::string& out) const;

    // Where assets are read from. nullptr puts the file system back. Loads already
    // running keep the source they started with.
    void setAssetSource(std::shared_ptr<const AssetSource> source);
    // Shared, so a loader on another thread keeps the source it was handed (copy it on
    // the main thread: FileUtils itself is for the main thread only).
    const std::shared_ptr<const AssetSource>& getAssetSource() const { return source_; }

    // The folder where the game may write (stored settings), with a trailing '/'.
    std::string getWritablePath() const { return writablePath_; }
    void setWritablePath(const std::string& folder);

private:
    FileUtils();
    std::shared_ptr<const AssetSource> source_;
    std::vector<std::string> searchPaths_;
    std::string writablePath_;
};

}  // namespace engine
