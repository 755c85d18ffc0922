// Process entry point of tovrin.exe.
#include <windows.h>

#include "app/VelkorOLUpdate.h"

// Constructed during static initialisation, before the entry point runs.
app::VelkorOLUpdate theApp;

int WINAPI WinMain(HINSTANCE instance, HINSTANCE, LPSTR, int) { return app::RunApplication(instance, theApp); }
