#pragma once
// MORVEK_EXPORT marks what the shared libraries export: the public classes and free
// functions of include/morvek/. The libraries are built with hidden visibility, so
// everything else (the detail namespace, helpers in src/) stays internal.

#if defined(__GNUC__) || defined(__clang__)
#define MORVEK_EXPORT __attribute__((visibility("default")))
#else
#define MORVEK_EXPORT
#endif
