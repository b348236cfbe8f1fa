/*
 * Holds the 128-bit identifiers the engine uses to create filters by class, to find them by
 * category and to ask them for interfaces. Each is parsed from its braced text form by Guid::parse
 * in a constexpr initializer. Those the platform already defines are brought in by
 * using-declarations from platform::media, so the engine's name and the platform's refer to one
 * object rather than to two copies. The identifiers of other makers' filters are grouped under the
 * class they sit beside.
 */
#pragma once
// Class, category and interface identifiers the recording engine uses. The
// ones with a platform name keep it; the others belong to filters found or
// created by class and are named after their role.

#include "platform/media/categories.h"
#include "platform/media/guid.h"

namespace recorder {

using platform::media::Guid;

// Each identifier is an inline constexpr variable, so every file that includes this header shares
// one definition, and the text is parsed in a constant initializer.
inline constexpr Guid CLSID_SystemDeviceEnum =
    Guid::parse("{62BE5D10-60EB-11D0-BD3B-00A0C911CE86}");
inline constexpr Guid IID_ICreateDevEnum = Guid::parse("{29840822-5B84-11D0-BD3B-00A0C911CE86}");
inline constexpr Guid IID_IPropertyBag = Guid::parse("{55272A00-42CB-11CE-8135-00AA004BB851}");
using platform::media::CLSID_AudioInputDeviceCategory;
using platform::media::CLSID_LegacyAmFilterCategory;
using platform::media::CLSID_VideoCompressorCategory;
using platform::media::CLSID_VideoInputDeviceCategory;
inline constexpr Guid CLSID_FilterGraph = Guid::parse("{E436EBB3-524F-11CE-9F53-0020AF0BA770}");
inline constexpr Guid CLSID_CaptureGraphBuilder2 =
    Guid::parse("{BF87B6E1-8C27-11D0-B3F0-00AA003761C5}");
inline constexpr Guid IID_ICaptureGraphBuilder2 =
    Guid::parse("{93E5A4E0-2D50-11D2-ABFA-00A0C9C6E38D}");
inline constexpr Guid IID_IGraphBuilder = Guid::parse("{56A868A9-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr Guid IID_IFilterGraph = Guid::parse("{56A8689F-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr Guid IID_IBaseFilter = Guid::parse("{56A86895-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr Guid IID_IMediaControl = Guid::parse("{56A868B1-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr Guid IID_IVideoWindow = Guid::parse("{56A868B4-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr Guid IID_IBasicVideo = Guid::parse("{56A868B5-0AD4-11CE-B03A-0020AF0BA770}");
inline constexpr Guid IID_IFileSinkFilter = Guid::parse("{A2104830-7C70-11CF-8BCE-00AA00A3F1A6}");
inline constexpr Guid IID_IFileSinkFilter2 = Guid::parse("{00855B90-CE1B-11D0-BD4F-00A0C911CE86}");
inline constexpr Guid IID_IAMVfwCompressDialogs =
    Guid::parse("{D8D715A3-6E5E-11D0-B3F0-00AA003761C5}");
inline constexpr Guid IID_IConfigInterleaving =
    Guid::parse("{BEE3D220-157B-11D0-BD23-00A0C911CE86}");
inline constexpr Guid IID_IConfigAviMux = Guid::parse("{5ACD6AA0-F482-11CE-8B67-00AA00A3F1A6}");
// The sample grabber's class is kept together with its interface and callback identifiers.
inline constexpr Guid CLSID_SampleGrabber = Guid::parse("{C1F400A0-3F08-11D3-9F0B-006008039E37}");
inline constexpr Guid IID_ISampleGrabber = Guid::parse("{6B652FFF-11FE-4FCE-92AD-0266B5D7C78F}");
inline constexpr Guid IID_ISampleGrabberCB = Guid::parse("{0579154A-2B53-4994-B0D0-E773148EFF85}");
inline constexpr Guid IID_ISpecifyPropertyPages =
    Guid::parse("{B196B28B-BAB4-101A-B69C-00AA00341D07}");
inline constexpr Guid CLSID_WMAsfWriter = Guid::parse("{7C23220E-55BB-11D3-8B16-00C04FB6BD3D}");
inline constexpr Guid IID_IConfigAsfWriter = Guid::parse("{45086030-F7E4-486A-B504-826BB5792A3B}");
inline constexpr Guid IID_IWMHeaderInfo = Guid::parse("{96406BDA-2B2B-11D3-B36B-00C04F6108FF}");

// Filters of other makers, by role.
using platform::media::CLSID_BackgroundScreenSource; // "ScrCap BCK"
// These interface identifiers are defined here, while the source's class comes from
// platform::media, so only the class is shared with the platform.
inline constexpr Guid IID_ScreenRegionRate = Guid::parse("{C8435C85-768B-4B8A-9B1F-8CC83B337D10}");
inline constexpr Guid IID_ScreenSourceSetup = Guid::parse("{D2188000-5959-4839-886A-E8939A661F45}");
using platform::media::CLSID_LoopbackAudioSource; // "VarAru5 Filter"
inline constexpr Guid IID_LoopbackAudioSetup =
    Guid::parse("{BB05E750-1D12-4FB1-8785-7F37DC0E3800}");
// Only the braced values are defined here. The MP4 writer's class is taken from the platform, like
// the other sources above.
inline constexpr Guid IID_MpegParameters = Guid::parse("{486F726E-4D43-49B9-8A0C-C22A2B0524E8}");
using platform::media::CLSID_Mp4Writer; // "MP4 Writer"
inline constexpr Guid IID_Mp4WriterPrivate = Guid::parse("{7C6ECC69-B82A-4613-8B75-B955D55C21C5}");

} // namespace recorder
