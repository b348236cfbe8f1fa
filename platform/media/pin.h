#pragma once
// A named pin of a filter: a ghost pad of the filter's bin that carries the
// pin name exactly. The element pad behind it is found when the pin is first
// joined (request pads of tees and multiplexers are asked for only then, so
// an unused pin never holds up a stream). Main thread only.

#include "platform/media/gstref.h"
#include "platform/media/hresult.h"
#include "platform/media/interfaceset.h"

#include <QString>

#include <functional>
#include <memory>

namespace platform::media {

class Filter;
class Pin;
using FilterPtr = std::shared_ptr<Filter>;
using PinPtr = std::shared_ptr<Pin>;

enum class PinDirection { Input = 0, Output = 1 };

struct PinInfo {
    FilterPtr filter; // one reference for the caller
    PinDirection dir = PinDirection::Input;
    QString name;
};

class Pin : public std::enable_shared_from_this<Pin> {
public:
    // Finds (or requests) the element pad this pin forwards to; returns an
    // owned pad, or nullptr when none can be had.
    using TargetResolver = std::function<PadRef()>;
    // Gives back a requested element pad when the pin is let go.
    using TargetReleaser = std::function<void(GstPad*)>;

    Pin(const FilterPtr& owner, QString name, PinDirection dir, TargetResolver resolve,
        TargetReleaser release = {});
    virtual ~Pin();
    Pin(const Pin&) = delete;
    Pin& operator=(const Pin&) = delete;

    virtual HRESULT QueryDirection(PinDirection& dir) const;
    virtual HRESULT QueryPinInfo(PinInfo& info) const;

    const QString& name() const { return name_; }
    PinDirection direction() const { return dir_; }
    FilterPtr filter() const { return owner_.lock(); }
    GstPad* pad() const { return ghost_.get(); }

    PinPtr connectedTo() const { return peer_.lock(); }
    bool isConnected() const { return !peer_.expired(); }

    // Points the ghost pad at its element pad; false when there is none.
    bool realise();
    // Undoes realise(): a requested element pad is given back.
    void unrealise();
    bool realised() const { return static_cast<bool>(target_); }

    // Caps the pin can carry now (what the element pad behind it offers).
    CapsRef currentCaps() const;

    template <typename T> std::shared_ptr<T> query() {
        if (T* p = ifaces_.find<T>())
            return std::shared_ptr<T>(shared_from_this(), p);
        return {};
    }
    void addInterface(std::unique_ptr<FilterInterface> iface) { ifaces_.add(std::move(iface)); }

private:
    friend class FilterGraph;
    std::weak_ptr<Filter> owner_;
    QString name_;
    PinDirection dir_;
    PadRef ghost_;  // added to the filter's bin, which also holds it
    PadRef target_; // the element pad, once realised
    TargetResolver resolve_;
    TargetReleaser release_;
    std::weak_ptr<Pin> peer_; // the pin this one is joined to
    InterfaceSet ifaces_;
};

} // namespace platform::media
