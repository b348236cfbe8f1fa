#pragma once
// The property frame: a modal dialog that edits a filter's element
// properties. Under test (scripted modal questions) it is answered from the
// script instead: "ok" accepts the values as they are, anything else
// cancels. Main thread, with a QApplication for the real dialog.

#include "platform/media/filter.h"
#include "platform/media/gstref.h"
#include "platform/media/hresult.h"

#include <QString>

#include <cstdint>

namespace platform::media {

// S_OK when accepted (changes applied), S_FALSE when cancelled.
HRESULT editElementProperties(std::uintptr_t owner, int x, int y, const QString& caption,
                              GstElement* element);

// Shows the property pages of one filter; E_NOINTERFACE when it has none.
HRESULT OleCreatePropertyFrame(std::uintptr_t owner, int x, int y, const QString& caption,
                               const FilterPtr& filter, unsigned locale = 0);

} // namespace platform::media
