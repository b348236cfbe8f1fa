#pragma once
// An element's writable properties as text, for codec state files and the
// property editor, and the interfaces built on them. Main thread.

#include "platform/media/gstref.h"
#include "platform/media/interfaces.h"

#include <QByteArray>

namespace platform::media {

// "name=value" lines of the element's writable, readable properties
// (GStreamer's value serialisation).
QByteArray serializeProperties(GstElement* element);
// Sets the properties named in such a text; false when a line is unusable.
bool applyProperties(GstElement* element, const QByteArray& text);

// Property pages of one element.
class ElementPropertyPages : public SpecifyPropertyPages {
public:
    explicit ElementPropertyPages(GstElement* element) : element_(ElementRef::addRef(element)) {}
    HRESULT GetPages(QStringList& pages) const override;
    GstElement* element() const { return element_.get(); }

private:
    ElementRef element_;
};

// Codec state and configuration dialog of an encoder element.
class ElementCompressDialogs : public CompressDialogs {
public:
    explicit ElementCompressDialogs(GstElement* element) : element_(ElementRef::addRef(element)) {}
    HRESULT ShowDialog(int which, void* owner) override;
    HRESULT GetState(QByteArray& state) const override;
    HRESULT SetState(const QByteArray& state) override;

private:
    ElementRef element_;
};

} // namespace platform::media
