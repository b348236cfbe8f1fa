/*
 * Keeps one process-wide AudioHooks, made on first use, and runs its hints and panel hooks,
 * tracing instead when a hook is empty.
 */
#include "recorder/audio/audiohooks.h"

#include "recorder/core/trace.h"

namespace recorder::audio {

AudioHooks& audioHooks() {
    static AudioHooks hooks;
    return hooks;
}

void showHints(const QString& text) {
    if (audioHooks().showHints)
        audioHooks().showHints(text);
    else
        DebugTrace(QStringLiteral("No hints window: %1").arg(text.left(80)));
}

void restorePanel() {
    if (audioHooks().restorePanel)
        audioHooks().restorePanel();
    else
        DebugTrace(QStringLiteral("No panel to restore"));
}

} // namespace recorder::audio
