// Engine native: the plug-in's portable core, linked into the program and calling the simulated
// host directly. There is no frame: nothing is loaded or bound, so no host entry can be missing
// and no missing-entry dialog appears; the entry points are the core's own bodies of attach,
// report and detach, without the structured-exception translator, which only the Win32 frame
// registers.
#include "frame/plugin_entries.h"
#include "sim/host_model.h"
#include "tools/host/engine.h"

namespace qarn_host {

const char kEngineName[] = "native";
const char kEngineDescription[] =
    "the plug-in's portable core built for this machine (x86-64) against the simulated host";
const bool kEngineLoadsDll = false;

namespace {

class NativeEngine : public Engine {
 public:
  NativeEngine() {
    // Each run starts as a freshly loaded plug-in does.
    ResetPluginState();
    sim::Host().Reset();
  }

  bool Load(std::string*) override { return true; }
  std::vector<PlatformBox> PlatformBoxes() const override { return {}; }

  int Attach(char* nameBuffer) override { return AttachPlugin(nameBuffer); }
  int Report(int flag) override { return ReportPlugin(flag); }
  int Detach() override { return DetachPlugin(); }
};

}  // namespace

std::unique_ptr<Engine> MakeEngine(const sample::HostSettings&, const std::string&) {
  return std::make_unique<NativeEngine>();
}

}  // namespace qarn_host
