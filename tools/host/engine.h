// The engine that runs the plug-in for qarn-host: the one part that differs between the two
// programs. native_engine.cpp links the plug-in's portable core into the program;
// dll_engine.cpp (Win32) loads the real DLL as the host program does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "tools/sample/sample_document.h"

namespace qarn_host {

// A platform message box shown while the plug-in loaded (the missing-entry dialog).
struct PlatformBox {
  std::string text;     // Windows-1250
  std::string caption;  // Windows-1250
  unsigned style = 0;
  int answer = 0;  // the button chosen (IDABORT 3, IDRETRY 4, IDIGNORE 5, ...)
};

class Engine {
 public:
  virtual ~Engine() = default;
  // Loads the plug-in; false with the reason in `failure` when it did not load.
  virtual bool Load(std::string* failure) = 0;
  // The platform message boxes shown so far, with their answers.
  virtual std::vector<PlatformBox> PlatformBoxes() const = 0;
  virtual int Attach(char* nameBuffer) = 0;  // 30001 with a context
  virtual int Report(int flag) = 0;          // 30008
  virtual int Detach() = 0;                  // 30001 with none
};

// The engine this program was built with: "native" or "dll".
extern const char kEngineName[];
// What it runs, for the first line of the output.
extern const char kEngineDescription[];
// Whether it loads a DLL, so that host entries can be missing and the missing-entry dialog
// answered.
extern const bool kEngineLoadsDll;

// A fresh engine for one run, set up with the settings that belong to loading (missing host
// entries, dialog answers) and the DLL to load ("" for the plug-in's own). Resets the simulated
// host: script it afterwards.
std::unique_ptr<Engine> MakeEngine(const sample::HostSettings& settings, const std::string& plugin);

// What the run is doing ("the attach (30001)"), for an engine that reports a crash.
extern const char* g_runStep;

}  // namespace qarn_host
