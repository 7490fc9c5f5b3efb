// SPDX-License-Identifier: Zlib
// spritelib_osp.h: the framework types the sprite record names.
//
// The sprite record derives from Osp::Base::Object and borrows
// Osp::Graphics::Bitmap frames. Inside Tarvik (SPRITELIB_WITH_OSP defined by
// its build) these are the platform layer's own classes, so that a game can
// keep sprites in the framework's collections and draw them on its canvas.
// Everywhere else the library stands alone: both are minimal classes of its
// own, the record's base and an opaque frame image, and nothing of the
// library needs more than the C++ standard library.
#pragma once

#if defined(SPRITELIB_WITH_OSP)
// Object comes with it: the graphics header builds on the base header.
#include "platform/OspGraphics.h"
#else
namespace Osp {
namespace Base {
// The sprite record's base: deletion through a base pointer, nothing else.
class Object {
public:
    virtual ~Object() = default;
};
}  // namespace Base
namespace Graphics {
// A frame image. The library only stores the pointer (and deletes it in
// Destroy_BOB of a record whose flags are 0); a program derives its own.
class Bitmap : public Osp::Base::Object {};
}  // namespace Graphics
}  // namespace Osp
#endif
