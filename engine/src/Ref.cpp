#include "engine/Ref.h"

#include <atomic>

#include "engine/Log.h"

namespace engine {

namespace {
std::atomic<int64_t> g_liveRefs{0};
}

Ref::Ref() { ++g_liveRefs; }

Ref::~Ref() { --g_liveRefs; }

void Ref::retain() { ++refCount_; }

void Ref::release() {
    if (refCount_ == 0) {
        // A double release would free the object twice; refuse and say so.
        log("Ref::release: object %p released with no reference left (ignored)", static_cast<void*>(this));
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

int64_t Ref::liveCount() { return g_liveRefs.load(); }

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed: objects still waiting for their frame-end release when the
    // process exits stay reachable instead of being dropped with the pool.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::drain() {
    // Releasing an object can hand more objects to the pool (a node freeing its
    // children, for example), so keep going until nothing is left.
    while (!objects_.empty()) {
        std::vector<Ref*> batch;
        batch.swap(objects_);
        for (Ref* r : batch) r->release();
    }
}

}  // namespace engine
