// resource_data.h -- the program's resources as data: dialog templates and icon files
//
// The portable build has no resource section in its executable. tools/rc_to_data reads
// app/cinderwick.rc at build time and generates the definitions of the lookups below; the
// program's module handle (HINSTANCE__ here, made by main/program_module.cpp) names them,
// and CreateDialogParamA and LoadIconA find their resources through the module they are given.
#pragma once

#include <cstddef>
#include <cstdint>

// Class ordinals of the predefined control classes, as a dialog template stores them.
constexpr uint16_t CLASS_ORDINAL_BUTTON = 0x0080;
constexpr uint16_t CLASS_ORDINAL_EDIT = 0x0081;
constexpr uint16_t CLASS_ORDINAL_STATIC = 0x0082;
constexpr uint16_t CLASS_ORDINAL_COMBOBOX = 0x0085;

// One control of an extended dialog template; coordinates are dialog units.
struct DialogItem {
    uint32_t helpId;
    uint32_t exStyle;
    uint32_t style;
    int16_t x, y, cx, cy;
    int32_t id;             // -1 for items that are never addressed
    uint16_t classOrdinal;  // one of CLASS_ORDINAL_*, or 0 when the class is given by name
    const char* className;  // "BUTTON", "EDIT", "STATIC", "COMBOBOX" or the name written
    const char* text;       // the caption; "" when the item has none
};

// An extended dialog template (no menu, the default dialog class).
struct DialogTemplate {
    int32_t id;
    uint32_t helpId;
    uint32_t exStyle;
    uint32_t style;
    int16_t x, y, cx, cy;  // dialog units
    const char* caption;
    int16_t pointSize;  // font size in points; 0 when the template names no font
    uint16_t weight;
    uint8_t italic;
    uint8_t charset;
    const char* typeface;  // "" when the template names no font
    int32_t itemCount;
    const DialogItem* items;  // itemCount items in template order, which is the tab order
};

// An icon resource: the bytes of the .ico file the script names (an icon directory
// followed by its images).
struct IconResource {
    int32_t id;
    const uint8_t* bytes;
    size_t size;
};

// Lookups by resource number; null when the script has no such resource. Called by the
// portable user32 and dialog code when a window or dialog is created.
const DialogTemplate* FindDialogTemplate(int id);
const IconResource* FindIconResource(int id);

// What a module handle names: the resources its executable holds, by their lookups.
struct HINSTANCE__ {
    const DialogTemplate* (*findDialogTemplate)(int id);
    const IconResource* (*findIconResource)(int id);
};
