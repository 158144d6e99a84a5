// Prints the platform clock's scale as the process starts with it.
#include <ceplatform/clock.h>

#include <cstdio>

int main() {
    std::printf("%.17g\n", CeGetClockScale());
    return 0;
}
