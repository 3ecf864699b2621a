// The host's files (HostFileOpen, HostFilePrintf, HostFileClose). A file goes straight to disk
// as it is written, under the file directory, and is read back only on request: a long run
// keeps none of its contents in memory.
#include <cstdio>
#include <cstring>

#include "host/host_entries.h"
#include "sim/host_model.h"
#include "sim/host_state.h"

namespace sim {
namespace detail {

std::string Files::PathOf(const std::string& name) const {
  return directory.empty() ? name : directory + "/" + name;
}

FILE* Files::Known(HostFile file, const char* entry) const {
  FILE* stream = static_cast<FILE*>(file);
  if (open.count(stream) == 0) Fail(std::string(entry) + " with a handle the host never opened");
  return stream;
}

std::string Files::Read(const std::string& path, const char* mode) {
  FILE* stream = std::fopen(path.c_str(), mode);
  if (stream == nullptr) return {};
  std::string bytes;
  char chunk[4096];
  size_t got = 0;
  while ((got = std::fread(chunk, 1, sizeof chunk, stream)) > 0) bytes.append(chunk, got);
  std::fclose(stream);
  return bytes;
}

void Files::Reset() {
  for (const auto& file : open) std::fclose(file.first);
  open.clear();
  failFileOpen = false;
  printfCalls = 0;
  failPrintfAt = 0;
  failClose = false;
  textModeCrLf = false;
  directory.clear();
}

}  // namespace detail

namespace {

// Whether this platform's C runtime itself turns a text-mode line feed into CRLF.
#if defined(_WIN32)
constexpr bool kRuntimeWritesCrLf = true;
#else
constexpr bool kRuntimeWritesCrLf = false;
#endif

bool IsTextMode(const char* mode) { return std::strchr(mode, 'b') == nullptr; }

std::string WithCrLf(const std::string& text) {
  std::string out;
  out.reserve(text.size() + text.size() / 16);
  for (char c : text) {
    if (c == '\n') out.push_back('\r');
    out.push_back(c);
  }
  return out;
}

std::string WithoutCrLf(const std::string& bytes) {
  std::string out;
  out.reserve(bytes.size());
  for (size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') continue;
    out.push_back(bytes[i]);
  }
  return out;
}

}  // namespace

void HostModel::FailFileOpen(bool fail) { state_->files.failFileOpen = fail; }
void HostModel::SetFileDirectory(const std::string& directory) {
  state_->files.directory = directory;
}
void HostModel::FailFilePrintfAt(int nth) { state_->files.failPrintfAt = nth; }
void HostModel::FailFileClose(bool fail) { state_->files.failClose = fail; }
void HostModel::SetTextModeCrLf(bool on) { state_->files.textModeCrLf = on; }
std::string HostModel::FilePath(const std::string& name) const {
  return state_->files.PathOf(name);
}
std::string HostModel::FileBytes(const std::string& name) const {
  return detail::Files::Read(state_->files.PathOf(name), "rb");
}
std::string HostModel::FileText(const std::string& name) const {
  // On Win32 the runtime's text mode reads CRLF as a line feed; natively the model does it
  // for the files it wrote with CRLF.
  if (!kRuntimeWritesCrLf && state_->files.textModeCrLf) return WithoutCrLf(FileBytes(name));
  return detail::Files::Read(state_->files.PathOf(name), "rt");
}

HostFile HostModel::HostFileOpen(const char* name, const char* mode, int a, int b, int c) {
  detail::Files& f = state_->files;
  detail::CallInProgress call(state_->log, kOrdHostFileOpen);
  call.TextArgument(name).TextArgument(mode).Int(a).Int(b).Int(c);
  if (f.failFileOpen || name == nullptr || mode == nullptr) {
    return call.AnswerAddress(static_cast<HostFile>(nullptr));
  }
  FILE* stream = std::fopen(f.PathOf(name).c_str(), mode);
  if (stream != nullptr) f.open[stream] = IsTextMode(mode);
  return call.AnswerAddress(static_cast<HostFile>(stream));
}

int HostModel::HostFileClose(HostFile file) {
  detail::Files& f = state_->files;
  detail::CallInProgress call(state_->log, kOrdHostFileClose);
  call.Address(file);
  FILE* stream = f.Known(file, "HostFileClose");
  f.open.erase(stream);
  // fclose's answer: EOF when the last flush failed; the stream is gone either way.
  const int closed = std::fclose(stream);
  return call.Answer(f.failClose ? EOF : closed);
}

int HostModel::HostFilePrintf(HostFile file, const char* format, va_list values) {
  detail::Files& f = state_->files;
  detail::CallInProgress call(state_->log, kOrdHostFilePrintf);
  call.Address(file).TextArgument(format);
  FILE* stream = f.Known(file, "HostFilePrintf");
  const bool addCrLf = !kRuntimeWritesCrLf && f.textModeCrLf && f.open[stream];
  ++f.printfCalls;
  const bool scriptedFailure = f.failPrintfAt != 0 && f.printfCalls == f.failPrintfAt;
  if (format == nullptr) {
    call.Text("");
    return call.Answer(scriptedFailure ? -1 : 0);
  }
  // The host's own formatting, the C library's. Natively, with text-mode CRLF on, the model
  // stores the line ends as the host's platform does; otherwise the stream itself writes them.
  std::string written;
  if (call.Watched() || addCrLf) written = detail::FormatV(format, values);
  call.Text(written);
  // A full disk, scripted: nothing reaches the file.
  if (scriptedFailure) return call.Answer(-1);
  int result = 0;
  if (addCrLf) {
    const std::string stored = WithCrLf(written);
    result = std::fwrite(stored.data(), 1, stored.size(), stream) == stored.size()
                 ? static_cast<int>(written.size())
                 : -1;
  } else {
    va_list copy;
    va_copy(copy, values);
    result = std::vfprintf(stream, format, copy);
    va_end(copy);
  }
  // Every call goes to disk at once (a long run keeps nothing buffered); a flush the system
  // refuses is this call's failure, as fprintf reports it once its buffer fills.
  if (std::fflush(stream) != 0) result = -1;
  return call.Answer(result < 0 ? -1 : result);
}

}  // namespace sim
