// A module without the export the loader tests look for.
extern "C" __attribute__((visibility("default"))) int velmora_test_other()
{
    return 7;
}
