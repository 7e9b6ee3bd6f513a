#pragma once
// An Xvfb of its own for one test. The server picks a free display number
// itself (-displayfd) and writes it once it accepts connections, so that
// several of these can start at once without racing for a number or for a
// shared temporary folder. It is ended, by its process id, when the object
// goes.
#include <sys/types.h>

#include <string>

class CVirtualXServer {
 public:
  // `fbdir`: a directory where the server keeps its screen as a file
  // (Xvfb_screen0, XWD), or empty; `log`: the server's output.
  CVirtualXServer(const std::string& fbdir, const std::string& log);
  ~CVirtualXServer();
  CVirtualXServer(const CVirtualXServer&) = delete;
  CVirtualXServer& operator=(const CVirtualXServer&) = delete;

  // ":N", or empty when the server did not come up.
  std::string Display;

 private:
  pid_t Pid = -1;
};
