// qarn-host's program: the command line to RunQarnHost, the output to the terminal or a pipe.
#include <iostream>
#include <string>
#include <vector>

#include "tools/host/qarn_host.h"

#if defined(_WIN32)
#include <fcntl.h>
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

int main(int argc, char** argv) {
#if defined(_WIN32)
  // The output is UTF-8 with line feeds, as on the machine that runs the program under Wine; a
  // console takes it as UTF-8 and passes the bold escapes on.
  _setmode(_fileno(stdout), _O_BINARY);
  _setmode(_fileno(stderr), _O_BINARY);
  SetConsoleOutputCP(CP_UTF8);
  HANDLE console = GetStdHandle(STD_OUTPUT_HANDLE);
  DWORD mode = 0;
  if (GetConsoleMode(console, &mode)) {
    SetConsoleMode(console, mode | ENABLE_VIRTUAL_TERMINAL_PROCESSING);
  }
  const bool terminal = _isatty(_fileno(stdout)) != 0;
#else
  const bool terminal = isatty(STDOUT_FILENO) != 0;
#endif
  std::ios::sync_with_stdio(false);
  const std::vector<std::string> arguments(argv + 1, argv + argc);
  const int status = qarn_host::RunQarnHost(arguments, std::cout, std::cerr, terminal);
  std::cout.flush();
  return status;
}
