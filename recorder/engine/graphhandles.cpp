/*
 * Defines the two shared filter graph handles that the header declares.
 */
#include "recorder/engine/graphhandles.h"

namespace recorder {

platform::media::FilterGraphPtr m_pGB;
platform::media::FilterGraphPtr m_pGB1;

} // namespace recorder
