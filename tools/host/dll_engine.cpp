// Engine dll (Win32): the real qarn_zak_fakt_zbiorcza.dll, loaded next to the ZEFIRA.dll double
// by the test host, which hides the host entries the scenario lacks and answers the platform's
// message boxes from the scenario's list.
#include "tests/wine/plugin_host.h"
#include "tools/host/engine.h"

namespace qarn_host {

const char kEngineName[] = "dll";
const char kEngineDescription[] =
    "qarn_zak_fakt_zbiorcza.dll loaded by the Win32 host program against the ZEFIRA.dll double";
const bool kEngineLoadsDll = true;

namespace {

constexpr char kPluginFile[] = "qarn_zak_fakt_zbiorcza.dll";

int ButtonOf(sample::DialogAnswer answer) {
  switch (answer) {
    case sample::DialogAnswer::kAbort:
      return plugin_host::kAnswerAbort;
    case sample::DialogAnswer::kRetry:
      return plugin_host::kAnswerRetry;
    case sample::DialogAnswer::kIgnore:
      return plugin_host::kAnswerIgnore;
  }
  return plugin_host::kAnswerAbort;
}

class DllEngine : public Engine {
 public:
  explicit DllEngine(const sample::HostSettings& settings) {
    std::vector<int> answers;
    for (sample::DialogAnswer answer : settings.answers) answers.push_back(ButtonOf(answer));
    host_.SetMessageBoxAnswers(answers);
    host_.SetDefaultMessageBoxAnswer(plugin_host::kAnswerAbort);
    for (unsigned ordinal : settings.missingOrdinals) host_.HideHostOrdinal(ordinal);
  }

  bool Load(std::string* failure) override {
    if (host_.Load(kPluginFile)) return true;
    *failure = std::string(kPluginFile) + " did not load (error " +
               std::to_string(host_.LoadError()) + ")";
    return false;
  }

  std::vector<PlatformBox> PlatformBoxes() const override {
    std::vector<PlatformBox> boxes;
    for (const plugin_host::MessageBoxCall& call : host_.MessageBoxes()) {
      boxes.push_back({call.text, call.caption, call.style, call.answer});
    }
    return boxes;
  }

  int Attach(char* nameBuffer) override { return host_.Attach(&host_, nameBuffer); }
  int Report(int flag) override { return host_.Report(flag); }
  int Detach() override { return host_.Detach(); }

 private:
  plugin_host::PluginHost host_;  // resets the simulated host
};

}  // namespace

std::unique_ptr<Engine> MakeEngine(const sample::HostSettings& settings) {
  return std::make_unique<DllEngine>(settings);
}

}  // namespace qarn_host
