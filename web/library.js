// JavaScript for the program's own imports, in place of emscripten's.
mergeInto(LibraryManager.library, {
  // fsync. With Asyncify, emscripten's own version stores the whole IndexedDB
  // folder and lets the program sleep until that is done, in the middle of a
  // save. Here it returns at once: the memory file system needs no flushing,
  // and the web host stores the folder after every save (FilesChanged), so a
  // save never stops half way and a page that goes away finds it whole.
  fd_sync: function(fd) {
    return 0;
  },
});
