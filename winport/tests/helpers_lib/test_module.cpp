// A small library the module tests load and look into.

extern "C" int WinportTestAdd(int a, int b) { return a + b; }
