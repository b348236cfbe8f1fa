#pragma once
// Small steps the format plans are made of.

#include "platform/media/filter.h"

#include <QString>

#include <initializer_list>

namespace recorder {
struct EngineState;
}

namespace recorder::plan {

// A legacy-category filter by friendly name, added to the main graph.
platform::media::FilterPtr addLegacy(EngineState& g, const char* name);
// Fails with "Cannot install %s filter" for the short name; returns 0.
int cannotInstall(EngineState& g, const char* shortName);
// Joins `from`'s output pin to `to`'s input pin, both found by exact name.
bool join(EngineState& g, const platform::media::FilterPtr& from, const QString& out,
          const platform::media::FilterPtr& to, const QString& in);
// The same, failing with `message` when the join fails.
bool joinOrSay(EngineState& g, const platform::media::FilterPtr& from, const char* out,
               const platform::media::FilterPtr& to, const char* in, const char* message);
// One join of a plan and the message its failure shows.
struct Join {
    const platform::media::FilterPtr& from;
    const char* out;
    const platform::media::FilterPtr& to;
    const char* in;
    const char* message;
};
// Makes the joins in order; at the first that fails, its failure and false.
bool joinAll(EngineState& g, std::initializer_list<Join> joins);

// Adds the sink `name` ("MainConcept Sink Filter", "File writer") into the
// sink slot, takes its file-sink interface and gives it the output file,
// with the trace of the name when asked; 0 after the failing step's failure.
int addFileSink(EngineState& g, const char* name, bool traceName);

// The screen source's output pin: "Capture" for the device, "Output" for the background source.
QString screenPin(const EngineState& g);
// Renders the tee's second output to the preview; false (and the preview
// off) when that fails.
bool renderPreview(EngineState& g);

} // namespace recorder::plan
