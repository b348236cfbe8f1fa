#pragma once
// The device categories the filters are registered in.

#include "platform/media/guid.h"

namespace platform::media {

inline constexpr Guid CLSID_LegacyAmFilterCategory =
    Guid::parse("{083863F1-70DE-11D0-BD40-00A0C911CE86}");
inline constexpr Guid CLSID_VideoInputDeviceCategory =
    Guid::parse("{860BB310-5D01-11D0-BD3B-00A0C911CE86}");
inline constexpr Guid CLSID_AudioInputDeviceCategory =
    Guid::parse("{33D9A762-90C8-11D0-BD43-00A0C911CE86}");
inline constexpr Guid CLSID_VideoCompressorCategory =
    Guid::parse("{33D9A760-90C8-11D0-BD43-00A0C911CE86}");

// Classes that are created by identifier rather than found by name.
inline constexpr Guid CLSID_BackgroundScreenSource =
    Guid::parse("{4EA6930A-2C8A-4AE6-A561-56E4B5044437}");
inline constexpr Guid CLSID_LoopbackAudioSource =
    Guid::parse("{AB06B942-DC91-457E-97EF-D0076E8669DA}");

inline constexpr Guid CLSID_Mp4Writer = Guid::parse("{38B89F93-E2C1-4AEC-9579-FD4E0D5D2A77}");

} // namespace platform::media
