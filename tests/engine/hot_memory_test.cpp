// The packed heap for scene objects, components and physics records: blocks of every size it
// serves (and the larger ones it hands on) never overlap, stay 16-aligned, and come back to the
// right size when objects of derived types are deleted through their base, through many blocks'
// worth of churn.

#include "engine/core/hot_memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

namespace si {
namespace {

struct Held {
    unsigned char* p;
    std::size_t size;
    unsigned char mark;
};

bool intact(const Held& h) {
    for (std::size_t i = 0; i < h.size; ++i)
        if (h.p[i] != h.mark) return false;
    return true;
}

TEST(HotMemory, BlocksNeverOverlapAndStayAlignedThroughChurn) {
    std::mt19937 rng(7);
    std::uniform_int_distribution<std::size_t> size_of(1, 3000);  // past the largest it packs
    std::vector<Held> held;
    unsigned char next_mark = 1;
    auto take = [&] {
        const std::size_t n = size_of(rng);
        auto* p = static_cast<unsigned char*>(hot_memory::allocate(n));
        ASSERT_EQ(reinterpret_cast<std::uintptr_t>(p) % 16, 0u) << n << " bytes";
        std::memset(p, next_mark, n);
        held.push_back({p, n, next_mark});
        next_mark = next_mark == 255 ? 1 : next_mark + 1;
    };
    // About 30 MB in all: many blocks, each tail left over.
    for (int round = 0; round < 6; ++round) {
        for (int i = 0; i < 4000; ++i) take();
        std::shuffle(held.begin(), held.end(), rng);
        for (std::size_t i = 0; i < held.size() / 2; ++i) {
            ASSERT_TRUE(intact(held.back())) << "a block of " << held.back().size << " bytes was overwritten";
            hot_memory::release(held.back().p, held.back().size);
            held.pop_back();
        }
    }
    for (const Held& h : held) {
        EXPECT_TRUE(intact(h)) << "a block of " << h.size << " bytes was overwritten";
        hot_memory::release(h.p, h.size);
    }
}

struct Shape : HotAllocated {
    explicit Shape(unsigned char m) : mark(m) {}
    virtual ~Shape() = default;
    virtual bool intact() const = 0;
    unsigned char mark;
};

template <std::size_t N>
struct Sized : Shape {
    explicit Sized(unsigned char m) : Shape(m) { std::memset(bytes, m, N); }
    bool intact() const override {
        for (unsigned char b : bytes)
            if (b != mark) return false;
        return true;
    }
    unsigned char bytes[N];
};

TEST(HotMemory, ObjectsDeletedThroughTheirBaseGiveBackBlocksOfTheirOwnSize) {
    std::mt19937 rng(11);
    std::vector<std::unique_ptr<Shape>> live;
    unsigned char mark = 1;
    for (int round = 0; round < 8; ++round) {
        for (int i = 0; i < 3000; ++i) {
            mark = mark == 255 ? 1 : mark + 1;
            switch (rng() % 4) {
                case 0:
                    live.push_back(std::make_unique<Sized<8>>(mark));
                    break;
                case 1:
                    live.push_back(std::make_unique<Sized<200>>(mark));
                    break;
                case 2:
                    live.push_back(std::make_unique<Sized<1000>>(mark));
                    break;
                default:
                    live.push_back(std::make_unique<Sized<4000>>(mark));
                    break;
            }
        }
        std::shuffle(live.begin(), live.end(), rng);
        live.resize(live.size() / 3);
        for (const auto& s : live) ASSERT_TRUE(s->intact()) << "round " << round;
    }
}

}  // namespace
}  // namespace si
