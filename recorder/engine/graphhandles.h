#pragma once
// The two filter graphs of the recorder. Their lives belong to the main
// graph's and the snapshot graph's lifecycles; everything else only uses
// them. Main thread only.

#include "platform/media/filtergraph.h"

namespace recorder {

extern platform::media::FilterGraphPtr m_pGB;  // recordings and the audio test
extern platform::media::FilterGraphPtr m_pGB1; // still pictures

} // namespace recorder
