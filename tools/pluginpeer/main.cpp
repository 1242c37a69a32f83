// A stand-in of the browser plug-in for tests: connects to the program's
// plug-in socket, announces its window, can leave a message block and ask
// the program to close, and acknowledges every event it gets; on the order
// event it copies the order block out to a file. Plain POSIX, no Qt, as a
// plug-in of another program would be.
//
//   albumcraft-pluginpeer --socket PATH [--handle N] [--message TEXT] [--stop N]
//                         [--close W] [--order-out FILE] [--events-out FILE]
//                         [--no-ack] [--exit-after N]
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <string>
#include <sys/mman.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

bool SendLine(int fd, const std::string& line) {
  const std::string out = line + "\n";
  return write(fd, out.data(), out.size()) == ssize_t(out.size());
}

// The message block: UTF-16LE text (ASCII given here) and the stop flag.
bool WriteMessageBlock(const std::string& text, int stop) {
  shm_unlink("/albumcraftMessageMap");
  const int fd = shm_open("/albumcraftMessageMap", O_CREAT | O_RDWR, 0600);
  if (fd < 0 || ftruncate(fd, 516) != 0) return false;
  auto* p = static_cast<unsigned char*>(mmap(nullptr, 516, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0));
  close(fd);
  if (p == MAP_FAILED) return false;
  std::memset(p, 0, 516);
  for (size_t i = 0; i < text.size() && i < 255; ++i) p[2 * i] = static_cast<unsigned char>(text[i]);
  const auto s = static_cast<std::uint32_t>(stop);
  for (int i = 0; i < 4; ++i) p[512 + i] = static_cast<unsigned char>(s >> (8 * i));
  munmap(p, 516);
  return true;
}

bool CopyOrderBlock(const std::string& target) {
  const int fd = shm_open("/ALLDoneMemoryMap", O_RDONLY, 0);
  if (fd < 0) return false;
  struct stat st{};
  if (fstat(fd, &st) != 0 || st.st_size < 140) {
    close(fd);
    return false;
  }
  void* p = mmap(nullptr, 140, PROT_READ, MAP_SHARED, fd, 0);
  close(fd);
  if (p == MAP_FAILED) return false;
  FILE* f = std::fopen(target.c_str(), "wb");
  if (f) {
    std::fwrite(p, 1, 140, f);
    std::fclose(f);
  }
  munmap(p, 140);
  return f != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  std::string socketPath, handle = "4660", message, orderOut, eventsOut, closeArg;
  int stop = 0, exitAfter = -1;
  bool ack = true, haveMessage = false;
  for (int i = 1; i < argc; ++i) {
    const std::string a = argv[i];
    auto next = [&]() -> std::string { return i + 1 < argc ? argv[++i] : std::string(); };
    if (a == "--socket") socketPath = next();
    else if (a == "--handle") handle = next();
    else if (a == "--message") { message = next(); haveMessage = true; }
    else if (a == "--stop") stop = std::atoi(next().c_str());
    else if (a == "--close") closeArg = next();
    else if (a == "--order-out") orderOut = next();
    else if (a == "--events-out") eventsOut = next();
    else if (a == "--no-ack") ack = false;
    else if (a == "--exit-after") exitAfter = std::atoi(next().c_str());
  }
  const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
  sockaddr_un addr{};
  addr.sun_family = AF_UNIX;
  if (socketPath.empty() || socketPath.size() >= sizeof addr.sun_path) return 2;
  std::strcpy(addr.sun_path, socketPath.c_str());
  if (connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) return 3;
  if (!handle.empty() && handle != "none") SendLine(fd, "Send ActiveX Handle " + handle);
  if (haveMessage && !WriteMessageBlock(message, stop)) return 4;
  if (!closeArg.empty()) SendLine(fd, "Send ActiveX Close " + closeArg);

  std::string buffer;
  char chunk[256];
  int events = 0;
  while (exitAfter < 0 || events < exitAfter) {
    const ssize_t n = read(fd, chunk, sizeof chunk);
    if (n <= 0) break;
    buffer.append(chunk, size_t(n));
    for (size_t nl; (nl = buffer.find('\n')) != std::string::npos;) {
      const std::string line = buffer.substr(0, nl);
      buffer.erase(0, nl + 1);
      const std::string prefix = "Process FireEvent ";
      if (line.compare(0, prefix.size(), prefix) != 0) continue;
      const std::string id = line.substr(prefix.size());
      if (id == "6" && !orderOut.empty()) CopyOrderBlock(orderOut);
      if (!eventsOut.empty()) {
        FILE* f = std::fopen(eventsOut.c_str(), "a");
        if (f) {
          std::fprintf(f, "%s\n", id.c_str());
          std::fclose(f);
        }
      }
      if (ack) SendLine(fd, "Acknowledge FireEvent " + id);
      ++events;
    }
  }
  close(fd);
  return 0;
}
