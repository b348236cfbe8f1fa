/*
 * Status codes are signed 32-bit values written as unsigned hex and converted by hr(). SUCCEEDED
 * and FAILED test only the sign, so any code with the top bit set is a failure and any other is a
 * success.
 */
#pragma once
// Status codes of the filter layer, with the values the recording engine
// compares against and shows in its messages.

#include <cstdint>

namespace platform::media {

using HRESULT = std::int32_t;

// Reinterprets the bit pattern as signed: 0x80004005 has its top bit set and comes out negative,
// so FAILED(E_FAIL) holds.
constexpr HRESULT hr(std::uint32_t v) {
    return static_cast<HRESULT>(v);
}

inline constexpr HRESULT S_OK = 0;
// S_FALSE is positive, so SUCCEEDED is true for it as well; telling it from S_OK takes a direct
// comparison.
inline constexpr HRESULT S_FALSE = 1;
inline constexpr HRESULT E_POINTER = hr(0x80004003);
inline constexpr HRESULT E_NOINTERFACE = hr(0x80004002);
inline constexpr HRESULT E_FAIL = hr(0x80004005);
inline constexpr HRESULT E_OUTOFMEMORY = hr(0x8007000E);
inline constexpr HRESULT E_INVALIDARG = hr(0x80070057);
inline constexpr HRESULT E_NOTIMPL = hr(0x80004001);
inline constexpr HRESULT E_UNEXPECTED = hr(0x8000FFFF);
inline constexpr HRESULT VFW_E_DUPLICATE_NAME = hr(0x8004022D);
// Same low bits as VFW_E_DUPLICATE_NAME, but with the top bit clear, so this one counts as
// success.
inline constexpr HRESULT VFW_S_DUPLICATE_NAME = hr(0x0004022D);
inline constexpr HRESULT VFW_E_CERTIFICATION_FAILURE = hr(0x80040295);
inline constexpr HRESULT VFW_E_NOT_CONNECTED = hr(0x80040209);
inline constexpr HRESULT VFW_E_ALREADY_CONNECTED = hr(0x80040204);
inline constexpr HRESULT VFW_E_NO_ACCEPTABLE_TYPES = hr(0x80040207);
inline constexpr HRESULT VFW_E_CANNOT_CONNECT = hr(0x80040217);
inline constexpr HRESULT VFW_E_CANNOT_RENDER = hr(0x80040218);
inline constexpr HRESULT VFW_E_NOT_IN_GRAPH = hr(0x8004025F);
inline constexpr HRESULT VFW_E_WRONG_STATE = hr(0x80040227);
inline constexpr HRESULT VFW_E_NOT_FOUND = hr(0x80040216);
inline constexpr HRESULT VFW_E_INVALIDMEDIATYPE = hr(0x80040200);
inline constexpr HRESULT VFW_E_SAMPLE_TIME_NOT_SET = hr(0x80040249);
inline constexpr HRESULT VFW_E_TIMEOUT = hr(0x8004022E);

// Zero and every positive code pass, including S_FALSE and the VFW_S_ codes.
inline constexpr bool SUCCEEDED(HRESULT h) {
    return h >= 0;
}
inline constexpr bool FAILED(HRESULT h) {
    return h < 0;
}

} // namespace platform::media
