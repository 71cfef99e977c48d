#pragma once
// The CRC the controller checks a downloaded image with (compiler/ImageCrc.h): the build
// computes it too, for the last word of a newer-family image.

#include "compiler/ImageCrc.h"

namespace plc {

using compiler::imageCrc;

} // namespace plc
