// Program entry.
#include <cstdio>

int main(int argc, char** argv) {
  (void)argc;
  (void)argv;
  std::printf("usage: tapsmith [--help | --version]  (FIR filter designer; the window is not built yet)\n");
  return 0;
}
