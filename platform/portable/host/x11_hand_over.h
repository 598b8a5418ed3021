// x11_hand_over.h -- a full-screen window's pixels in memory shared with its X server
//
// SDL hands a window's surface to the X server and then waits for the server to have
// copied it (a round trip every present). A full-screen window instead gets an image of its
// own, in memory shared with the server over a connection of its own: a present sends its
// rectangles and goes on, and the wait comes before the image is written again, a frame
// later, when the server has long finished. Where the window is not on X11, or the server
// shares no memory with this process or has another pixel layout, none of this is used and
// the window keeps SDL's surface.
#pragma once

#include <SDL.h>

namespace portable {

// The surface over the window's shared image, made (or made again at the window's new
// size) on first use, once the server has taken the last hand-over; null where there is
// none to be had. Only for a window that shows a full-screen mode, or another program's
// window that a screensaver fills.
SDL_Surface* HandOverSurface(SDL_Window* window);

// Sends the rectangles of the window's shared image (null: all of it) to the server without
// waiting for it. False when the window has no shared image: SDL's surface is the one.
bool HandOver(SDL_Window* window, const SDL_Rect* rects, int count);

// Waits until the server has taken everything handed over.
void FinishHandOver();

// Frees the window's shared image and closes the connection (null: whatever window has it).
void ReleaseHandOver(SDL_Window* window);

// Whether the window's pixels are in a shared image now.
bool HandOverInUse(SDL_Window* window);

}  // namespace portable
