// A shared library of another program that lands in the component folder: it exports no
// component entry point.

extern "C" __attribute__((visibility("default"))) int zvPlainModuleAnswer()
{
    return 42;
}
