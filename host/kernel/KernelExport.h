// What the host services library shows to the programs and libraries that use it: everything else
// it builds is hidden (the libraries are built with hidden symbols by default).
#pragma once

#define KT_KERNEL_EXPORT __attribute__((visibility("default")))
