#pragma once
// A start-up progress line on standard output: a title, one mark at fixed
// points of the work, then an end label ("-done", "-end", ...), the line end
// and a flush. Every builder and loader that reports its progress writes
// through this one class, so that all the lines keep one form.
//
// A line made not shown prints nothing at all (a quiet loader). A line
// without a title or end label is just a run of marks, as the compressor
// prints while it works; Flush makes each mark appear as it is made.
class CProgressLine {
 public:
  explicit CProgressLine(const char* title, bool shown = true);
  CProgressLine(const CProgressLine&) = delete;
  CProgressLine& operator=(const CProgressLine&) = delete;

  void Mark(char mark) const;
  void Flush() const;
  // The end label, the line end and a flush.
  void End(const char* label) const;

 private:
  bool Shown;
};
