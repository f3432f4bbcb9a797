// Placeholder: the texture records land with their issue.
#include "records/texture.h"
int ZR_TextureList::Write(ZR_Stream*) { return 0; }
int ZR_TextureList::Read(ZR_Stream*) { return 0; }
ZR_Texture::ZR_Texture() { type = ZRID_TEXTURE; version = 4; }
ZR_Texture::ZR_Texture(Texmap*, Class_ID, int, float a) : ZR_Texture() { amount = a; }
int ZR_Texture::Write(ZR_Stream*) { return 0; }
int ZR_Texture::Read(ZR_Stream*) { return 0; }
int ZR_Texture::Size() { return 0; }
