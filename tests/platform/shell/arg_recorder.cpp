// A program for the shell tests: writes its working directory and its
// arguments, one per line, to the file that ARG_RECORDER_OUT names.
#include <unistd.h>

#include <climits>
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    const char* out = std::getenv("ARG_RECORDER_OUT");
    if (!out) return 2;
    std::FILE* file = std::fopen(out, "w");
    if (!file) return 2;
    char cwd[PATH_MAX];
    std::fprintf(file, "cwd %s\n", getcwd(cwd, sizeof cwd) ? cwd : "?");
    for (int i = 1; i < argc; ++i) std::fprintf(file, "arg %s\n", argv[i]);
    std::fclose(file);
    return 0;
}
