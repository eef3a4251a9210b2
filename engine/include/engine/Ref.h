#pragma once
// Intrusive reference counting. A new object starts with one reference that is
// handed to the autorelease pool by its create() function; the pool drops it at
// the end of the frame (Director::tick) unless somebody retained it first,
// typically a parent node through addChild. Plain pointers observe; RefPtr keeps.
#include <cstddef>
#include <cstdint>
#include <vector>
#include <utility>

namespace engine {

class Ref {
public:
    void retain();
    void release();        // deletes the object when the count reaches 0
    Ref* autorelease();    // the pool releases it once, at the end of the frame
    unsigned getReferenceCount() const { return refCount_; }
    // Live objects, for leak checks in soaks and tests.
    static int64_t liveCount();

    // Nodes and actions come and go by the dozen in a frame (a clearing pass makes and
    // drops hundreds), so their memory is kept in free lists by size and used again.
    static void* operator new(std::size_t size);
    static void operator delete(void* p, std::size_t size);

protected:
    Ref();
    virtual ~Ref();

private:
    Ref(const Ref&) = delete;
    Ref& operator=(const Ref&) = delete;
    unsigned refCount_ = 1;
};

// Holds one reference for as long as it lives.
template <class T>
class RefPtr {
public:
    RefPtr() = default;
    RefPtr(T* p) : p_(p) { if (p_) p_->retain(); }
    RefPtr(const RefPtr& o) : p_(o.p_) { if (p_) p_->retain(); }
    RefPtr(RefPtr&& o) noexcept : p_(o.p_) { o.p_ = nullptr; }
    ~RefPtr() { if (p_) p_->release(); }
    RefPtr& operator=(RefPtr o) noexcept { std::swap(p_, o.p_); return *this; }
    T* get() const { return p_; }
    T* operator->() const { return p_; }
    T& operator*() const { return *p_; }
    explicit operator bool() const { return p_ != nullptr; }
    bool operator==(const T* o) const { return p_ == o; }
    bool operator!=(const T* o) const { return p_ != o; }
    void reset() { RefPtr().swap(*this); }
    void swap(RefPtr& o) noexcept { std::swap(p_, o.p_); }

private:
    T* p_ = nullptr;
};

// The pool of objects waiting for their frame-end release.
class AutoreleasePool {
public:
    static AutoreleasePool& instance();
    void add(Ref* r) { objects_.push_back(r); }
    void drain();  // releases every object added so far, in order
    size_t size() const { return objects_.size(); }

private:
    std::vector<Ref*> objects_;
    std::vector<Ref*> draining_;   // the batch being released
    bool inDrain_ = false;
};

// Makes a T with new, runs its init(args...), and hands it to the pool.
// Returns nullptr (and deletes the object) when init fails. T's constructor and
// destructor must be reachable from here (public, or this template a friend).
template <class T, class... Args>
T* createInitialized(Args&&... args) {
    T* obj = new T();
    if (obj->init(std::forward<Args>(args)...)) {
        obj->autorelease();
        return obj;
    }
    delete obj;
    return nullptr;
}

}  // namespace engine
