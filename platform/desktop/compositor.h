#pragma once
// Desktop composition: whether a compositing manager runs, and switching it
// off for a while where the running one offers a way to.
//
// Composition counts as on while some client owns the selection
// _NET_WM_CM_S<screen> of the default screen. Compositors that can be
// suspended from outside are asked over their own session-bus interfaces;
// others (stand-alone ones such as xcompmgr) stay on, and the caller is told
// why.

#include <QString>

#include <memory>

namespace platform {

// Does a compositing manager own _NET_WM_CM_S<screen>? False without a display.
bool compositionEnabled();

// Turns composition off for as long as it lives (or until resume()), when
// the running compositor can be asked to. Not thread-safe; one per process.
class CompositionSuspension {
public:
    CompositionSuspension();
    ~CompositionSuspension(); // resumes
    CompositionSuspension(const CompositionSuspension&) = delete;
    CompositionSuspension& operator=(const CompositionSuspension&) = delete;

    // Composition was on and has been switched off by this object.
    bool suspended() const;
    // One line saying what was done, or why composition stays on.
    QString report() const;
    // Gives composition back (idempotent).
    void resume();

    class Private;

private:
    std::unique_ptr<Private> d;
};

} // namespace platform
