#pragma once
// The screen source of the Wayland back-end: the shared screen's PipeWire
// stream (pipewiresrc) → videorate to a steady rate → videocrop to the area
// → videoscale to the area's desktop size (a scaled output gives more
// pixels) → videobox (black for a part of the area beyond the monitor) →
// caps. The desktop sends a picture only when the screen changes, so the
// stream repeats its last one now and then (keepalive) and the rate keeper
// fills the gaps: a still screen records at the rate asked too, and a stop
// finds a picture from after it at once.
//
// The session the stream comes from is held by the source's pipewiresrc
// element, so it lives as long as the element does, whoever keeps the
// element (the bin), and a still source made and dropped at once keeps it.

#include "platform/capture/capturebackend.h"
#include "platform/capture/screencastfailure.h"

#include <memory>

namespace platform::capture {

class SharedScreen;

class PipeWireScreenSource : public ScreenSource {
public:
    // A recording's source tells `screen` its pointer setting (the next
    // recording's session starts with it); a still picture's does not.
    enum class Use { Recording, Still };

    // Adds the elements to `bin`, reading `screen`'s session with the
    // pointer drawn in or not. Null when an element is missing or cannot be
    // linked, or when the desktop shares no screen (`failure` says why
    // then; it is None otherwise).
    static std::unique_ptr<PipeWireScreenSource> make(GstBin* bin,
                                                      std::shared_ptr<SharedScreen> screen,
                                                      bool pointer, Use use,
                                                      ScreenCastFailure* failure = nullptr);
    ~PipeWireScreenSource() override;

    GstElement* output() const override;
    // A change of the pointer takes the session with (or without) it; when
    // the desktop refuses that one, the session before stays.
    void apply(const ScreenSourceSettings& settings) override;

    struct State;

private:
    PipeWireScreenSource() = default;
    std::shared_ptr<SharedScreen> screen_;
    std::shared_ptr<State> state_; // shared with the stream's caps probe
    GstElement* src_ = nullptr;    // both owned by the bin
    GstElement* caps_ = nullptr;
    bool pointer_ = true;
    Use use_ = Use::Recording;
};

} // namespace platform::capture
