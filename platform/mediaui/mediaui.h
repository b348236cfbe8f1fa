#pragma once
// The media layer's windows made with widgets: the renderer's own window and
// the property editor. A program with windows installs them once at start-up,
// after its QApplication exists.

namespace platform::media {

void installMediaWindows();

} // namespace platform::media
