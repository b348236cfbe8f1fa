#pragma once
// The stream element of this PipeWire release (pipewiresrc) can hand on a
// picture with no memory in it, when the desktop's buffers come in a form
// it did not map: such a picture shows nothing and breaks whatever reads it
// (every one of a stream's pictures can be so, until it connects afresh).
// A probe on the element's pad drops them, and counts them while they come
// one after another.

#include <gst/gst.h>

#include <atomic>
#include <memory>

namespace platform::capture {

// Whether BUFFER holds a picture's bytes.
bool holdsPicture(GstBuffer* buffer);

// Drops the empty pictures `src` hands on; `inARow` (may be null) counts
// those since the last whole one.
void dropEmptyPictures(GstElement* src, std::shared_ptr<std::atomic<int>> inARow);

} // namespace platform::capture
