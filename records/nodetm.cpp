// Placeholder: the node transform record lands with its issue.
#include "records/nodetm.h"
ZR_NodeTM::ZR_NodeTM() { type = ZRID_NODE_TM; }
ZR_NodeTM::ZR_NodeTM(INode*, TimeValue, bool) : ZR_NodeTM() {}
ZR_NodeTM& ZR_NodeTM::operator=(const ZR_NodeTM& o) { return *this; }
int ZR_NodeTM::Write(ZR_Stream*) { return 0; }
int ZR_NodeTM::Read(ZR_Stream*) { return 0; }
int ZR_NodeTM::Size() { return 0; }
