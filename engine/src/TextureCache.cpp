#include "engine/TextureCache.h"

#if defined(__linux__)
#include <sched.h>
#endif

#include <algorithm>
#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ResolvedPaths.h"
#include "engine/AssetSource.h"
#include "engine/Director.h"
#include "engine/FileUtils.h"
#include "engine/ImageDecoder.h"
#include "engine/Log.h"
#include "engine/Ref.h"
#include "engine/Texture2D.h"
#include "engine/View.h"

namespace engine {

namespace {

std::shared_ptr<const ImageDecoder>& installedDecoder() {
    // Never destroyed: a cache may still decode while static objects go away.
    static auto* decoder = new std::shared_ptr<const ImageDecoder>();
    return *decoder;
}

// A browser build without threads cannot start a worker: there the main thread decodes.
#if defined(__EMSCRIPTEN__) && !defined(__EMSCRIPTEN_PTHREADS__)
constexpr bool kWorkerByDefault = false;
#else
constexpr bool kWorkerByDefault = true;
#endif

enum class Loaded { OK, UNREADABLE, UNDECODABLE };

// Reads and decodes one image; `why` gives the decoder's reason when it refuses. With
// `sizeOnly` the image gets its size and no pixels.
Loaded loadImage(const AssetSource& source, const ImageDecoder* decoder, const std::string& fullPath, bool sizeOnly,
                 Image& image, std::string& why) {
    std::string bytes;
    if (!source.read(fullPath, bytes)) return Loaded::UNREADABLE;
    if (!decoder) {
        why = "no image decoder is installed (the platform installs one)";
        return Loaded::UNDECODABLE;
    }
    if (!sizeOnly) return decoder->decode(bytes, image, why) ? Loaded::OK : Loaded::UNDECODABLE;
    image = Image();
    if (!decoder->readSize(bytes, image.width, image.height, why)) return Loaded::UNDECODABLE;
    if (image.width > 0 && image.height > 0) return Loaded::OK;
    why = "declares an empty picture";
    return Loaded::UNDECODABLE;
}

// A texture of what loadImage gave.
Texture2D* makeTexture(Image image, bool sizeOnly) {
    return sizeOnly ? Texture2D::createSizeOnly(image.width, image.height) : Texture2D::createWithImage(std::move(image));
}

// "folder/name@2x.png" for "folder/name.png"; "" for a name without an extension.
std::string highDensityName(const std::string& path) {
    const size_t dot = path.rfind('.');
    const size_t slash = path.rfind('/');
    if (dot == std::string::npos || dot == 0 || (slash != std::string::npos && dot < slash + 2)) return "";
    return path.substr(0, dot) + TextureCache::kHighDensitySuffix + path.substr(dot);
}

// Whether the view in use enlarges what it draws, so high-density pictures are wanted.
bool highDensityWanted() {
    const View* view = Director::getInstance()->getView();
    return view && std::max(view->getScaleX(), view->getScaleY()) > TextureCache::kHighDensityAboveScale;
}

}  // namespace

struct TextureCache::Impl {
    struct Job {
        std::string name;       // as asked for, for the log
        std::string fullPath;   // "" when not found
        // Taken on the main thread when asked for: the worker never reads FileUtils or
        // the installed decoder, which the main thread may change meanwhile.
        std::shared_ptr<const AssetSource> source;
        std::shared_ptr<const ImageDecoder> decoder;
        std::function<void(Texture2D*)> callback;
        RefPtr<Texture2D> ready;  // already cached when asked for
        float density = 1.f;      // of the file at fullPath
        bool sizeOnly = false;
        bool prefetch = false;    // nobody waits for a call-back
        // A prefetch of the same picture, asked for earlier: this load takes its texture
        // when it completes instead of decoding the picture again.
        std::shared_ptr<Job> twin;
        Image image;
        std::string why;
        bool decoded = false;
        bool done = false;        // guarded by mutex
    };

    std::map<std::string, Texture2D*> textures;  // retained, by full path
    // Sprites ask for their image by name all the time: a hit must not touch the disk.
    detail::ResolvedPaths paths;
    // Whether a found picture has a high-density version beside it, by the version's full
    // path; most have none, so misses are remembered too, until the asset source changes.
    std::unordered_map<std::string, bool> highDensityFound;
    std::shared_ptr<const AssetSource> highDensitySource;

    bool highDensityExists(const std::string& candidate) {
        const std::shared_ptr<const AssetSource>& source = FileUtils::getInstance()->getAssetSource();
        if (source != highDensitySource) {
            highDensityFound.clear();
            highDensitySource = source;
        }
        auto it = highDensityFound.find(candidate);
        if (it == highDensityFound.end()) it = highDensityFound.emplace(candidate, source->exists(candidate)).first;
        return it->second;
    }

    // The file to load for `name` now ("" when there is none) and its pixel density. The
    // version must lie in the picture's own folder, so a picture given in a folder earlier
    // on the search path is never replaced by a version of the one it hides.
    std::string locate(const std::string& name, float& density) {
        density = 1.f;
        std::string full = paths.resolve(name);
        if (full.empty() || !highDensityWanted()) return full;
        std::string candidate = highDensityName(full);
        if (candidate.empty() || !highDensityExists(candidate)) return full;
        density = TextureCache::kHighDensity;
        return candidate;
    }

    // Asynchronous loads, in request order. The worker only touches jobs through the
    // mutex; the main thread pops finished ones from the front.
    std::mutex mutex;
    std::condition_variable workAvailable;
    std::condition_variable workFinished;
    std::deque<std::shared_ptr<Job>> requests;   // main thread order, until delivered
    std::deque<std::shared_ptr<Job>> toDecode;   // the workers' queue
    // Workers decode side by side, as many as there are loads waiting, up to the cores the
    // machine has (at most four: the game asks for three atlases at once).
    std::vector<std::thread> workers;
    bool stopping = false;
    bool useWorker = kWorkerByDefault;
    bool pixelsSkipped = false;   // main thread only

    // The cores this process may run on (a process limited to some cores counts those).
    static size_t workerLimit() {
        unsigned cores = std::thread::hardware_concurrency();
#if defined(__linux__)
        cpu_set_t allowed;
        if (sched_getaffinity(0, sizeof allowed, &allowed) == 0) cores = unsigned(CPU_COUNT(&allowed));
#endif
        return cores == 0 ? 1 : cores < 4 ? cores : 4;
    }

    // With the mutex held.
    void startWorkers() {
        while (workers.size() < workerLimit() && workers.size() < toDecode.size() + busy)
            workers.emplace_back([this] { workerLoop(); });
    }
    size_t busy = 0;   // workers decoding now; guarded by mutex

    // Fills the job's result. Its source, decoder and path are not changed once queued.
    static void decode(const Job& job, Image& image, std::string& why, bool& ok) {
        Loaded loaded = loadImage(*job.source, job.decoder.get(), job.fullPath, job.sizeOnly, image, why);
        if (loaded == Loaded::UNREADABLE) why = "cannot be read";
        ok = loaded == Loaded::OK;
    }

    // Without a worker the main thread decodes, oldest request first (all, or one).
    void decodeHere(bool all) {
        while (!toDecode.empty()) {
            std::shared_ptr<Job> job = toDecode.front();
            toDecode.pop_front();
            decode(*job, job->image, job->why, job->decoded);
            job->done = true;
            if (!all) break;
        }
    }

    void workerLoop() {
        std::vector<std::shared_ptr<const ImageDecoder>> used;
        for (;;) {
            std::shared_ptr<Job> job;
            {
                std::unique_lock<std::mutex> lock(mutex);
                workAvailable.wait(lock, [this] { return stopping || !toDecode.empty(); });
                if (stopping) break;
                job = toDecode.front();
                toDecode.pop_front();
                ++busy;
            }
            if (job->decoder && std::find(used.begin(), used.end(), job->decoder) == used.end())
                used.push_back(job->decoder);
            Image image;
            std::string why;
            bool ok = false;
            decode(*job, image, why, ok);
            {
                std::lock_guard<std::mutex> lock(mutex);
                job->image = std::move(image);
                job->why = std::move(why);
                job->decoded = ok;
                job->done = true;
                --busy;
                // Let go of the job before the main thread can see it done: the main thread
                // must hold the last reference, so the call-back (and whatever screen it keeps
                // alive) is destroyed there, never on this thread.
                job.reset();
            }
            workFinished.notify_all();
        }
        for (const auto& decoder : used) decoder->releaseThreadState();
    }

    // The picture of a prefetch still in the queue or being decoded, for addImage: decoded
    // here if no worker took it yet, else waited for. Null when there is none that was
    // asked with the same source, decoder and kind, or it failed (addImage then loads it
    // itself and says why).
    // A prefetch of the picture that was not delivered yet, asked with the source, decoder
    // and kind a load would use now.
    std::shared_ptr<Job> pendingPrefetch(const std::string& fullPath) {
        std::lock_guard<std::mutex> lock(mutex);
        for (const auto& queued : requests)
            if (queued->prefetch && queued->fullPath == fullPath && queued->sizeOnly == pixelsSkipped &&
                queued->source == FileUtils::getInstance()->getAssetSource() && queued->decoder == installedDecoder())
                return queued;
        return nullptr;
    }

    Texture2D* takePrefetched(const std::string& fullPath) {
        std::unique_lock<std::mutex> lock(mutex);
        std::shared_ptr<Job> job;
        for (const auto& queued : requests)
            if (queued->prefetch && queued->fullPath == fullPath) job = queued;
        if (!job || job->source != FileUtils::getInstance()->getAssetSource() || job->decoder != installedDecoder() ||
            job->sizeOnly != pixelsSkipped)
            return nullptr;
        auto waiting = std::find(toDecode.begin(), toDecode.end(), job);
        if (waiting != toDecode.end()) {
            toDecode.erase(waiting);
            lock.unlock();
            Image image;
            std::string why;
            bool ok = false;
            decode(*job, image, why, ok);
            lock.lock();
            job->image = std::move(image);
            job->decoded = ok;
            job->done = true;
        } else {
            workFinished.wait(lock, [&] { return job->done; });
        }
        if (!job->decoded) return nullptr;
        job->decoded = false;   // its picture is taken: the completion finds the texture cached
        Image image = std::move(job->image);
        lock.unlock();
        return insert(fullPath, std::move(image), job->sizeOnly, job->density);
    }

    Texture2D* insert(const std::string& fullPath, Image image, bool sizeOnly, float density) {
        Texture2D* t = makeTexture(std::move(image), sizeOnly);
        if (!t) return nullptr;
        t->setPixelDensity(density);
        t->setPath(fullPath);
        t->retain();
        textures[fullPath] = t;
        return t;
    }
};

TextureCache* TextureCache::getInstance() {
    // Never destroyed: textures may be released by other statics at exit.
    static TextureCache* instance = new TextureCache();
    return instance;
}

TextureCache::TextureCache() : impl_(new Impl) {}

TextureCache::~TextureCache() {
    {
        std::lock_guard<std::mutex> lock(impl_->mutex);
        impl_->stopping = true;
    }
    impl_->workAvailable.notify_all();
    for (std::thread& worker : impl_->workers) worker.join();
    removeAllTextures();
}

Texture2D* TextureCache::addImage(const std::string& path) {
    float density = 1.f;
    const std::string full = impl_->locate(path, density);
    if (full.empty()) {
        logWarning("TextureCache: image \"%s\" not found on the asset path", path.c_str());
        return nullptr;
    }
    auto it = impl_->textures.find(full);
    if (it != impl_->textures.end()) return it->second;
    if (Texture2D* fetched = impl_->takePrefetched(full)) return fetched;
    std::string why;
    Image image;
    switch (loadImage(*FileUtils::getInstance()->getAssetSource(), installedDecoder().get(), full,
                      impl_->pixelsSkipped, image, why)) {
        case Loaded::UNREADABLE:
            logWarning("TextureCache: image \"%s\" cannot be read", full.c_str());
            return nullptr;
        case Loaded::UNDECODABLE:
            logWarning("TextureCache: image \"%s\" cannot be decoded: %s", full.c_str(), why.c_str());
            return nullptr;
        case Loaded::OK:
            break;
    }
    return impl_->insert(full, std::move(image), impl_->pixelsSkipped, density);
}

void TextureCache::addImageAsync(const std::string& path, const std::function<void(Texture2D*)>& callback) {
    auto job = std::make_shared<Impl::Job>();
    job->name = path;
    job->callback = callback;
    job->fullPath = impl_->locate(path, job->density);
    bool needsDecode = false;
    if (job->fullPath.empty()) {
        job->why = "not found on the asset path";
        job->done = true;
    } else if (Texture2D* cached = getTextureForKey(job->fullPath)) {
        job->ready = cached;
        job->done = true;
    } else if (std::shared_ptr<Impl::Job> prefetched = impl_->pendingPrefetch(job->fullPath)) {
        job->twin = prefetched;
        job->done = true;   // delivered right after its twin, which comes first
    } else {
        job->source = FileUtils::getInstance()->getAssetSource();
        job->decoder = installedDecoder();
        job->sizeOnly = impl_->pixelsSkipped;
        needsDecode = true;
    }
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.push_back(job);
    if (needsDecode) {
        impl_->toDecode.push_back(job);
        if (impl_->useWorker) {
            impl_->startWorkers();
            impl_->workAvailable.notify_one();
        }
    }
}

void TextureCache::prefetch(const std::string& path) {
    if (!impl_->useWorker) return;   // the main thread would only decode it sooner than needed
    float density = 1.f;
    const std::string full = impl_->locate(path, density);
    if (full.empty() || getTextureForKey(full)) return;
    auto job = std::make_shared<Impl::Job>();
    job->name = path;
    job->fullPath = full;
    job->density = density;
    job->source = FileUtils::getInstance()->getAssetSource();
    job->decoder = installedDecoder();
    job->sizeOnly = impl_->pixelsSkipped;
    job->prefetch = true;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->requests.push_back(job);
    impl_->toDecode.push_back(job);
    impl_->startWorkers();
    impl_->workAvailable.notify_one();
}

void TextureCache::processAsyncCompletions(bool waitForAll) {
    std::vector<std::shared_ptr<Impl::Job>> finished;
    {
        std::unique_lock<std::mutex> lock(impl_->mutex);
        size_t count = impl_->requests.size();
        if (!impl_->useWorker) impl_->decodeHere(waitForAll);
        if (waitForAll && count > 0) {
            // Only the loads asked for so far: one that a call-back asks for completes
            // in the next tick, the same way in every run.
            impl_->workFinished.wait(lock, [&] {
                for (size_t i = 0; i < count; ++i)
                    if (!impl_->requests[i]->done) return false;
                return true;
            });
        }
        while (count > 0 && impl_->requests.front()->done) {
            finished.push_back(impl_->requests.front());
            impl_->requests.pop_front();
            --count;
        }
    }
    for (auto& job : finished) {
        Texture2D* texture = job->ready.get();
        if (job->twin) {
            texture = getTextureForKey(job->fullPath);
            if (!texture) job->why = job->twin->why.empty() ? "cannot be read" : job->twin->why;
        } else if (!texture && job->decoded) {
            texture = getTextureForKey(job->fullPath);  // a twin request may have won
            if (!texture) texture = impl_->insert(job->fullPath, std::move(job->image), job->sizeOnly, job->density);
        }
        if (!texture && job->prefetch) continue;   // whoever asks for it later says why it failed
        if (!texture) {
            const std::string& where = job->fullPath.empty() ? job->name : job->fullPath;
            logWarning("TextureCache: image \"%s\" could not be loaded: %s", where.c_str(),
                job->why.empty() ? "unknown error" : job->why.c_str());
        }
        if (job->callback) job->callback(texture);
    }
}

void TextureCache::setImageDecoder(std::shared_ptr<const ImageDecoder> decoder) {
    installedDecoder() = std::move(decoder);
}

const std::shared_ptr<const ImageDecoder>& TextureCache::getImageDecoder() { return installedDecoder(); }

void TextureCache::setBackgroundDecoding(bool onWorker) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    impl_->useWorker = onWorker;
    if (onWorker && !impl_->toDecode.empty()) {
        impl_->startWorkers();
        impl_->workAvailable.notify_all();
    }
}

void TextureCache::setPixelsSkipped(bool on) {
    if (impl_->pixelsSkipped == on) return;
    impl_->pixelsSkipped = on;
    if (on) return;
    // Pictures are wanted again: the next load of each image decodes it. Holders of a
    // texture without pixels keep it (it draws nothing).
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (it->second->isSizeOnly()) {
            it->second->release();
            it = impl_->textures.erase(it);
        } else {
            ++it;
        }
    }
}

bool TextureCache::arePixelsSkipped() const { return impl_->pixelsSkipped; }

size_t TextureCache::pendingAsyncLoads() const {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    return impl_->requests.size();
}

Texture2D* TextureCache::getTextureForKey(const std::string& path) const {
    auto it = impl_->textures.find(path);
    if (it != impl_->textures.end()) return it->second;
    float density = 1.f;
    const std::string full = impl_->locate(path, density);
    if (full.empty()) return nullptr;
    it = impl_->textures.find(full);
    return it == impl_->textures.end() ? nullptr : it->second;
}

void TextureCache::removeTexture(Texture2D* texture) {
    for (auto it = impl_->textures.begin(); it != impl_->textures.end(); ++it) {
        if (it->second == texture) {
            impl_->textures.erase(it);
            texture->release();
            return;
        }
    }
}

void TextureCache::removeUnusedTextures() {
    for (auto it = impl_->textures.begin(); it != impl_->textures.end();) {
        if (it->second->getReferenceCount() == 1) {
            it->second->release();
            it = impl_->textures.erase(it);
        } else {
            ++it;
        }
    }
}

void TextureCache::removeAllTextures() {
    auto textures = std::move(impl_->textures);
    impl_->textures.clear();
    for (auto& entry : textures) entry.second->release();
}

size_t TextureCache::textureCount() const { return impl_->textures.size(); }

}  // namespace engine
