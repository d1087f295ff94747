// Read streams over the program's resources.
#include "library/lzhcomp.h"
#include "library/mmfile.h"

LPVOID mmlockres(HGLOBAL resource) { return LockResource(resource); }

// The HRSRC serves both LoadResource and SizeofResource, so it is kept until the size is known.
MMFILE* mmopenres(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  HRSRC res = FindResourceW(instance, name, type);
  if (!res) return nullptr;
  HGLOBAL loaded = LoadResource(instance, res);
  if (!loaded) return nullptr;
  LPVOID data = mmlockres(loaded);
  if (!data) return nullptr;
  MMFILE* s = mmnew();
  if (!s) return nullptr;
  // Points straight into the loaded resource without a copy; MMF_EXTERNAL below keeps mmrelease
  // from freeing it.
  s->buffer = static_cast<BYTE*>(data);
  s->size = SizeofResource(instance, res);
  s->flags = MMF_EXTERNAL | MMF_RESOURCE;
  return s;
}

int LzhOpenResource(HINSTANCE instance, LPCWSTR name, LPCWSTR type) {
  return LzhOpenStream(mmopenres(instance, name, type));
}
