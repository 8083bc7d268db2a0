// A program the process tests start under various Windows names: it waits until it is
// killed.

#include <unistd.h>

int main() {
  while (true) ::pause();
}
