// The page's side of the program's platform calls (display, keys, music).
// Each forwards to the host object the page hands in as Module.zolviHost
// (web/zolvi-page.js and web/zolvi-music.js); the program itself never
// sees the page.
mergeInto(LibraryManager.library, {
  zolvi_web_graphics_mode: function (on) {
    Module.zolviHost.graphicsMode(on !== 0);
  },
  zolvi_web_present: function (frame) {
    Module.zolviHost.present(HEAPU16.subarray(frame >> 1, (frame >> 1) + 64000));
  },
  zolvi_web_key_pending: function () {
    return Module.zolviHost.keyPending() ? 1 : 0;
  },
  zolvi_web_frame_hash: function (hex) {
    Module.zolviHost.frameHash(UTF8ToString(hex));
  },
  zolvi_web_music_load: function (data, size, orders) {
    var result = Module.zolviHost.music.load(HEAPU8.slice(data, data + size));
    if (result.error === 0) HEAP32[orders >> 2] = result.orders;
    return result.error;
  },
  zolvi_web_music_play: function (order, loop, virtualTime) {
    Module.zolviHost.music.play(order, loop !== 0, virtualTime !== 0);
  },
  zolvi_web_music_status: function (order, pattern, row) {
    var p = Module.zolviHost.music.status();
    if (!p) return 0;
    HEAP32[order >> 2] = p.order;
    HEAP32[pattern >> 2] = p.pattern;
    HEAP32[row >> 2] = p.row;
    return 1;
  },
  zolvi_web_music_render: function (frames) {
    Module.zolviHost.music.render(frames);
  },
  zolvi_web_music_stop: function () {
    Module.zolviHost.music.stop();
  },
});
