// Engine native: the plug-in's portable core, linked into the program and calling the simulated
// host directly. There is no frame: nothing is loaded or bound, so no host entry can be missing
// and no missing-entry dialog appears; the entry points are the frame's own few lines over the
// core (copy the name, run the handshake; report; restore the handler), without the structured-
// exception translator, which only the Win32 frame registers.
#include "export/document_hook.h"
#include "mismatch/mismatch_list.h"
#include "handshake/record_size_handshake.h"
#include "host/host_types.h"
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
    // A loaded plug-in starts with no hook and an empty mismatch list; so does each run here.
    g_hookedTable = nullptr;
    g_savedHandler = nullptr;
    g_mismatchList = nullptr;
    sim::Host().Reset();
  }

  bool Load(std::string*) override { return true; }
  std::vector<PlatformBox> PlatformBoxes() const override { return {}; }

  int Attach(char* nameBuffer) override {
    if (nameBuffer != nullptr) CopyPluginName(nameBuffer);
    return RecordSizeHandshake();
  }

  int Report(int flag) override {
    if (flag != 0) ShowMismatchReport();
    return 0;
  }

  int Detach() override { return RestoreDocumentHandler(); }
};

}  // namespace

std::unique_ptr<Engine> MakeEngine(const sample::HostSettings&, const std::string&) {
  return std::make_unique<NativeEngine>();
}

}  // namespace qarn_host
