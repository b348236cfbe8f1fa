#pragma once
// A filter: a GstBin with named pins (ghost pads), a friendly name, and the
// interfaces it answers. Filters are shared: a graph holds one reference
// while the filter is in it, callers hold theirs. Main thread only, except
// where an interface says otherwise.

#include "platform/media/gstref.h"
#include "platform/media/hresult.h"
#include "platform/media/interfaceset.h"
#include "platform/media/pin.h"

#include <QString>

#include <functional>
#include <memory>
#include <vector>

namespace platform::media {

class FilterGraph;

struct FilterInfo {
    QString name; // the name the filter has in its graph
    FilterGraph* graph = nullptr;
};

class Filter : public std::enable_shared_from_this<Filter> {
public:
    // Takes over `bin` (a GstBin; a floating reference is sunk).
    Filter(QString friendlyName, ElementRef bin);
    virtual ~Filter();
    Filter(const Filter&) = delete;
    Filter& operator=(const Filter&) = delete;

    // A filter with an empty bin, to which the maker adds elements and pins.
    static FilterPtr create(const QString& friendlyName);

    const QString& friendlyName() const { return friendlyName_; }
    GstElement* bin() const { return bin_.get(); }

    // Adds a child element to the bin (taken over) and returns it (borrowed).
    GstElement* addElement(ElementRef element);

    // A pin whose element pad is found by `resolve` when first joined.
    PinPtr addPin(const QString& name, PinDirection dir, Pin::TargetResolver resolve,
                  Pin::TargetReleaser release = {});
    // A pin on a static pad of a child element.
    PinPtr addStaticPin(const QString& name, PinDirection dir, GstElement* child,
                        const char* padName);
    // A pin on a request pad of a child element, asked for when first joined.
    PinPtr addRequestPin(const QString& name, PinDirection dir, GstElement* child,
                         const char* templateName);

    // All pins, inputs and outputs, in the order they were added.
    virtual HRESULT EnumPins(std::vector<PinPtr>& pins) const;
    PinPtr findPin(const QString& name) const;

    HRESULT QueryFilterInfo(FilterInfo& info) const;
    // Told by a graph that takes the filter in (graph set) or lets it go
    // (graph null). A failure keeps the filter out of the graph.
    virtual HRESULT JoinFilterGraph(FilterGraph* graph, const QString& name);
    FilterGraph* graph() const { return graph_; }
    const QString& graphName() const { return graphName_; }

    // Work to do right before the graph first leaves the stopped state
    // (late configuration, choosing a sink).
    void addBeforeRun(std::function<void()> hook) { beforeRun_.push_back(std::move(hook)); }
    void beforeRun();

    template <typename T> std::shared_ptr<T> query() {
        if (T* p = ifaces_.find<T>())
            return std::shared_ptr<T>(shared_from_this(), p);
        return {};
    }
    void addInterface(std::unique_ptr<FilterInterface> iface) { ifaces_.add(std::move(iface)); }

private:
    QString friendlyName_;
    ElementRef bin_;
    std::vector<PinPtr> pins_;
    FilterGraph* graph_ = nullptr;
    QString graphName_;
    std::vector<std::function<void()>> beforeRun_;
    InterfaceSet ifaces_;
};

} // namespace platform::media
