// The launcher program: shares its windows with the other programs of the
// sandbox (older launchers, the main program, the debug viewer), registers
// its messages, then runs the application object's start and end.
#include <string>

#include "app/bootline_app.h"
#include "app/registered_messages.h"
#include "app/typed_login.h"
#include "winport/ui/window.h"

namespace {

// The arguments as one command line, quoted where they hold blanks.
std::string CommandLineOf(int argc, char** argv) {
  std::string line;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (i > 1) line += ' ';
    line += argument.find_first_of(" \t") == std::string::npos ? argument : '"' + argument + '"';
  }
  return line;
}

}  // namespace

int main(int argc, char** argv) {
  winport::ShareWindowsInSandbox();
  bootline::Messages();
  bootline::UseTypedLoginFromEnvironment();
  bootline::CBootlineApp app(CommandLineOf(argc, argv));
  app.InitInstance();
  return app.ExitInstance();
}
