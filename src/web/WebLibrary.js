// The page's side of the program's platform calls: the canvas, the keys,
// the audio worklet, and libopenmpt for the sound kit's module player. Each
// forwards to the host object the page hands in as Module.zolviHost
// (web/zolvi-page.js, web/zolvi-music.js); the program itself never sees
// the page. Nothing here keeps state but the bridge's sample buffer.
mergeInto(LibraryManager.library, {
  // The display (src/web/BrowserDisplay.cpp).
  zolvi_web_screen: function (open) {
    Module.zolviHost.screen(open !== 0);
  },
  zolvi_web_present: function (frame) {
    Module.zolviHost.present(HEAPU16.subarray(frame >> 1, (frame >> 1) + 64000));
  },
  zolvi_web_key_pending: function () {
    return Module.zolviHost.keyPending() ? 1 : 0;
  },
  zolvi_web_monitor_rate: function () {
    return Module.zolviHost.monitorRate() >>> 0;
  },

  // The sound (src/web/BrowserSound.cpp).
  zolvi_web_audio_ready: function () {
    return Module.zolviHost.audio.ready() ? 1 : 0;
  },
  zolvi_web_audio_play: function (file, size, order, loop) {
    Module.zolviHost.audio.play(HEAPU8.slice(file, file + size), order, loop !== 0);
  },
  zolvi_web_audio_stop: function () {
    Module.zolviHost.audio.stop();
  },
  zolvi_web_audio_heard_frame: function () {
    return Module.zolviHost.audio.heardFrame();
  },
  zolvi_web_audio_take_markers: function (out, max) {
    var markers = Module.zolviHost.audio.takeMarkers(max);
    HEAPF64.set(markers, out >> 3);
    return markers.length / 5;
  },

  // libopenmpt's C functions over the page's libopenmpt (src/web/OpenmptBridge.cpp).
  // Module.zolviHost.openmpt is that library's instance, with a memory of its own.
  // A string of this memory, terminator and all, copied into the library's
  // (its address there, for the caller to free; 0 when it has no memory).
  $zolviStringThere: function (lib, pointer) {
    var end = pointer;
    while (HEAPU8[end] !== 0) ++end;
    var there = lib._malloc(end - pointer + 1);
    if (there) lib.HEAPU8.set(HEAPU8.subarray(pointer, end + 1), there);
    return there;
  },
  zolvi_openmpt_create: function (data, size, error) {
    var lib = Module.zolviHost.openmpt;
    var file = lib._malloc(size > 0 ? size : 1);
    var code = lib._malloc(4);
    if (!file || !code) {
      if (file) lib._free(file);
      if (code) lib._free(code);
      HEAP32[error >> 2] = -1;
      return 0;
    }
    lib.HEAPU8.set(HEAPU8.subarray(data, data + size), file);
    lib.HEAP32[code >> 2] = 0;
    var module = lib._openmpt_module_create_from_memory2(file, size, 0, 0, 0, 0, code, 0, 0);
    HEAP32[error >> 2] = lib.HEAP32[code >> 2];
    lib._free(file);
    lib._free(code);
    return module;
  },
  zolvi_openmpt_destroy: function (module) {
    Module.zolviHost.openmpt._openmpt_module_destroy(module);
  },
  // A string the library made (freed here), copied into this memory as far
  // as `capacity` allows, terminated; its whole length, or -1 for none.
  $zolviStringHere: function (lib, value, out, capacity) {
    if (!value) return -1;
    var end = value;
    while (lib.HEAPU8[end] !== 0) ++end;
    var length = end - value;
    var copied = Math.min(length, capacity - 1);
    HEAPU8.set(lib.HEAPU8.subarray(value, value + copied), out);
    HEAPU8[out + copied] = 0;
    lib._openmpt_free_string(value);
    return length;
  },
  zolvi_openmpt_metadata__deps: ['$zolviStringThere', '$zolviStringHere'],
  zolvi_openmpt_metadata: function (module, key, out, capacity) {
    var lib = Module.zolviHost.openmpt;
    var keyThere = zolviStringThere(lib, key);
    if (!keyThere) return -1;
    var value = lib._openmpt_module_get_metadata(module, keyThere);
    lib._free(keyThere);
    return zolviStringHere(lib, value, out, capacity);
  },
  zolvi_openmpt_cell_text__deps: ['$zolviStringHere'],
  zolvi_openmpt_cell_text: function (module, pattern, row, channel, command, out, capacity) {
    var lib = Module.zolviHost.openmpt;
    var value = lib._openmpt_module_format_pattern_row_channel_command(module, pattern, row, channel, command);
    return zolviStringHere(lib, value, out, capacity);
  },
  zolvi_openmpt_set_repeat_count: function (module, count) {
    return Module.zolviHost.openmpt._openmpt_module_set_repeat_count(module, count);
  },
  zolvi_openmpt_ctl_set_integer__deps: ['$zolviStringThere'],
  zolvi_openmpt_ctl_set_integer: function (module, ctl, high, low) {
    var lib = Module.zolviHost.openmpt;
    var ctlThere = zolviStringThere(lib, ctl);
    if (!ctlThere) return 0;
    // The page's library takes 64-bit integers as BigInt.
    var value = (BigInt(high) << BigInt(32)) | BigInt(low >>> 0);
    var result = lib._openmpt_module_ctl_set_integer(module, ctlThere, value);
    lib._free(ctlThere);
    return result;
  },
  zolvi_openmpt_num_orders: function (module) {
    return Module.zolviHost.openmpt._openmpt_module_get_num_orders(module);
  },
  zolvi_openmpt_song: function (module, what, index) {
    var lib = Module.zolviHost.openmpt;
    if (what === 0) return lib._openmpt_module_get_num_channels(module);
    if (what === 1) return lib._openmpt_module_get_num_patterns(module);
    if (what === 2) return lib._openmpt_module_get_order_pattern(module, index);
    return lib._openmpt_module_get_pattern_num_rows(module, index);
  },
  zolvi_openmpt_set_position_order_row: function (module, order, row) {
    return Module.zolviHost.openmpt._openmpt_module_set_position_order_row(module, order, row);
  },
  zolvi_openmpt_current: function (module, what) {
    var lib = Module.zolviHost.openmpt;
    if (what === 0) return lib._openmpt_module_get_current_order(module);
    if (what === 1) return lib._openmpt_module_get_current_pattern(module);
    return lib._openmpt_module_get_current_row(module);
  },
  zolvi_openmpt_read_stereo: function (module, rate, count, out) {
    var lib = Module.zolviHost.openmpt;
    var bytes = count * 4;
    var scratch = Module.zolviOpenmptScratch;
    if (!scratch || scratch.bytes < bytes) {
      if (scratch) lib._free(scratch.pointer);
      var pointer = lib._malloc(bytes);
      Module.zolviOpenmptScratch = scratch = pointer ? { pointer: pointer, bytes: bytes } : null;
      if (!scratch) return 0;
    }
    var got = lib._openmpt_module_read_interleaved_stereo(module, rate, count, scratch.pointer);
    HEAP16.set(lib.HEAP16.subarray(scratch.pointer >> 1, (scratch.pointer >> 1) + 2 * got), out >> 1);
    return got;
  },
});
