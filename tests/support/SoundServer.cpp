/*
 * Sets up private directories, starts a PulseAudio daemon in them and waits until its socket takes
 * a connection. The constructor does all of this and does not throw for a failed step: it leaves
 * IsReady false and a reason in Why, which Problem joins with the end of the log. ClientEnv builds
 * the environment that leads clients to this socket, and the daemon itself starts from the same
 * settings.
 */
#include "support/SoundServer.h"

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <filesystem>
#include <thread>

#include "support/TestFiles.h"

namespace {
bool Accepts(const std::string& socketPath) {
  sockaddr_un address{};
  // The path has to fit together with its closing zero, so a path of exactly the array's size is
  // refused as well.
  if (socketPath.size() >= sizeof address.sun_path) return false;
  address.sun_family = AF_UNIX;
  std::memcpy(address.sun_path, socketPath.c_str(), socketPath.size() + 1);
  const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return false;
  // A successful connect shows that the daemon is listening, which the mere presence of the socket
  // file would not.
  const bool ok = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
  close(fd);
  return ok;
}
}  // namespace

CSoundServer::CSoundServer(const std::string& dir) : Dir(dir) {
  const std::string runtime = Dir + "/runtime", home = Dir + "/home";
  std::error_code error;
  std::filesystem::create_directories(home + "/.config/pulse", error);
  // mkdir fails if the directory exists, so a second server cannot be set up in the same `dir`.
  if (error || mkdir(runtime.c_str(), 0700) != 0) {
    Why = "cannot make the sound server's directories in " + Dir;
    return;
  }
  // The rate of the stream, the sink and the recording alike: nothing is
  // resampled on the way from the show to the monitor.
  WriteFile(home + "/.config/pulse/daemon.conf",
            "default-sample-rate = 48000\nalternate-sample-rate = 48000\n");
  // Must be set before ClientEnv is called below, which puts it into PULSE_SERVER.
  Socket = runtime + "/native";
  BackgroundOptions o;
  // With -n the default startup script is not loaded, so the modules asked for are the two given
  // with -L. Anonymous access lets clients in without a cookie, which ClientEnv unsets.
  o.Args = {
      "pulseaudio",
      "-n",
      "--daemonize=no",
      "--system=no",
      "--exit-idle-time=-1",
      "--realtime=no",
      "--high-priority=no",
      "--no-cpu-limit=yes",
      "--use-pid-file=no",
      "--log-target=stderr",
      "-L",
      std::string("module-null-sink sink_name=") + SinkName + " rate=48000 channels=2 format=s16le",
      "-L",
      "module-native-protocol-unix auth-anonymous=1 socket=" + Socket};
  o.Env = ClientEnv();
  // No X display to announce itself on, and no session bus to start.
  o.Env["DISPLAY"] = std::nullopt;
  o.Env["WAYLAND_DISPLAY"] = std::nullopt;
  o.Env["DBUS_SESSION_BUS_ADDRESS"] = "unix:path=" + Dir + "/no-bus";
  // This variable points clients at a server; the daemon is that server.
  o.Env["PULSE_SERVER"] = std::nullopt;
  o.LogPath = Dir + "/pulseaudio.log";
  Daemon = CBackgroundProcess(o);
  if (!Daemon.Started()) {
    Why = "cannot start pulseaudio (on Debian: apt-get install pulseaudio)";
    return;
  }
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
  while (std::chrono::steady_clock::now() < deadline) {
    if (Accepts(Socket)) {
      IsReady = true;
      return;
    }
    // A daemon that has already ended is reported at once instead of after the full 30 seconds.
    if (!Daemon.Running()) break;
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
  }
  Why = "pulseaudio did not come up";
}

std::string CSoundServer::Problem() const {
  std::string log = ReadFile(Dir + "/pulseaudio.log");
  // Keeps the last 2000 bytes, where the messages nearest to the failure are.
  if (log.size() > 2000) log = log.substr(log.size() - 2000);
  return Why + "\n" + log;
}

std::map<std::string, std::optional<std::string>> CSoundServer::ClientEnv() const {
  // Unsetting the last two keeps a cookie or client configuration named in our own environment
  // from reaching the client.
  return {{"PULSE_SERVER", "unix:" + Socket},
          {"XDG_RUNTIME_DIR", Dir + "/runtime"},
          {"HOME", Dir + "/home"},
          {"PULSE_COOKIE", std::nullopt},
          {"PULSE_CLIENTCONFIG", std::nullopt}};
}

// Runs again from the destructor after an explicit call.
void CSoundServer::Stop() {
  Daemon.Stop(SIGTERM, 10);
  IsReady = false;
}
