// dialog_layout.h -- where a dialog's controls lie in pixels, from their dialog units
//
// Dialog units are fixed fractions of the dialog font: a quarter of its average character
// width across and an eighth of its height down. The template's 8-point MS Sans Serif has
// base units of 6 x 13 pixels on a 96-dpi screen, so the portable dialog uses those.
// Shared by the control windows (hit tests) and the renderer (drawing).
#pragma once

#include <cstdint>

#include "platform/portable/api/win_types.h"

#include "platform/portable/win32/dialog/dialog_model.h"

namespace portable {

constexpr int32_t BASE_UNIT_X = 6;         // pixels per 4 horizontal dialog units
constexpr int32_t BASE_UNIT_Y = 13;        // pixels per 8 vertical dialog units
constexpr int32_t LIST_ROW_HEIGHT = 13;    // one row of a drop-down list: the font's height
constexpr int32_t COMBO_FACE_HEIGHT = 21;  // a closed drop-down list: one row, edges, margin
constexpr int32_t CHECK_BOX_SIZE = 13;     // the square of a check box

// ---- Scale ----
// The dialogs' scale in quarters: 4 on a 96-dpi screen, 8 on a 192-dpi one. The host chooses
// it from the screen's DPI when a dialog is made (ChooseDialogScale in host.h); every length
// below and every length the renderer draws follows it, the font included.
constexpr int32_t UNSCALED = 4;
int32_t DialogScale();
// A length of the 96-dpi layout at the dialogs' scale, rounded to nearest.
int32_t Scaled(int32_t pixels);

struct PixelRect {
    int32_t x = 0, y = 0, width = 0, height = 0;
    bool Contains(int32_t px, int32_t py) const {
        return px >= x && py >= y && px < x + width && py < y + height;
    }
};

// Windows' MulDiv for the positive values of a layout: a * b / c rounded to nearest.
int32_t ScaleRounded(int32_t a, int32_t b, int32_t c);

int32_t DialogUnitsToPixelsX(int32_t units);
int32_t DialogUnitsToPixelsY(int32_t units);

// The control's window in the dialog's client area. For a combo box it is the closed face
// only; the template's height is the face and the open list together.
PixelRect ControlRect(const DialogControl& control);
// The open list of a combo box: below the face, as tall as its rows
// need but no taller than the template allows.
PixelRect ComboListRect(const DialogControl& control);
// The row of the open list under a point of the dialog's client area, or -1.
int32_t ComboListRowAt(const DialogControl& control, int32_t x, int32_t y);
// Where a window of width x height goes beside its owner's frame in the desktop's work area
// (the screen less the panels), GAP pixels away and wholly inside the area: to the right,
// else to the left, below, above; where no side has room so, the same sides touching the
// owner's frame. Where none has room even then, in the area as near the owner's right edge
// and top as it fits (the layer keeps it above the owner). Called when an owned dialog is
// made and again after every change of its owner's size or position.
constexpr int32_t BESIDE_GAP = 8;
PixelRect PlaceBeside(const PixelRect& owner, int32_t width, int32_t height, const PixelRect& area);

// The index of the control whose window holds the point, or -1 (statics and group boxes
// count, as they are windows too; later controls lie above earlier ones).
int32_t ControlAt(const DialogModel& model, int32_t x, int32_t y);

}  // namespace portable
