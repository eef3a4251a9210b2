#include "engine/Ref.h"

#include <atomic>
#include <new>
#include <thread>

#include "engine/Log.h"

namespace engine {

namespace {
std::atomic<int64_t> g_liveRefs{0};

// Free lists of object memory by size, in steps of kGrain bytes, for the thread that
// made the first object (the main thread, which makes them all); other threads and
// bigger objects use the heap directly. Blocks always have their list's full size, so
// one freed by any thread fits any object of its list. Under the address sanitizer
// every object goes to the heap, so a use after free is still caught.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kPooled = false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kPooled = false;
#else
constexpr bool kPooled = true;
#endif
#else
constexpr bool kPooled = true;
#endif
constexpr std::size_t kGrain = 16;
constexpr std::size_t kLists = 128;   // objects up to 2 KB

struct FreeBlock {
    FreeBlock* next;
};

struct FreeLists {
    std::thread::id owner = std::this_thread::get_id();
    FreeBlock* heads[kLists] = {};
};

// Never destroyed: objects may be freed by other statics at exit.
FreeLists& freeLists() {
    static FreeLists* lists = new FreeLists();
    return *lists;
}

std::size_t listOf(std::size_t size) { return (size + kGrain - 1) / kGrain; }
}  // namespace

void* Ref::operator new(std::size_t size) {
    const std::size_t list = listOf(size);
    if (!kPooled || list >= kLists) return ::operator new(size);
    FreeLists& lists = freeLists();
    if (lists.owner == std::this_thread::get_id()) {
        if (FreeBlock* block = lists.heads[list]) {
            lists.heads[list] = block->next;
            return block;
        }
    }
    return ::operator new(list * kGrain);
}

void Ref::operator delete(void* p, std::size_t size) {
    if (!p) return;
    const std::size_t list = listOf(size);
    if (!kPooled || list >= kLists) {
        ::operator delete(p);
        return;
    }
    FreeLists& lists = freeLists();
    if (lists.owner != std::this_thread::get_id()) {
        ::operator delete(p);
        return;
    }
    auto* block = static_cast<FreeBlock*>(p);
    block->next = lists.heads[list];
    lists.heads[list] = block;
}

namespace {
// Counted without a locked instruction on the thread that owns the free lists (every
// node and action is made there), atomically on any other.
int64_t g_ownerLiveRefs = 0;

bool onOwnerThread() { return freeLists().owner == std::this_thread::get_id(); }
}  // namespace

Ref::Ref() {
    if (onOwnerThread())
        ++g_ownerLiveRefs;
    else
        ++g_liveRefs;
}

Ref::~Ref() {
    if (onOwnerThread())
        --g_ownerLiveRefs;
    else
        --g_liveRefs;
}

void Ref::retain() { ++refCount_; }

void Ref::release() {
    if (refCount_ == 0) {
        // A double release would free the object twice; refuse and say so.
        logWarning("Ref::release: object %p released with no reference left (ignored)", static_cast<void*>(this));
        return;
    }
    if (--refCount_ == 0) delete this;
}

Ref* Ref::autorelease() {
    AutoreleasePool::instance().add(this);
    return this;
}

int64_t Ref::liveCount() { return g_ownerLiveRefs + g_liveRefs.load(); }

AutoreleasePool& AutoreleasePool::instance() {
    // Never destroyed: objects still waiting for their frame-end release when the
    // process exits stay reachable instead of being dropped with the pool.
    static AutoreleasePool* pool = new AutoreleasePool();
    return *pool;
}

void AutoreleasePool::drain() {
    // Releasing an object can hand more objects to the pool (a node freeing its
    // children, for example), so keep going until nothing is left. Both lists keep their
    // room: a busy frame hands hundreds of objects to the pool.
    if (inDrain_) {   // called from a release: the outer drain owns draining_
        while (!objects_.empty()) {
            std::vector<Ref*> batch;
            batch.swap(objects_);
            for (Ref* r : batch) r->release();
        }
        return;
    }
    inDrain_ = true;
    while (!objects_.empty()) {
        draining_.clear();
        draining_.swap(objects_);
        for (Ref* r : draining_) r->release();
    }
    draining_.clear();
    inDrain_ = false;
}

}  // namespace engine
