// A module with one export, for the loader tests.
extern "C" __attribute__((visibility("default"))) int velmora_test_answer(int value)
{
    return value * 2 + 1;
}
