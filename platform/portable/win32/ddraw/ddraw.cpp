// ddraw.cpp -- DirectDraw over the host: display modes, system-memory surfaces, palettes and blits
#include "platform/portable/api/ddraw.h"

#include <algorithm>
#include <cstring>

#include "platform/portable/win32/layer.h"

// The layer's own names (its records and helpers) are in namespace portable.
using namespace portable;

namespace {

// Rows of every surface start on a 64-byte boundary, so a surface's pitch can exceed its
// width, as many drivers' do.
constexpr int32_t PITCH_ALIGNMENT = 64;
// The largest width or height accepted from a caller. At 32 bits a row is then at most 16384 * 4 =
// 65536 bytes, well inside int32_t, and a mode's width and height each fit a 16-bit half of
// WM_DISPLAYCHANGE's LPARAM.
constexpr int32_t LARGEST_SURFACE = 16384;

// The interface methods look up their own pointer here before touching a member. Only addresses
// are compared, so the pointer passed in is never read; null or a pointer no longer in the list
// gives null.
DirectDrawObject* LiveDirectDraw(IDirectDraw* object) {
    const std::vector<DirectDrawObject*>& all = Layer().directDraws;
    for (DirectDrawObject* d : all)
        if (static_cast<IDirectDraw*>(d) == object) return d;
    return nullptr;
}

// Walks the surface lists of the live DirectDraw objects, so a surface stops being found as soon
// as FreeSurface takes it off its owner's list.
SurfaceObject* LiveSurface(IDirectDrawSurface* object) {
    for (DirectDrawObject* d : Layer().directDraws)
        for (SurfaceObject* s : d->surfaces)
            if (static_cast<IDirectDrawSurface*>(s) == object) return s;
    return nullptr;
}

PaletteObject* LivePalette(IDirectDrawPalette* object) {
    for (DirectDrawObject* d : Layer().directDraws)
        for (PaletteObject* p : d->palettes)
            if (static_cast<IDirectDrawPalette*>(p) == object) return p;
    return nullptr;
}

// Decides whether SetDisplayMode may switch to a mode. A size is refused when it exceeds the
// desktop in either direction: on a 1920 x 1080 desktop 640 x 480 passes, while 1280 x 1200 fails
// on its height.
bool ModeAllowed(int32_t width, int32_t height, int32_t bitsPerPixel) {
    if (width <= 0 || height <= 0) return false;
    if (bitsPerPixel != 8 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32)
        return false;
    // A refused size is refused at every depth, as the list holds only widths and heights.
    for (const auto& refused : Layer().refusedModes)
        if (refused.first == width && refused.second == height) return false;
    int32_t desktopWidth = 0, desktopHeight = 0;
    if (!DesktopSize(&desktopWidth, &desktopHeight)) return false;
    return width <= desktopWidth && height <= desktopHeight;
}

// The one place here that writes the display mode, for setting and for leaving one. The mode and
// its serial are updated before windows hear of the change, so a handler of WM_DISPLAYCHANGE that
// asks for a new primary gets one for the new mode.
void ChangeMode(bool set, int32_t width, int32_t height, int32_t bitsPerPixel) {
    PortableLayer& layer = Layer();
    layer.mode.set = set;
    layer.mode.width = set ? width : 0;
    layer.mode.height = set ? height : 0;
    layer.mode.bitsPerPixel = set ? bitsPerPixel : 0;
    // Primaries carry the serial they were made under. Raising it here is what makes Restore
    // refuse the old ones, even when the new mode has the same size and depth.
    ++layer.modeSerial;
    // Surfaces in display memory do not survive a change of mode.
    for (DirectDrawObject* d : layer.directDraws)
        for (SurfaceObject* s : d->surfaces)
            if (s->primary || (s->caps & DDSCAPS_SYSTEMMEMORY) == 0) s->lost = true;
    UpdateFullScreenDisplay();
    int32_t w = width, h = height, bpp = bitsPerPixel;
    // Leaving a mode passes zeros for its size, so the message reports the desktop's size instead,
    // with 32 bits, the depth CreateSurface also assumes without a mode.
    if (!set) {
        DesktopSize(&w, &h);
        bpp = 32;
    }
    // Width goes in the low half and height in the high half: 640 x 480 gives 0x01E00280.
    BroadcastMessage(WM_DISPLAYCHANGE, static_cast<WPARAM>(bpp), MAKELPARAM(w, h));
}

// Fills a caller's description for GetSurfaceDesc and Lock. Both check dwSize first, because the
// whole structure is overwritten here.
void Describe(const SurfaceObject& surface, DDSURFACEDESC* desc) {
    // Kept across the memset, which would otherwise hand the caller's structure back with a size
    // of 0 and make its next use fail the size checks.
    const DWORD size = desc->dwSize;
    std::memset(desc, 0, sizeof(DDSURFACEDESC));
    desc->dwSize = size;
    desc->dwFlags = DDSD_CAPS | DDSD_HEIGHT | DDSD_WIDTH | DDSD_PITCH | DDSD_PIXELFORMAT;
    desc->dwWidth = static_cast<DWORD>(surface.width);
    desc->dwHeight = static_cast<DWORD>(surface.height);
    desc->lPitch = surface.pitch;
    DDPIXELFORMAT& format = desc->ddpfPixelFormat;
    format.dwSize = sizeof(DDPIXELFORMAT);
    format.dwFlags = DDPF_RGB | (surface.bitsPerPixel == 8 ? DDPF_PALETTEINDEXED8 : 0);
    format.dwRGBBitCount = static_cast<DWORD>(surface.bitsPerPixel);
    // 5 red, 6 green and 5 blue bits. At 8 bits the masks stay zero, since a pixel is then an
    // index into the palette.
    if (surface.bitsPerPixel == 16) {
        format.dwRBitMask = 0xF800;
        format.dwGBitMask = 0x07E0;
        format.dwBBitMask = 0x001F;
    } else if (surface.bitsPerPixel > 16) {
        format.dwRBitMask = 0xFF0000;
        format.dwGBitMask = 0x00FF00;
        format.dwBBitMask = 0x0000FF;
    }
    desc->ddsCaps.dwCaps = surface.caps;
}

// Right and bottom are exclusive, so {0, 0, 640, 480} fits a 640 x 480 surface exactly. Empty and
// reversed rectangles fail, which also keeps Blt from dividing by a zero width or height.
bool RectInside(const RECT& r, const SurfaceObject& s) {
    return r.left >= 0 && r.top >= 0 && r.left < r.right && r.top < r.bottom &&
           r.right <= s.width && r.bottom <= s.height;
}

// Ends a surface whatever its reference count: Release calls it at zero, and the owner's Release
// calls it for each surface still left. The surface gives back the palette reference that
// SetPalette took, which can free the palette too.
void FreeSurface(SurfaceObject* surface) {
    if (surface->palette) surface->palette->Release();
    surface->palette = nullptr;
    DirectDrawObject* owner = surface->owner;
    owner->surfaces.erase(std::remove(owner->surfaces.begin(), owner->surfaces.end(), surface),
                          owner->surfaces.end());
    FreePixels(surface->bits);
    --Layer().surfaceCount;
    delete surface;
}

// Does not look for surfaces still using the palette. An attached surface holds a reference of its
// own, and the owner's Release frees its surfaces before its palettes.
void FreePalette(PaletteObject* palette) {
    DirectDrawObject* owner = palette->owner;
    owner->palettes.erase(std::remove(owner->palettes.begin(), owner->palettes.end(), palette),
                          owner->palettes.end());
    --Layer().paletteCount;
    delete palette;
}

}  // namespace

namespace portable {

// Unlike a mode change, this marks system-memory surfaces as well. Only the flag changes: the
// pixels stay allocated, and Restore clears the flag again.
void LoseAllSurfaces() {
    for (DirectDrawObject* d : Layer().directDraws)
        for (SurfaceObject* s : d->surfaces) s->lost = true;
}

// CreateSurface allows one primary per DirectDraw object. When several objects have one, the
// object created first wins.
SurfaceObject* LivePrimary() {
    for (DirectDrawObject* d : Layer().directDraws)
        for (SurfaceObject* s : d->surfaces)
            if (s->primary) return s;
    return nullptr;
}

}  // namespace portable

HRESULT WINAPI DirectDrawCreate(GUID* driver, LPDIRECTDRAW* directDraw, IUnknown* outer) {
    // The caller's pointer is cleared before the remaining checks, so a later failure leaves null
    // there rather than an old value.
    if (!directDraw) return DDERR_INVALIDPARAMS;
    *directDraw = nullptr;
    if (driver || outer) return DDERR_INVALIDPARAMS;
    if (!StartVideo()) return DDERR_NODIRECTDRAWHW;
    DirectDrawObject* object = new DirectDrawObject;
    Layer().directDraws.push_back(object);
    *directDraw = object;
    return DD_OK;
}

ULONG IDirectDraw::AddRef() {
    DirectDrawObject* self = LiveDirectDraw(this);
    return self ? ++self->refs : 0;
}

ULONG IDirectDraw::Release() {
    DirectDrawObject* self = LiveDirectDraw(this);
    if (!self) return 0;
    // Past this point the object ends even if the program still holds surfaces or palettes made
    // from it. Surfaces go first because they hold references to palettes.
    if (--self->refs > 0) return self->refs;
    PortableLayer& layer = Layer();
    // Its surfaces and palettes end with it; a mode it set and exclusive use end too.
    while (!self->surfaces.empty()) FreeSurface(self->surfaces.back());
    while (!self->palettes.empty()) FreePalette(self->palettes.back());
    // Read now because the flags are gone once the object is deleted, while the display is put
    // back only after it has left the list, so that ChangeMode does not walk over a freed object.
    const bool wasExclusive = (self->cooperativeFlags & DDSCL_EXCLUSIVE) != 0;
    layer.directDraws.erase(std::remove(layer.directDraws.begin(), layer.directDraws.end(), self),
                            layer.directDraws.end());
    delete self;
    if (wasExclusive) {
        layer.exclusiveWindow = nullptr;
        if (layer.mode.set) ChangeMode(false, 0, 0, 0);
        UpdateFullScreenDisplay();
    }
    return 0;
}

HRESULT IDirectDraw::SetCooperativeLevel(HWND window, DWORD flags) {
    DirectDrawObject* self = LiveDirectDraw(this);
    if (!self) return DDERR_INVALIDOBJECT;
    PortableLayer& layer = Layer();
    const bool exclusive = (flags & DDSCL_EXCLUSIVE) != 0;
    // The exclusive and full-screen flags must come together or not at all; without them the
    // normal flag is required.
    if (exclusive != ((flags & DDSCL_FULLSCREEN) != 0)) return DDERR_INVALIDPARAMS;
    if (!exclusive && (flags & DDSCL_NORMAL) == 0) return DDERR_INVALIDPARAMS;
    if (exclusive && !LiveWindow(window)) return DDERR_INVALIDPARAMS;
    // At the normal level a null window is accepted, but a handle that is given must name a live
    // window.
    if (window && !LiveWindow(window)) return DDERR_INVALIDPARAMS;
    const bool wasExclusive = (self->cooperativeFlags & DDSCL_EXCLUSIVE) != 0;
    // One object at a time may be exclusive. This is checked before anything is stored, so a
    // refused call leaves the earlier level in force.
    if (exclusive) {
        for (DirectDrawObject* other : layer.directDraws)
            if (other != self && (other->cooperativeFlags & DDSCL_EXCLUSIVE))
                return DDERR_NOEXCLUSIVEMODE;
    }
    self->cooperativeFlags = flags;
    self->cooperativeWindow = window;
    // An object that was not exclusive leaves the shared window alone, since another object may be
    // the one holding it.
    if (exclusive) layer.exclusiveWindow = window;
    else if (wasExclusive) layer.exclusiveWindow = nullptr;
    UpdateFullScreenDisplay();
    return DD_OK;
}

HRESULT IDirectDraw::SetDisplayMode(DWORD width, DWORD height, DWORD bitsPerPixel) {
    if (!LiveDirectDraw(this)) return DDERR_INVALIDOBJECT;
    // Compared as unsigned values before the casts, so a huge DWORD cannot turn into a negative
    // size.
    if (width > static_cast<DWORD>(LARGEST_SURFACE) || height > static_cast<DWORD>(LARGEST_SURFACE))
        return DDERR_INVALIDMODE;
    const int32_t w = static_cast<int32_t>(width), h = static_cast<int32_t>(height);
    const int32_t bpp = static_cast<int32_t>(bitsPerPixel);
    if (!ModeAllowed(w, h, bpp)) return DDERR_INVALIDMODE;
    ChangeMode(true, w, h, bpp);
    return DD_OK;
}

HRESULT IDirectDraw::RestoreDisplayMode() {
    if (!LiveDirectDraw(this)) return DDERR_INVALIDOBJECT;
    // With no mode set, nothing happens: no surface is lost and no message is sent.
    if (Layer().mode.set) ChangeMode(false, 0, 0, 0);
    return DD_OK;
}

// Makes a primary, sized by the current mode or the desktop, or an off-screen surface sized by the
// caller. The new surface starts with one reference, which belongs to the caller.
HRESULT IDirectDraw::CreateSurface(LPDDSURFACEDESC desc, LPDIRECTDRAWSURFACE* surface,
                                   IUnknown* outer) {
    DirectDrawObject* self = LiveDirectDraw(this);
    if (!self) return DDERR_INVALIDOBJECT;
    if (!surface) return DDERR_INVALIDPARAMS;
    *surface = nullptr;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || outer || (desc->dwFlags & DDSD_CAPS) == 0)
        return DDERR_INVALIDPARAMS;
    const PortableLayer& layer = Layer();
    const DWORD caps = desc->ddsCaps.dwCaps;
    int32_t width = 0, height = 0, bpp = 0;
    const bool primary = (caps & DDSCAPS_PRIMARYSURFACE) != 0;
    if (primary) {
        // A primary takes its size from the display, so a caller that names one is refused.
        if (desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) return DDERR_INVALIDPARAMS;
        for (SurfaceObject* s : self->surfaces)
            if (s->primary) return DDERR_PRIMARYSURFACEALREADYEXISTS;
        if (layer.mode.set) {
            width = layer.mode.width;
            height = layer.mode.height;
            bpp = layer.mode.bitsPerPixel;
        } else {
            if (!DesktopSize(&width, &height)) return DDERR_GENERIC;
            bpp = 32;
        }
    } else {
        if ((desc->dwFlags & (DDSD_WIDTH | DDSD_HEIGHT)) != (DDSD_WIDTH | DDSD_HEIGHT))
            return DDERR_INVALIDPARAMS;
        if (desc->dwWidth == 0 || desc->dwHeight == 0 ||
            desc->dwWidth > static_cast<DWORD>(LARGEST_SURFACE) ||
            desc->dwHeight > static_cast<DWORD>(LARGEST_SURFACE))
            return DDERR_INVALIDPARAMS;
        width = static_cast<int32_t>(desc->dwWidth);
        height = static_cast<int32_t>(desc->dwHeight);
        // Without a pixel format the surface follows the display's depth. That lets it be blitted
        // to a primary of the same mode, as Blt refuses differing depths.
        bpp = layer.mode.set ? layer.mode.bitsPerPixel : 32;
        if (desc->dwFlags & DDSD_PIXELFORMAT) {
            const DDPIXELFORMAT& format = desc->ddpfPixelFormat;
            bpp = static_cast<int32_t>(format.dwRGBBitCount);
            // The palette flag decides for 8 bits whatever bit count came with it, while a count
            // of 8 without the flag is refused below.
            if ((format.dwFlags & DDPF_PALETTEINDEXED8) != 0) bpp = 8;
            if (bpp != 8 && bpp != 16 && bpp != 24 && bpp != 32) return DDERR_INVALIDPIXELFORMAT;
            if (bpp == 8 && (format.dwFlags & DDPF_PALETTEINDEXED8) == 0)
                return DDERR_INVALIDPIXELFORMAT;
        }
    }
    SurfaceObject* created = new SurfaceObject;
    created->owner = self;
    created->primary = primary;
    // An off-screen surface counts as system memory unless video memory was asked for. This
    // settles whether ChangeMode marks it lost.
    created->caps = primary ? caps | DDSCAPS_VIDEOMEMORY
                            : caps | ((caps & DDSCAPS_VIDEOMEMORY) ? 0 : DDSCAPS_SYSTEMMEMORY);
    created->width = width;
    created->height = height;
    created->bitsPerPixel = bpp;
    // Rounds the row up to a multiple of 64 bytes: 100 pixels at 24 bits are 300 bytes, (300 + 63)
    // / 64 = 5, so the pitch is 320. A row of 640 bytes stays 640.
    created->pitch =
        ((width * (bpp / 8)) + PITCH_ALIGNMENT - 1) / PITCH_ALIGNMENT * PITCH_ALIGNMENT;
    created->modeSerial = layer.modeSerial;
    created->bits = AllocatePixels(static_cast<size_t>(created->pitch) * height);
    // The surface is not yet on any list or counted, so deleting the record undoes everything.
    if (!created->bits) {
        delete created;
        return DDERR_OUTOFMEMORY;
    }
    self->surfaces.push_back(created);
    ++Layer().surfaceCount;
    *surface = created;
    return DD_OK;
}

HRESULT IDirectDraw::CreatePalette(DWORD flags, LPPALETTEENTRY entries,
                                   LPDIRECTDRAWPALETTE* palette, IUnknown* outer) {
    DirectDrawObject* self = LiveDirectDraw(this);
    if (!self) return DDERR_INVALIDOBJECT;
    if (!palette) return DDERR_INVALIDPARAMS;
    *palette = nullptr;
    if (!entries || outer || (flags & DDPCAPS_8BIT) == 0) return DDERR_INVALIDPARAMS;
    PaletteObject* created = new PaletteObject;
    created->owner = self;
    // Copies the full table of 256 entries, so the caller's array must hold that many.
    std::memcpy(created->entries, entries, sizeof(created->entries));
    // The built form is derived from the entries and has to be made again whenever they change, as
    // SetEntries does.
    BuildPalette(created->entries, &created->built);
    self->palettes.push_back(created);
    ++Layer().paletteCount;
    *palette = created;
    return DD_OK;
}

ULONG IDirectDrawSurface::AddRef() {
    SurfaceObject* self = LiveSurface(this);
    return self ? ++self->refs : 0;
}

ULONG IDirectDrawSurface::Release() {
    SurfaceObject* self = LiveSurface(this);
    if (!self) return 0;
    if (--self->refs > 0) return self->refs;
    FreeSurface(self);
    return 0;
}

HRESULT IDirectDrawSurface::GetSurfaceDesc(LPDDSURFACEDESC desc) {
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC)) return DDERR_INVALIDPARAMS;
    Describe(*self, desc);
    return DD_OK;
}

// Attaches a palette to an 8-bit surface, or detaches the present one when given null. The surface
// keeps a reference, so the program may release its own afterwards.
HRESULT IDirectDrawSurface::SetPalette(LPDIRECTDRAWPALETTE palette) {
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    PaletteObject* attached = nullptr;
    if (palette) {
        attached = LivePalette(palette);
        if (!attached) return DDERR_INVALIDPARAMS;
        if (self->bitsPerPixel != 8) return DDERR_INVALIDPIXELFORMAT;
        attached->AddRef();
    }
    // The new palette gained its reference above before the old one loses its own. When both are
    // the same palette and the surface holds the last reference, the count goes 1, 2, 1 instead of
    // reaching 0 and freeing it.
    if (self->palette) self->palette->Release();
    self->palette = attached;
    if (self->primary) PresentPrimary(self);
    return DD_OK;
}

// Copies a rectangle between surfaces of equal depth, scaling to the nearest pixel. Rectangles are
// not clipped: one reaching outside its surface fails the call before any pixel is written.
HRESULT IDirectDrawSurface::Blt(LPRECT destRect, LPDIRECTDRAWSURFACE source, LPRECT sourceRect,
                                DWORD flags, LPDDBLTFX effects) {
    (void)flags;  // every blit here is done at once: there is nothing to wait for
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    SurfaceObject* from = LiveSurface(source);
    if (!from || effects) return DDERR_INVALIDPARAMS;  // no colour fills or effects here
    if (self->lost || from->lost) return DDERR_SURFACELOST;
    if (self->locked || from->locked) return DDERR_SURFACEBUSY;
    if (self->bitsPerPixel != from->bitsPerPixel) return DDERR_INVALIDPIXELFORMAT;
    const RECT to = destRect ? *destRect : RECT{0, 0, self->width, self->height};
    const RECT src = sourceRect ? *sourceRect : RECT{0, 0, from->width, from->height};
    if (!RectInside(to, *self) || !RectInside(src, *from)) return DDERR_INVALIDRECT;

    const int32_t bytes = self->bitsPerPixel / 8;
    const int64_t dw = to.right - to.left, dh = to.bottom - to.top;
    const int64_t sw = src.right - src.left, sh = src.bottom - src.top;
    // A blit within one surface reads from a copy, so overlapping rectangles come out right.
    std::vector<uint8_t> copy;
    const uint8_t* sourceBits = from->bits;
    // The whole surface is copied, not just the rectangle, so the same pitch and offsets work for
    // both sources.
    if (from == self) {
        copy.assign(from->bits, from->bits + static_cast<size_t>(from->pitch) * from->height);
        sourceBits = copy.data();
    }
    for (int64_t y = 0; y < dh; ++y) {
        // Takes the source row under the centre of destination row y. Enlarging 2 rows to 4 reads
        // rows 0, 0, 1, 1; shrinking 4 to 2 reads rows 1 and 3. The result stays below sh, so no
        // row past the rectangle is read.
        const int64_t sy = src.top + ((2 * y + 1) * sh) / (2 * dh);
        const uint8_t* in = sourceBits + sy * from->pitch;
        uint8_t* out =
            self->bits + (to.top + y) * self->pitch + static_cast<int64_t>(to.left) * bytes;
        // Equal widths need no column mapping, so the row is copied whole even when the height is
        // scaled.
        if (dw == sw) {
            std::memcpy(out, in + static_cast<int64_t>(src.left) * bytes,
                        static_cast<size_t>(dw * bytes));
            continue;
        }
        for (int64_t x = 0; x < dw; ++x) {
            const int64_t sx = src.left + ((2 * x + 1) * sw) / (2 * dw);
            std::memcpy(out + x * bytes, in + sx * bytes, static_cast<size_t>(bytes));
        }
    }
    // Shown once after the last row, so the window does not display a half-finished blit.
    if (self->primary) PresentPrimary(self);
    return DD_OK;
}

// Hands out a pointer straight into the surface's pixels. Until Unlock, a second Lock or a Blt
// from or to this surface reports it busy.
HRESULT IDirectDrawSurface::Lock(LPRECT rect, LPDDSURFACEDESC desc, DWORD flags, HANDLE event) {
    (void)flags;
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    if (!desc || desc->dwSize != sizeof(DDSURFACEDESC) || event) return DDERR_INVALIDPARAMS;
    if (self->lost) return DDERR_SURFACELOST;
    if (self->locked) return DDERR_SURFACEBUSY;
    const RECT area = rect ? *rect : RECT{0, 0, self->width, self->height};
    if (!RectInside(area, *self)) return DDERR_INVALIDRECT;
    // The size and pitch describe the whole surface even when only a part is locked, so the caller
    // must keep to the rectangle it asked for.
    Describe(*self, desc);
    desc->dwFlags |= DDSD_LPSURFACE;
    // Points at the rectangle's top left pixel: left 10, top 2 at 8 bits with a pitch of 640 gives
    // offset 2 * 640 + 10 = 1290.
    desc->lpSurface = self->bits + static_cast<size_t>(area.top) * self->pitch +
                      static_cast<size_t>(area.left) * (self->bitsPerPixel / 8);
    self->locked = true;
    return DD_OK;
}

// Works on a lost surface too, so a lock taken before the loss can still be ended.
HRESULT IDirectDrawSurface::Unlock(LPVOID bits) {
    (void)bits;
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    if (!self->locked) return DDERR_NOTLOCKED;
    self->locked = false;
    // Writes through the locked pointer go unnoticed by the layer, so this is the moment they
    // reach the window.
    if (self->primary) PresentPrimary(self);
    return DD_OK;
}

// Only makes the surface usable again; its pixels are not redrawn or cleared here.
HRESULT IDirectDrawSurface::Restore() {
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    // A primary made for another display mode cannot come back: it has to be made anew.
    if (self->primary && self->modeSerial != Layer().modeSerial) return DDERR_WRONGMODE;
    self->lost = false;
    return DD_OK;
}

HRESULT IDirectDrawSurface::IsLost() {
    SurfaceObject* self = LiveSurface(this);
    if (!self) return DDERR_INVALIDOBJECT;
    return self->lost ? DDERR_SURFACELOST : DD_OK;
}

ULONG IDirectDrawPalette::AddRef() {
    PaletteObject* self = LivePalette(this);
    return self ? ++self->refs : 0;
}

ULONG IDirectDrawPalette::Release() {
    PaletteObject* self = LivePalette(this);
    if (!self) return 0;
    if (--self->refs > 0) return self->refs;
    FreePalette(self);
    return 0;
}

HRESULT IDirectDrawPalette::SetEntries(DWORD flags, DWORD start, DWORD count,
                                       LPPALETTEENTRY entries) {
    (void)flags;
    PaletteObject* self = LivePalette(this);
    if (!self) return DDERR_INVALIDOBJECT;
    // start is checked first so that 256 - start cannot wrap, and count is compared with the room
    // left because start + count could overflow. From start 250 at most 6 entries fit; a count of
    // 0 is accepted.
    if (!entries || start >= 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
    std::memcpy(self->entries + start, entries, count * sizeof(PALETTEENTRY));
    BuildPalette(self->entries, &self->built);
    // The colours of a displayed palette change on the screen at once.
    for (SurfaceObject* s : self->owner->surfaces)
        if (s->primary && s->palette == self) PresentPrimary(s);
    return DD_OK;
}

HRESULT IDirectDrawPalette::GetEntries(DWORD flags, DWORD start, DWORD count,
                                       LPPALETTEENTRY entries) {
    (void)flags;
    PaletteObject* self = LivePalette(this);
    if (!self) return DDERR_INVALIDOBJECT;
    // The same bounds as in SetEntries; here they keep the copy from reading past the palette's
    // table.
    if (!entries || start >= 256 || count > 256 - start) return DDERR_INVALIDPARAMS;
    std::memcpy(entries, self->entries + start, count * sizeof(PALETTEENTRY));
    return DD_OK;
}
