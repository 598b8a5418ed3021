// picture.h -- F11's picture: the current frame as a PNG in the user's pictures folder
//
// The main window's procedure calls SavePicture on F11; the other three are its steps,
// which the tests also call one by one.
#pragma once

#include <cstdint>
#include <ctime>
#include <string>
#include <vector>

#include "sim/state/state.h"

// Names tried for the pictures of one second ("...-211530.png", "...-211530-2.png", ...)
// before the write gives up.
constexpr int32_t MAX_PICTURE_COPIES = 100;

// The top-left width x height pixels of a locked 8-bit frame through a palette of 256
// entries (red, green, blue, unused): 3 bytes a pixel, rows packed. Empty when the frame
// has no pixels, is not 8-bit or is smaller than that.
std::vector<uint8_t> FrameColors(const LockedBuffer& frame, int32_t width, int32_t height,
                                 const uint8_t palette[256][4]);

// The file name of a picture taken at local time `when`: "cinderwick-2026-12-21-211530.png";
// copy 2 and later of the same second end "-2.png", "-3.png", ...
std::string PictureName(const std::tm& when, int32_t copy);

// Encodes width x height colours as FrameColors lays them out as a PNG and writes it into
// `folder` under the first of `when`'s names that is free (nothing of that name, nor of that
// name plus ".part"): made where no one sees it, then given the name once whole and on the
// disk (platform/whole_file.h), never through a link. 1 with the path of the new file in
// *path; 0 with the reason in *why, and no file of this write left behind. Nothing already
// in the folder is touched either way.
int32_t WritePicture(const std::string& folder, const std::tm& when,
                     const std::vector<uint8_t>& colors, int32_t width, int32_t height,
                     std::string* path, std::string* why);

// F11: the frame `screen` holds, at the simulation's size in paletteTable's colours, into
// the user's pictures folder (CSIDL_MYPICTURES, made if missing) under the local time's
// name. One line on the debugger output says where it went, or why it did not. Reads the
// frame and changes no program state; 1 when the picture was saved.
int32_t SavePicture();
