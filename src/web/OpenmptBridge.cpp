// libopenmpt's C functions, as the sound kit's module player calls them
// (ModulePlayer.cpp), over the page's own libopenmpt: the one the page
// hands in as Module.zolviHost.openmpt, a program of its own with a memory
// of its own, on the page's main thread like this whole program. A module
// lives in that memory and is known here by its address there, never
// dereferenced; file data, strings and samples are copied between the two
// memories (WebLibrary.js). Only what the kit uses is here: a call the kit
// starts to make shows up as a missing symbol when the page is linked.
#include <libopenmpt/libopenmpt.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>

// The page's side, in WebLibrary.js. Modules are addresses in the page's
// library; `error` gets libopenmpt's code, or -1 when the page's library
// has no memory left for the copy.
extern "C" {
int zolvi_openmpt_create(const void* data, std::size_t size, int* error);
void zolvi_openmpt_destroy(int module);
// The value's length in bytes (without its terminator), copied into `out`
// as far as `capacity` allows, terminated; -1 when there is none.
int zolvi_openmpt_metadata(int module, const char* key, char* out, int capacity);
// The same for the text of one cell's command.
int zolvi_openmpt_cell_text(int module, std::int32_t pattern, std::int32_t row,
                            std::int32_t channel, int command, char* out, int capacity);
int zolvi_openmpt_set_repeat_count(int module, std::int32_t count);
int zolvi_openmpt_ctl_set_integer(int module, const char* ctl, std::int32_t high,
                                  std::uint32_t low);
std::int32_t zolvi_openmpt_num_orders(int module);
// 0 channels, 1 patterns, 2 the pattern of order `index`, 3 the rows of
// pattern `index`.
std::int32_t zolvi_openmpt_song(int module, int what, std::int32_t index);
double zolvi_openmpt_set_position_order_row(int module, std::int32_t order, std::int32_t row);
std::int32_t zolvi_openmpt_current(int module, int what);  // 0 order, 1 pattern, 2 row
std::size_t zolvi_openmpt_read_stereo(int module, std::int32_t rate, std::size_t count,
                                      std::int16_t* out);
}

namespace {

int Address(const openmpt_module* module) {
  return static_cast<int>(reinterpret_cast<std::uintptr_t>(module));
}

openmpt_module* Module(int address) {
  return reinterpret_cast<openmpt_module*>(static_cast<std::uintptr_t>(address));
}

// A string of the page's library as libopenmpt hands one out: allocated
// here, for openmpt_free_string. `read` copies it into a buffer of the
// given size and returns its whole length (-1: none).
template <typename Read>
const char* CopiedString(const Read& read) {
  char first[256];
  const int length = read(first, static_cast<int>(sizeof first));
  if (length < 0) return nullptr;
  char* text = static_cast<char*>(std::malloc(static_cast<std::size_t>(length) + 1));
  if (text == nullptr) return nullptr;
  if (length < static_cast<int>(sizeof first)) {
    std::memcpy(text, first, static_cast<std::size_t>(length) + 1);
  } else {
    read(text, length + 1);
  }
  return text;
}

}  // namespace

extern "C" {

// The page's library runs with its log quiet and its errors unreported,
// whatever functions are handed in: these two, the only ones the kit uses.
void openmpt_log_func_silent(const char*, void*) {}
int openmpt_error_func_ignore(int, void*) { return OPENMPT_ERROR_FUNC_RESULT_NONE; }

void openmpt_free_string(const char* str) { std::free(const_cast<char*>(str)); }

openmpt_module* openmpt_module_create_from_memory2(const void* filedata, size_t filesize,
                                                   openmpt_log_func, void*, openmpt_error_func,
                                                   void*, int* error, const char** error_message,
                                                   const openmpt_module_initial_ctl* ctls) {
  if (error_message != nullptr) *error_message = nullptr;
  int code = OPENMPT_ERROR_OK;
  int address = 0;
  if (ctls != nullptr && ctls->ctl != nullptr) {
    // Not passed across; the kit sets its ctls after loading.
    code = OPENMPT_ERROR_INVALID_ARGUMENT;
  } else if (filedata == nullptr) {
    code = OPENMPT_ERROR_ARGUMENT_NULL_POINTER;
  } else {
    address = zolvi_openmpt_create(filedata, filesize, &code);
    if (code == -1) code = OPENMPT_ERROR_OUT_OF_MEMORY;
  }
  if (error != nullptr) *error = code;
  return address == 0 ? nullptr : Module(address);
}

void openmpt_module_destroy(openmpt_module* mod) {
  if (mod != nullptr) zolvi_openmpt_destroy(Address(mod));
}

const char* openmpt_module_get_metadata(openmpt_module* mod, const char* key) {
  if (mod == nullptr || key == nullptr) return nullptr;
  return CopiedString([&](char* out, int capacity) {
    return zolvi_openmpt_metadata(Address(mod), key, out, capacity);
  });
}

const char* openmpt_module_format_pattern_row_channel_command(openmpt_module* mod, int32_t pattern,
                                                              int32_t row, int32_t channel,
                                                              int command) {
  if (mod == nullptr) return nullptr;
  return CopiedString([&](char* out, int capacity) {
    return zolvi_openmpt_cell_text(Address(mod), pattern, row, channel, command, out, capacity);
  });
}

int openmpt_module_set_repeat_count(openmpt_module* mod, int32_t repeat_count) {
  return zolvi_openmpt_set_repeat_count(Address(mod), repeat_count);
}

int openmpt_module_ctl_set_integer(openmpt_module* mod, const char* ctl, int64_t value) {
  const auto bits = static_cast<std::uint64_t>(value);
  return zolvi_openmpt_ctl_set_integer(Address(mod), ctl, static_cast<std::int32_t>(value >> 32),
                                       static_cast<std::uint32_t>(bits & 0xFFFFFFFFu));
}

int32_t openmpt_module_get_num_orders(openmpt_module* mod) {
  return zolvi_openmpt_num_orders(Address(mod));
}

int32_t openmpt_module_get_num_channels(openmpt_module* mod) {
  return zolvi_openmpt_song(Address(mod), 0, 0);
}

int32_t openmpt_module_get_num_patterns(openmpt_module* mod) {
  return zolvi_openmpt_song(Address(mod), 1, 0);
}

int32_t openmpt_module_get_order_pattern(openmpt_module* mod, int32_t order) {
  return zolvi_openmpt_song(Address(mod), 2, order);
}

int32_t openmpt_module_get_pattern_num_rows(openmpt_module* mod, int32_t pattern) {
  return zolvi_openmpt_song(Address(mod), 3, pattern);
}

double openmpt_module_set_position_order_row(openmpt_module* mod, int32_t order, int32_t row) {
  return zolvi_openmpt_set_position_order_row(Address(mod), order, row);
}

int32_t openmpt_module_get_current_order(openmpt_module* mod) {
  return zolvi_openmpt_current(Address(mod), 0);
}

int32_t openmpt_module_get_current_pattern(openmpt_module* mod) {
  return zolvi_openmpt_current(Address(mod), 1);
}

int32_t openmpt_module_get_current_row(openmpt_module* mod) {
  return zolvi_openmpt_current(Address(mod), 2);
}

size_t openmpt_module_read_interleaved_stereo(openmpt_module* mod, int32_t samplerate, size_t count,
                                              int16_t* interleaved_stereo) {
  return zolvi_openmpt_read_stereo(Address(mod), samplerate, count, interleaved_stereo);
}

}  // extern "C"
