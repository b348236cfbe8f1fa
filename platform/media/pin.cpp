/*
 * The pin's ghost pad is made without a target when the pin is built. realise asks the resolver
 * for the element pad only when first needed and points the ghost at it. unrealise clears the
 * ghost's target and gives the pad back through the releaser, and currentCaps asks that element
 * pad what it can carry.
 */
#include "platform/media/pin.h"

#include "platform/media/filter.h"

namespace platform::media {

Pin::Pin(const FilterPtr& owner, QString name, PinDirection dir, TargetResolver resolve,
         TargetReleaser release)
    : owner_(owner), name_(std::move(name)), dir_(dir), resolve_(std::move(resolve)),
      release_(std::move(release)) {
    const QByteArray padName = name_.toUtf8();
    ghost_ = PadRef::adopt(gst_ghost_pad_new_no_target(
        padName.constData(), dir == PinDirection::Input ? GST_PAD_SINK : GST_PAD_SRC));
}

Pin::~Pin() = default;

HRESULT Pin::QueryDirection(PinDirection& dir) const {
    dir = dir_;
    return S_OK;
}

HRESULT Pin::QueryPinInfo(PinInfo& info) const {
    info.filter = owner_.lock();
    info.dir = dir_;
    info.name = name_;
    return S_OK;
}

bool Pin::realise() {
    if (target_)
        return true;
    if (!resolve_)
        return false;
    PadRef target = resolve_();
    if (!target)
        return false;
    // When the ghost cannot take the pad, the releaser gives it back right away, so a requested
    // pad is not kept by a pin that stays unrealised.
    if (!gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_.get()), target.get())) {
        if (release_)
            release_(target.get());
        return false;
    }
    target_ = std::move(target);
    return true;
}

void Pin::unrealise() {
    if (!target_)
        return;
    // The ghost is detached before the pad is released, so it never forwards to a pad already
    // given back.
    gst_ghost_pad_set_target(GST_GHOST_PAD(ghost_.get()), nullptr);
    if (release_)
        release_(target_.get());
    target_.reset();
}

CapsRef Pin::currentCaps() const {
    // An unrealised pin reports empty caps rather than querying the bare ghost pad.
    if (!target_)
        return {};
    return CapsRef::adopt(gst_pad_query_caps(target_.get(), nullptr));
}

} // namespace platform::media
