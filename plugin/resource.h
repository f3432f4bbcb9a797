// Resource numbers of the TarvoldMax module: its string table, dialogs and controls.
#pragma once

#define IDC_STATIC -1

// String table.
#define IDS_LIBDESCRIPTION 1
#define IDS_CATEGORY 2
#define IDS_CLASS_NAME 3
#define IDS_PARAMS 4
#define IDS_SPIN 5
#define IDS_MISC 6
#define IDS_EXPORTOPS_DESC 7
#define IDS_FILENAME 8
#define IDS_FRAME 9
#define IDS_EXPORT 10
#define IDS_SELECTED 11

// Dialogs: the two rollup pages and the preferences.
#define IDD_PANEL 101
#define IDD_PREFERENCES 102
#define IDD_MISC 103

// "Export" rollup page.
#define IDC_EXPORT_SCENE 1001
#define IDC_EXPORT_SELECTED 1003
#define IDC_PREFERENCES 1004

// Preferences dialog.
#define IDC_DIRECT3D 1004
#define IDC_WORLD_SPACE 1005
#define IDC_TEXT 1006
#define IDC_COPY_TEXTURES 1011
#define IDC_SUBFOLDER 1012
#define IDC_UNITS 1020
#define IDC_REMOVE_SCALING 1021
#define IDC_BINARY 1456
#define IDC_BOTH 1457
#define IDC_USER_DATA 1490
