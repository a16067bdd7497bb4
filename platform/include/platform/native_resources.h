// Resources of a native module: the table that the build generates from the
// module's resource list, and that the native platform's FindResourceA serves.
#pragma once

struct NativeResource {
    const char* type;            // "BITMAP" or "WAVE"; null ends the table
    int id;
    const unsigned char* data;   // the file's bytes (a .bmp file, a RIFF file)
    unsigned size;
};

#define NATIVE_RESOURCES_EXPORT extern "C" __attribute__((visibility("default")))
