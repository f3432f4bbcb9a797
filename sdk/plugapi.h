// The registration side of the SDK: class descriptors, utility objects, function-published
// interfaces.
#pragma once

#include "sdk/interface.h"
#include "sdk/maxtypes.h"

class IUtil {
 public:
  virtual ~IUtil() = default;
  virtual void CloseUtility() = 0;
};

// Base of utility plug-ins: the host calls BeginEditParams when the user opens the utility in
// its panel and EndEditParams when it closes.
class SDKAPI UtilityObj {
 public:
  virtual ~UtilityObj() = default;
  virtual void BeginEditParams(Interface* ip, IUtil* iu) = 0;
  virtual void EndEditParams(Interface* ip, IUtil* iu) = 0;
  virtual void SelectionSetChanged(Interface* ip, IUtil* iu) {}
  virtual void DeleteThis() = 0;
  virtual void SetStartupParam(MSTR param) {}
};
