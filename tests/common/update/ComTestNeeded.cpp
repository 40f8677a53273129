// The library a test component needs beside it: a new version's new library.

extern "C" __attribute__((visibility("default"))) int zvComTestNeededValue()
{
    return 42;
}
