#pragma once
// Assets held in memory and a decoder of a tiny picture format, so the engine suite needs
// no files and no image library: it runs with the engine core alone.
//
//   enginetest::ScopedAssets assets({{"pics/a.pic", enginetest::picture(4, 2)}});
//
// installs the files as FileUtils' asset source (searched from "mem/") and the test
// decoder, and puts back the source, search path and decoder it found when it goes.
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "engine/AssetSource.h"
#include "engine/FileUtils.h"
#include "engine/Image.h"
#include "engine/ImageDecoder.h"
#include "engine/TextureCache.h"

namespace enginetest {

constexpr const char* kMemoryFolder = "mem/";

// Files by path, and every path asked for (the worker thread asks too).
class MemoryAssetSource : public engine::AssetSource {
public:
    explicit MemoryAssetSource(std::map<std::string, std::string> files) : files_(std::move(files)) {}
    bool exists(const std::string& path) const override {
        note(path);
        return files_.count(path) > 0;
    }
    bool read(const std::string& path, std::string& bytes) const override {
        note(path);
        auto it = files_.find(path);
        bytes = it == files_.end() ? std::string() : it->second;
        return it != files_.end();
    }
    bool asked(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const auto& p : asked_)
            if (p == path) return true;
        return false;
    }
    int timesAsked(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        int times = 0;
        for (const auto& p : asked_) times += p == path;
        return times;
    }

private:
    void note(const std::string& path) const {
        std::lock_guard<std::mutex> lock(mutex_);
        asked_.push_back(path);
    }
    std::map<std::string, std::string> files_;
    mutable std::mutex mutex_;
    mutable std::vector<std::string> asked_;
};

// "TPIC", the width and the height in two bytes each (high byte first), then the RGBA
// rows, every byte `value`.
inline std::string picture(int width, int height, uint8_t value = 200) {
    std::string bytes = "TPIC";
    for (int side : {width, height}) {
        bytes += char(side >> 8);
        bytes += char(side & 0xff);
    }
    bytes.append(size_t(width) * height * 4, char(value));
    return bytes;
}

// Decodes picture(); remembers the threads it ran on.
class TestPictureDecoder : public engine::ImageDecoder {
public:
    bool decode(const std::string& bytes, engine::Image& out, std::string& error) const override {
        {
            std::lock_guard<std::mutex> lock(mutex_);
            threads_.push_back(std::this_thread::get_id());
        }
        if (bytes.size() < 8 || bytes.compare(0, 4, "TPIC") != 0) {
            error = "not a test picture";
            return false;
        }
        auto side = [&](size_t at) { return int(static_cast<unsigned char>(bytes[at])) << 8 | static_cast<unsigned char>(bytes[at + 1]); };
        out.width = side(4);
        out.height = side(6);
        if (bytes.size() != 8 + size_t(out.width) * out.height * 4) {
            error = "test picture of the wrong length";
            return false;
        }
        out.rgba.assign(bytes.begin() + 8, bytes.end());
        return true;
    }
    std::vector<std::thread::id> threads() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return threads_;
    }

private:
    mutable std::mutex mutex_;
    mutable std::vector<std::thread::id> threads_;
};

class ScopedAssets {
public:
    explicit ScopedAssets(std::map<std::string, std::string> namedFiles)
        : oldSource_(engine::FileUtils::getInstance()->getAssetSource()),
          oldPaths_(engine::FileUtils::getInstance()->getSearchPaths()),
          oldDecoder_(engine::TextureCache::getImageDecoder()) {
        std::map<std::string, std::string> files;
        for (auto& f : namedFiles) files[kMemoryFolder + f.first] = std::move(f.second);
        source = std::make_shared<MemoryAssetSource>(std::move(files));
        decoder = std::make_shared<TestPictureDecoder>();
        engine::FileUtils::getInstance()->setAssetSource(source);
        engine::FileUtils::getInstance()->setSearchPaths({kMemoryFolder});
        engine::TextureCache::setImageDecoder(decoder);
    }
    ~ScopedAssets() {
        engine::FileUtils::getInstance()->setAssetSource(oldSource_);
        engine::FileUtils::getInstance()->setSearchPaths(oldPaths_);
        engine::TextureCache::setImageDecoder(oldDecoder_);
    }
    ScopedAssets(const ScopedAssets&) = delete;
    ScopedAssets& operator=(const ScopedAssets&) = delete;

    std::shared_ptr<MemoryAssetSource> source;
    std::shared_ptr<TestPictureDecoder> decoder;

private:
    std::shared_ptr<const engine::AssetSource> oldSource_;
    std::vector<std::string> oldPaths_;
    std::shared_ptr<const engine::ImageDecoder> oldDecoder_;
};

}  // namespace enginetest
