/* picture_png.c -- the PNG encoder of F11's pictures and the theme icons: stb_image_write */
/* Only the in-memory writer is built: the callers write the file themselves, so that a
   failed write can say why and leave no partial file behind. */
#define STB_IMAGE_WRITE_IMPLEMENTATION
#define STBI_WRITE_NO_STDIO
#include <stb_image_write.h>
