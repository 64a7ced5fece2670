#include "engine/core/hot_memory.h"

#include <array>
#include <cstdint>
#include <cstdlib>
#include <mutex>

#if defined(__linux__)
#include <sys/mman.h>
#endif

#if defined(__SANITIZE_ADDRESS__)
#define SI_HOT_MEMORY_PLAIN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define SI_HOT_MEMORY_PLAIN 1
#endif
#endif

namespace si::hot_memory {

#if defined(SI_HOT_MEMORY_PLAIN)

void* allocate(std::size_t size) {
    return ::operator new(size);
}
void release(void* p, std::size_t) noexcept {
    ::operator delete(p);
}

#else

namespace {

constexpr std::size_t kGranule = 16;      // every block is 16-aligned, as the ordinary heap's are
constexpr std::size_t kLargest = 2048;    // bigger ones are rare and go to the ordinary heap
constexpr std::size_t kBlock = 2u << 20;  // one large page

struct FreeBlock {
    FreeBlock* next;
};

class Pool {
public:
    void* allocate(std::size_t size) {
        const std::size_t cls = class_of(size);
        std::lock_guard<std::mutex> lock(mutex_);
        if (FreeBlock* f = free_[cls]) {
            free_[cls] = f->next;
            return f;
        }
        const std::size_t bytes = cls * kGranule;
        if (std::size_t(end_ - next_) < bytes && !new_block()) throw std::bad_alloc();
        void* p = next_;
        next_ += bytes;
        return p;
    }
    void release(void* p, std::size_t size) noexcept {
        const std::size_t cls = class_of(size);
        std::lock_guard<std::mutex> lock(mutex_);
        auto* f = static_cast<FreeBlock*>(p);
        f->next = free_[cls];
        free_[cls] = f;
    }

private:
    static std::size_t class_of(std::size_t size) { return size == 0 ? 1 : (size + kGranule - 1) / kGranule; }

    // The tail of the old block is left unused (at most one largest object's worth).
    bool new_block() {
        char* block = nullptr;
#if defined(__linux__)
        // Twice the size, trimmed to a block that starts on a large-page boundary.
        void* raw = mmap(nullptr, 2 * kBlock, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (raw == MAP_FAILED) return false;
        const auto at = reinterpret_cast<std::uintptr_t>(raw);
        const std::uintptr_t aligned = (at + kBlock - 1) & ~(std::uintptr_t(kBlock) - 1);
        if (aligned > at) munmap(raw, aligned - at);
        if (aligned + kBlock < at + 2 * kBlock)
            munmap(reinterpret_cast<void*>(aligned + kBlock), at + kBlock - aligned);
        block = reinterpret_cast<char*>(aligned);
        madvise(block, kBlock, MADV_HUGEPAGE);  // a hint: without large pages it still works
#else
        block = static_cast<char*>(std::malloc(kBlock));
        if (!block) return false;
#endif
        next_ = block;
        end_ = block + kBlock;
        return true;
    }

    std::mutex mutex_;
    std::array<FreeBlock*, kLargest / kGranule + 1> free_{};
    char* next_ = nullptr;
    char* end_ = nullptr;
};

// Never destroyed: objects may be freed during the program's exit, after other statics are gone.
Pool& pool() {
    static Pool* p = new Pool;
    return *p;
}

}  // namespace

void* allocate(std::size_t size) {
    if (size > kLargest) return ::operator new(size);
    return pool().allocate(size);
}

void release(void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size > kLargest) {
        ::operator delete(p);
        return;
    }
    pool().release(p, size);
}

#endif

}  // namespace si::hot_memory
