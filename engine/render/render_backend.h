#pragma once
// Where a recorded frame goes. The null backend (headless runs, tests) draws nothing and only
// counts; the desktop front end's GL backend draws the same frame description.

#include <cstdint>

#include "engine/render/render_frame.h"

namespace si {

class RenderBackend {
public:
    virtual ~RenderBackend() = default;
    // Called once a frame, at the end of the render step, with everything the frame draws.
    virtual void submit(const RenderFrame& frame) = 0;
};

class NullRenderBackend : public RenderBackend {
public:
    void submit(const RenderFrame& frame) override {
        ++frames_;
        passes_ += frame.passes.size();
    }
    int64_t frames_submitted() const { return frames_; }
    uint64_t passes_submitted() const { return passes_; }

private:
    int64_t frames_ = 0;
    uint64_t passes_ = 0;
};

}  // namespace si
