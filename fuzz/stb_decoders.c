/* The picture and Vorbis decoders the loaders call, compiled from the system's stb headers into
 * each fuzzer with its instrumentation, in place of the system library's uninstrumented build:
 * the fuzzers then see, and steer by, the branches inside the decoders too. Same headers, same
 * (default) options as the system's build, so the game and its fuzzers decode alike. */
#define STB_IMAGE_IMPLEMENTATION
#include <stb_image.h>
#include <stb_vorbis.h>
