#pragma once
// Setting up the Windows Media writer of a recording from the profile file.

#include "platform/media/filter.h"
#include "platform/media/filtergraph.h"
#include "platform/media/hresult.h"

#include <QString>

namespace recorder {

class WmProfileBuilder;

// Loads the profile file `profiles` wrote, creates the writer into `writerSlot`, gives it the
// output file, adds it to `graph` as "Mux" and configures it from the
// profile; the status (every failure traced, none shown).
platform::media::HRESULT setupAsfWriter(WmProfileBuilder& profiles, const QString& outputFileName,
                                        platform::media::FilterGraph* graph,
                                        platform::media::FilterPtr& writerSlot);

} // namespace recorder
