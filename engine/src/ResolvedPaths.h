#pragma once
// Asset names already found on the search path, so that a cache hit costs no file-system
// call. Only names that were found are remembered, and all are forgotten as soon as the
// search path or the asset source changes. An asset deleted while the game runs keeps
// its old path: opening it then fails as it would have anyway.
#include <memory>
#include <string>
#include <utility>
#include <unordered_map>
#include <vector>

#include "engine/FileUtils.h"

namespace engine::detail {

class ResolvedPaths {
public:
    // The full path of `name` on the current search path, or "" when it is not there.
    // The reference is good until the next call.
    const std::string& resolve(const std::string& name) {
        FileUtils* files = FileUtils::getInstance();
        if (files->getSearchPaths() != searchPaths_ || files->getAssetSource() != source_) {
            paths_.clear();
            searchPaths_ = files->getSearchPaths();
            source_ = files->getAssetSource();
        }
        auto it = paths_.find(name);
        if (it != paths_.end()) return it->second;
        std::string full = files->fullPathForFilename(name);
        if (full.empty()) return lastLookup_;
        return paths_.emplace(name, std::move(full)).first->second;
    }

    void clear() { paths_.clear(); }

private:
    std::unordered_map<std::string, std::string> paths_;
    std::vector<std::string> searchPaths_;
    // Held, not only compared: a new source made at a freed one's address is still new.
    std::shared_ptr<const AssetSource> source_;
    std::string lastLookup_;   // a lookup that found nothing
};

}  // namespace engine::detail
