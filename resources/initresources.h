#pragma once
// The program's pictures and sounds are compiled into a static library: nothing registers them
// until someone asks. Every resource file is registered here, once; the program calls it at start
// and the windows that show pictures call it too, so a window made on its own (a test, a window
// opened before the main one) finds its pictures as well.
void InitResources();
