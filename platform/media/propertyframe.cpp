/*
 * Opens the modal editor for a filter's element properties. OleCreatePropertyFrame finds the
 * filter's ElementPropertyPages and passes their element to editElementProperties. When modal
 * questions are scripted, that function answers from the script. Otherwise it calls the editor
 * hook of the window layer.
 */
#include "platform/media/propertyframe.h"

#include "platform/core/messagebox.h"
#include "platform/media/elementproperties.h"
#include "platform/media/mediawindows.h"

namespace platform::media {

HRESULT editElementProperties(std::uintptr_t owner, int x, int y, const QString& caption,
                              GstElement* element) {
    if (!element)
        return E_POINTER;
    if (platform::modalQuestionsScripted()) {
        auto answer = platform::scriptedAnswer(caption + QStringLiteral(" properties"));
        // For a caption "Audio", the script is asked about "Audio properties". No answer at all
        // gives S_FALSE, the same as a cancel.
        return answer && *answer == QStringLiteral("ok") ? S_OK : S_FALSE;
    }
    const MediaWindows& windows = mediaWindows();
    if (!windows.editProperties)
        return E_NOTIMPL; // a program without windows has no editor to show
    return windows.editProperties(owner, x, y, caption, element);
}

HRESULT OleCreatePropertyFrame(std::uintptr_t owner, int x, int y, const QString& caption,
                               const FilterPtr& filter, unsigned) {
    if (!filter)
        return E_POINTER;
    auto pages = filter->query<ElementPropertyPages>();
    if (!pages)
        return E_NOINTERFACE;
    return editElementProperties(owner, x, y, caption, pages->element());
}

} // namespace platform::media
