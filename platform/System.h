#pragma once
// Thin layer over what the kernel tells about the process.
#include <QImage>
#include <QSize>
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

// A picture of print size (tens of megabytes) in memory of its own, mapped
// in huge pages where the kernel offers them: a print-size canvas is faulted
// in a few dozen times instead of some twenty thousand, which on a virtual
// machine costs more than drawing the page. Behaves as any QImage (copies
// detach as usual). When the last copy goes, the memory is kept for the next
// picture of about its size (up to 32 MiB of such memory in all, the rest is
// unmapped): a fresh mapping is faulted in and zeroed by the kernel, and
// unmapping stops every core that ran one of our threads. Its pixels are not
// initialised. Null when the size is empty or the memory
// cannot be had.
QImage NewLargeImage(QSize size, QImage::Format format);

// A picture of size and format (32 bits a pixel) made in place in the first
// bytes of whole's memory, its rows packed one after another: whole's memory
// is kept while the picture lives, and the pages past the picture's own
// bytes are given back to the system at once (a picture made over the
// working memory it was worked out in keeps no more than itself). Null when
// whole is too small for it.
QImage LeadingPicture(QImage whole, QSize size, QImage::Format format);

// Asks the kernel to back the whole huge pages inside bytes of ordinary
// memory at data by huge pages as they are first touched: a large buffer
// about to be filled (a file read whole) is faulted in a few times instead
// of thousands. Only a hint; nothing happens for a buffer under 2 MiB.
void PreferHugePages(void* data, size_t bytes);

}  // namespace ac
