// Stands in for the browser in the keyboard tests: appends the address it is asked
// to open to a file, one a line, and shows nothing that could take the focus.
//   url_recorder.exe FILE URL
#include <windows.h>
#include <shellapi.h>

#include <cstdio>

int WINAPI wWinMain(HINSTANCE, HINSTANCE, PWSTR, int) {
  int count = 0;
  wchar_t** arguments = CommandLineToArgvW(GetCommandLineW(), &count);
  if (arguments == nullptr || count < 3) return 2;
  FILE* file = _wfopen(arguments[1], L"ab");
  if (file == nullptr) return 1;
  std::fprintf(file, "%ls\n", arguments[2]);
  std::fclose(file);
  LocalFree(arguments);
  return 0;
}
