// Ends with the status given, printing nothing, or first the line given after
// it: the programs that scripts/wine-run's own check runs.
// Usage: exit_status.exe STATUS [LINE]
#include <cstdio>
#include <cstdlib>

int main(int argc, char** argv) {
    if (argc < 2) return 2;
    if (argc > 2) std::printf("%s\n", argv[2]);
    return std::atoi(argv[1]);
}
