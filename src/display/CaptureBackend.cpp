#include "display/CaptureBackend.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>
#include <array>
#include <atomic>
#include <bit>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "display/ChildProcess.h"
#include "display/ColourWidening.h"
#include "display/FrameQueue.h"
#include "display/PngWriter.h"
#include "display/WavWriter.h"
#include "display/Yuv420.h"

namespace {

std::atomic<int> StopSoon{0};
std::atomic<int> StopSignal{0};
static_assert(std::atomic<int>::is_always_lock_free);

// How often (in refreshes) the room left for the recording is looked at,
// and what it must leave free beyond the finished file: what the encoders
// hold and what a few more frames take.
constexpr std::uint64_t RoomCheckEvery = 10;
constexpr std::uint64_t RoomMargin = 8u << 20;
constexpr std::uint64_t WavHeaderBytes = 44;

// The files a video recording's scratch directory may hold.
constexpr const char* ScratchFiles[] = {"video.mkv", "sound.mka", "ffmpeg.log", "output"};
constexpr std::string_view ScratchTag = ".zolvi-";

bool EndsWith(const std::string& s, const char* tail) {
  const std::size_t n = std::strlen(tail);
  if (s.size() < n) return false;
  for (std::size_t i = 0; i < n; ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - n + i])) != tail[i]) return false;
  return true;
}

bool IsDirectory(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

std::string ParentOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return path.substr(0, slash);
}

std::string BaseNameOf(const std::string& path) {
  const std::size_t slash = path.find_last_of('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

std::uint64_t FileSize(const std::string& path) {
  struct stat st {};
  return stat(path.c_str(), &st) == 0 ? static_cast<std::uint64_t>(st.st_size) : 0;
}

std::string Megabytes(std::uint64_t bytes) {
  char text[32];
  std::snprintf(text, sizeof text, "%.1f MB", static_cast<double>(bytes) / 1e6);
  return text;
}

const char* SignalName(int signal) {
  switch (signal) {
    case SIGINT:
      return "SIGINT";
    case SIGTERM:
      return "SIGTERM";
    default:
      return "a signal";
  }
}

// A scratch directory's name: ".NAME.zolvi-PID-XXXXXX". The process that
// made it, or 0 for a name of another kind.
pid_t ScratchOwner(const std::string& name) {
  if (name.size() < 2 || name[0] != '.') return 0;
  const std::size_t tag = name.rfind(ScratchTag);
  if (tag == std::string::npos || tag == 0) return 0;
  std::size_t at = tag + ScratchTag.size();
  const std::size_t digits = at;
  long pid = 0;
  while (at < name.size() && name[at] >= '0' && name[at] <= '9' && pid < (1L << 30))
    pid = pid * 10 + (name[at++] - '0');
  const bool scratch =
      at > digits && at < name.size() && name[at] == '-' && name.size() - at - 1 == 6;
  return scratch && pid > 0 && pid < (1L << 30) ? static_cast<pid_t>(pid) : 0;
}

bool HoldsOnlyScratchFiles(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return false;
  bool only = true;
  while (const dirent* e = readdir(d)) {
    const std::string_view name = e->d_name;
    if (name == "." || name == "..") continue;
    bool known = false;
    for (const char* file : ScratchFiles) known = known || name == file;
    only = only && known;
  }
  closedir(d);
  return only;
}

// Removes the scratch directories that recordings beside `dir` left when
// they died without finishing: those of this user whose process is gone and
// that no process holds locked. The lock alone does not tell: a recording
// that has just made its directory has not locked it yet. A directory that
// holds anything else is left alone.
void RemoveDeadScratch(const std::string& dir) {
  DIR* d = opendir(dir.c_str());
  if (!d) return;
  while (dirent* e = readdir(d)) {
    const std::string name = e->d_name;
    const pid_t owner = ScratchOwner(name);
    if (owner == 0 || ::kill(owner, 0) == 0 || errno != ESRCH) continue;
    const std::string path = dir + "/" + name;
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != geteuid()) continue;
    const int fd = open(path.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) continue;
    if (flock(fd, LOCK_EX | LOCK_NB) == 0 && HoldsOnlyScratchFiles(path)) {
      for (const char* file : ScratchFiles) unlinkat(fd, file, 0);
      if (rmdir(path.c_str()) == 0)
        std::fprintf(stderr, "zolvi: removed what an unfinished recording left: %s\n",
                     path.c_str());
    }
    close(fd);
  }
  closedir(d);
}

std::string RateText(std::uint32_t milliHz) { return std::to_string(milliHz) + "/1000"; }

std::string ShowTime(std::uint64_t refreshes, std::uint32_t milliHz) {
  const double seconds = static_cast<double>(refreshes) * 1000.0 / milliHz;
  char text[32];
  std::snprintf(text, sizeof text, "%d:%04.1f", static_cast<int>(seconds / 60),
                seconds - 60.0 * static_cast<int>(seconds / 60));
  return text;
}

// The last lines of the encoder's messages, to say why it failed.
std::string TailOf(const std::string& path) {
  std::FILE* f = std::fopen(path.c_str(), "rb");
  if (!f) return {};
  std::string text;
  char buffer[4096];
  std::size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
  std::fclose(f);
  if (text.size() > 600) text = "..." + text.substr(text.size() - 600);
  return text;
}

}  // namespace

void StopRecordingSoon(int signal) {
  StopSignal.store(signal);
  StopSoon.store(1);
}

CaptureKind CaptureKindFor(const std::string& path) {
  if (path.empty()) return CaptureKind::Unknown;
  if (path.back() == '/' || IsDirectory(path)) return CaptureKind::Directory;
  if (EndsWith(path, ".mp4")) return CaptureKind::Mp4;
  if (EndsWith(path, ".mkv")) return CaptureKind::Mkv;
  return CaptureKind::Unknown;
}

bool CheckCaptureTarget(const std::string& path, std::string& error) {
  switch (CaptureKindFor(path)) {
    case CaptureKind::Unknown:
      error = "cannot tell what to record into '" + path +
              "': name a .mp4 or .mkv file, or a directory for PNG frames";
      return false;
    case CaptureKind::Directory:
      if (!IsDirectory(path) && !IsDirectory(ParentOf(path.substr(0, path.size() - 1)))) {
        error = "the directory '" + ParentOf(path.substr(0, path.size() - 1)) +
                "' for the recording does not exist";
        return false;
      }
      return true;
    case CaptureKind::Mp4:
    case CaptureKind::Mkv:
      if (!IsDirectory(ParentOf(path))) {
        error = "the directory '" + ParentOf(path) + "' for the recording does not exist";
        return false;
      }
      if (!ProgramOnPath("ffmpeg")) {
        error =
            "recording a video needs the ffmpeg program, which was not found; install it "
            "(on Debian: apt-get install ffmpeg) or record PNG frames into a directory";
        return false;
      }
      return true;
  }
  return false;
}

struct CCaptureBackend::State {
  CaptureSettings Settings;
  CaptureKind Kind = CaptureKind::Unknown;

  std::string WorkDir;     // temporary files of a video recording, beside it
  int WorkLock = -1;       // WorkDir, held locked while the recording lives
  int FolderLock = -1;     // a directory of frames, held locked while it is written
  std::string VideoPath;   // the video alone, before the sound is added
  std::string OutputPath;  // the two put together, before it is renamed into place
  std::string AudioPath;   // sound.wav of a directory, or the encoded sound alone
  std::string LogPath;
  ChildProcess Encoder;       // the video
  ChildProcess SoundEncoder;  // the sound, in a process of its own: one pipe each
  CWavWriter Wav;

  std::array<Pixel16, FramePixels> Screen{};
  std::array<Pixel16, FramePixels> Latest{};
  // Converting and writing run on a thread of their own, beside the show.
  std::unique_ptr<CFrameQueue> Frames;
  std::string WriterError;              // set by the writer thread before it gives up
  std::vector<std::uint8_t> Converted;  // the writer thread's buffer

  std::uint64_t Refreshes = 0;
  std::uint64_t SoundFrames = 0;  // stereo sample frames taken in so far
  bool Started = false;
  bool Finished = false;
  bool Failed = false;
  bool Key = false;
  bool Bounded = false;    // MaxRefreshes reached: nothing more is recorded
  bool OutOfRoom = false;  // ended early for want of room
  int Interrupt = 0;       // the signal that ended the show early
  bool ProgressOnTerminal = false;
  bool LineOpen = false;  // a progress line without its line end is on the terminal
  std::chrono::steady_clock::time_point WallStart;

  // One line on standard error, below a progress line that is still open.
  void Tell(const std::string& text) {
    std::fprintf(stderr, "%szolvi: %s\n", LineOpen ? "\n" : "", text.c_str());
    std::fflush(stderr);
    LineOpen = false;
  }
  void Fail(const std::string& why) {
    if (!Failed) Tell("recording " + Settings.Path + " failed: " + why);
    Failed = true;
    Key = true;  // let the show end soon; nothing more is recorded
  }
  // Refreshes in the file: past its bound the show runs on unrecorded.
  std::uint64_t Recorded() const { return Bounded ? Settings.MaxRefreshes : Refreshes; }
  std::string ShowLength() const { return ShowTime(Recorded(), Settings.RefreshRate); }
  bool MakeWorkDir();
  void CheckRoom();
  bool Open();
  void PushFrame();
  void WriteSound(const std::int16_t* stereo, int frames);
  void EndLastRefresh();
  bool WriteFrame(const CFrameQueue::Frame& frame, std::uint64_t number);
  void Progress(bool last);
  bool Mux();
  void RemoveWork();
  void RemoveStaleFrames();
  void Finish();
  void ReleaseFolder() {
    if (FolderLock >= 0) close(FolderLock);
    FolderLock = -1;
  }
  ~State() { ReleaseFolder(); }
};

bool CCaptureBackend::State::Open() {
  if (Kind == CaptureKind::Directory) {
    std::string dir = Settings.Path;
    while (dir.size() > 1 && dir.back() == '/') dir.pop_back();
    Settings.Path = dir;
    if (!IsDirectory(dir) && mkdir(dir.c_str(), 0777) != 0) {
      Fail("cannot make the directory: " + std::string(std::strerror(errno)));
      return false;
    }
    // Two recordings into one directory would mix their frames, and the end
    // of the shorter one would remove the longer one's later frames.
    FolderLock = open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (FolderLock < 0 || flock(FolderLock, LOCK_EX | LOCK_NB) != 0) {
      Fail(errno == EWOULDBLOCK
               ? "another recording is writing into this directory; let it end, or record "
                 "into another one"
               : "cannot lock the directory: " + std::string(std::strerror(errno)));
      return false;
    }
    AudioPath = dir + "/sound.wav";
    errno = 0;
    if (!Wav.Open(AudioPath, Settings.SampleRate, 2)) {
      Fail("cannot write " + AudioPath +
           (errno != 0 ? ": " + std::string(std::strerror(errno)) : ""));
      return false;
    }
    return true;
  }
  if (!MakeWorkDir()) return false;
  VideoPath = WorkDir + "/video.mkv";
  AudioPath = WorkDir + "/sound.mka";
  LogPath = WorkDir + "/ffmpeg.log";
  OutputPath = WorkDir + "/output";
  std::vector<std::string> argv = {"ffmpeg",
                                   "-hide_banner",
                                   "-nostdin",
                                   "-loglevel",
                                   "error",
                                   "-y",
                                   "-f",
                                   "rawvideo",
                                   "-pixel_format",
                                   Kind == CaptureKind::Mp4 ? "yuv420p" : "bgr0",
                                   "-video_size",
                                   "320x200",
                                   "-framerate",
                                   RateText(Settings.RefreshRate),
                                   "-i",
                                   "pipe:3",
                                   "-vf",
                                   Settings.SquarePixels ? "setsar=1" : "setsar=6/5"};
  if (Kind == CaptureKind::Mp4)
    argv.insert(argv.end(), {"-c:v", "libx264", "-preset", "superfast", "-crf", "14", "-colorspace",
                             "smpte170m", "-color_range", "tv"});
  else  // lossless: the 8-bit channels decode back to the very same 5:6:5 pixels
    // Constant quantiser, no B-frames: looking ahead would only add latency.
    argv.insert(argv.end(), {"-c:v", "libx264rgb", "-preset", "ultrafast", "-qp", "0",
                             "-x264-params", "rc-lookahead=0:sync-lookahead=0"});
  // Small clusters: the scratch file on the disk stays close behind what
  // was sent, so that the room it takes can be told while it grows.
  argv.insert(argv.end(), {"-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
                           "-cluster_size_limit", "1048576", "-cluster_time_limit", "1000", "-f",
                           "matroska", VideoPath});
  std::string error;
  Encoder = StartChild(argv, LogPath, true, error);
  if (Encoder.Pid < 0) {
    Fail(error);
    return false;
  }
  // The sound is encoded while the show runs, beside the video: encoding it
  // only at the end would take longer than the whole recording.
  std::vector<std::string> sound = {"ffmpeg",   "-hide_banner",
                                    "-nostdin", "-loglevel",
                                    "error",    "-y",
                                    "-f",       "s16le",
                                    "-ar",      std::to_string(Settings.SampleRate),
                                    "-ac",      "2",
                                    "-i",       "pipe:3"};
  if (Kind == CaptureKind::Mp4)
    // The fast coder: the default one alone takes longer than the show.
    sound.insert(sound.end(), {"-c:a", "aac", "-aac_coder", "fast", "-b:a", "192k"});
  else
    sound.insert(sound.end(), {"-c:a", "flac"});
  sound.insert(sound.end(), {"-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1",
                             "-cluster_size_limit", "1048576", "-cluster_time_limit", "1000", "-f",
                             "matroska", AudioPath});
  SoundEncoder = StartChild(sound, LogPath, true, error);
  if (SoundEncoder.Pid < 0) {
    Fail(error);
    KillChild(Encoder);
    return false;
  }
  return true;
}

bool CCaptureBackend::State::MakeWorkDir() {
  const std::string dir = ParentOf(Settings.Path);
  RemoveDeadScratch(dir);
  std::string name = dir + "/." + BaseNameOf(Settings.Path) + std::string(ScratchTag) +
                     std::to_string(getpid()) + "-XXXXXX";
  if (mkdtemp(name.data()) == nullptr) {
    Fail("cannot make a directory for its scratch files in " + dir + ": " + std::strerror(errno));
    return false;
  }
  WorkDir = name;
  // Held for as long as this process lives: a later recording that finds
  // the directory unlocked knows that its owner is gone.
  WorkLock = open(WorkDir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
  if (WorkLock < 0 || flock(WorkLock, LOCK_EX | LOCK_NB) != 0) {
    Fail("cannot lock " + WorkDir + ": " + std::strerror(errno));
    return false;
  }
  return true;
}

// Ends the recording while the file can still be finished: a video is put
// together from its scratch files at the end, which takes as much room
// again; frames and sound are written as they come. The largest file the
// process may write (ulimit -f) bounds the finished file too.
void CCaptureBackend::State::CheckRoom() {
  if (OutOfRoom || Failed || !Started || Finished) return;
  const std::string& dir = Kind == CaptureKind::Directory ? Settings.Path : WorkDir;
  struct statvfs fs {};
  const std::uint64_t room = statvfs(dir.c_str(), &fs) == 0
                                 ? static_cast<std::uint64_t>(fs.f_bavail) * fs.f_frsize
                                 : UINT64_MAX;
  rlimit limit{};
  const std::uint64_t largest =
      getrlimit(RLIMIT_FSIZE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY
          ? static_cast<std::uint64_t>(limit.rlim_cur)
          : UINT64_MAX;
  // What finishing still takes, and the largest file the recording makes.
  std::uint64_t finishing = 0, biggest = 0;
  if (Kind == CaptureKind::Directory) {
    biggest = WavHeaderBytes + SoundFrames * 4;  // sound.wav
  } else {
    finishing = FileSize(VideoPath) + FileSize(AudioPath);
    biggest = finishing;
  }
  const std::uint64_t margin = RoomMargin + finishing / 32;
  if (room >= finishing + margin && (largest == UINT64_MAX || biggest + margin <= largest)) return;
  OutOfRoom = true;
  Key = true;
  if (room < finishing + margin)
    Tell("the disk holding " + Settings.Path + " is nearly full (" + Megabytes(room) +
         " left): the recording ends at " + ShowLength() + " of the show and keeps what it has");
  else
    Tell(Settings.Path + " would grow past the largest file this process may write (" +
         Megabytes(largest) + ", ulimit -f): the recording ends at " + ShowLength() +
         " of the show and keeps what it has");
}

void CCaptureBackend::State::PushFrame() {
  if (Failed) return;
  if (!Frames->Push(Latest)) Fail(WriterError);
}

bool CCaptureBackend::State::WriteFrame(const CFrameQueue::Frame& frame, std::uint64_t number) {
  if (Kind == CaptureKind::Directory) {
    Converted.resize(FramePixels * 3);
    WidenToRgb24(frame.data(), FramePixels, Converted.data());
    char file[40];
    std::snprintf(file, sizeof file, "/frame-%06llu.png", static_cast<unsigned long long>(number));
    const bool square = Settings.SquarePixels;
    if (!WritePng(Settings.Path + file, Converted.data(), ScreenWidth, ScreenHeight, square ? 1 : 6,
                  square ? 1 : 5)) {
      WriterError = "cannot write " + Settings.Path + file;
      return false;
    }
    return true;
  }
  if (Kind == CaptureKind::Mp4) {
    // The encoder gets the frame in its own colour form, converted here
    // from the shared widening table.
    Converted.resize(Yuv420Bytes);
    ConvertToYuv420(frame.data(), Converted.data());
  } else {
    // Little-endian words of (red << 16) | (green << 8) | blue: the bytes
    // are blue, green, red, 0, which the lossless encoder takes as they are.
    static_assert(std::endian::native == std::endian::little);
    Converted.resize(FramePixels * sizeof(std::uint32_t));
    WidenToXrgb32(frame.data(), FramePixels, reinterpret_cast<std::uint32_t*>(Converted.data()));
  }
  if (!WriteAll(Encoder.Input, Converted.data(), Converted.size())) {
    WriterError = "the ffmpeg program stopped taking frames:\n" + TailOf(LogPath);
    return false;
  }
  return true;
}

void CCaptureBackend::State::Progress(bool last) {
  const bool due = ProgressOnTerminal ? Refreshes % 35 == 0 : Refreshes % 700 == 0;
  if (!last && !due) return;
  const double wall =
      std::chrono::duration<double>(std::chrono::steady_clock::now() - WallStart).count();
  const double show = static_cast<double>(Recorded()) * 1000.0 / Settings.RefreshRate;
  const std::string note = Settings.ProgressNote ? ", " + Settings.ProgressNote() : "";
  std::fprintf(stderr, "%sRecording %s: %s of the show, %llu frames%s, %.1fx real time%s",
               ProgressOnTerminal ? "\r" : "", Settings.Path.c_str(), ShowLength().c_str(),
               static_cast<unsigned long long>(Recorded()), note.c_str(),
               wall > 0 ? show / wall : 0.0, ProgressOnTerminal && !last ? "   " : "\n");
  std::fflush(stderr);
  LineOpen = ProgressOnTerminal && !last;
}

bool CCaptureBackend::State::Mux() {
  const std::string& partial = OutputPath;
  std::vector<std::string> argv = {"ffmpeg", "-hide_banner", "-nostdin", "-loglevel", "error", "-y",
                                   "-i", VideoPath, "-i", AudioPath, "-map", "0:v:0", "-map",
                                   "1:a:0", "-c", "copy",
                                   // ffmpeg reads each input on a thread of its own; left to
                                   // itself it stops waiting for the slower one after 10 s of
                                   // show and writes what it has, so the order of the packets
                                   // in the file would depend on the machine's load. Always
                                   // waiting puts them in time order on every run.
                                   "-max_interleave_delta", "0"};
  if (Kind == CaptureKind::Mp4)
    argv.insert(argv.end(), {"-movflags", "+faststart", "-f", "mp4"});
  else
    argv.insert(argv.end(), {"-f", "matroska"});
  argv.insert(argv.end(),
              {"-fflags", "+bitexact", "-flags", "+bitexact", "-map_metadata", "-1", partial});
  std::string error;
  ChildProcess muxer = StartChild(argv, LogPath, false, error);
  if (muxer.Pid < 0) {
    Fail(error);
    return false;
  }
  if (WaitChild(muxer) != 0) {
    std::remove(partial.c_str());
    Fail("the ffmpeg program could not put the sound in:\n" + TailOf(LogPath));
    return false;
  }
  if (std::rename(partial.c_str(), Settings.Path.c_str()) != 0) {
    Fail("cannot rename " + partial + ": " + std::strerror(errno));
    std::remove(partial.c_str());
    return false;
  }
  return true;
}

void CCaptureBackend::State::RemoveWork() {
  if (WorkDir.empty()) return;
  for (const std::string& f : {VideoPath, AudioPath, LogPath, OutputPath}) unlink(f.c_str());
  rmdir(WorkDir.c_str());
  WorkDir.clear();
  if (WorkLock >= 0) close(WorkLock);
  WorkLock = -1;
}

void CCaptureBackend::State::WriteSound(const std::int16_t* stereo, int frames) {
  if (Failed || frames <= 0) return;
  SoundFrames += static_cast<std::uint64_t>(frames);
  if (Kind == CaptureKind::Directory) {
    if (!Wav.Write(stereo, frames)) Fail("cannot write " + AudioPath);
    return;
  }
  static_assert(std::endian::native == std::endian::little);  // s16le as it is in memory
  if (!WriteAll(SoundEncoder.Input, stereo,
                static_cast<std::size_t>(frames) * 2 * sizeof(std::int16_t)))
    Fail("the ffmpeg program stopped taking the sound:\n" + TailOf(LogPath));
}

// The refresh that is running when the screen is closed shows the last frame
// presented: it is recorded like every other, with silence for its sound
// (the music has stopped by then), so that the show's last frame is in the
// recording and the sound still lasts exactly as long as the frames.
void CCaptureBackend::State::EndLastRefresh() {
  PushFrame();
  ++Refreshes;
  const std::uint64_t due = Refreshes * Settings.SampleRate * 1000u / Settings.RefreshRate;
  const std::vector<std::int16_t> silence(2 * (due > SoundFrames ? due - SoundFrames : 0), 0);
  WriteSound(silence.data(), static_cast<int>(silence.size() / 2));
}

// A directory that held a longer recording keeps none of its frames past
// the end of this one, so that it holds exactly this recording.
void CCaptureBackend::State::RemoveStaleFrames() {
  for (std::uint64_t number = Recorded();; ++number) {
    char file[40];
    std::snprintf(file, sizeof file, "/frame-%06llu.png", static_cast<unsigned long long>(number));
    if (unlink((Settings.Path + file).c_str()) != 0) return;
  }
}

void CCaptureBackend::State::Finish() {
  if (!Started || Finished) return;
  // At its bound the recording holds exactly the refreshes it may.
  if (!Bounded) EndLastRefresh();
  Finished = true;
  if (Frames && !Frames->Finish()) Fail(WriterError);
  if (Kind == CaptureKind::Directory) {
    if (!Wav.Close()) Fail("cannot write " + AudioPath);
    if (!Failed) RemoveStaleFrames();
    ReleaseFolder();
  } else {
    if (WaitChild(Encoder) != 0 || WaitChild(SoundEncoder) != 0)
      Fail("the ffmpeg program failed:\n" + TailOf(LogPath));
    if (!Failed) Mux();
    RemoveWork();
  }
  if (Failed) return;
  Progress(true);
  if (Interrupt != 0)
    Tell("the recording was interrupted (" + std::string(SignalName(Interrupt)) +
         "): " + Settings.Path + " holds only the part recorded, the first " + ShowLength() +
         " of the show");
  else if (OutOfRoom)
    Tell(Settings.Path + " holds only the part recorded, the first " + ShowLength() +
         " of the show");
}

CCaptureBackend::CCaptureBackend(CaptureSettings settings) : S(std::make_unique<State>()) {
  S->Settings = std::move(settings);
  if (S->Settings.RefreshRate == 0) S->Settings.RefreshRate = 70000;
  S->Kind = CaptureKindFor(S->Settings.Path);
  S->ProgressOnTerminal = isatty(2) != 0;
}

CCaptureBackend::~CCaptureBackend() { Abandon(); }

Pixel16* CCaptureBackend::OpenScreen() {
  if (!S->Started) {
    if (!S->Open()) {
      S->RemoveWork();
      return nullptr;
    }
    S->Frames = std::make_unique<CFrameQueue>(
        [s = S.get()](const CFrameQueue::Frame& frame, std::uint64_t number) {
          return s->WriteFrame(frame, number);
        });
    S->Started = true;
    S->WallStart = std::chrono::steady_clock::now();
  }
  S->Screen.fill(0);
  return S->Screen.data();
}

void CCaptureBackend::Present() { S->Latest = S->Screen; }

void CCaptureBackend::WaitForRefresh() {
  // The refresh that ends now showed the latest frame; then the next begins.
  if (!S->Bounded) S->PushFrame();
  ++S->Refreshes;
  if (S->Settings.OnRefresh) S->Settings.OnRefresh();
  if (S->Settings.KeyAtRefresh >= 0 &&
      S->Refreshes >= static_cast<std::uint64_t>(S->Settings.KeyAtRefresh))
    S->Key = true;
  if (S->Bounded) return;
  if (S->Settings.MaxRefreshes != 0 && S->Refreshes >= S->Settings.MaxRefreshes) {
    // The refreshes the show still takes to wind down are not recorded.
    S->Bounded = true;
    S->Key = true;
    S->Tell("the recording has reached the length it was given, " + S->ShowLength() +
            " of the show, and ends there");
    return;
  }
  if (S->Refreshes % RoomCheckEvery == 0) S->CheckRoom();
  S->Progress(false);
}

std::uint64_t CCaptureBackend::RefreshCount() { return S->Refreshes; }

int CCaptureBackend::KeyPending() {
  if (StopSoon.load() != 0 && !S->Key && S->Started && !S->Finished) {
    // Asked to stop while the show still ran: the recording is a part.
    S->Interrupt = StopSignal.load();
    if (S->Interrupt == 0) S->Interrupt = SIGINT;
  }
  if (S->Settings.KeyAtRefresh == 0 || StopSoon.load() != 0) S->Key = true;
  return S->Key ? 1 : 0;
}

void CCaptureBackend::CloseScreen() { S->Finish(); }

void CCaptureBackend::AddAudio(const std::int16_t* interleavedStereo, int frames) {
  if (!S->Started || S->Finished || S->Bounded) return;
  S->WriteSound(interleavedStereo, frames);
}

void CCaptureBackend::Abandon() {
  if (!S->Started || S->Finished) return;
  S->Finished = true;
  KillChild(S->Encoder);  // a writer blocked on the pipe gets an error and stops
  KillChild(S->SoundEncoder);
  if (S->Frames) S->Frames->Finish();
  S->Wav.Close();
  S->RemoveWork();
  S->ReleaseFolder();
}

void CCaptureBackend::EndSoon(const std::string& why) {
  if (!S->Started || S->Finished) return;
  S->Tell(why);
  S->Key = true;
}

bool CCaptureBackend::Succeeded() const {
  return S->Started && S->Finished && !S->Failed && !S->OutOfRoom;
}

int CCaptureBackend::InterruptedBy() const { return S->Interrupt; }
