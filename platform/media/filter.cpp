/*
 * Implements the filter: a bin that owns its child elements, a list of pins exposed as ghost pads
 * on that bin, and the name the filter has in a graph. Each pin finds its element pad through a
 * resolver called when it is first joined; addStaticPin and addRequestPin build resolvers over a
 * child's static or request pads, and the request form also gives the pad back on release. On
 * destruction every pin is unrealised before the bin goes to NULL, and beforeRun calls the hooks
 * in the order they were added.
 */
#include "platform/media/filter.h"

#include "platform/media/filterregistry.h"

namespace platform::media {

ElementRef makeElement(const char* factory, const char* name) {
    // gst_element_factory_make gives null for an unknown factory name; addElement turns such an
    // empty handle into a null result without touching the bin.
    return ElementRef::adopt(gst_element_factory_make(factory, name));
}

Filter::Filter(QString friendlyName, ElementRef bin)
    : friendlyName_(std::move(friendlyName)), bin_(std::move(bin)) {}

Filter::~Filter() {
    // Pins may outlive the filter in a caller's hands; their ghost pads leave
    // with the bin, and requested element pads go back now.
    for (auto& pin : pins_)
        pin->unrealise();
    if (bin_)
        gst_element_set_state(bin_.get(), GST_STATE_NULL);
}

FilterPtr Filter::create(const QString& friendlyName) {
    // Called only for its side effect, so that GStreamer is initialised before the bin is made.
    FilterRegistry::instance(); // GStreamer starts with the registry
    return std::make_shared<Filter>(friendlyName, ElementRef::adopt(gst_bin_new(nullptr)));
}

GstElement* Filter::addElement(ElementRef element) {
    if (!element)
        return nullptr;
    GstElement* e = element.get();
    // The bin takes a reference of its own (the handle holds no floating one).
    gst_bin_add(GST_BIN(bin_.get()), e);
    // The returned pointer is not owned by the caller; it stays valid while the bin keeps the
    // child.
    return e;
}

PinPtr Filter::addPin(const QString& name, PinDirection dir, Pin::TargetResolver resolve,
                      Pin::TargetReleaser release) {
    // shared_from_this requires the filter to be owned by a shared_ptr already (as create
    // arranges), so pins cannot be added from the constructor.
    auto pin = std::make_shared<Pin>(shared_from_this(), name, dir, std::move(resolve),
                                     std::move(release));
    // The bin holds its own reference to the ghost pad.
    gst_pad_set_active(pin->pad(), TRUE);
    gst_element_add_pad(bin_.get(), pin->pad());
    pins_.push_back(pin);
    return pin;
}

PinPtr Filter::addStaticPin(const QString& name, PinDirection dir, GstElement* child,
                            const char* padName) {
    // The captured reference keeps the child alive as long as the resolver, and the pad name is
    // copied because the caller's string need not outlive this call.
    ElementRef element = ElementRef::addRef(child);
    std::string pad = padName;
    return addPin(name, dir, [element, pad]() {
        return PadRef::adopt(gst_element_get_static_pad(element.get(), pad.c_str()));
    });
}

PinPtr Filter::addRequestPin(const QString& name, PinDirection dir, GstElement* child,
                             const char* templateName) {
    ElementRef element = ElementRef::addRef(child);
    std::string tmpl = templateName;
    return addPin(
        name, dir,
        [element, tmpl]() {
            return PadRef::adopt(gst_element_request_pad_simple(element.get(), tmpl.c_str()));
        },
        [element](GstPad* pad) { gst_element_release_request_pad(element.get(), pad); });
}

HRESULT Filter::EnumPins(std::vector<PinPtr>& pins) const {
    // A copy: callers may change their list without affecting the filter's pins.
    pins = pins_;
    return S_OK;
}

PinPtr Filter::findPin(const QString& name) const {
    for (const auto& p : pins_)
        if (p->name() == name)
            return p;
    return {};
}

HRESULT Filter::QueryFilterInfo(FilterInfo& info) const {
    // Inside a graph the graph-given name is reported; outside one, the friendly name.
    info.name = graph_ ? graphName_ : friendlyName_;
    info.graph = graph_;
    return S_OK;
}

HRESULT Filter::JoinFilterGraph(FilterGraph* graph, const QString& name) {
    graph_ = graph;
    // Leaving a graph clears the graph name, so a removed filter no longer matches a name lookup.
    graphName_ = graph ? name : QString();
    return S_OK;
}

void Filter::beforeRun() {
    for (auto& hook : beforeRun_)
        hook();
}

} // namespace platform::media
