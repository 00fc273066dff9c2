#include <windows.h>

#include "platform/app.h"
#include "platform/registry.h"
#include "uninstall/run.h"

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    InitApplication();
    try {
        RunUninstall();
    } catch (const RegistryReadError& error) {
        // A registry value of the wrong type ends the run where it was read.
        ShowErrorBox(error.what());
        ExitProgram(1);
    }
    ExitProgram(0);
}
