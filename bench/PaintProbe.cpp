// Preloaded into a program started by startup_bench: at the first picture the program puts on
// the X server, it waits for the server to take it, prints the time since the stamp in
// KELVARO_PROBE_T0_NS (CLOCK_MONOTONIC, taken just before exec) and ends the process.
#include <dlfcn.h>
#include <time.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>

namespace {

// The xcb platform plugin loads these libraries with local scope: look the real functions up
// in the library itself, not through the global scope that this library comes first in.
void* Real(const char* library, const char* name) {
    void* handle = dlopen(library, RTLD_NOLOAD | RTLD_LAZY);
    return handle != nullptr ? dlsym(handle, name) : nullptr;
}

void Finish(xcb_connection_t* c) {
    using Focus = xcb_get_input_focus_cookie_t (*)(xcb_connection_t*);
    using Reply = xcb_get_input_focus_reply_t* (*)(xcb_connection_t*, xcb_get_input_focus_cookie_t,
                                                   xcb_generic_error_t**);
    auto focus = reinterpret_cast<Focus>(Real("libxcb.so.1", "xcb_get_input_focus"));
    auto reply = reinterpret_cast<Reply>(Real("libxcb.so.1", "xcb_get_input_focus_reply"));
    if (focus != nullptr && reply != nullptr) free(reply(c, focus(c), nullptr));  // a round trip
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const char* t0 = getenv("KELVARO_PROBE_T0_NS");
    if (t0 == nullptr || *t0 == '\0') {
        fputs("KELVARO_PROBE: no KELVARO_PROBE_T0_NS stamp\n", stderr);
    } else {
        const long long ns = now.tv_sec * 1000000000LL + now.tv_nsec - atoll(t0);
        fprintf(stderr, "KELVARO_PROBE_MS %.2f\n", static_cast<double>(ns) / 1e6);
    }
    fflush(stderr);
    _exit(0);
}

}  // namespace

extern "C" {

xcb_void_cookie_t xcb_copy_area(xcb_connection_t* c, xcb_drawable_t src, xcb_drawable_t dst,
                                xcb_gcontext_t gc, int16_t sx, int16_t sy, int16_t dx, int16_t dy,
                                uint16_t w, uint16_t h) {
    using Fn = decltype(&xcb_copy_area);
    static auto real = reinterpret_cast<Fn>(Real("libxcb.so.1", "xcb_copy_area"));
    const xcb_void_cookie_t cookie = real(c, src, dst, gc, sx, sy, dx, dy, w, h);
    Finish(c);
    return cookie;
}

xcb_void_cookie_t xcb_shm_put_image(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc,
                                    uint16_t totalWidth, uint16_t totalHeight, uint16_t sx,
                                    uint16_t sy, uint16_t sw, uint16_t sh, int16_t dx, int16_t dy,
                                    uint8_t depth, uint8_t format, uint8_t sendEvent,
                                    uint32_t segment, uint32_t offset) {
    using Fn = xcb_void_cookie_t (*)(xcb_connection_t*, xcb_drawable_t, xcb_gcontext_t, uint16_t,
                                     uint16_t, uint16_t, uint16_t, uint16_t, uint16_t, int16_t,
                                     int16_t, uint8_t, uint8_t, uint8_t, uint32_t, uint32_t);
    static auto real = reinterpret_cast<Fn>(Real("libxcb-shm.so.0", "xcb_shm_put_image"));
    const xcb_void_cookie_t cookie = real(c, drawable, gc, totalWidth, totalHeight, sx, sy, sw, sh,
                                          dx, dy, depth, format, sendEvent, segment, offset);
    Finish(c);
    return cookie;
}

}  // extern "C"
