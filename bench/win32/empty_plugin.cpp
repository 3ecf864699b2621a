// The load benchmark's baseline: a DLL from the same toolchain and runtime with the plug-in's
// three entries, doing nothing. What the loader, the runtime's start-up and the calls cost for
// any DLL, so that the difference to the plug-in is the plug-in's own.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID) { return TRUE; }

extern "C" {

int __stdcall EmptyAttach(void* context, char* nameBuffer) {
  if (nameBuffer != nullptr) nameBuffer[0] = '\0';
  return context != nullptr ? 0 : 0;
}

int __stdcall EmptyReport(int) { return 0; }

int EmptyQuery(void) { return 0; }

}  // extern "C"
