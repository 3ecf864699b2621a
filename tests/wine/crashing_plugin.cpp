// A stand-in plug-in whose attach writes through a null pointer: what qarn-host shows when the
// plug-in it runs crashes. It exports the plug-in's three entries by ordinal and imports nothing
// of the host.
#include <cstring>

extern "C" {

// 30001: copies the name, then faults.
int __stdcall CrashingAttach(void*, char* nameBuffer) {
  if (nameBuffer != nullptr) std::memcpy(nameBuffer, "crashing", sizeof "crashing");
  volatile int* nowhere = nullptr;
  *nowhere = 1;
  return 0;
}

// 30008 and 30009: answer 0.
int __stdcall CrashingReport(int) { return 0; }
int CrashingQuery(void) { return 0; }

}  // extern "C"
