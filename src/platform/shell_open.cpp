// The shell's "open": hands a URL, a mailto: address or a file to the
// desktop's handler in a detached process whose outcome nobody waits for.
#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#include "platform/platform.h"

namespace tapsmith {

void ShellOpen(std::string_view target) {
  if (target.empty()) return;
  const char* command = std::getenv("TAPSMITH_OPEN");
  if (!command || !*command) command = "xdg-open";
  // Everything the child needs is prepared before fork: after it only
  // async-signal-safe calls are allowed (other threads may hold locks).
  ZoneVector<char> argument(target.begin(), target.end());
  argument.push_back('\0');
  char* const argv[] = {const_cast<char*>(command), argument.data(), nullptr};

  pid_t child = fork();
  if (child < 0) return;
  if (child == 0) {
    // The intermediate child starts the handler in a new session and leaves at
    // once, so the handler is adopted by init and never becomes our zombie.
    setsid();
    pid_t handler = fork();
    if (handler == 0) {
      // The handler (a browser, a mail program) may run for long: it keeps
      // none of this program's descriptors, whether or not they were opened
      // close-on-exec.
      close_range(3, ~0u, 0);
      int devNull = open("/dev/null", O_RDWR);
      if (devNull >= 0) {
        dup2(devNull, 0);
        dup2(devNull, 1);
        dup2(devNull, 2);
        if (devNull > 2) close(devNull);
      }
      execvp(command, argv);
      _exit(127);
    }
    _exit(0);
  }
  int status;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
}

}  // namespace tapsmith
