#pragma once
// The ASF writer filter's configuration: its streams, codecs and rates come
// from a Windows Media profile.

#include "platform/media/guid.h"
#include "platform/media/interfaceset.h"
#include "platform/wmformat/profile.h"

#include <memory>

namespace platform::wmformat {

inline constexpr media::Guid CLSID_WMAsfWriter =
    media::Guid::parse("{7C23220E-55BB-11D3-8B16-00C04FB6BD3D}");

class ConfigAsfWriter : public virtual media::FilterInterface {
public:
    // Sets up the writer's inputs and encoders for the profile's streams;
    // fails when a stream cannot be encoded here.
    virtual HRESULT
    ConfigureFilterUsingProfile(const std::shared_ptr<const WmProfile>& profile) = 0;
    virtual HRESULT GetCurrentProfile(std::shared_ptr<const WmProfile>& profile) const = 0;
};

} // namespace platform::wmformat
