// The shared-memory image: ShmPutImage on our own xcb connection, its
// completion looked for before the memory is drawn into again.

#include "backends/sdl/x11_shm_image.h"

#include <sys/ipc.h>
#include <sys/shm.h>
#include <xcb/shm.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <span>

namespace vostek {

namespace {

struct SurfaceDeleter {
  void operator()(SDL_Surface* s) const { SDL_FreeSurface(s); }
};

// A System V segment of shared memory, attached here and to the X server.
class Segment {
 public:
  Segment() = default;
  Segment(const Segment&) = delete;
  Segment& operator=(const Segment&) = delete;
  ~Segment() { Drop(); }

  // A segment of `bytes`, attached to the server as `seg`; false when it
  // cannot be made or the server cannot attach it.
  bool Make(xcb_connection_t* c, std::size_t bytes) {
    Drop();
    c_ = c;
    id_ = shmget(IPC_PRIVATE, bytes, IPC_CREAT | 0600);
    if (id_ < 0) return false;
    void* address = shmat(id_, nullptr, 0);
    if (reinterpret_cast<std::intptr_t>(address) == -1) {  // shmat's (void*)-1
      shmctl(id_, IPC_RMID, nullptr);
      id_ = -1;
      return false;
    }
    address_ = address;
    seg_ = xcb_generate_id(c);
    xcb_generic_error_t* error =
        xcb_request_check(c, xcb_shm_attach_checked(c, seg_, static_cast<std::uint32_t>(id_), 0));
    // Once both sides are attached the segment is marked for removal, so that
    // it goes with the last detach, also when the program ends abruptly.
    shmctl(id_, IPC_RMID, nullptr);
    attached_ = error == nullptr;
    std::free(error);
    return attached_;
  }
  void* Address() const { return address_; }
  xcb_shm_seg_t Id() const { return seg_; }

 private:
  void Drop() {
    if (attached_) xcb_shm_detach(c_, seg_);
    attached_ = false;
    if (address_ != nullptr) shmdt(address_);
    address_ = nullptr;
    if (id_ >= 0) shmctl(id_, IPC_RMID, nullptr);
    id_ = -1;
  }

  xcb_connection_t* c_ = nullptr;
  int id_ = -1;
  void* address_ = nullptr;
  xcb_shm_seg_t seg_ = 0;
  bool attached_ = false;
};

class ShmImage final : public WindowPixels {
 public:
  ShmImage(SDL_Window* sdlWindow, xcb_connection_t* c, std::uint32_t window, int depth, std::uint8_t completion)
      : sdlWindow_(sdlWindow),
        c_(c),
        window_(window),
        depth_(static_cast<std::uint8_t>(depth)),
        completion_(completion),
        gc_(xcb_generate_id(c)) {
    xcb_create_gc(c_, gc_, window_, 0, nullptr);
  }
  ~ShmImage() override {
    AwaitCompletion();
    surface_.reset();
    segment_.reset();
    xcb_free_gc(c_, gc_);
    xcb_disconnect(c_);
  }
  ShmImage(const ShmImage&) = delete;
  ShmImage& operator=(const ShmImage&) = delete;

  SDL_Surface* Surface() override {
    AwaitCompletion();  // the server is done reading before the memory is drawn into
    int w = 0, h = 0;
    SDL_GetWindowSizeInPixels(sdlWindow_, &w, &h);
    if (w <= 0 || h <= 0 || w > 0xFFFF || h > 0xFFFF) return nullptr;
    if (!surface_ || surface_->w != w || surface_->h != h) {
      surface_.reset();
      segment_ = std::make_unique<Segment>();
      const std::size_t bytes = static_cast<std::size_t>(w) * static_cast<std::size_t>(h) * 4;
      if (!segment_->Make(c_, bytes)) {
        segment_.reset();
        return nullptr;
      }
      surface_.reset(
          SDL_CreateRGBSurfaceWithFormatFrom(segment_->Address(), w, h, 32, w * 4, SDL_PIXELFORMAT_XRGB8888));
    }
    return surface_.get();
  }

  // One request a part; only the last asks for a completion: the server
  // carries out a connection's requests in order.
  void Send(std::span<const SDL_Rect> rects) override {
    if (!surface_ || rects.empty()) return;
    const auto w = static_cast<std::uint16_t>(surface_->w), h = static_cast<std::uint16_t>(surface_->h);
    for (std::size_t i = 0; i < rects.size(); ++i) {
      const SDL_Rect& r = rects[i];
      const bool last = i + 1 == rects.size();
      const xcb_void_cookie_t put = xcb_shm_put_image(
          c_, window_, gc_, w, h, static_cast<std::uint16_t>(r.x), static_cast<std::uint16_t>(r.y),
          static_cast<std::uint16_t>(r.w), static_cast<std::uint16_t>(r.h), static_cast<std::int16_t>(r.x),
          static_cast<std::int16_t>(r.y), depth_, XCB_IMAGE_FORMAT_Z_PIXMAP, last ? 1 : 0, segment_->Id(), 0);
      if (last) lastPut_ = put.sequence;
    }
    outstanding_ = true;
    xcb_flush(c_);
  }

  void SendWhole() override {
    if (!surface_) return;
    const SDL_Rect whole{0, 0, surface_->w, surface_->h};
    Send(std::span(&whole, 1));
  }

 private:
  // Takes in what the server sent on our connection; true once the last put is
  // done: its completion came, or an error for it (then the server reads
  // nothing either), or the connection is gone.
  bool Take(xcb_generic_event_t* event) const {
    const std::uint8_t type = event->response_type & 0x7F;
    const bool done =
        type == completion_ || (type == 0 && reinterpret_cast<xcb_generic_error_t*>(event)->full_sequence == lastPut_);
    std::free(event);
    return done;
  }
  void AwaitCompletion() {
    while (outstanding_) {
      if (xcb_connection_has_error(c_) != 0) {
        outstanding_ = false;
        return;
      }
      xcb_generic_event_t* event = xcb_poll_for_event(c_);
      if (event == nullptr) event = xcb_wait_for_event(c_);  // still being read: rare
      if (event == nullptr) {
        outstanding_ = false;  // the connection broke
        return;
      }
      if (Take(event)) outstanding_ = false;
    }
  }

  SDL_Window* sdlWindow_;
  xcb_connection_t* c_;
  xcb_window_t window_;
  std::uint8_t depth_;
  std::uint8_t completion_;
  xcb_gcontext_t gc_;
  std::unique_ptr<Segment> segment_;
  std::unique_ptr<SDL_Surface, SurfaceDeleter> surface_;
  bool outstanding_ = false;
  unsigned int lastPut_ = 0;
};

}  // namespace

std::unique_ptr<WindowPixels> X11ShmImage(SDL_Window* sdlWindow, const char* displayName, std::uint32_t window,
                                          int depth) {
  xcb_connection_t* c = xcb_connect(displayName, nullptr);
  if (xcb_connection_has_error(c) != 0) {
    xcb_disconnect(c);
    return nullptr;
  }
  const xcb_query_extension_reply_t* shm = xcb_get_extension_data(c, &xcb_shm_id);
  bool usable = shm != nullptr && shm->present != 0;
  if (usable) {
    // A trial segment: the server may have MIT-SHM and still not reach our memory.
    Segment trial;
    usable = trial.Make(c, 4096);
  }
  if (!usable) {
    xcb_disconnect(c);
    return nullptr;
  }
  return std::make_unique<ShmImage>(sdlWindow, c, window, depth,
                                    static_cast<std::uint8_t>(shm->first_event + XCB_SHM_COMPLETION));
}

}  // namespace vostek
