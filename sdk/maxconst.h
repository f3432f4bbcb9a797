// Super-class and class identifiers the system tests against.
#pragma once

#include "sdk/maxtypes.h"

// Super classes.
constexpr SClass_ID GEOMOBJECT_CLASS_ID = 0x10;
constexpr SClass_ID CAMERA_CLASS_ID = 0x20;
constexpr SClass_ID LIGHT_CLASS_ID = 0x30;
constexpr SClass_ID SHAPE_CLASS_ID = 0x40;
constexpr SClass_ID HELPER_CLASS_ID = 0x50;
constexpr SClass_ID MATERIAL_CLASS_ID = 0xC00;
constexpr SClass_ID TEXMAP_CLASS_ID = 0xC10;
constexpr SClass_ID UTILITY_CLASS_ID = 0x1020;

// Class part A values of the host's own classes (part B is 0).
constexpr ULONG TRIOBJ_CLASS_ID = 9;
constexpr ULONG DMTL_CLASS_ID = 2;          // standard material
constexpr ULONG MULTI_CLASS_ID = 0x200;     // multi/sub-object material
constexpr ULONG BMTEX_CLASS_ID = 0x240;     // bitmap texture map
constexpr ULONG DUMMY_CLASS_ID = 0x876234;  // dummy helper
constexpr ULONG POINTHELP_CLASS_ID = 0x2013;
constexpr ULONG GRIDHELP_CLASS_ID = 0x2010;
constexpr ULONG TAPEHELP_CLASS_ID = 0x2011;
constexpr ULONG PROTHELP_CLASS_ID = 0x2014;
constexpr ULONG COMPASS_CLASS_ID = 0x8a63c0;

// Helper classes of plug-ins the system knows.
constexpr Class_ID DATATAG_CLASS_ID(0x31c3daee, 0x211e0344);

// Havok Reactor classes.
constexpr Class_ID HK_RBCOLLECTION_CLASS_ID(0x3dc0764b, 0x2b762205);
constexpr Class_ID HK_CLOTHCOLLECTION_CLASS_ID(0x54e1197f, 0x75116485);
constexpr Class_ID HK_SOFTCOLLECTION_CLASS_ID(0x1249708a, 0x37dc2353);
constexpr Class_ID HK_ROPECOLLECTION_CLASS_ID(0x4c714ae5, 0x7b0e1cb5);
constexpr Class_ID HK_DEFORMCOLLECTION_CLASS_ID(0x55a6085d, 0x7a766ddd);
constexpr Class_ID HK_CONSTRAINTSOLVER_CLASS_ID(0x1c0a6baa, 0x591174b8);
constexpr Class_ID HK_WHEEL_CLASS_ID(0x67427084, 0x5b282ff0);
constexpr Class_ID HK_HINGE_CLASS_ID(0x2ba94af5, 0x64f656f2);
constexpr Class_ID HK_PTTOPT_CLASS_ID(0x6add4b35, 0x2ce61e5b);
constexpr Class_ID HK_PRISMATIC_CLASS_ID(0x378a07b4, 0x22a342fc);
constexpr Class_ID HK_CARWHEEL_CLASS_ID(0x6ca33b34, 0x354f52c7);
constexpr Class_ID HK_DASHPOT_CLASS_ID(0x47d46123, 0x7da32986);
constexpr Class_ID HK_SPRING_CLASS_ID(0x3d9a05ae, 0x598f27c0);
constexpr Class_ID HK_PLANE_CLASS_ID(0x4fe923ce, 0x7e9f3e59);
constexpr Class_ID HK_WORLD_UTILITY_CLASS_ID(0x4052728a, 0x793754a6);

// Unit types of GetMasterScale.
constexpr int UNITS_INCHES = 0;
constexpr int UNITS_FEET = 1;
constexpr int UNITS_MILES = 2;
constexpr int UNITS_MILLIMETERS = 3;
constexpr int UNITS_CENTIMETERS = 4;
constexpr int UNITS_METERS = 5;

// Interface::GetDir folders.
constexpr int APP_PLUGCFG_DIR = 9;

// Light-state types and light shadow methods.
constexpr int OMNI_LGT = 0;
constexpr int SPOT_LGT = 1;
constexpr int DIRECT_LGT = 2;
constexpr int AMBIENT_LGT = 3;

// Material requirement bits (Mtl::Requirements).
constexpr ULONG MTLREQ_2SIDE = 0x1;
constexpr ULONG MTLREQ_WIRE = 0x2;
constexpr ULONG MTLREQ_FACEMAP = 0x20;

// Texture output flags (TextureOutput::GetFlag).
constexpr int TEXOUT_COLOR_MAP = 16;

// Render vertex flags.
constexpr DWORD NORCT_MASK = 0xFF;          // number of normals
constexpr DWORD SPECIFIED_NORMAL = 0x4000;  // rn holds a user-specified normal

// The deepest nesting of materials and maps a model file carries (a material's sub-materials
// and its maps with their sub-maps, each a level): its reader refuses deeper files, and the
// stand-in host loads no deeper scene, so that every scene it loads exports to a readable file.
constexpr int MAX_MTL_NESTING = 256;
