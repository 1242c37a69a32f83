#pragma once
// Thin layer over what the kernel tells about the process.
#include <QString>
#include <cstdint>

namespace ac {

// The system's message for an errno value ("No such file or directory").
// Negative values are getaddrinfo() codes and get its messages.
QString ErrorText(int code);

// Resident set of this process in bytes (from /proc/self/statm); -1 when the
// file cannot be opened, 0 when it cannot be read.
int64_t WorkingSetBytes();

// Lets the allocator keep freed picture-sized blocks (up to 32 MiB each, up
// to 512 MiB in all) for the next picture instead of handing them back to
// the kernel: a fresh block is faulted in page by page, which costs more than
// the pixels written into it. All threads share the kept blocks (one
// allocator arena). Called once at start, before any thread.
void KeepFreedPictureMemory();

}  // namespace ac
