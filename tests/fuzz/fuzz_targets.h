// fuzz_targets.h -- the fuzz targets: what each feeds its parser, and what must hold after
//
// Each takes one input of arbitrary bytes and returns 0; a broken property aborts with a
// line naming it. libFuzzer's drivers (fuzz_driver.cpp) call one each; the replay test runs
// every kept case of every target through the same functions in the ordinary test trees.
#pragma once

#include <cstddef>
#include <cstdint>

// The renderer's command line: the bytes split at each zero byte into arguments.
int FuzzRenderOptions(const uint8_t* data, size_t size);
// The renderer's --input script: the bytes as one script.
int FuzzRenderInput(const uint8_t* data, size_t size);
// The resource-script reader: the bytes as a script in an empty folder.
int FuzzRcScript(const uint8_t* data, size_t size);
// The same with includes and icons: the script, then after each 0xFF byte a file of its
// folder, its name on the first line and its bytes after.
int FuzzRcIncludes(const uint8_t* data, size_t size);
// The same with long scripts: pieces split at zero bytes, each repeated one more time than
// its first byte says, to 1 MiB, past the reader's limits.
int FuzzRcLong(const uint8_t* data, size_t size);
// The portable layer's .ico reader: the bytes as an icon file.
int FuzzIconImage(const uint8_t* data, size_t size);
// The control dialog's Particles field: the bytes up to the first zero as its text.
int FuzzParticleField(const uint8_t* data, size_t size);

// Aborts with the property's text and where it is when `holds` is false.
void FuzzCheck(bool holds, const char* property, const char* file, int line);
#define FUZZ_CHECK(property) FuzzCheck((property), #property, __FILE__, __LINE__)

// A parser's message: one line of printable ASCII, of at most `most` characters.
bool IsShortMessage(const char* text, size_t length, size_t most);
