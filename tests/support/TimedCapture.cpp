/*
 * Collects raw audio on a thread of its own and notes when each read returned. Either constructor
 * opens a source and calls Start; Run then appends to Bytes and Arrivals until the stream ends or
 * Stop asks it to finish. Those two belong to the reading thread until Stop has joined it, and
 * Stop then turns the bytes into samples. While recording, other threads follow progress through
 * the atomic Received.
 */
#include "support/TimedCapture.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <cstring>

#include "support/SoundServer.h"

CTimedCapture::CTimedCapture(const CSoundServer& server, const std::string& log) {
  BackgroundOptions o;
  o.Args = {"parec",
            "--device=" + server.Monitor(),
            "--raw",
            "--format=s16le",
            "--rate=48000",
            "--channels=2",
            "--latency-msec=2",
            "--client-name=zolvi-measure"};
  o.Env = server.ClientEnv();
  o.LogPath = log;
  o.PipeOutput = true;
  Recorder = CBackgroundProcess(o);
  if (!Recorder.Started()) return;
  // A descriptor of our own, which stays open until Stop closes it, after the last data has been
  // read.
  Fd = dup(Recorder.OutputFd());
  Start();
}

CTimedCapture::CTimedCapture(const std::string& fifo) {
  if (mkfifo(fifo.c_str(), 0600) != 0) return;
  // Non-blocking, as opening would otherwise wait for a writer. It comes before our writing end
  // because a non-blocking open for writing fails while a FIFO has no reader.
  Fd = open(fifo.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
  if (Fd < 0) return;
  // With a writer of our own the reads never see the end of the stream
  // before the real writer has come.
  KeepOpen = open(fifo.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
  Start();
}

void CTimedCapture::Start() {
  // Room for a minute at 4 bytes a frame, 11,520,000 bytes, so the reader need not stop to move
  // the buffer; longer recordings still grow it.
  Bytes.reserve(std::size_t{60} * Rate * 4);
  Reader = std::thread(&CTimedCapture::Run, this);
}

void CTimedCapture::Run() {
  std::vector<unsigned char> block(65536);
  for (;;) {
    pollfd p{Fd, POLLIN, 0};
    const int ready = poll(&p, 1, 20);
    if (ready <= 0) {
      // Looked at when nothing is waiting, so data already in the pipe is read before the thread
      // ends.
      if (StopRequested.load()) return;
      continue;
    }
    const ssize_t got = read(Fd, block.data(), block.size());
    const std::int64_t now = std::chrono::duration_cast<std::chrono::nanoseconds>(
                                 std::chrono::steady_clock::now().time_since_epoch())
                                 .count();
    if (got == 0) return;  // the recorder has gone
    if (got < 0) {
      if (errno == EAGAIN || errno == EINTR) continue;
      return;
    }
    // Frames are counted from the total bytes, as a read may end inside a frame: reads of 10 and
    // then 6 bytes cover frames 0 to 2 and 2 to 4. A read that completes no frame gets no stamp.
    const std::int64_t first = static_cast<std::int64_t>(Bytes.size() / 4);
    Bytes.insert(Bytes.end(), block.begin(), block.begin() + got);
    const std::int64_t end = static_cast<std::int64_t>(Bytes.size() / 4);
    if (end > first) Arrivals.push_back({now, first, end});
    Received.store(end);
  }
}

bool CTimedCapture::WaitForData(int seconds) const {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(seconds);
  while (Received.load() == 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  return true;
}

void CTimedCapture::Stop() {
  // Makes a second call, such as the destructor's, return at once.
  if (Fd < 0) return;
  // parec writes out what it holds when it is asked to end.
  if (Recorder.Started()) Recorder.Stop(SIGINT, 5);
  StopRequested.store(true);
  // Bytes may be touched from here on, once the thread has ended.
  if (Reader.joinable()) Reader.join();
  close(Fd);
  Fd = -1;
  if (KeepOpen >= 0) close(KeepOpen);
  KeepOpen = -1;
  // An odd last byte is dropped.
  Recorded.resize(Bytes.size() / 2);
  std::memcpy(Recorded.data(), Bytes.data(), Recorded.size() * 2);
}
