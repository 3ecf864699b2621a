// Engine dll (Win32): the real qarn_zak_fakt_zbiorcza.dll, loaded next to the ZEFIRA.dll double
// by the test host, which hides the host entries the scenario lacks and answers the platform's
// message boxes from the scenario's list. A plug-in that crashes ends the run with one line that
// says in which step, what and where, instead of Wine's crash dump.
#include <windows.h>

#include <cstdio>
#include <iostream>
#include <string>

#include "sim/win32/plugin_host.h"
#include "tools/host/engine.h"

namespace qarn_host {

const char kEngineName[] = "dll";
const char kEngineDescription[] =
    "qarn_zak_fakt_zbiorcza.dll loaded by the Win32 host program against the ZEFIRA.dll double";
const bool kEngineLoadsDll = true;

namespace {

constexpr char kPluginFile[] = "qarn_zak_fakt_zbiorcza.dll";
constexpr UINT kCrashExitStatus = 1;  // a plug-in that failed, as one that did not load
// EXCEPTION_ACCESS_VIOLATION's first parameter: what the access was.
constexpr ULONG_PTR kAccessRead = 0;
constexpr ULONG_PTR kAccessWrite = 1;
constexpr ULONG_PTR kAccessExecute = 8;

std::string Hex32(uintptr_t value) {
  char text[16];
  std::snprintf(text, sizeof text, "0x%08lX", static_cast<unsigned long>(value));
  return text;
}

// Whether `address` lies in the image of `module` (the platform answers the program's own
// module for some addresses outside every image, null among them).
bool InImage(HMODULE module, uintptr_t address) {
  const auto base = reinterpret_cast<uintptr_t>(module);
  const auto* dos = reinterpret_cast<const IMAGE_DOS_HEADER*>(module);
  const auto* nt = reinterpret_cast<const IMAGE_NT_HEADERS*>(base + dos->e_lfanew);
  return address >= base && address - base < nt->OptionalHeader.SizeOfImage;
}

// "in qarn_zak_fakt_zbiorcza.dll+0x00001234", or "outside every module".
std::string WhereIs(const void* address) {
  HMODULE module = nullptr;
  char path[MAX_PATH];
  if (!GetModuleHandleExA(
          GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
          static_cast<LPCSTR>(address), &module) ||
      !InImage(module, reinterpret_cast<uintptr_t>(address)) ||
      GetModuleFileNameA(module, path, sizeof path) == 0) {
    return "outside every module";
  }
  std::string name = path;
  name = name.substr(name.find_last_of("\\/") + 1);
  return "in " + name + "+" +
         Hex32(reinterpret_cast<uintptr_t>(address) - reinterpret_cast<uintptr_t>(module));
}

std::string WhatHappened(const EXCEPTION_RECORD& record) {
  switch (record.ExceptionCode) {
    case EXCEPTION_ACCESS_VIOLATION: {
      if (record.NumberParameters < 2) return "access violation";
      const ULONG_PTR kind = record.ExceptionInformation[0];
      const char* access = kind == kAccessRead      ? "read of "
                           : kind == kAccessWrite   ? "write to "
                           : kind == kAccessExecute ? "execution at "
                                                    : "access to ";
      return std::string("access violation: ") + access + Hex32(record.ExceptionInformation[1]);
    }
    case EXCEPTION_INT_DIVIDE_BY_ZERO:
      return "integer division by zero";
    case EXCEPTION_STACK_OVERFLOW:
      return "stack overflow";
    case EXCEPTION_ILLEGAL_INSTRUCTION:
      return "illegal instruction";
    default:
      return "exception";
  }
}

// The process's last word when nothing caught an exception: what was shown so far stays, then
// one summary line, then the process ends at once (the plug-in's detach would run into the
// same fault).
LONG WINAPI ReportCrash(EXCEPTION_POINTERS* pointers) {
  const EXCEPTION_RECORD& record = *pointers->ExceptionRecord;
  std::cout << "engine " << kEngineName << " \u00B7 crashed in " << g_runStep << ": "
            << Hex32(record.ExceptionCode) << " (" << WhatHappened(record) << ") at "
            << Hex32(reinterpret_cast<uintptr_t>(record.ExceptionAddress)) << ", "
            << WhereIs(record.ExceptionAddress) << '\n';
  std::cout.flush();
  TerminateProcess(GetCurrentProcess(), kCrashExitStatus);
  return EXCEPTION_EXECUTE_HANDLER;
}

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
  DllEngine(const sample::HostSettings& settings, const std::string& plugin)
      : plugin_(plugin.empty() ? kPluginFile : plugin) {
    SetUnhandledExceptionFilter(&ReportCrash);
    std::vector<int> answers;
    for (sample::DialogAnswer answer : settings.answers) answers.push_back(ButtonOf(answer));
    host_.SetMessageBoxAnswers(answers);
    host_.SetDefaultMessageBoxAnswer(plugin_host::kAnswerAbort);
    for (unsigned ordinal : settings.missingOrdinals) host_.HideHostOrdinal(ordinal);
  }

  bool Load(std::string* failure) override {
    if (host_.Load(plugin_)) return true;
    *failure = plugin_ + " did not load (error " + std::to_string(host_.LoadError()) + ")";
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
  std::string plugin_;
  plugin_host::PluginHost host_;  // resets the simulated host
};

}  // namespace

std::unique_ptr<Engine> MakeEngine(const sample::HostSettings& settings,
                                   const std::string& plugin) {
  return std::make_unique<DllEngine>(settings, plugin);
}

}  // namespace qarn_host
