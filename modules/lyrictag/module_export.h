#pragma once
// An export of a module: a C name, visible although the module hides everything else.

#define VELMORA_MODULE_EXPORT extern "C" __attribute__((visibility("default")))
