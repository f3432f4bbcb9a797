// Placeholder: the scene record's construction, writing and reading land with their issue.
#include "records/scene.h"
ZR_Scene::ZR_Scene() { type = ZRID_SCENE; }
ZR_Scene::ZR_Scene(Interface*) : ZR_Scene() {}
int ZR_Scene::Write(ZR_Stream* s) { return 0; }
int ZR_Scene::Read(ZR_Stream* s) { return 0; }
int ZR_Scene::Size() { return 0; }
