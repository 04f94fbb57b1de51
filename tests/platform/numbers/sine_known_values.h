// Sines and cosines of a few arguments, correctly rounded:
// extended_sine_quad_test.cpp checks them against quadruple precision, and
// extended_sine_test.cpp asks every target for exactly these bits.
#pragma once

#include "platform/numbers/extended_bits.h"

namespace vimba::test {

struct KnownSine {
  ExtendedBits x, sine, cosine;
};

inline constexpr KnownSine kKnownSines[] = {
    {{0x8000000000000000, 0x3FFF},  // 1
     {0xD76AA47848677021, 0x3FFE}, {0x8A51407DA8345C92, 0x3FFE}},
    {{0x8000000000000000, 0x3FFE},  // 0.5
     {0xF57743A2582F7F44, 0x3FFD}, {0xE0A94032DBEA7CEE, 0x3FFE}},
    {{0xC800000000000000, 0x4005},  // 100
     {0x81A12DBC626DC038, 0xBFFE}, {0xDCC0EDFB32FEFB20, 0x3FFE}},
    {{0xFFFFFFFFFFFFFFFE, 0x403D},  // 2^63 - 1, the largest reduction
     {0x87C40D5054D10B26, 0x3FFE}, {0xD908A28580310B71, 0x3FFE}},
    {{0xC90FDAA22168C235, 0x4000},  // the extended value nearest to pi
     {0xECE675D1FC8F8CBB, 0xBFBE}, {0x8000000000000000, 0xBFFF}},
    {{0x851EB851EB851EB9, 0x3FFD},  // 0.26
     {0x83A00FE5A0FDE505, 0x3FFD}, {0xF7655567451778A3, 0x3FFE}},
    {{0x89705F4136B4A597, 0x3FE1},  // 1e-9
     {0x89705F4136B4A595, 0x3FE1}, {0xFFFFFFFFFFFFFFF7, 0x3FFE}},
    {{0xD70A3D70A3D70A3D, 0x400C},  // 0.21 * 65536
     {0xAFE23A6A8270A1CD, 0x3FFE}, {0xBA036336DB3620FD, 0xBFFE}},
};

}  // namespace vimba::test
