// x11_errors.h -- what the layer does with the errors its X servers report
//
// Xlib's own answer to any error is to print it and end the process. Under a window manager
// that is wrong: requests about windows of other clients (the frames a window manager makes
// and destroys as it pleases) fail now and then through no fault of ours. The layer's
// handler drops errors about windows that went away and are not the program's, hands the
// errors of a connection that asked for them to that connection's owner, notes the loss of
// one of the program's own windows for the next pump of events to report, and writes every
// other error on standard error and goes on.
#pragma once

// Xlib's connection, declared here so that the layer's other files need not include Xlib.
struct _XDisplay;

namespace portable {

// Installs the handler (once); called when SDL's video has started on X11.
void WatchXErrors();

// Errors of this connection go to `noted` instead (the full-screen hand-over's own
// connection); null forgets it. One such connection at a time.
void RouteXErrors(_XDisplay* display, void (*noted)());

// Whether one of the program's own windows was found destroyed by someone else since the
// last call, and what was lost; the text stays valid until the next call.
bool TakeLostWindow(const char** what);

}  // namespace portable
