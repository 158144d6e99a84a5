// Prints the screen's size as GetDeviceCaps answers it: "WIDTHxHEIGHT".
#include <windows.h>

#include <cstdio>

int main() {
    HDC screen = GetDC(nullptr);
    std::printf("%dx%d\n", GetDeviceCaps(screen, HORZRES), GetDeviceCaps(screen, VERTRES));
    ReleaseDC(nullptr, screen);
    return 0;
}
