// Loaded by name from the library tests.
extern "C" int corelaneTestAnswer()
{
    return 42;
}
