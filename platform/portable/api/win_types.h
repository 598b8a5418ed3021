// win_types.h -- Win32's basic types, handles, records and calling conventions the program uses
#pragma once

#include <cstddef>
#include <cstdint>

// Win32 integer types keep their Windows widths here: LONG and DWORD are 32 bits even
// where the C long is 64; the *_PTR types and the message parameters are pointer-sized.
typedef int32_t BOOL;
typedef uint8_t BYTE;
typedef uint16_t WORD;
typedef uint32_t DWORD;
typedef int32_t LONG;
typedef uint32_t ULONG;
typedef uint32_t UINT;
typedef int32_t INT;
typedef int64_t LONGLONG;
typedef char CHAR;
typedef const char* LPCSTR;
typedef char* LPSTR;
typedef void* LPVOID;
typedef const void* LPCVOID;
typedef WORD ATOM;
typedef LONG HRESULT;

typedef intptr_t INT_PTR;
typedef uintptr_t UINT_PTR;
typedef intptr_t LONG_PTR;
typedef uintptr_t ULONG_PTR;
typedef ULONG_PTR DWORD_PTR;
typedef DWORD_PTR* PDWORD_PTR;
typedef UINT_PTR WPARAM;
typedef LONG_PTR LPARAM;
typedef LONG_PTR LRESULT;

#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

#define WINAPI
#define CALLBACK
#define APIENTRY

// Handles are pointers to distinct records of the portable layer, so that the compiler
// keeps them apart as the Windows headers do.
#define CINDER_DECLARE_HANDLE(name) \
    struct name##__;                \
    typedef name##__* name
CINDER_DECLARE_HANDLE(HWND);
CINDER_DECLARE_HANDLE(HINSTANCE);
CINDER_DECLARE_HANDLE(HDC);
CINDER_DECLARE_HANDLE(HBITMAP);
CINDER_DECLARE_HANDLE(HPALETTE);
CINDER_DECLARE_HANDLE(HICON);
CINDER_DECLARE_HANDLE(HBRUSH);
CINDER_DECLARE_HANDLE(HMENU);
#undef CINDER_DECLARE_HANDLE
typedef HICON HCURSOR;
typedef void* HANDLE;
typedef void* HGDIOBJ;

union LARGE_INTEGER {
    struct {
        DWORD LowPart;
        LONG HighPart;
    } u;
    LONGLONG QuadPart;
};
static_assert(sizeof(LARGE_INTEGER) == 8, "LARGE_INTEGER is 64 bits");

struct RECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
};
typedef RECT* LPRECT;
static_assert(sizeof(RECT) == 16, "RECT is four LONGs");

struct POINT {
    LONG x;
    LONG y;
};

// Word and resource-number helpers.
#define LOWORD(l) (static_cast<WORD>(static_cast<ULONG_PTR>(l) & 0xFFFF))
#define HIWORD(l) (static_cast<WORD>((static_cast<ULONG_PTR>(l) >> 16) & 0xFFFF))
#define MAKELONG(lo, hi)                                           \
    (static_cast<LONG>(static_cast<DWORD>(static_cast<WORD>(lo)) | \
                       (static_cast<DWORD>(static_cast<WORD>(hi)) << 16)))
#define MAKELPARAM(lo, hi) (static_cast<LPARAM>(static_cast<DWORD>(MAKELONG(lo, hi))))
#define MAKEINTRESOURCEA(i) (reinterpret_cast<LPSTR>(static_cast<ULONG_PTR>(static_cast<WORD>(i))))
#define MAKEINTRESOURCE(i) MAKEINTRESOURCEA(i)
#define IS_INTRESOURCE(p) ((reinterpret_cast<ULONG_PTR>(p) >> 16) == 0)
