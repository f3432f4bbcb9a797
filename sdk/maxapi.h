// Base definitions of the host SDK interface: export macro, integer types, texts.
#pragma once

#include <cstdint>
#include <string>

#include "win32/windows.h"

// Functions and classes the host provides to plug-ins. The host's library exports them;
// a plug-in module binds to them when it is loaded.
#if defined(_WIN32)
#define SDKAPI
#else
#define SDKAPI __attribute__((visibility("default")))
#endif

using TSTR = std::string;
using MSTR = std::string;
using ULONG = unsigned long;
using MtlID = unsigned short;
using ParamID = short;
using RefResult = int;
constexpr RefResult REF_SUCCEED = 1;
constexpr RefResult REF_FAIL = 0;
