#include <windows.h>

// It runs under the loader's lock, where neither loading a producer nor waiting for a thread is safe.
extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD, LPVOID)
{
    return TRUE;
}
