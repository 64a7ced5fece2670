#pragma once
// Memory for what every fixed step walks: scene objects, components and the physics world's
// records. They are packed apart from everything else the engine and its libraries allocate, in
// the order they are made (an enemy's object, its child's, its components and records sit
// together), in blocks the system is asked to back with large pages, so that a step over
// thousands of objects reads few pages and few lines it does not need.
//
// A class opts in by deriving from HotAllocated. Under the address sanitizer everything goes to
// the ordinary heap, so that its checks see these objects too.

#include <cstddef>
#include <new>

namespace si {

namespace hot_memory {
void* allocate(std::size_t size);
void release(void* p, std::size_t size) noexcept;
}  // namespace hot_memory

struct HotAllocated {
    static void* operator new(std::size_t size) { return hot_memory::allocate(size); }
    static void operator delete(void* p, std::size_t size) noexcept { hot_memory::release(p, size); }
    // Types aligned beyond 16 bytes keep the ordinary heap.
    static void* operator new(std::size_t size, std::align_val_t al) { return ::operator new(size, al); }
    // Unsized: a compiler without sized deallocation (clang's default) has only these globally.
    static void operator delete(void* p, std::size_t, std::align_val_t al) noexcept {
        ::operator delete(p, al);
    }
};

}  // namespace si
