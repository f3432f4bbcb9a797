// The host's core interface and global functions.
#pragma once

#include "sdk/geom.h"
#include "sdk/inode.h"
#include "sdk/maxtypes.h"

class Texmap;
class Animatable;

// Work function of the progress display.
typedef DWORD(WINAPI* LPTHREAD_START_ROUTINE)(LPVOID arg);

constexpr int ROLLUP_CAT_STANDARD = 4000;
constexpr DWORD APPENDROLL_CLOSED = 1;  // AddRollupPage flag: the page starts rolled up

class SDKAPI Interface {
 public:
  virtual ~Interface() = default;
  virtual INode* GetRootNode() = 0;
  virtual TimeValue GetTime() = 0;  // the time slider
  virtual Interval GetAnimRange() = 0;
  virtual TSTR& GetCurFileName() = 0;  // empty for an unsaved scene
  virtual Texmap* GetEnvironmentMap() = 0;
  virtual Point3 GetBackGround(TimeValue t, Interval& valid) = 0;
  virtual Control* GetBackGroundController() = 0;  // none when the colour is not animatable
  virtual Point3 GetAmbient(TimeValue t, Interval& valid) = 0;
  virtual Control* GetAmbientController() = 0;
  virtual HWND GetMAXHWnd() = 0;

  // Progress display; fn is the work function, which the host calls with arg.
  virtual BOOL ProgressStart(const char* title, BOOL dispBar, LPTHREAD_START_ROUTINE fn, LPVOID arg) = 0;
  virtual void ProgressEnd() = 0;
  virtual BOOL GetCancel() = 0;  // the user asked to cancel the running operation
  virtual void SetCancel(BOOL sw) = 0;

  // Command panel rollup pages of a utility.
  virtual HWND AddRollupPage(HINSTANCE hInst, const char* dlgTemplate, DLGPROC dlgProc, const char* title,
                             LPARAM param = 0, DWORD flags = 0, int category = ROLLUP_CAT_STANDARD) = 0;
  virtual void DeleteRollupPage(HWND hRollup) = 0;
  virtual void RollupMouseMessage(HWND hDlg, UINT message, WPARAM wParam, LPARAM lParam) = 0;

  // Host folders (APP_PLUGCFG_DIR: the plug-in configuration folder).
  virtual const char* GetDir(int which) = 0;

  // The scene's instance of a utility class (for example the physics world settings), or none.
  virtual Animatable* FindUtility(SClass_ID sid, Class_ID cid) = 0;
};

SDKAPI Interface* GetCOREInterface();
SDKAPI int GetTicksPerFrame();
SDKAPI int GetFrameRate();
// How many units of the given type (UNITS_INCHES...) one scene unit is.
SDKAPI double GetMasterScale(int type);
SDKAPI void InitCustomControls(HINSTANCE hInst);
SDKAPI BOOL CenterWindow(HWND hWndChild, HWND hWndParent);
